#pragma once
// Saves what a widget draws into build/screenshots/<name>.png, for a look by eye.
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

inline QString saveScreenshot(QWidget *widget, const QString &name)
{
    QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    if (!dir.mkpath(QStringLiteral(".")))
        return QString();
    const QString path = dir.absoluteFilePath(name + QStringLiteral(".png"));
    return widget->grab().save(path) ? path : QString();
}
