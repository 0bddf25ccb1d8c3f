#pragma once
// Writes the lists of organised submissions into the folders of a tree. The
// submissions window makes one, with itself as parent; it keeps nothing
// between calls.
#include "modules/records/RecordTable.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

class AppContext;
class QWidget;

class FileExporter
{
public:
    using Json = nlohmann::ordered_json;

    explicit FileExporter(QWidget *parent = nullptr);

    // Parent of the exports' report box; not owned.
    QWidget *parent = nullptr;

    // "export.xlsx" / "export.csv" into every folder of `folders` that holds
    // submissions of `data`, then the "Export" box with the count (only
    // with a parent). Throws std::runtime_error, naming the folder, when a
    // list cannot be built or written: earlier folders keep their files,
    // later ones get none, and no box is shown.
    void generateExcel(AppContext *context, const Json &data, const Json &folders, const Json &db_options,
                       const Json &default_options);
    void generateCsv(AppContext *context, const Json &data, const Json &folders, const Json &db_options,
                     const Json &default_options);

    // Codes of civilite, sexe, grade, type_s, revue, discipline and
    // eventsoustheme become their labels; other cells stay as they are.
    static RecordTable &replaceOptionValues(RecordTable &df, const Json &default_options,
                                            const Json &db_options);
    // Without the service's columns, with French headings.
    static RecordTable prepareExportDataFrame(const RecordTable &df);

    // The records of `data` listed for one folder entry: by the organiser's
    // positions (`submission_rows`) when the entry has them, else by
    // identifier (`ID`, else `id`) compared as text.
    static std::vector<Json> folderRecords(const Json &data, const Json &entry);
    // The list of one folder, as written.
    static RecordTable folderTable(const std::vector<Json> &records, const Json &db_options,
                                   const Json &default_options);
    // The CSV bytes of a list: ";", byte-order mark, CR LF, quoting where
    // needed, and a leading apostrophe before a text a spreadsheet would run
    // as a formula.
    static QByteArray csvListBytes(const RecordTable &table);

private:
    enum class Kind { Excel, Csv };
    void generate(Kind kind, const Json &data, const Json &folders, const Json &db_options,
                  const Json &default_options);
};
