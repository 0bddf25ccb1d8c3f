#include "modules/ui/OpenFile.h"

#include "modules/platform/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

void openFileFromFolder(QWidget *parent, const QString &title, const QString &folder, const QString &caption,
                        const QString &filter)
{
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        Prompter::warning(parent, title,
                          QStringLiteral("Désolé ... \nImpossible de créer le dossier ") +
                              QDir::toNativeSeparators(folder));
        return;
    }
    const QString file = Prompter::instance().openFileName(parent, caption, folder, filter);
    if (!file.isEmpty())
        Prompter::instance().openUrl(QUrl::fromLocalFile(file));
}
