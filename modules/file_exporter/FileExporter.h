#pragma once
// Writes the lists of organised submissions into the folders of a tree. The
// submissions window makes one and shows the count of each run in its
// "Export" box (gui/ExportBox.h); the exporter keeps nothing between calls.
#include "modules/pdf/PdfCanvas.h"
#include "modules/records/RecordTable.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <utility>

class AppContext;

// One folder's PDF list: landscape A4, the event's logo, country and code
// at the top of every page, "Page n/{nb}" at the bottom.
class PDFReport : public PdfCanvas
{
public:
    using Json = nlohmann::ordered_json;
    // Throws std::runtime_error when the Arial files cannot be loaded.
    explicit PDFReport(const Json &event_data);
    const Json event_data;

protected:
    void header() override;
    void footer() override;
};

class FileExporter
{
public:
    using Json = nlohmann::ordered_json;

    enum class Kind { Excel, Csv, Pdf };

    // Called on the calling thread while the folders' lists are written,
    // with the folders done and the total.
    std::function<void(int done, int total)> progress;

    // "export.xlsx" / "export.csv" into every folder of `folders` that holds
    // submissions of `data`; the number of files written, none when `data`
    // holds no record (then nothing is written and no box follows). Throws
    // std::runtime_error, naming the folder, when a list cannot be built or
    // written: earlier folders keep their files, later ones get none.
    // (current_event, current_user) of the session, as they are.
    static std::pair<Json, Json> _get_user_event_data(AppContext *context);
    // "export.pdf" into every folder that holds submissions of `data`;
    // answers and throws as the other two.
    std::optional<int> generatePdf(AppContext *context, const Json &data, const Json &folders);
    // One folder's report, written to `path`.
    static void writePdf(const Json &event, const std::vector<Json> &records, const QString &path);
    // A table row: the cells cut to what one page holds (27 lines of 6 mm,
    // the last ending in "…"), then drawn as one row of even height.
    static void draw_row(PdfCanvas &pdf, const QVariantList &data, const QVector<qreal> &col_widths,
                         qreal line_height = 6, const QStringList &aligns = QStringList(), bool fill = false);

    std::optional<int> generateExcel(AppContext *context, const Json &data, const Json &folders,
                                     const Json &db_options, const Json &default_options);
    std::optional<int> generateCsv(AppContext *context, const Json &data, const Json &folders,
                                   const Json &db_options, const Json &default_options);

    // Codes of civilite, sexe, grade, type_s, revue, discipline and
    // eventsoustheme become their labels; other cells stay as they are.
    static RecordTable &replaceOptionValues(RecordTable &df, const Json &default_options,
                                            const Json &db_options);
    // Without the service's columns and the credential fields
    // (records::isHiddenField), with French headings.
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
    std::optional<int> generate(Kind kind, AppContext *context, const Json &data, const Json &folders,
                                const Json &db_options, const Json &default_options);
};
