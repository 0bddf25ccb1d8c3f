// CSV and XLSX list exports: folder, file-name counters, exact bytes, text
// cells, refusals and failures.
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "modules/listing/ExportBox.h"
#include "modules/listing/TableTools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "records/csv_formula_cases.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

using Record = RecordTable::Record;
using listing::ListFormat;

namespace
{

// The expected text of a successful export, and in refusalsAndFailures the text that must not
// appear.
const QString kSuccess = QStringLiteral("Félicitations ... Liste imprimée avec succes");

// Opened without the Text flag, so "\r\n" and "\n" arrive as they are on disk. A file that cannot
// be opened gives an empty array, like an empty file; the callers compare with bytes that are not
// empty, so both fail.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has a Python script read the workbook and print its cells as JSON. The last argument of parse()
// turns off exceptions: if the script fails or is too slow, the result is a discarded value, so
// callers must check is_object() before reading from it.
nlohmann::json xlsxCells(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(ZYV_SOURCE_DIR "/tests/records/xlsx_cells.py"), path});
    p.waitForFinished(30000);
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
}

} // namespace

// The tests share one home folder and file names depend on what is already there, so each test
// writes under its own root or its own box folder to begin at the name without a number.
class TestListExports : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

    // Three records with different keys. The columns are the union of the keys in the order they
    // are first met: custid, lastname, note, extra. The third record starts with lastname, which
    // does not change that order.
    void prepare(TestListWindow &w)
    {
        w.settings.folder_impression = home.filePath("Desktop/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        w.EVENTDATA = {{"event", "E"}};
        // Credential fields, in any case, are no columns of the list.
        w.list.TABLEDATA = {
            Record{{"custid", 1}, {"lastname", "Kaboré, fils"}, {"note", "=1+1"}, {"Token", "s"}},
            Record{{"custid", 2}, {"lastname", "Dit \"Le Sage\""}, {"USERTOKEN", "t"}},
            Record{{"lastname", "Ligne\nDeux"}, {"custid", 3.5}, {"extra", nullptr}}};
        w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
    }

private slots:
    void countersAndBytes()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        prepare(w);
        const QString folder = home.filePath("Desktop/ZYV-File/E/ACTIVITE/LISTE");

        const QString first =
            listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "ACTIVITE"));
        QCOMPARE(first, QDir(folder).filePath("E  Liste.csv"));
        QCOMPARE(prompter.last().kind, QStringLiteral("about"));
        QCOMPARE(prompter.last().title, QStringLiteral("ZYV")); // AppNameMain
        QCOMPARE(prompter.last().text, kSuccess);
        // Lines end in CRLF, and a field is quoted when it holds a comma, a quote or a line break,
        // with inner quotes doubled. A missing key and a null both give an empty field: the third
        // record has no note and a null extra, hence the two commas at its end.
        QCOMPARE(readAll(first), QByteArray("custid,lastname,note,extra\r\n"
                                            "1,\"Kaboré, fils\",'=1+1,\r\n"
                                            "2,\"Dit \"\"Le Sage\"\"\",,\r\n"
                                            "3.5,\"Ligne\nDeux\",,\r\n"));

        // From the second file on, the name has one blank and a hyphen before the number, where
        // the first has two blanks and no number.
        QCOMPARE(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "ACTIVITE")),
                 QDir(folder).filePath("E Liste-1.csv"));
        QCOMPARE(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "ACTIVITE")),
                 QDir(folder).filePath("E Liste-2.csv"));
        // XLSX counts apart.
        const QString xlsx =
            listing::showExportOutcome(w, listing::exportList(w, ListFormat::Xlsx, "ACTIVITE"));
        // Three CSV files are in the folder by now, yet the first workbook gets the name without a
        // number.
        QCOMPARE(xlsx, QDir(folder).filePath("E  Liste.xlsx"));
        // A gap is filled first.
        QVERIFY(QFile::remove(QDir(folder).filePath("E Liste-1.csv")));
        QCOMPARE(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "ACTIVITE")),
                 QDir(folder).filePath("E Liste-1.csv"));
        // Five exports so far, four CSV and one XLSX, each with one box.
        QCOMPARE(prompter.count("about"), 5);

        // The formula-looking text is a text cell, as it stands; the sheet is "Sheet1".
        const nlohmann::json cells = xlsxCells(xlsx);
        QVERIFY2(cells.is_object(), "xlsx_cells.py could not read the file");
        QCOMPARE(cells["sheets"][0].get<std::string>(), std::string("Sheet1"));
        // Without this flag the loop would pass on a sheet that has no C2 at all.
        bool seen = false;
        for (const auto &c : cells["cells"]["Sheet1"]) {
            // C2 is the note of the first record, "=1+1": third column, first row under the
            // titles. It must have no formula and one of the three text types. Cells have a type
            // here, unlike in CSV, where an apostrophe does the work.
            if (c["r"] == "C2") {
                seen = true;
                QVERIFY(!c["f"].get<bool>());
                const std::string t = c["t"].is_string() ? c["t"].get<std::string>() : "";
                QVERIFY2(t == "s" || t == "inlineStr" || t == "str", t.c_str());
            }
        }
        QVERIFY(seen);
    }

    void afterToolsTheShownTableIsWritten()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        prepare(w);
        // The column names come as one text, and the blank after the comma does not count. The
        // sort then gives Dit, Kaboré, Ligne, so custid reads 2, 1, 3.5 in the file: the table as
        // shown is exported, not the records in their own order.
        listing::f_cbbox_table_setting(w, listing::ToolRemove, "note, extra");
        listing::f_cbbox_table_setting(w, listing::ToolSort, "lastname");
        const QString path = listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "BADGE"));
        // The name has no number although ACTIVITE may already hold lists of the same event: each
        // box folder is counted by itself.
        QVERIFY(path.endsWith("/E/BADGE/LISTE/E  Liste.csv"));
        QCOMPARE(readAll(path), QByteArray("custid,lastname\r\n"
                                           "2,\"Dit \"\"Le Sage\"\"\"\r\n"
                                           "1,\"Kaboré, fils\"\r\n"
                                           "3.5,\"Ligne\nDeux\"\r\n"));
    }

    void refusalsAndFailures()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        // prepare() is not called here, so the shown table is empty, which is the case under test.
        w.settings.folder_impression = home.filePath("Blocked/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        w.EVENTDATA = {{"event", "E"}};

        // Empty shown table: refused, no folder made.
        QVERIFY(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "BADGE")).isEmpty());
        QVERIFY(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Xlsx, "BADGE")).isEmpty());
        QVERIFY(listing::showExportOutcome(w, listing::exportSimpleList(w, "BADGE")).isEmpty());
        QCOMPARE(prompter.count("about"), 3);
        for (const auto &call : prompter.calls) {
            QCOMPARE(call.title, QStringLiteral("ZYV - Liste"));
            QCOMPARE(call.text, QStringLiteral("Désolé, Aucune donnée disponible à imprimer"));
        }
        QVERIFY(!QFileInfo::exists(home.filePath("Blocked")));

        // A folder that cannot be made: a failure box, never the success one.
        prepare(w);
        // prepare() has just set the folder to the Desktop one, so it must be pointed at Blocked
        // again, after that call.
        w.settings.folder_impression = home.filePath("Blocked/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        QVERIFY(QDir().mkpath(home.filePath("Blocked")));
        // A plain file stands where the export needs a folder, so the path below it cannot be
        // made, whatever the rights of the user running the test.
        QFile blocker(home.filePath("Blocked/ZYV-File"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Forgets the three refusals above, so the count of 2 covers these two exports only.
        prompter.clear();
        QVERIFY(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "BADGE")).isEmpty());
        QVERIFY(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Xlsx, "BADGE")).isEmpty());
        QCOMPARE(prompter.count("about"), 2);
        for (const auto &call : prompter.calls) {
            QCOMPARE(call.title, QStringLiteral("ZYV - Liste"));
            QVERIFY(call.text.startsWith(QStringLiteral("Désolé")));
            QVERIFY(call.text != kSuccess);
        }

        // An event code that is not one folder name is refused.
        w.EVENTDATA = {{"event", "../x"}};
        w.settings.folder_impression = home.filePath("Other/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        prompter.clear();
        QVERIFY(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "BADGE")).isEmpty());
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
        QVERIFY(!QFileInfo::exists(home.filePath("Other")));
        QVERIFY(!QFileInfo::exists(home.filePath("x")));
    }

    // A text a spreadsheet would run as a formula is written as the core's
    // CSV writers write it (tst_csvformulas): a leading apostrophe first.
    void formulasInTheCsvList_data() { csv_formula_cases::addRows(); }
    void formulasInTheCsvList()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, field);
        const std::string value = text.toStdString();
        // The text is both the key and the value, so one file tests the column title and the cell:
        // the same field is expected twice, each time with CRLF.
        const Record record{{value, value}};
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.settings.folder_impression = home.filePath("formulas/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        w.EVENTDATA = {{"event", "E"}};
        w.list.TABLEDATA = {record};
        w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
        const QString list =
            listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, QStringLiteral("BADGE")));
        QVERIFY2(!list.isEmpty(), qPrintable(prompter.last().text));
        QCOMPARE(readAll(list), field + "\r\n" + field + "\r\n");
        // This slot runs once for each row of data, in the same folder. Removing the file lets
        // every run start from the first name.
        QVERIFY(QFile::remove(list));
    }

    void unwritableFolder()
    {
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        prepare(w);
        w.settings.folder_impression = home.filePath("RO/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        const QString folder = home.filePath("RO/E/BADGE/LISTE");
        // The folder exists before it loses its write permission, so what fails is making the file
        // in it, not making the folder as in refusalsAndFailures.
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY(listing::showExportOutcome(w, listing::exportList(w, ListFormat::Csv, "BADGE")).isEmpty());
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
        // The failed export leaves no empty or partial file behind.
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        // Gives the write permission back, as home outlives this slot and is removed with the test
        // object.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_MAIN(TestListExports)
#include "tst_listexports.moc"
