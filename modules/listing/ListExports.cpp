#include "modules/listing/ListExports.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/listing/ListScreen.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/records/JsonText.h"
#include "modules/records/ListFileNames.h"
#include "modules/records/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>

namespace listing
{

namespace
{

QString eventCodeOf(const ListScreen &screen)
{
    const auto it = screen.EVENTDATA.is_object() ? screen.EVENTDATA.find("event") : screen.EVENTDATA.end();
    return it == screen.EVENTDATA.end() ? QString() : QString::fromStdString(records::jsonText(*it));
}

} // namespace

QString listFolder(const ListScreen &screen, const QString &screenFolder, QString *error)
{
    return EventPaths::impressionFolder(screen.settings.folder_impression, eventCodeOf(screen), screenFolder,
                                        QStringLiteral("LISTE"), error);
}

namespace
{

// The list folder of an export, or the empty text once the user has been
// told why there is none (nothing shown, or no usable folder).
QString exportFolder(ListScreen &screen, const QString &screenFolder, const ExportTexts &texts)
{
    QWidget *parent = screen.listWindow();
    const QString title = screen.settings.c_WindowName;
    if (screen.list.TABLEDATAFRAME.rowCount() < 1) {
        Prompter::about(parent, title, texts.nothing);
        return QString();
    }
    QString error;
    const QString folder = listFolder(screen, screenFolder, &error);
    if (folder.isEmpty())
        Prompter::about(parent, title, error);
    return folder;
}

} // namespace

QString exportList(ListScreen &screen, ListFormat format, const QString &screenFolder,
                   const records::CsvOptions &csv, const ExportTexts &texts)
{
    QWidget *parent = screen.listWindow();
    const QString title = screen.settings.c_WindowName;
    const QString folder = exportFolder(screen, screenFolder, texts);
    if (folder.isEmpty())
        return QString();
    QString error;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        Prompter::about(parent, title,
                        QStringLiteral("Désolé, impossible de créer le dossier :\n") +
                            QDir::toNativeSeparators(folder));
        return QString();
    }
    const QString path =
        freeListFileName(folder, eventCodeOf(screen),
                         format == ListFormat::Csv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    const bool ok =
        format == ListFormat::Csv
            ? records::writeCsv(screen.list.TABLEDATAFRAME, path, csv, &error)
            : records::writeXlsx(screen.list.TABLEDATAFRAME, path, records::XlsxOptions(), &error);
    if (!ok) {
        Prompter::about(parent, title,
                        QStringLiteral("Désolé, la liste n'a pas pu être écrite.\n\n") + error);
        return QString();
    }
    Prompter::about(parent, screen.settings.AppNameMain, texts.success);
    return path;
}

QString exportSimpleList(ListScreen &screen, const QString &screenFolder, const ExportTexts &texts)
{
    QWidget *parent = screen.listWindow();
    const QString title = screen.settings.c_WindowName;
    const QString folder = exportFolder(screen, screenFolder, texts);
    if (folder.isEmpty())
        return QString();
    QString error;
    const QString path = HomeItem::ListeSimple(screen, folder, &error);
    if (path.isEmpty())
        Prompter::about(parent, title,
                        QStringLiteral("Désolé, la liste PDF n'a pas pu être écrite.\n\n") + error);
    return path;
}

} // namespace listing
