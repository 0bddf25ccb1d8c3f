/*
 * Tries the folder beside the program before Qt's own and stops at the first French catalogue that
 * loads.
 */
#include "modules/platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace platform
{

bool installQtFrench(QCoreApplication &app, QString *loadedFrom)
{
    const QStringList folders{
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
    // Must outlive this call, since installTranslator() takes no ownership: as a child of app it
    // is deleted with it.
    auto *translator = new QTranslator(&app);
    for (const QString &folder : folders) {
        if (translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            if (loadedFrom)
                *loadedFrom = translator->filePath();
            return true;
        }
    }
    // Never installed, so it need not wait for app's end.
    delete translator;
    return false;
}

} // namespace platform
