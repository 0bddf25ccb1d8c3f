// The participant list's reads ("cust_read.php") under scripted faults: each
// fault ends in the error report within a bounded time, leaves the loaded
// rows, the page and the cursor as they were, and the next read goes on.
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/listing/ListPager.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using nlohmann::ordered_json;

using testsupport::writeJson;

namespace
{

const char kToken[] = "tok-liste";
// Used three times: to build the request's URL, to aim each fault, and to pick the calls out of
// the journal. All three must name the same path.
const QString kPath = QStringLiteral("/php-rest-api/api/cust_read.php");
const QString kErrorStart = QStringLiteral("RAPPORT\nError \n\n");
// The time bounds in faults_data() follow from this value: 1 s gives the 900 to 1000 ms row, four
// times that the 3800 to 4000 ms row. Change them together.
constexpr int kTimeoutSeconds = 1;

// Only the record count and the page come from the pager; the other fields stay fixed, and "EVT"
// is the event that initTestCase() seeds.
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

class TestCustReadFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first, while its data folder still exists.
    std::unique_ptr<StandinProcess> m_standin;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The data files are written before start(). This user's token is the one sent in the
        // Authorization header.
        writeJson(m_dir.filePath("users.json"), ordered_json::array({{{"id", 1},
                                                                      {"userid", 7},
                                                                      {"username", "u"},
                                                                      {"userrole", "ADMIN"},
                                                                      {"password", "p"},
                                                                      {"usertoken", kToken}}}));
        writeJson(m_dir.filePath("events.json"),
                  ordered_json::array({{{"eventid", 1}, {"event", "EVT"}, {"eventname", "Evénement"}}}));
        // With pages of 600, 1500 participants leave a full second page: the read after the fault
        // must bring the table to exactly 1200 rows.
        writeJson(m_dir.filePath("participants.json"), {{"generate", 1500}, {"event", "EVT"}, {"seed", 3}});
        StandinProcess::Options options;
        options.dataDir = m_dir.path();
        options.setEnvironment = false;
        m_standin = std::make_unique<StandinProcess>(options);
        QVERIFY2(m_standin->start(), qPrintable(m_standin->errorString()));
    }

    void faults_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("words"); // part of the report after its start; empty: any
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("deadlineMs"); // the read ends by it, give or take a loaded machine
        // The answer would take 20 s, so a read that ends near 1 s was ended by the time-out. The
        // lower bound catches a read that gives up without waiting.
        QTest::newRow("time-out before the answer")
            << QByteArray(R"({"delay_ms": 20000})") << QStringLiteral("timed out") << 900 << 1000;
        QTest::newRow("500 page")
            << QByteArray(R"({"status": 500, "body": "<html>Erreur</html>", "content_type": "text/html"})")
            << QStringLiteral("parse error") << 0 << 1000;
        // Unlike the HTML page above, this body is valid JSON: it gets through parsing and fails
        // on the missing count.
        QTest::newRow("503 with an error object")
            << QByteArray(R"({"status": 503, "body": {"action": false, "message": "maintenance"}})")
            << QStringLiteral("clé manquante dans la réponse : 'itemCount'") << 0 << 1000;
        // Every text contains the empty one, so here only the report's start and the presence of
        // some detail are checked.
        QTest::newRow("connection closed") << QByteArray(R"({"close": true})") << QString() << 0 << 1000;
        QTest::newRow("body cut after N bytes")
            << QByteArray(R"({"cut_after": 2000})") << QString() << 0 << 1000;
        // A byte every 100 ms never stays silent for the second of the
        // time-out: the whole read stops at four times the time-out.
        QTest::newRow("slow body") << QByteArray(R"({"slow_body_ms": 100})") << QStringLiteral("timed out")
                                   << 3800 << 4000;
    }

    void faults()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, words);
        QFETCH(int, minMs);
        QFETCH(int, deadlineMs);
        // A row that failed before using up its fault would otherwise leave it to the next row.
        m_standin->clearScripts();
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.list.nrecord = 600;
        listing::ListPager pager(
            w, [] { return true; },
            listing::serviceSender(
                m_standin->url(kPath), badgeQuery,
                [] {
                    return net::HeaderList{{"Authorization", QStringLiteral("Bearer ") + kToken}};
                },
                kTimeoutSeconds));
        // A first read without any fault gives the rows, page and cursor that the failed read must
        // preserve.
        pager.f_actionTableChargerListe();
        QCOMPARE(w.table->rowCount(), 600);

        ordered_json s = ordered_json::parse(script.constData());
        s["path"] = kPath.toStdString();
        m_standin->script(s);
        // From here on, the prompter holds only what the failed read shows.
        prompter.clear();
        QElapsedTimer timer;
        timer.start();
        // The call must return only once the read has ended, since the elapsed time and the report
        // are taken right after it.
        pager.f_actionTableChargerPlus();
        const qint64 spent = timer.elapsed();

        QCOMPARE(prompter.kinds(), QStringList{"about"});
        const QString report = prompter.last().text;
        QVERIFY2(report.startsWith(kErrorStart) && report.size() > kErrorStart.size(), qPrintable(report));
        QVERIFY2(report.contains(words), qPrintable(report));
        QVERIFY2(spent >= minMs && spent < testsupport::endedBy(deadlineMs),
                 qPrintable(QString::number(spent)));
        // An override cursor left on the application's stack would stay over all its windows after
        // the error.
        QVERIFY(!QApplication::overrideCursor());
        // Nothing moved: the loaded rows stay and the same page is asked next.
        QCOMPARE(w.table->rowCount(), 600);
        // Had the page already moved to 2, the next read would ask for page 3 and skip records 601
        // to 1200.
        QCOMPARE(w.list.page, 1);
        QCOMPARE(w.list.lastrecord, 600);
        QCOMPARE(w.in_table_now->text(), QStringLiteral("Total Affiché : 600 / 1500"));

        // Drops the earlier calls, so that the single one counted below is the new read. It runs
        // without clearing the scripts, so a fault must apply to one request only.
        m_standin->clearJournal();
        pager.f_actionTableChargerPlus();
        QCOMPARE(w.table->rowCount(), 1200);
        const auto calls = m_standin->journalFor(kPath);
        QCOMPARE(int(calls.size()), 1);
        QVERIFY(
            StandinProcess::pairs(calls[0]["query"]).contains({QStringLiteral("page"), QStringLiteral("2")}));
    }
};

QTEST_MAIN(TestCustReadFaults)
#include "tst_custread_faults.moc"
