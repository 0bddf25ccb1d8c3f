// The activity screen over the loopback stand-in with many scans: "Charger
// Liste", "Charger Plus" to the end, then "Charger Tout". Prints the wall
// time of each press at 50, about half and all rows shown, the peak memory
// of the process, and where the time of a full read goes (request and JSON,
// shown-table build, table fill).
//   bench_activity_load [scans=10000]
#include "bench_common.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/auth/auth_headers.h"
#include "modules/context/AppContext.h"
#include "modules/net/HttpClient.h"
#include "screens/ACTIVITE_M/ACTIVITE.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using nlohmann::ordered_json;

namespace
{

bool writeJson(const QString &path, const ordered_json &value)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray::fromStdString(value.dump())) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // toInt() gives 0 for text that is no number, so a wrong, zero or negative argument falls back
    // to 10000.
    const int scans = argc > 1 && QString::fromLocal8Bit(argv[1]).toInt() > 0
                          ? QString::fromLocal8Bit(argv[1]).toInt()
                          : 10000;
    QTemporaryDir home, data;
    testsupport::UserFolders folders(home.path());
    const char *token = "tok-bench";
    writeJson(data.filePath("users.json"),
              ordered_json::array({{{"id", 1}, {"userrole", "SUPERVISOR"}, {"usertoken", token}}}));
    writeJson(
        data.filePath("events.json"),
        ordered_json::array(
            {{{"eventid", 1}, {"event", "EVTB"}, {"eventdate", "2025-11-20"}, {"city", "Ouagadougou"}}}));
    writeJson(data.filePath("gates.json"),
              ordered_json::array({{{"gate", "Entrée principale"}, {"event", "EVTB"}, {"isdeleted", 0}},
                                   {{"gate", "Salle A"}, {"event", "EVTB"}, {"isdeleted", 0}}}));
    // One participant for every four scans, plus one so that a tiny run still has some: 10000
    // scans give 2501, 3 scans give 1.
    writeJson(data.filePath("participants.json"),
              ordered_json{{"generate", scans / 4 + 1}, {"event", "EVTB"}});
    writeJson(data.filePath("activity.json"), ordered_json{{"generate", scans}, {"event", "EVTB"}});
    StandinProcess standin(StandinProcess::Options{data.path(), {}, {}, true});
    if (!standin.start()) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(standin.errorString()));
        return 1;
    }
    auto store = testsupport::freshStore();
    store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QString::fromLatin1(token));
    AppContext::instance().set_current_event(ordered_json{{"event", "EVTB"}});
    ScopedRecordingPrompter prompter;

    ACTIVITE screen(ordered_json::object(), ordered_json{{"event", "EVTB"}}, {}, {"-- Sélectionnez GATE"},
                    {"-- Sélectionnez OPTION1"}, ordered_json::object(), &AppContext::instance());
    std::printf("scans: %d\n", scans);
    QElapsedTimer t;
    // trigger() runs directly connected slots before it returns, and processEvents() then handles
    // what they left in the queue, so both are in the time. The result is in milliseconds.
    auto press = [&](QAction *action) {
        t.restart();
        action->trigger();
        QCoreApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    };
    const double first = press(screen.ui->actionTableChargerListe);
    std::printf("Charger Liste: %d rows shown, %.1f ms\n", screen.ui->table->rowCount(), first);
    double worstPlus = 0;
    int presses = 0;
    // The progress lines below compare row counts for equality. If each step adds 50 rows, 10000
    // scans reach the half, 5000, after the first load and 99 presses.
    const int half = scans / 2;
    // Two conditions keep the presses going: lastrecord has reached nrecord, and the table shows
    // fewer rows than there are scans. The second ends the loop when the last page is exactly full
    // and the first could still hold.
    while (screen.list.lastrecord >= screen.list.nrecord && screen.ui->table->rowCount() < scans) {
        const double ms = press(screen.ui->actionTableChargerPlus);
        ++presses;
        worstPlus = std::max(worstPlus, ms);
        const int rows = screen.ui->table->rowCount();
        if (rows == 100 || rows == half || rows == scans)
            std::printf("Charger Plus to %d rows shown: %.1f ms\n", rows, ms);
    }
    std::printf("Charger Plus: %d presses, slowest %.1f ms\n", presses, worstPlus);
    const double all = press(screen.ui->actionTableChargerTout);
    std::printf("Charger Tout: %d rows shown, %.1f ms\n", screen.ui->table->rowCount(), all);

    // Where the time of one full read goes.
    t.restart();
    // The same list read outside the screen, all rows as page 1 of one request. Building the
    // address and the headers happens after the restart, so it counts as request time.
    net::HttpResult r =
        net::HttpClient::get(standin.url("/php-rest-api/api/activity_read.php"),
                             {{"event", "EVTB"},
                              {"option1", ""},
                              {"gate", ""},
                              {"nrecord", QString::number(scans)},
                              {"page", "1"},
                              {"isdeleted", "0"},
                              {"target", "Desk"}},
                             get_auth_headers(QStringLiteral("ZYV")), net::RequestOptions::seconds(15));
    const double request = t.nsecsElapsed() / 1e6;
    t.restart();
    net::Json answer;
    r.readJson(answer, true);
    const double parse = t.nsecsElapsed() / 1e6;
    t.restart();
    // Copying the records out of the JSON is part of the build time. If the answer is left null,
    // operator[] adds a null "body", whose range is empty, and the table is built from no records.
    std::vector<RecordTable::Record> records(answer["body"].begin(), answer["body"].end());
    const RecordTable shown = listing::shownTable(records);
    const double build = t.nsecsElapsed() / 1e6;
    t.restart();
    // Unlike a press, this step does not call processEvents() afterwards, so the figure is for the
    // fill calls alone.
    listing::ListPager::f_UpdateTable(screen);
    listing::f_showTableData(screen, shown);
    const double fill = t.nsecsElapsed() / 1e6;
    std::printf(
        "full read: request %.1f ms (%.1f MB), JSON %.1f ms, shown table %.1f ms, table fill %.1f ms\n",
        request, r.body.size() / 1e6, parse, build, fill);
    // Read last, so the peak also covers the body, the JSON and the second table of the separate
    // full read.
    std::printf("peak memory: %ld MiB\n", bench::peakKiB() / 1024);
    return 0;
}
