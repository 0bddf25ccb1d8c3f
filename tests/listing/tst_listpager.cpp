// Paging over the stand-in: "Charger Liste", "Charger Plus", "Charger Tout"
// and the clear, as sequences of actions with what each one must send, say
// and show.
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/listing/ListPager.h"
#include "modules/ui/TableWithPlaceholder.h"

#include "modules/records/JsonText.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <set>

using nlohmann::ordered_json;

using testsupport::writeJson;

namespace
{

// Stored as the user's token in the service's data. The Authorization headers below spell the same
// value out, so they must change together with it.
const char kToken[] = "tok-liste";
// Said without asking the service, in two cases: when everything is loaded, and when nothing has
// been loaded yet, so that there is no page to continue from.
const QString kAllLoaded = QStringLiteral("Toutes les données ont deja été chargées");
const QString kOffline =
    QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible");
// n is the number of records this read brought, not the total shown: the third page of 1500 says
// 300.
QString loaded(int n)
{
    return QStringLiteral("RAPPORT\nDonnées Chargées avec succes\n\n Nombre Data: %1").arg(n);
}
// Said after a request that came back with no record, unlike kAllLoaded, which sends none.
const QString kNoMore = QStringLiteral("RAPPORT\nDésolé, Aucune autre donnée trouvée");
// Not the same as footer(0, 0): there are two blanks after the colon and one at the end.
const QString kCleared = QStringLiteral("Total Affiché :  0 / 0 ");
// Rows in the table, then the total the service announced.
QString footer(int shown, int all)
{
    return QStringLiteral("Total Affiché : %1 / %2").arg(shown).arg(all);
}

// A stand-in whose event "EVT" has `count` participants.
std::unique_ptr<StandinProcess> startStandin(QTemporaryDir &dir, int count)
{
    writeJson(dir.filePath("users.json"), ordered_json::array({{{"id", 1},
                                                                {"userid", 7},
                                                                {"username", "u"},
                                                                {"userrole", "ADMIN"},
                                                                {"firstname", "Awa"},
                                                                {"lastname", "K"},
                                                                {"password", "p"},
                                                                {"usertoken", kToken}}}));
    writeJson(dir.filePath("events.json"),
              ordered_json::array({{{"eventid", 1}, {"event", "EVT"}, {"eventname", "Evénement"}}}));
    // No participant is written out: the service gets a count and a fixed seed and makes the
    // records itself.
    writeJson(dir.filePath("participants.json"), {{"generate", count}, {"event", "EVT"}, {"seed", 3}});
    StandinProcess::Options options;
    options.dataDir = dir.path();
    options.setEnvironment = false;
    auto standin = std::make_unique<StandinProcess>(options);
    // A failed start is only logged, and the pointer returned is never null, so the caller has to
    // check isRunning().
    if (!standin->start())
        qWarning() << standin->errorString();
    return standin;
}

// Builds the query for one page. Only nrecord and page come from the pager. The order of the
// fields matters: sequences() compares the received pairs as a list, so a field added or moved
// here must be changed there too.
net::FieldList badgeQuery(const listing::PageRequest &r)
{
    return {{"event", "EVT"},
            {"nrecord", QString::number(r.nrecord)},
            {"page", QString::number(r.page)},
            {"custtype", ""},
            {"isvalidated", "1"},
            {"isdeleted", "0"},
            {"target", "Desk"}};
}

} // namespace

class TestListPager : public QObject
{
    Q_OBJECT

    QTemporaryDir dir1500, dir1200;
    // With 600 records a page, 1500 ends on a partial page of 300 while 1200 ends on a full one,
    // and the pager behaves differently at these two ends. Both processes serve all the tests, so
    // scripted answers and journals are shared between them.
    std::unique_ptr<StandinProcess> s1500, s1200;

private slots:
    void initTestCase()
    {
        s1500 = startStandin(dir1500, 1500);
        s1200 = startStandin(dir1200, 1200);
        QVERIFY(s1500->isRunning() && s1200->isRunning());
    }

    // Each step: action, the message it shows ("" none), the request it
    // sends ("nrecord/page", "" none), then rows and footer afterwards.
    // Actions: L, P, T (the three loads), E (clear), off / on (the probe),
    // fault:<json> (the next answer's body).
    void sequences_data()
    {
        QTest::addColumn<int>("participants");
        QTest::addColumn<QList<QStringList>>("steps");
        // A null string, which isEmpty() accepts, stands for both "no message" and "no request".
        const QString none;
        // Three pages of 600, 600 and 300 make 1500, after which "Charger Plus" sends nothing.
        // "Charger Tout" asks for a single page as large as the known total, hence "1500/1".
        // "Charger Liste" then starts again at page 1, with 600 rows and not 2100, and the page
        // after it is 2.
        QTest::newRow("1500 page by page")
            << 1500
            << QList<QStringList>{{"P", kAllLoaded, none, "0", kCleared},
                                  {"T", kAllLoaded, none, "0", kCleared},
                                  {"L", loaded(600), "600/1", "600", footer(600, 1500)},
                                  {"P", loaded(600), "600/2", "1200", footer(1200, 1500)},
                                  {"P", loaded(300), "600/3", "1500", footer(1500, 1500)},
                                  {"P", kAllLoaded, none, "1500", footer(1500, 1500)},
                                  // the last page was partial: "Charger Tout" reads all again
                                  {"T", loaded(1500), "1500/1", "1500", footer(1500, 1500)},
                                  // after a full "Charger Tout", no page 2 of records already there
                                  {"P", kAllLoaded, none, "1500", footer(1500, 1500)},
                                  {"T", kAllLoaded, none, "1500", footer(1500, 1500)},
                                  {"L", loaded(600), "600/1", "600", footer(600, 1500)},
                                  {"P", loaded(600), "600/2", "1200", footer(1200, 1500)}};
        // "Charger Tout" replaces the 600 rows already there: 1500 rows afterwards, not 2100.
        // "Charger Liste" still works once everything is loaded and goes back to the first page.
        QTest::newRow("1500 all after page 1")
            << 1500
            << QList<QStringList>{{"L", loaded(600), "600/1", "600", footer(600, 1500)},
                                  {"T", loaded(1500), "1500/1", "1500", footer(1500, 1500)},
                                  {"L", loaded(600), "600/1", "600", footer(600, 1500)}};
        // Page 2 is full, so the pager does not take it for the last one, even though the footer
        // already says 1200 / 1200. It asks for page 3 and learns from the empty answer that there
        // is no more.
        QTest::newRow("1200 exact multiple")
            << 1200
            << QList<QStringList>{{"L", loaded(600), "600/1", "600", footer(600, 1200)},
                                  {"P", loaded(600), "600/2", "1200", footer(1200, 1200)},
                                  {"P", kNoMore, "600/3", "1200", footer(1200, 1200)},
                                  // an empty page is read: the next try asks the one after
                                  {"P", kNoMore, "600/4", "1200", footer(1200, 1200)}};
        // While the probe says no, the two list loads send nothing and change nothing, so page 2
        // is still the next one when the connection is back. "Charger Tout" differs: its clear
        // comes first, so offline it leaves an empty table, and "Charger Plus" then has nothing to
        // continue from.
        QTest::newRow("probe refuses")
            << 1500
            << QList<QStringList>{{"off", none, none, "0", kCleared},
                                  {"L", kOffline, none, "0", kCleared},
                                  {"on", none, none, "0", kCleared},
                                  {"L", loaded(600), "600/1", "600", footer(600, 1500)},
                                  {"off", none, none, "600", footer(600, 1500)},
                                  {"P", kOffline, none, "600", footer(600, 1500)},
                                  {"on", none, none, "600", footer(600, 1500)},
                                  // the page that was not read is asked again
                                  {"P", loaded(600), "600/2", "1200", footer(1200, 1500)},
                                  {"off", none, none, "1200", footer(1200, 1500)},
                                  // the clear runs before the probe
                                  {"T", kOffline, none, "0", kCleared},
                                  {"on", none, none, "0", kCleared},
                                  {"P", kAllLoaded, none, "0", kCleared}};
        // Each fault is the answer to a "Charger Plus" for page 2. A bad answer must leave rows,
        // footer and page number alone, so the same "600/2" is asked five times and once more,
        // with success, at the end. Both 3e9 and 1e19 lie above the limit of 2147483647.
        QTest::newRow("answers refused whole")
            << 1500
            << QList<QStringList>{
                   {"L", loaded(600), "600/1", "600", footer(600, 1500)},
                   {"fault:{\"itemCount\": 3, \"allCount\": 9}",
                    "RAPPORT\nError \n\nclé manquante dans la réponse : 'body'", "600/2", "600",
                    footer(600, 1500)},
                   {"fault:{\"itemCount\": \"3\"}", "RAPPORT\nError \n\n'itemCount' n'est pas un nombre",
                    "600/2", "600", footer(600, 1500)},
                   {"fault:<html>", "RAPPORT\nError \n\n", "600/2", "600", footer(600, 1500)},
                   // counts that do not fit: never wrapped, never "loaded"
                   {"fault:{\"itemCount\": 3e9, \"allCount\": 9, \"body\": [{\"custid\": 1}]}",
                    "RAPPORT\nError \n\n'itemCount' hors limites (0 à 2147483647)", "600/2", "600",
                    footer(600, 1500)},
                   {"fault:{\"itemCount\": 1, \"allCount\": 1e19, \"body\": [{\"custid\": 1}]}",
                    "RAPPORT\nError \n\n'allCount' hors limites (0 à 2147483647)", "600/2", "600",
                    footer(600, 1500)},
                   // nothing moved: the same page comes next, with the old counts
                   {"P", loaded(600), "600/2", "1200", footer(1200, 1500)}};
        // The clear sends nothing and says nothing, but it also forgets the total and the page:
        // both "Plus" and "Tout" then refuse until "Charger Liste" has read page 1.
        QTest::newRow("clear") << 1500
                               << QList<QStringList>{{"L", loaded(600), "600/1", "600", footer(600, 1500)},
                                                     {"E", none, none, "0", kCleared},
                                                     {"P", kAllLoaded, none, "0", kCleared},
                                                     {"T", kAllLoaded, none, "0", kCleared},
                                                     {"L", loaded(600), "600/1", "600", footer(600, 1500)}};
    }

    // Runs one list of steps on a single window and pager, so the page number, the total and the
    // rows carry over from step to step. After each step it checks the box, the request, the rows
    // and the footer.
    void sequences()
    {
        QFETCH(int, participants);
        QFETCH(QList<QStringList>, steps);
        StandinProcess &standin = participants == 1500 ? *s1500 : *s1200;
        const QString path = QStringLiteral("/php-rest-api/api/cust_read.php");

        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.list.nrecord = 600;
        // The probe captures this by reference, so the "off" and "on" steps change what the pager
        // finds on its next action.
        bool online = true;
        std::string pendingFault;
        listing::PageSender send = listing::serviceSender(
            standin.url(path), badgeQuery,
            [] {
                return net::HeaderList{{"Authorization", "Bearer tok-liste"}};
            },
            30);
        listing::ListPager pager(
            w, [&] { return online; }, send);

        for (const QStringList &step : steps) {
            const QString action = step[0];
            const QString context = QStringLiteral("step %1").arg(action);
            // The box and the journal are emptied before the action, so whatever is found
            // afterwards belongs to this step.
            prompter.clear();
            standin.clearJournal();
            if (action == "L")
                pager.f_actionTableChargerListe();
            else if (action == "P")
                pager.f_actionTableChargerPlus();
            else if (action == "T")
                pager.f_actionTableChargerTout();
            else if (action == "E")
                pager.f_EffacerTable();
            else if (action == "off" || action == "on")
                online = action == "on";
            else if (action.startsWith("fault:")) {
                // mid(6) drops the six characters of "fault:" and leaves the body. The script
                // answers one request only: the next step without a fault gets the real page
                // again.
                standin.script(
                    {{"path", path.toStdString()}, {"status", 200}, {"body", action.mid(6).toStdString()}});
                pager.f_actionTableChargerPlus();
            }

            const QString message = step[1];
            if (message.isEmpty()) {
                QVERIFY2(prompter.calls.isEmpty(), qPrintable(context));
            } else {
                QCOMPARE(prompter.calls.size(), 1);
                QCOMPARE(prompter.last().kind, QStringLiteral("about"));
                QCOMPARE(prompter.last().title, QStringLiteral("ZYV - Liste"));
                // Only the "<html>" step ends this way. What follows is the JSON reader's own
                // wording, so the start of the text is all that is compared.
                if (message.endsWith("Error \n\n")) // the reader's own words follow
                    QVERIFY2(prompter.last().text.startsWith(message), qPrintable(prompter.last().text));
                else
                    QCOMPARE(prompter.last().text, message);
            }
            const ordered_json calls = standin.journalFor(path);
            if (step[2].isEmpty()) {
                QVERIFY2(calls.empty(), qPrintable(context));
            } else {
                // Exactly one request per load: a retry or a page read ahead would fail here.
                QCOMPARE(int(calls.size()), 1);
                const QStringList np = step[2].split('/');
                const auto query = StandinProcess::pairs(calls[0]["query"]);
                // Compared pair by pair in this order, the empty custtype included.
                const QList<QPair<QString, QString>> expected{
                    {"event", "EVT"},     {"nrecord", np[0]}, {"page", np[1]},   {"custtype", ""},
                    {"isvalidated", "1"}, {"isdeleted", "0"}, {"target", "Desk"}};
                QCOMPARE(query, expected);
            }
            // The table on screen and the shown table that the exports use must have the same
            // number of rows.
            QCOMPARE(w.table->rowCount(), step[3].toInt());
            QCOMPARE(int(w.list.TABLEDATAFRAME.rowCount()), step[3].toInt());
            QCOMPARE(w.in_table_now->text(), step[4]);
            // "Charger Tout" asks for 1500 records at once, but that must not stay as the page
            // size, or the next "Charger Liste" would ask for 1500 instead of 600.
            QCOMPARE(w.list.nrecord, 600);
            // No override cursor may be left behind on any path: success, refusal by the probe or
            // a bad answer.
            QVERIFY(!QApplication::overrideCursor());
        }
    }

    void recordsKeptWholeTableWithoutCredentials()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.list.nrecord = 600;
        const QString path = QStringLiteral("/php-rest-api/api/cust_read.php");
        listing::ListPager pager(
            w, [] { return true; },
            listing::serviceSender(
                s1500->url(path), badgeQuery,
                [] {
                    return net::HeaderList{{"Authorization", "Bearer tok-liste"}};
                },
                30));
        pager.f_actionTableChargerListe();
        // Reads everything after a first page, so the 600 records already there would be found
        // twice if they were kept: 2100 in place of 1500.
        pager.f_actionTableChargerTout();
        QCOMPARE(int(w.list.TABLEDATA.size()), 1500);
        // Each record once, in the service's order.
        std::set<std::string> ids;
        // Shows that the service really sent credential fields. Without it, the column checks
        // below would also pass on data that never had any.
        bool credentialsReceived = false;
        for (const auto &r : w.list.TABLEDATA) {
            // A set of custid texts: 1500 different ones in 1500 records means none came twice.
            ids.insert(r["custid"].dump());
            credentialsReceived = credentialsReceived || r.contains("password") || r.contains("usertoken");
        }
        QCOMPARE(int(ids.size()), 1500);
        QVERIFY(credentialsReceived);
        for (const char *key : {"password", "usertoken", "apptoken"})
            QVERIFY(!w.list.TABLEDATAFRAME.hasColumn(key));
        // The first and the last row are compared with the first and the last record, so that the
        // table follows the order of the records.
        QCOMPARE(w.list.TABLEDATAFRAME.text(0, "custid"), records::jsonText(w.list.TABLEDATA[0]["custid"]));
        QCOMPARE(w.list.TABLEDATAFRAME.text(1499, "custid"),
                 records::jsonText(w.list.TABLEDATA[1499]["custid"]));
    }

    // The counts of an answer, read without wrapping; allCount may come as a
    // text of digits. Empty: the answer is taken.
    void answerCounts_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("problem");
        // Starts with a comma, as it is put between the counts and the closing brace.
        const QString body = QStringLiteral(", \"body\": [{\"custid\": 1}]");
        const QString itemOut = QStringLiteral("'itemCount' hors limites (0 à 2147483647)");
        const QString allOut = QStringLiteral("'allCount' hors limites (0 à 2147483647)");
        const QString allNaN = QStringLiteral("'allCount' n'est pas un nombre");
        // 2147483647, the largest 32-bit signed value, is itself accepted; the "2^31" rows are one
        // above it and refused.
        QTest::newRow("largest counts") << "{\"itemCount\": 2147483647, \"allCount\": 2147483647" + body + "}"
                                        << "";
        // Leading zeros are allowed: "0001500" is 1500.
        QTest::newRow("allCount as digits") << "{\"itemCount\": 1, \"allCount\": \"0001500\"" + body + "}"
                                            << "";
        QTest::newRow("allCount largest digits")
            << "{\"itemCount\": 1, \"allCount\": \"2147483647\"" + body + "}"
            << "";
        // A float with no fraction is a count, so 3.0 passes, while 2.5 in the last row is not a
        // number for this check.
        QTest::newRow("whole float") << "{\"itemCount\": 1.0, \"allCount\": 3.0" + body + "}"
                                     << "";
        // With no record announced, neither allCount nor body is required.
        QTest::newRow("no record, no other key") << "{\"itemCount\": 0}"
                                                 << "";
        // A negative itemCount is read like 0, not refused as out of range. allCount is stricter:
        // -1 is refused below.
        QTest::newRow("below zero brings no record") << "{\"itemCount\": -4}"
                                                     << "";
        QTest::newRow("itemCount 2^31")
            << "{\"itemCount\": 2147483648, \"allCount\": 1" + body + "}" << itemOut;
        QTest::newRow("itemCount 3e9") << "{\"itemCount\": 3e9, \"allCount\": 1" + body + "}" << itemOut;
        // Cut down to a signed integer this would be -1 and pass as "no record", like the -4
        // above. It has to be refused by its real size.
        QTest::newRow("itemCount 2^64 - 1")
            << "{\"itemCount\": 18446744073709551615, \"allCount\": 1" + body + "}" << itemOut;
        // Only allCount may come as text; the same digits are refused for itemCount.
        QTest::newRow("itemCount as digits") << "{\"itemCount\": \"3\"}"
                                             << "'itemCount' n'est pas un nombre";
        QTest::newRow("allCount 1e19") << "{\"itemCount\": 1, \"allCount\": 1e19" + body + "}" << allOut;
        QTest::newRow("allCount 10^19 whole")
            << "{\"itemCount\": 1, \"allCount\": 10000000000000000000" + body + "}" << allOut;
        QTest::newRow("allCount below zero") << "{\"itemCount\": 1, \"allCount\": -1" + body + "}" << allOut;
        QTest::newRow("allCount digits 2^31")
            << "{\"itemCount\": 1, \"allCount\": \"2147483648\"" + body + "}" << allOut;
        // Far too long for a 64-bit integer, yet still made of digits only, so the answer is "out
        // of range" and not "not a number".
        QTest::newRow("allCount 30 digits")
            << "{\"itemCount\": 1, \"allCount\": \"000123456789012345678901234567890\"" + body + "}"
            << allOut;
        // A sign, a blank or an empty text is not a text of digits, though a lenient number reader
        // could take "+3" and " 3" as 3.
        QTest::newRow("allCount signed text")
            << "{\"itemCount\": 1, \"allCount\": \"+3\"" + body + "}" << allNaN;
        QTest::newRow("allCount blank text")
            << "{\"itemCount\": 1, \"allCount\": \" 3\"" + body + "}" << allNaN;
        QTest::newRow("allCount empty text")
            << "{\"itemCount\": 1, \"allCount\": \"\"" + body + "}" << allNaN;
        QTest::newRow("allCount 2.5") << "{\"itemCount\": 1, \"allCount\": 2.5" + body + "}" << allNaN;
    }

    void answerCounts()
    {
        QFETCH(QString, answer);
        QFETCH(QString, problem);
        // Tests the check by itself, without pager or service. It returns the problem as text, and
        // an empty text means that the answer is taken.
        QCOMPARE(listing::checkPageAnswer(net::Json::parse(answer.toStdString())), problem);
    }

    // Off (badge screen): a read without records leaves the label alone; on
    // (attestation screen): it writes loaded records / allCount. The clear's
    // label text comes from the configuration, nullopt leaving it as it is.
    void countLabelOptions_data()
    {
        QTest::addColumn<bool>("countAfterEmptyRead");
        QTest::addColumn<bool>("clearWritesLabel");
        QTest::addColumn<QString>("afterEmptyRead");
        QTest::addColumn<QString>("afterClear");
        // "mine" is the text the test puts in the label beforehand. Finding it again means that
        // the label was not written.
        QTest::newRow("off, badge clear") << false << true << "mine" << kCleared;
        // 602 is the first page of 600 plus the scripted page of 2.
        QTest::newRow("on, clear leaves the label") << true << false << footer(602, 1500) << "mine";
    }

    void countLabelOptions()
    {
        QFETCH(bool, countAfterEmptyRead);
        QFETCH(bool, clearWritesLabel);
        QFETCH(QString, afterEmptyRead);
        QFETCH(QString, afterClear);
        const QString path = QStringLiteral("/php-rest-api/api/cust_read.php");
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.list.nrecord = 600;
        listing::PagerConfig config;
        config.countAfterEmptyRead = countAfterEmptyRead;
        // Resetting the optional leaves no text for the clear to write; otherwise the default of
        // PagerConfig stays in use.
        if (!clearWritesLabel)
            config.clearedCountText.reset();
        listing::ListPager pager(
            w, [] { return true; },
            listing::serviceSender(
                s1500->url(path), badgeQuery,
                [] {
                    return net::HeaderList{{"Authorization", "Bearer tok-liste"}};
                },
                30),
            config);

        pager.f_actionTableChargerListe();
        QCOMPARE(w.in_table_now->text(), footer(600, 1500));
        // A full page whose total comes as a text of digits.
        s1500->script(
            {{"path", path.toStdString()},
             {"status", 200},
             {"body", R"({"itemCount": 2, "allCount": "1500", "body": [{"custid": 1}, {"custid": 2}]})"}});
        // load() is called itself and not through a button. The two records are added to the 600,
        // and the total sent as the text "1500" must arrive in allCount as a number.
        pager.load();
        QCOMPARE(w.list.allCount, 1500LL);
        QCOMPARE(w.in_table_now->text(), footer(602, 1500));

        w.in_table_now->setText("mine");
        s1500->script({{"path", path.toStdString()}, {"status", 200}, {"body", R"({"itemCount": 0})"}});
        // This answer has itemCount 0 and no allCount, so the 1500 that the label may show
        // afterwards is the total kept from the read before.
        QCOMPARE(pager.load(), listing::ListPager::LoadResult::Empty);
        QCOMPARE(prompter.last().text, kNoMore);
        QCOMPARE(w.in_table_now->text(), afterEmptyRead);
        // An empty read adds nothing and removes nothing.
        QCOMPARE(int(w.list.TABLEDATA.size()), 602);

        // The marker is set again because the read above may have overwritten it, so that what the
        // label says next is the doing of the clear alone.
        w.in_table_now->setText("mine");
        pager.f_EffacerTable();
        // Rows and total go back to zero whether or not the clear writes the label.
        QCOMPARE(w.table->rowCount(), 0);
        QCOMPARE(w.list.allCount, 0LL);
        QCOMPARE(w.in_table_now->text(), afterClear);
    }

    void failedRequestIsReported()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.list.nrecord = 50;
        // Nothing is expected to listen on port 1 of the local machine, so the request itself
        // fails, unlike the faults in sequences(), where an answer arrives but is refused. The
        // probe says yes, so the pager does get as far as sending.
        listing::ListPager pager(
            w, [] { return true; },
            listing::serviceSender(QStringLiteral("http://127.0.0.1:1/cust_read.php"), badgeQuery, {}, 5),
            listing::PagerConfig{QStringLiteral("RAPPORT\n\n"), QStringLiteral("Error \n"), true});
        pager.f_actionTableChargerListe();
        QCOMPARE(prompter.calls.size(), 1);
        // The two headings of the configuration, joined in this order, open the message.
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("RAPPORT\n\nError \n")));
        // The headings take 16 characters, so more than 20 means that a reason follows them.
        QVERIFY(prompter.last().text.size() > 20);
        // The page has not moved, so the next load asks for the first one again.
        QCOMPARE(w.list.page, 1);
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestListPager)
#include "tst_listpager.moc"
