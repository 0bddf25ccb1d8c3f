// Texts that a spreadsheet would run as formulas, through the CSV writers of
// the core: the table writer and the folder lists of the submissions (the
// list screens' export, on the same cases, is in tst_listexports). Each gets
// the same field, whatever the file's separator.
#include "modules/file_exporter/FileExporter.h"
#include "modules/records/CsvWriter.h"
#include "modules/records/RecordTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "records/csv_formula_cases.h"

using Json = nlohmann::ordered_json;

namespace
{

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class tst_csvformulas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The text is both the only column's name and its one value, so the
    // header is checked with the cell.
    void everyCsvWriter_data() { csv_formula_cases::addRows(); }
    void everyCsvWriter()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, field);
        const std::string value = text.toStdString();
        const Json record{{value, value}};

        // The table writer.
        RecordTable table;
        table.appendRecord(record);
        QCOMPARE(records::csvBytes(table), field + "\r\n" + field + "\r\n");

        // A submissions folder's list.
        QTemporaryDir folder;
        Json withId = Json{{"ID", 1}};
        withId[value] = value;
        FileExporter().generateCsv(nullptr, Json::array({withId}),
                                   Json::array({Json{{"folder", folder.path().toStdString()},
                                                     {"submission_ids", Json::array({1})}}}),
                                   Json::object(), Json::object());
        QCOMPARE(readAll(folder.filePath("export.csv")), "\xEF\xBB\xBF" + field + "\r\n" + field + "\r\n");
    }
};

QTEST_GUILESS_MAIN(tst_csvformulas)
#include "tst_csvformulas.moc"
