#include "modules/file_exporter/FileExporter.h"

#include "modules/manifestation/OptionSets.h"
#include "modules/platform/Prompter.h"
#include "modules/records/CsvWriter.h"
#include "modules/records/JsonText.h"
#include "modules/records/XlsxWriter.h"

#include <QDir>
#include <QRegularExpression>

#include <set>
#include <stdexcept>

namespace
{

using Json = nlohmann::ordered_json;

// Longest text an XLSX cell holds.
constexpr int kXlsxCellChars = 32767;

const char *const kDropped[] = {"ID",         "doc_resume", "doc_resume2",     "photo",
                                "password",   "token",      "decision_finale", "motif_supp",
                                "dateupdate", "dateadd",    "isdeleted"};
const std::pair<const char *, const char *> kHeadings[] = {{"submissionref", "Référence"},
                                                           {"nom", "Nom"},
                                                           {"prenom", "Prénom"},
                                                           {"phone", "Téléphone"},
                                                           {"country", "Pays"},
                                                           {"revue", "Revue Scientifique"},
                                                           {"titre_s", "Titre Soumission"},
                                                           {"type_s", "Type Soumission"},
                                                           {"resume_s", "Resumé Soumission"}};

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

// Texts a spreadsheet would take for a formula, except plain numbers and
// phone numbers.
bool looksLikeFormula(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9 .]+$"));
    return !text.isEmpty() && QStringLiteral("=+-@").contains(text[0]) && !number.match(text).hasMatch();
}

records::CsvOptions csvOptions()
{
    records::CsvOptions options;
    options.separator = ";";
    options.byteOrderMark = true;
    return options;
}

RecordTable guarded(RecordTable table, bool csv)
{
    for (std::size_t r = 0; r < table.rowCount(); ++r)
        for (const std::string &c : table.columns()) {
            const Json *cell = table.cell(r, c);
            if (!cell || !cell->is_string())
                continue;
            const QString text = QString::fromStdString(cell->get<std::string>());
            if (csv && looksLikeFormula(text))
                table.setCell(r, c, Json((QLatin1Char('\'') + text).toStdString()));
            else if (!csv && text.toUcs4().size() > kXlsxCellChars)
                table.setCell(
                    r, c, Json(QString::fromUcs4(text.toUcs4().constData(), kXlsxCellChars).toStdString()));
        }
    return table;
}

} // namespace

FileExporter::FileExporter(QWidget *parent_) : parent(parent_) {}

std::vector<Json> FileExporter::folderRecords(const Json &data, const Json &entry)
{
    std::vector<Json> out;
    if (!data.is_array() || !entry.is_object())
        return out;
    const Json rows = entry.value("submission_rows", Json());
    if (rows.is_array()) {
        for (const Json &row : rows)
            if (row.is_number_unsigned() || (row.is_number_integer() && row.get<long long>() >= 0))
                if (row.get<std::size_t>() < data.size())
                    out.push_back(data[row.get<std::size_t>()]);
        return out;
    }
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
        const Json *table = manifestation::listCodeTable(column, db_options, default_options);
        if (!table || !df.hasColumn(column))
            continue;
        for (std::size_t r = 0; r < df.rowCount(); ++r) {
            const Json *cell = df.cell(r, column);
            if (!cell)
                continue;
            if (std::optional<Json> label = manifestation::listLabel(table, *cell))
                df.setCell(r, column, std::move(*label));
        }
    }
    return df;
}

RecordTable FileExporter::prepareExportDataFrame(const RecordTable &df)
{
    RecordTable out = df;
    out.dropColumns(std::vector<std::string>(std::begin(kDropped), std::end(kDropped)));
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
    replaceOptionValues(df, default_options, db_options);
    return prepareExportDataFrame(df);
}

QByteArray FileExporter::csvListBytes(const RecordTable &table)
{
    return records::csvBytes(guarded(table, true), csvOptions());
}

void FileExporter::generate(Kind kind, const Json &data, const Json &folders, const Json &db_options,
                            const Json &default_options)
{
    if (!data.is_array() || data.empty())
        return;
    int written = 0;
    for (const Json &entry : folders.is_array() ? folders : Json::array()) {
        const std::vector<Json> records = folderRecords(data, entry);
        if (records.empty())
            continue;
        const QString folder = QString::fromStdString(records::jsonText(entry, "folder"));
        QString error;
        bool ok = false;
        try {
            const RecordTable table = folderTable(records, db_options, default_options);
            if (kind == Kind::Excel) {
                ok = records::writeXlsx(guarded(table, false),
                                        QDir(folder).filePath(QStringLiteral("export.xlsx")),
                                        records::XlsxOptions(), &error);
            } else {
                ok = records::writeCsv(guarded(table, true),
                                       QDir(folder).filePath(QStringLiteral("export.csv")), csvOptions(),
                                       &error);
            }
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (!ok)
            throw std::runtime_error(
                QStringLiteral("%1\n%2").arg(error, QDir::toNativeSeparators(folder)).toStdString());
        ++written;
    }
    if (parent)
        Prompter::info(parent, QStringLiteral("Export"),
                       QString::number(written) +
                           (kind == Kind::Excel ? QStringLiteral(" fichier(s) Excel généré(s) avec succès.")
                                                : QStringLiteral(" fichier(s) CSV généré(s) avec succès.")));
}

void FileExporter::generateExcel(AppContext *, const Json &data, const Json &folders, const Json &db_options,
                                 const Json &default_options)
{
    generate(Kind::Excel, data, folders, db_options, default_options);
}

void FileExporter::generateCsv(AppContext *, const Json &data, const Json &folders, const Json &db_options,
                               const Json &default_options)
{
    generate(Kind::Csv, data, folders, db_options, default_options);
}
