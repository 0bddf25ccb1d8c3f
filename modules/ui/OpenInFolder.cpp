/*
 * Returns true once the folder exists, even after a cancelled dialog, so false tells the caller
 * about the folder and nothing else.
 */
#include "modules/ui/OpenInFolder.h"

#include "modules/platform/Prompter.h"

#include <QDir>
#include <QUrl>

bool openFileInFolder(QWidget *parent, const QString &folder)
{
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return false;
    const QString chosen =
        Prompter::instance().openFileName(parent, QStringLiteral("OUVRIR FICHIER"), folder, QString());
    if (!chosen.isEmpty())
        Prompter::instance().openUrl(QUrl::fromLocalFile(chosen));
    return true;
}
