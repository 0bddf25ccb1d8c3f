/*
 * Writes the shown table to a file in the event's list folder and reports the result as an
 * ExportOutcome. Both exports start with exportFolder(), which refuses an empty table and finds
 * the folder; an empty folder text means that the outcome is already filled and is returned as it
 * is. exportList() then makes the folder and writes the file, while exportSimpleList() hands over
 * to HomeItem::ListeSimple.
 */
#include "modules/listing/ListExports.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/listing/ListScreen.h"
#include "modules/records/ListFileNames.h"
#include "modules/records/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>

namespace listing
{

QString listFolder(const ListScreen &screen, const QString &screenFolder, QString *error)
{
    return EventPaths::impressionFolder(screen.settings.folder_impression, screen.eventCode(), screenFolder,
                                        QStringLiteral("LISTE"), error);
}

namespace
{

// Leaves the title unset, so showExportOutcome() puts AppNameMain on a success.
ExportOutcome outcome(ExportOutcome::Kind kind, const QString &message, const QString &path = QString())
{
    ExportOutcome out;
    out.kind = kind;
    out.message = message;
    out.path = path;
    return out;
}

// The list folder of an export, or the empty text with the outcome that
// says why there is none (nothing shown, or no usable folder).
QString exportFolder(const ListScreen &screen, const QString &screenFolder, const ExportTexts &texts,
                     ExportOutcome *out)
{
    // Rows are counted before the folder is worked out, so an empty table is refused even when the
    // event code is bad.
    if (screen.list.TABLEDATAFRAME.rowCount() < 1) {
        *out = outcome(ExportOutcome::Kind::Refused, texts.nothing);
        return QString();
    }
    QString error;
    const QString folder = listFolder(screen, screenFolder, &error);
    if (folder.isEmpty())
        *out = outcome(ExportOutcome::Kind::Failed, error);
    return folder;
}

} // namespace

ExportOutcome exportList(const ListScreen &screen, ListFormat format, const QString &screenFolder,
                         const records::CsvOptions &csv, const ExportTexts &texts)
{
    ExportOutcome out;
    const QString folder = exportFolder(screen, screenFolder, texts, &out);
    if (folder.isEmpty())
        return out;
    // mkpath() makes missing parents too; this waits until there is something to write.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return outcome(ExportOutcome::Kind::Failed, QStringLiteral("impossible de créer le dossier :\n") +
                                                        QDir::toNativeSeparators(folder));
    const QString path =
        freeListFileName(folder, screen.eventCode(),
                         format == ListFormat::Csv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    QString error;
    const bool ok =
        format == ListFormat::Csv
            ? records::writeCsv(screen.list.TABLEDATAFRAME, path, csv, &error)
            : records::writeXlsx(screen.list.TABLEDATAFRAME, path, records::XlsxOptions(), &error);
    // The text begins in lower case because showExportOutcome() puts an apology in front of it.
    if (!ok)
        return outcome(ExportOutcome::Kind::Failed,
                       QStringLiteral("la liste n'a pas pu être écrite.\n\n") + error);
    return outcome(ExportOutcome::Kind::Written, texts.success, path);
}

ExportOutcome exportSimpleList(ListScreen &screen, const QString &screenFolder, const ExportTexts &texts)
{
    ExportOutcome out;
    const QString folder = exportFolder(screen, screenFolder, texts, &out);
    if (folder.isEmpty())
        return out;
    // The outcome is the one ListeSimple gives; of the texts only the refusal is used.
    return HomeItem::ListeSimple(screen, screen.list.TABLEDATAFRAME, folder);
}

} // namespace listing
