/*
 * Exports submissions into one file per folder, as PDF, XLSX or CSV. generate() picks each
 * folder's records, then several threads write the files while the calling thread reports
 * progress. The XLSX and CSV path builds a table, replaces option codes by labels, drops internal
 * columns and renames headings; the PDF path prints a fixed set of columns straight from the
 * records. A writing failure is kept in its folder's job and thrown from the calling thread once
 * all the workers have ended.
 */
#include "modules/file_exporter/FileExporter.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/context/AppContext.h"
#include "modules/manifestation/OptionSets.h"
#include "modules/records/CsvWriter.h"
#include "modules/records/HiddenFields.h"
#include "modules/records/JsonText.h"
#include "modules/records/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

namespace
{

using Json = nlohmann::ordered_json;

// Longest text an XLSX cell holds.
constexpr int kXlsxCellChars = 32767;

// Fields kept out of the XLSX and CSV tables by name; prepareExportDataFrame adds those that
// records::isHiddenField reports.
const char *const kDropped[] = {"ID",         "doc_resume", "doc_resume2",     "photo",
                                "password",   "token",      "decision_finale", "motif_supp",
                                "dateupdate", "dateadd",    "isdeleted"};
// Used for XLSX and CSV only. The PDF takes its headings from kPdfColumns, so a changed wording
// may be needed in both tables.
const std::pair<const char *, const char *> kHeadings[] = {{"submissionref", "Référence"},
                                                           {"nom", "Nom"},
                                                           {"prenom", "Prénom"},
                                                           {"phone", "Téléphone"},
                                                           {"country", "Pays"},
                                                           {"revue", "Revue Scientifique"},
                                                           {"titre_s", "Titre Soumission"},
                                                           {"type_s", "Type Soumission"},
                                                           {"resume_s", "Resumé Soumission"}};

// "ID" wins when a record has both spellings. Anything without an identifier gives an empty string
// instead of failing.
std::string identifier(const Json &record)
{
    if (!record.is_object())
        return std::string();
    if (record.contains("ID"))
        return records::jsonText(record["ID"]);
    if (record.contains("id"))
        return records::jsonText(record["id"]);
    return std::string();
}

// The byte order mark lets spreadsheet programs recognise UTF-8, and the semicolon suits locales
// where the comma is the decimal mark.
records::CsvOptions csvOptions()
{
    records::CsvOptions options;
    options.separator = ";";
    options.byteOrderMark = true;
    return options;
}

// Texts cut to what an XLSX cell holds.
RecordTable cutForXlsx(RecordTable table)
{
    for (std::size_t r = 0; r < table.rowCount(); ++r)
        for (const std::string &c : table.columns()) {
            const Json *cell = table.cell(r, c);
            if (!cell || !cell->is_string())
                continue;
            // Counts whole code points, so the cut never splits a surrogate pair. A text of 32767
            // stays untouched, and one of 32768 loses its last character.
            const QVector<uint> text = QString::fromStdString(cell->get<std::string>()).toUcs4();
            if (text.size() > kXlsxCellChars)
                table.setCell(r, c, Json(QString::fromUcs4(text.constData(), kXlsxCellChars).toStdString()));
        }
    return table;
}

// Longest row that fits between the header and the bottom margin.
constexpr int kMaxRowLines = 27;

struct PdfColumn {
    const char *key;
    const char *heading;
    qreal width;
    const char *align;
};
// The widths add up to 30 + 45 + 45 + 100 + 50 = 270, to which the report's side margins add 10
// each; a wider column has to be paid for by another.
const PdfColumn kPdfColumns[] = {{"submissionref", "Référence", 30, "C"},
                                 {"nom", "Nom", 45, "L"},
                                 {"prenom", "Prénom", 45, "L"},
                                 {"email", "Email", 100, "L"},
                                 {"phone", "Téléphone", 50, "C"}};

QString eventText(const Json &event, const char *key)
{
    return event.is_object() && event.contains(key) ? QString::fromStdString(records::jsonText(event[key]))
                                                    : QString();
}

} // namespace

// Both styles are loaded here because header() switches to bold. A font that cannot be loaded
// throws, which writePdf's caller records as that folder's error.
PDFReport::PDFReport(const Json &event_data_) : PdfCanvas(Orientation::Landscape), event_data(event_data_)
{
    setMargins(10, 10, 10);
    setAutoPageBreak(true, 15);
    QString error;
    if (!addFont(QStringLiteral("Arial"), QString(), QStringLiteral("arial.ttf"), &error) ||
        !addFont(QStringLiteral("Arial"), QStringLiteral("B"), QStringLiteral("arialbd.ttf"), &error))
        throw std::runtime_error(error.toStdString());
    setFont(QStringLiteral("Arial"), QString(), 10);
}

void PDFReport::header()
{
    // A new page can begin in the middle of the rows, so the font in use is saved here and put
    // back at the end; otherwise the following rows would continue in the header's font.
    const QString family = fontFamily(), style = fontStyle();
    const qreal size = fontSizePt();
    // Only a plain file name of the working folder: a value from the service
    // never names another folder or a network share.
    const QString logo = eventText(event_data, "eventlogo");
    // A name that fails one of these tests, or for which no such file exists, just leaves the page
    // without a logo.
    if (!logo.isEmpty() && !logo.contains(QLatin1Char('/')) && !logo.contains(QLatin1Char('\\')) &&
        !logo.contains(QLatin1Char(':')) && logo != QLatin1String("..") && QFileInfo(logo).isFile())
        image(logo, 20, 10, 30, 25);
    setFont(QStringLiteral("Arial"), QStringLiteral("B"), 10);
    cell(0, 5, eventText(event_data, "country"), QString(), 1, QLatin1Char('R'));
    setFont(QStringLiteral("Arial"), QStringLiteral("B"), 15);
    // An empty cell that moves the title past the logo: the left margin of 10 plus 40 gives 50,
    // where the logo, 30 wide from 20, ends.
    cell(40, 5);
    // The word "Événement" stands in only when the key is missing; a key with an empty text prints
    // an empty title.
    const bool hasEvent = event_data.is_object() && event_data.contains("event");
    cell(100, 5, hasEvent ? eventText(event_data, "event") : QStringLiteral("Événement"), QString(), 1,
         QLatin1Char('L'));
    ln(10);
    setFont(family, style, size);
}

void PDFReport::footer()
{
    const QString family = fontFamily(), style = fontStyle();
    const qreal size = fontSizePt();
    // The same 15 as the page-break margin set in the constructor. The two belong together: a
    // smaller break margin would let rows run into the page number.
    setY(-15);
    setFont(QStringLiteral("Arial"), QString(), 8);
    // "{nb}" stands for the page total, which is not known yet while pages are being drawn; it
    // must match the alias that writePdf sets.
    cell(0, 10, QStringLiteral("Page %1/{nb}").arg(pageNo()), QString(), 0, QLatin1Char('C'));
    setFont(family, style, size);
}

// Without a context both values are JSON null, which the report accepts: its texts then come out
// empty or as the default title.
std::pair<Json, Json> FileExporter::_get_user_event_data(AppContext *context)
{
    if (!context)
        return {Json(), Json()};
    return {context->current_event(), context->current_user()};
}

// Shortens cells that would make a row taller than a page, then leaves the drawing to
// HomeItem::draw_row. At the line height of 6 used by writePdf, the limit of 27 lines makes a row
// at most 162 high.
void FileExporter::draw_row(PdfCanvas &pdf, const QVariantList &data, const QVector<qreal> &col_widths,
                            qreal line_height, const QStringList &aligns, bool fill)
{
    QVariantList cut;
    for (int i = 0; i < data.size(); ++i) {
        const QString text = data[i].toString();
        // A cell without a column width cannot be measured, so it is passed on unchanged.
        if (i >= col_widths.size()) {
            cut << text;
            continue;
        }
        // Wrapping depends on the font, so the caller must set the one it wants before calling, as
        // writePdf does.
        QStringList lines = pdf.multiCellLines(col_widths[i], text);
        if (lines.size() <= kMaxRowLines) {
            cut << text;
            continue;
        }
        lines = lines.mid(0, kMaxRowLines);
        QString &last = lines.last();
        // The ellipsis has to fit too, within the column less its margin on both sides. Of 30
        // lines the first 27 stay, and the last of them gives up characters until it fits.
        while (!last.isEmpty() && pdf.textWidth(last + QChar(0x2026)) > col_widths[i] - 2 * pdf.cellMargin())
            last.chop(1);
        last += QChar(0x2026);
        cut << lines.join(QLatin1Char('\n'));
    }
    // An empty list means left alignment for each cell.
    QStringList all = aligns;
    if (all.isEmpty())
        for (int i = 0; i < data.size(); ++i)
            all << QStringLiteral("L");
    HomeItem::draw_row(pdf, cut, col_widths, line_height, all, fill);
}

void FileExporter::writePdf(const Json &event, const std::vector<Json> &rows, const QString &path)
{
    PDFReport pdf(event);
    // Set before the first page so that the footers can rely on it.
    pdf.setPageCountAlias(QStringLiteral("{nb}"));
    pdf.addPage();
    QVector<qreal> widths;
    QVariantList headings;
    QStringList centred, aligns;
    for (const PdfColumn &c : kPdfColumns) {
        widths << c.width;
        headings << QString::fromUtf8(c.heading);
        centred << QStringLiteral("C");
        aligns << QString::fromLatin1(c.align);
    }
    pdf.setFont(QStringLiteral("Arial"), QStringLiteral("B"), 10);
    // The column headings are drawn once, before the records; on later pages header() repeats only
    // the event's lines.
    draw_row(pdf, headings, widths, 6, centred);
    pdf.setFont(QStringLiteral("Arial"), QString(), 9);
    for (const Json &record : rows) {
        // Gives up the whole document instead of skipping the record, so a PDF never silently
        // lacks a line.
        if (!record.is_object())
            throw std::runtime_error("a submission is not a record");
        QVariantList cells;
        for (const PdfColumn &c : kPdfColumns)
            cells << QString::fromStdString(records::jsonText(record, c.key));
        draw_row(pdf, cells, widths, 6, aligns);
    }
    QString error;
    if (!pdf.output(path, &error))
        throw std::runtime_error(error.toStdString());
}

// The option tables are null because the PDF prints record values directly and never goes through
// folderTable.
std::optional<int> FileExporter::generatePdf(AppContext *context, const Json &data, const Json &folders)
{
    return generate(Kind::Pdf, context, data, folders, Json(), Json());
}

// Picks an entry's records by row index when "submission_rows" is an array, even an empty one, and
// by identifier otherwise. Rows keep the entry's order and its repeats, while identifiers give the
// order of the data.
std::vector<Json> FileExporter::folderRecords(const Json &data, const Json &entry)
{
    std::vector<Json> out;
    if (!data.is_array() || !entry.is_object())
        return out;
    const Json rows = entry.value("submission_rows", Json());
    if (rows.is_array()) {
        // Indices that are negative, too large or not integers are skipped. With three records,
        // [2, 0, 2, 7, -1] gives records 2, 0 and 2.
        for (const Json &row : rows)
            if (row.is_number_unsigned() || (row.is_number_integer() && row.get<long long>() >= 0))
                if (row.get<std::size_t>() < data.size())
                    out.push_back(data[row.get<std::size_t>()]);
        return out;
    }
    // Both sides go through jsonText, so identifiers are compared as text whatever their JSON
    // type.
    std::set<std::string> ids;
    for (const Json &id : entry.value("submission_ids", Json::array()))
        ids.insert(records::jsonText(id));
    for (const Json &record : data)
        if (ids.count(identifier(record)))
            out.push_back(record);
    return out;
}

RecordTable &FileExporter::replaceOptionValues(RecordTable &df, const Json &default_options,
                                               const Json &db_options)
{
    for (const std::string &column : manifestation::listTranslatedColumns()) {
        // listCodeTable takes the database options first, while this function takes the defaults
        // first. Both have the same type, so the compiler would not notice a swap.
        const Json *table = manifestation::listCodeTable(column, db_options, default_options);
        if (!table || !df.hasColumn(column))
            continue;
        for (std::size_t r = 0; r < df.rowCount(); ++r) {
            const Json *cell = df.cell(r, column);
            if (!cell)
                continue;
            // A value without a label stays as it is, so an unknown code still shows in the
            // export.
            if (std::optional<Json> label = manifestation::listLabel(table, *cell))
                df.setCell(r, column, std::move(*label));
        }
    }
    return df;
}

RecordTable FileExporter::prepareExportDataFrame(const RecordTable &df)
{
    RecordTable out = df;
    std::vector<std::string> dropped(std::begin(kDropped), std::end(kDropped));
    // The names are gathered first and dropped together afterwards, so the column list does not
    // change while it is being walked.
    for (const std::string &column : out.columns())
        if (records::isHiddenField(column))
            dropped.push_back(column);
    out.dropColumns(dropped);
    // One at a time: a heading already taken by another column leaves that
    // field under its own name.
    for (const auto &[field, heading] : kHeadings)
        if (out.hasColumn(field))
            out.renameColumns({{field, heading}});
    return out;
}

RecordTable FileExporter::folderTable(const std::vector<Json> &records, const Json &db_options,
                                      const Json &default_options)
{
    RecordTable df = RecordTable::fromRecords(records);
    // Has to come before the preparation: it finds columns by their field names, which renaming
    // replaces by headings.
    replaceOptionValues(df, default_options, db_options);
    return prepareExportDataFrame(df);
}

// Shares csvOptions() with the file export, so both have the same separator and byte order mark.
// The table is written as given; dropping and renaming must have been done before.
QByteArray FileExporter::csvListBytes(const RecordTable &table)
{
    return records::csvBytes(table, csvOptions());
}

// Returns the number of folders written, or nothing when there is no data. When no entry selects a
// record it starts no thread and returns 0. A failure throws after the workers have ended.
std::optional<int> FileExporter::generate(Kind kind, AppContext *context, const Json &data,
                                          const Json &folders, const Json &db_options,
                                          const Json &default_options)
{
    if (!data.is_array() || data.empty())
        return std::nullopt;
    // A worker touches only the job whose index it took, and this thread reads the results after
    // joining, so the fields need no lock.
    struct Job {
        QString folder;
        std::vector<Json> records;
        QString error;
        bool written = false;
    };
    std::vector<Job> jobs;
    for (const Json &entry : folders.is_array() ? folders : Json::array()) {
        std::vector<Json> records = folderRecords(data, entry);
        // An entry that selects no record gets no file and is not counted in the total either.
        if (!records.empty())
            jobs.push_back(Job{QString::fromStdString(records::jsonText(entry, "folder")), std::move(records),
                               QString(), false});
    }
    // Read once before the threads start, so every PDF of this run shows the same event even if
    // the context changes meanwhile.
    const Json event = kind == Kind::Pdf ? _get_user_event_data(context).first : Json();
    const char *fileName = kind == Kind::Pdf     ? "export.pdf"
                           : kind == Kind::Excel ? "export.xlsx"
                                                 : "export.csv";
    auto write = [&](Job &job) {
        const QString path = QDir(job.folder).filePath(QString::fromLatin1(fileName));
        // Exceptions must not leave this lambda, because one that escapes a std::thread ends the
        // program.
        try {
            if (kind == Kind::Pdf) {
                writePdf(event, job.records, path);
                // writePdf signals failure by throwing, so getting here means success; the table
                // writers below return false and fill job.error instead.
                job.written = true;
                return;
            }
            const RecordTable table = folderTable(job.records, db_options, default_options);
            job.written = kind == Kind::Excel ? records::writeXlsx(cutForXlsx(table), path,
                                                                   records::XlsxOptions(), &job.error)
                                              : records::writeCsv(table, path, csvOptions(), &job.error);
        } catch (const std::exception &e) {
            job.error = QString::fromUtf8(e.what());
        }
    };

    // Folders are written on several threads, taken in folder order; a
    // failure stops the taking, and the files of the folders after it go, so
    // the export ends at that folder as a written one would.
    const std::size_t n = jobs.size();
    // A firstFailure equal to n means that nothing has failed, as the real indices end at n - 1.
    std::atomic<std::size_t> next{0}, finished{0}, firstFailure{n};
    // hardware_concurrency() may return 0, hence the minimum of 1. With 16 cores, 3 folders get 3
    // threads and 20 folders get 8.
    const unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>(n, std::max(1u, std::min(8u, std::thread::hardware_concurrency()))));
    // Starts at the full count; if each worker added itself, the progress loop could see 0 and end
    // before any had begun.
    std::atomic<unsigned> running{threads};
    auto worker = [&] {
        for (;;) {
            // Each index is handed out once and in rising order, so all folders before a failed
            // one have already been taken and are still finished.
            const std::size_t i = next++;
            if (i >= n || i > firstFailure.load())
                break;
            write(jobs[i]);
            if (!jobs[i].written) {
                std::size_t seen = firstFailure.load();
                // Keeps the lowest failed index. A failure at 5 followed by one at 2 leaves 2, and
                // the reverse order does too; a lost exchange reloads `seen` and compares again.
                while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
                }
            }
            // Failed folders count as finished too, so this is a measure of progress, not of
            // success.
            ++finished;
        }
        --running;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    // This thread reports the progress while the workers write.
    while (running.load() > 0) {
        if (progress)
            progress(static_cast<int>(finished.load()), static_cast<int>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (std::thread &t : pool)
        t.join();
    // The loop can end before the last folders were reported, so the final count is sent once
    // more.
    if (progress)
        progress(static_cast<int>(finished.load()), static_cast<int>(n));
    const std::size_t failed = firstFailure.load();
    if (failed < n) {
        // With five folders and a failure at index 2, the files of 0 and 1 stay and those already
        // written for 3 and 4 are removed.
        for (std::size_t i = failed + 1; i < n; ++i)
            if (jobs[i].written)
                QFile::remove(QDir(jobs[i].folder).filePath(QString::fromLatin1(fileName)));
        // The first line gives the cause and the second the folder concerned.
        throw std::runtime_error(QStringLiteral("%1\n%2")
                                     .arg(jobs[failed].error, QDir::toNativeSeparators(jobs[failed].folder))
                                     .toStdString());
    }
    return static_cast<int>(n);
}

// The context is not used, as these tables show nothing of the event; the parameter keeps the call
// alike for the three formats.
std::optional<int> FileExporter::generateExcel(AppContext *, const Json &data, const Json &folders,
                                               const Json &db_options, const Json &default_options)
{
    return generate(Kind::Excel, nullptr, data, folders, db_options, default_options);
}

std::optional<int> FileExporter::generateCsv(AppContext *, const Json &data, const Json &folders,
                                             const Json &db_options, const Json &default_options)
{
    return generate(Kind::Csv, nullptr, data, folders, db_options, default_options);
}
