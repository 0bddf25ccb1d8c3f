/*
 * Both functions end in the same sequence: make the folder, ask for a file in it, hand the choice
 * to the desktop. openEventFile first works the folder out from the settings and the event code,
 * so a refused code never reaches the step that makes a folder.
 */
#include "modules/ui/OpenFile.h"

#include "modules/HomeItem/AppSettings.h"
#include "modules/HomeItem/EventPaths.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/ui/Sorry.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

const char *const kOpenFileCaption = "OUVRIR FICHIER";

void openFileFromFolder(QWidget *parent, const QString &title, const QString &folder, const QString &caption,
                        const QString &filter)
{
    // mkpath also succeeds on a folder that already exists; the isDir test then confirms that the
    // path is a directory before the dialog starts in it.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        Prompter::warning(parent, title,
                          QStringLiteral("Désolé ... \nImpossible de créer le dossier ") +
                              QDir::toNativeSeparators(folder));
        return;
    }
    const QString chosen = Prompter::instance().openFileName(parent, caption, folder, filter);
    if (!chosen.isEmpty())
        Prompter::instance().openUrl(QUrl::fromLocalFile(chosen));
}

void openEventFile(QWidget *parent, const QString &title, const AppSettings &settings,
                   const QString &eventCode, const QString &screenFolder, const QString &filter)
{
    QString error;
    // Both path functions signal refusal by an empty folder and leave the reason in error.
    const QString folder = screenFolder.isEmpty()
                               ? EventPaths::eventPrintFolder(settings.folder_impression, eventCode, &error)
                               : EventPaths::impressionFolder(settings.folder_impression, eventCode,
                                                              screenFolder, QString(), &error);
    if (folder.isEmpty()) {
        Prompter::warning(parent, title, sorry::dots(error));
        return;
    }
    openFileFromFolder(parent, title, folder, QString::fromLatin1(kOpenFileCaption), filter);
}
