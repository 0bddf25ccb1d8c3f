// Every CSV file the program writes, opened by the office suite with ",", ";"
// and a tab as separator, whichever the file's own: no cell of any of them is
// a formula, whatever the texts. Read with the file's own separator, each
// still gives the texts as they were, apart from the guarding apostrophes, and
// numbers and phone numbers exactly.
#include "common/ListScreenFixture.h"
#include "modules/file_exporter/FileExporter.h"
#include "modules/listing/ListExports.h"
#include "modules/listing/TableTools.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "records/csv_formula_cases.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace
{

std::vector<std::string> texts()
{
    std::vector<std::string> out;
    for (const auto &c : csv_formula_cases::cases())
        out.push_back(c.text.toStdString());
    return out;
}

// One record per text: the text stands first, in the middle and last on its
// line, and as the name of a column of its own, beside numbers and a phone
// number.
std::vector<Json> hostileRecords()
{
    const std::vector<std::string> all = texts();
    std::vector<Json> records;
    for (std::size_t i = 0; i < all.size(); ++i) {
        Json r;
        r["nom"] = all[i];
        r["ID"] = int(i) + 1;
        r["phone"] = "+226 70 11 22 33";
        r["note"] = 12.5;
        r["rang"] = -3;
        r["titre_s"] = all[i];
        for (std::size_t j = 0; j < all.size(); ++j)
            r[all[j]] = j == i ? Json(all[i]) : Json();
        r["resume"] = all[i];
        records.push_back(r);
    }
    return records;
}

struct Field {
    std::string value;
    bool exact; // numbers and phone numbers: never guarded
};

// What each record's line must read as, field by field, with the file's own
// separator; `withId` for the list screens' list, which keeps the "ID" column.
std::vector<Field> expectedLine(std::size_t i, bool withId)
{
    const std::vector<std::string> all = texts();
    std::vector<Field> line{{all[i], false}};
    if (withId)
        line.push_back({std::to_string(i + 1), true});
    for (const char *number : {"+226 70 11 22 33", "12.5", "-3"})
        line.push_back({number, true});
    line.push_back({all[i], false});
    for (std::size_t j = 0; j < all.size(); ++j)
        line.push_back({j == i ? all[i] : std::string(), false});
    line.push_back({all[i], false});
    return line;
}

bool mayEndCell(char c)
{
    return c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n';
}

// Whether `read` is `text`, but for apostrophes added at its start or right
// after a ",", ";", tab, CR or LF.
bool sameApartFromGuards(const std::string &read, const std::string &text)
{
    std::size_t i = 0, j = 0;
    while (i < read.size()) {
        if (j < text.size() && read[i] == text[j]) {
            ++i;
            ++j;
        } else if (read[i] == '\'' && (i == 0 || mayEndCell(read[i - 1]))) {
            ++i;
        } else {
            return false;
        }
    }
    return j == text.size();
}

QString show(const std::string &s)
{
    return QString::fromStdString(Json(s).dump());
}

} // namespace

class tst_csvseparators : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noFormulaWhicheverSeparator()
    {
        QTemporaryDir home;
        const std::vector<Json> records = hostileRecords();

        // The list screens' export (badge and activity lists), separated by ",".
        TestListWindow w;
        w.settings.folder_impression = home.filePath("ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        w.EVENTDATA = {{"event", "E"}};
        for (const Json &r : records)
            w.list.TABLEDATA.push_back(r);
        w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
        const listing::ExportOutcome list = listing::exportList(w, listing::ListFormat::Csv, "BADGE");
        QVERIFY2(!list.path.isEmpty(), qPrintable(list.message));

        // A submissions folder's list, separated by ";".
        const QString folder = home.filePath("organised");
        QVERIFY(QDir().mkpath(folder));
        Json ids = Json::array();
        for (const Json &r : records)
            ids.push_back(r["ID"]);
        const auto written = FileExporter().generateCsv(
            nullptr, Json(records),
            Json::array({Json{{"folder", folder.toStdString()}, {"submission_ids", ids}}}), Json::object(),
            Json::object());
        QCOMPARE(written, std::optional<int>(1));
        const QString submissions = QDir(folder).filePath("export.csv");

        QTemporaryDir work;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // openpyxl as the system's Python has it (the set-up installs it there).
        const QString python = QStringLiteral("/usr/bin/python3");
        p.start(QFile::exists(python) ? python : QStringLiteral("python3"),
                {ZYV_SOURCE_DIR "/tests/records/csv_in_sheets.py", work.path(), list.path, ",", submissions,
                 ";"});
        QVERIFY(p.waitForFinished(-1)); // the script bounds each of its runs of the office suite
        QCOMPARE(p.exitCode(), 0);
        const nlohmann::json out =
            nlohmann::json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
        QVERIFY2(out.is_object(), "csv_in_sheets.py gave no answer");

        for (const auto &file : out["files"])
            for (const auto &[separator, cells] : file["formulas"].items())
                qInfo("%s opened with %s: %d formula cells", file["path"].get<std::string>().c_str(),
                      Json(separator).dump().c_str(), int(cells.size()));
        const std::vector<std::string> all = texts();
        for (const auto &file : out["files"]) {
            const bool isList = file["path"] == list.path.toStdString();
            for (const auto &[separator, cells] : file["formulas"].items())
                QVERIFY2(cells.empty(), cells.dump().c_str());

            // With its own separator: a header, then one line per record.
            const auto &rows = file["rows"];
            QCOMPARE(rows.size(), records.size() + 1);
            const std::size_t firstText = isList ? 6 : 5;
            for (std::size_t j = 0; j < all.size(); ++j) {
                const std::string name = rows[0][firstText + j];
                QVERIFY2(sameApartFromGuards(name, all[j]), qPrintable(show(name)));
            }
            for (std::size_t i = 0; i < records.size(); ++i) {
                const std::vector<Field> expected = expectedLine(i, isList);
                const std::vector<std::string> read = rows[i + 1];
                QCOMPARE(read.size(), expected.size());
                for (std::size_t k = 0; k < read.size(); ++k) {
                    const Field &want = expected[k];
                    QVERIFY2(want.exact ? read[k] == want.value : sameApartFromGuards(read[k], want.value),
                             qPrintable(show(read[k]) + " for " + show(want.value)));
                }
            }
        }
        QCOMPARE(out["files"].size(), std::size_t(2));
    }
};

QTEST_MAIN(tst_csvseparators)
#include "tst_csvseparators.moc"
