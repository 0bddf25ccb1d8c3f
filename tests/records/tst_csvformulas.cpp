// Texts that a spreadsheet would run as formulas, through every CSV the
// program writes: the table writer, the list exports of the list screens and
// the folder lists of the submissions. Each gets the same bytes: a leading
// apostrophe, then the usual quoting.
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "modules/file_exporter/FileExporter.h"
#include "modules/listing/ListExports.h"
#include "modules/records/CsvWriter.h"
#include "modules/records/RecordTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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

    QTemporaryDir home;

private Q_SLOTS:
    // The text is both the only column's name and its one value, so the
    // header is checked with the cell.
    void everyCsvWriter_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("comma");     // the field in a "," list
        QTest::addColumn<QByteArray>("semicolon"); // the field in a ";" list

        const auto row = [](const char *name, QByteArray text, QByteArray comma, QByteArray semicolon) {
            QTest::newRow(name) << text << comma << semicolon;
        };
        const auto same = [&row](const char *name, QByteArray text, QByteArray field) {
            row(name, text, field, field);
        };
        same("sum", "=1+2", "'=1+2");
        same("link", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\"");
        same("plus command", "+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0");
        same("minus formula", "-2+3", "'-2+3");
        same("at", "@SUM(A1)", "'@SUM(A1)");
        same("tab", "\t=1", "'\t=1");
        same("carriage return", "\r=1", "\"'\r=1\"");
        row("separators", "=1,2;3", "\"'=1,2;3\"", "\"'=1,2;3\"");
        row("comma only", "=A1,B1", "\"'=A1,B1\"", "'=A1,B1");
        same("sign alone", "-", "'-");
        // Plain numbers and phone numbers stay as they are.
        same("negative", "-12", "-12");
        same("decimal", "-3.5", "-3.5");
        same("phone", "+226 70 11 22 33", "+226 70 11 22 33");
        // Only the first character counts.
        same("inner equals", "a=1", "a=1");
        same("leading blank", " =1", " =1");
        same("line feed first", "\n=1", "\"\n=1\"");
    }
    void everyCsvWriter()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, comma);
        QFETCH(QByteArray, semicolon);
        const std::string value = text.toStdString();
        const Json record{{value, value}};

        // The table writer.
        RecordTable table;
        table.appendRecord(record);
        QCOMPARE(records::csvBytes(table), comma + "\r\n" + comma + "\r\n");

        // A list screen's CSV export.
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.settings.folder_impression = home.filePath("ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        w.EVENTDATA = {{"event", "E"}};
        w.list.TABLEDATA = {record};
        w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
        const QString list = listing::exportList(w, listing::ListFormat::Csv, QStringLiteral("BADGE"));
        QVERIFY2(!list.isEmpty(), qPrintable(prompter.last().text));
        QCOMPARE(readAll(list), comma + "\r\n" + comma + "\r\n");
        QVERIFY(QFile::remove(list));

        // A submissions folder's list.
        QTemporaryDir folder;
        Json withId = Json{{"ID", 1}};
        withId[value] = value;
        FileExporter().generateCsv(nullptr, Json::array({withId}),
                                   Json::array({Json{{"folder", folder.path().toStdString()},
                                                     {"submission_ids", Json::array({1})}}}),
                                   Json::object(), Json::object());
        QCOMPARE(readAll(folder.filePath("export.csv")),
                 "\xEF\xBB\xBF" + semicolon + "\r\n" + semicolon + "\r\n");
    }
};

QTEST_MAIN(tst_csvformulas)
#include "tst_csvformulas.moc"
