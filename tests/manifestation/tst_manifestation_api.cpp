#include <QtTest>

#include <QElapsedTimer>
#include <functional>

#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/manifestation/Mo_manifestation_api.h"

using Json = nlohmann::ordered_json;
using Pairs = QList<QPair<QString, QString>>;
using Call = std::function<Json(const ManifestationApi &)>;
// Lets a std::function travel through a test data column, so that each row can carry the client
// call it is about.
Q_DECLARE_METATYPE(Call)

namespace
{

const QString kApp = QStringLiteral("ZYV");
const QString kRead = QStringLiteral("/php-rest-api/api/api_manifestation.php");

StandinProcess::Options demo()
{
    StandinProcess::Options o;
    o.dataDir = QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo");
    return o;
}

} // namespace

// The submissions client against the stand-in: what each action sends, the
// headers, and how each failure is worded.
class tst_manifestation_api : public QObject
{
    Q_OBJECT

    StandinProcess standin{demo()};
    // Kept as a member so that a test can remove tokens or make the store fail while the client
    // reads from it.
    std::shared_ptr<MemoryCredentialStore> store;

    // The time-out is in seconds. The base address ends with a slash, since the client adds the
    // endpoint's file name to it.
    ManifestationApi client(int timeout = 15) const
    {
        return ManifestationApi(standin.url(QStringLiteral("/php-rest-api/api/")), kApp, timeout);
    }

private Q_SLOTS:
    // Started once, as the tests differ in scripts and tokens and not in the service's data.
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init()
    {
        store = testsupport::freshStore();
        store->set(kApp, QStringLiteral("usertoken"), QStringLiteral("demo-token-supervisor"));
        store->set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        // The tests count journal entries from zero, and a script left over from an earlier row
        // would answer the wrong request.
        standin.clearJournal();
        standin.clearScripts();
    }
    void cleanupTestCase() { CredentialStore::setInstance(nullptr); }

    // Each row pairs one client call with the exact form it must send. The pairs are compared as a
    // list, so their order and their repetitions count as well as their values.
    void actions_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<Pairs>("form");
        const Json id = 42, ev = 1;
        // The ampersand, the equals sign, the line break and the accents would break or alter the
        // form if they were not encoded. The expected strings below are the same texts after
        // decoding.
        const Json subject = "Objet & accent é", message = "Ligne 1\nLigne 2 = fin";
        auto row = [](const char *name, Call c, const char *endpoint, Pairs form) {
            QTest::newRow(name) << c << QString::fromLatin1(endpoint) << form;
        };
        const char *api = "api_manifestation.php";
        const QString s = QStringLiteral("Objet & accent é"), m = QStringLiteral("Ligne 1\nLigne 2 = fin");
        row("readSubmissions", [=](const ManifestationApi &a) { return a.readSubmissions(ev, "EVT2025"); },
            api, {{"raison", "submissions_read_all"}, {"eventid", "1"}, {"event", "EVT2025"}});
        row("readSubmissionDetail", [=](const ManifestationApi &a) { return a.readSubmissionDetail(id); },
            api, {{"raison", "manifestation_submission_detail"}, {"submission_id", "42"}});
        row("downloadSubmissionFile", [=](const ManifestationApi &a) { return a.downloadSubmissionFile(id); },
            api, {{"raison", "manifestation_submission_download"}, {"submission_id", "42"}});
        row("sendNotification",
            [=](const ManifestationApi &a) { return a.sendNotification(id, subject, message); }, api,
            {{"raison", "manifestation_notification_send"},
             {"submission_id", "42"},
             {"subject", s},
             {"message", m}});
        // The list [3, 7] becomes two submission_ids pairs in the list's order, not one joined
        // value.
        row("sendBulkEmail: a list as a repeated key",
            [=](const ManifestationApi &a) {
                return a.sendBulkEmail(Json::array({3, 7}), subject, message);
            },
            api,
            {{"raison", "manifestation_email_bulk"},
             {"submission_ids", "3"},
             {"submission_ids", "7"},
             {"subject", s},
             {"message", m}});
        row("readStatistics", [=](const ManifestationApi &a) { return a.readStatistics(ev); }, api,
            {{"raison", "manifestation_statistics_read"}, {"eventid", "1"}});
        row("exportData", [=](const ManifestationApi &a) { return a.exportData(ev, "xlsx"); }, api,
            {{"raison", "manifestation_export"}, {"eventid", "1"}, {"export_type", "xlsx"}});
        row("readCountries", [=](const ManifestationApi &a) { return a.readCountries(ev); }, api,
            {{"raison", "manifestation_country_read"}, {"eventid", "1"}});
        row("readAxes", [=](const ManifestationApi &a) { return a.readAxes(ev); }, api,
            {{"raison", "manifestation_axis_read"}, {"eventid", "1"}});
        row("readTypes", [=](const ManifestationApi &a) { return a.readTypes(ev); }, api,
            {{"raison", "manifestation_type_read"}, {"eventid", "1"}});
        row("readStatuses", [=](const ManifestationApi &a) { return a.readStatuses(ev); }, api,
            {{"raison", "manifestation_status_read"}, {"eventid", "1"}});
        row("updateSubmissionStatus",
            [=](const ManifestationApi &a) { return a.updateSubmissionStatus(id, "Accepté"); }, api,
            {{"raison", "manifestation_status_update"}, {"submission_id", "42"}, {"status", "Accepté"}});
        // The id is given as text here and as a number in the other rows; both must reach the form
        // as 42.
        row("deleteSubmission", [=](const ManifestationApi &a) { return a.deleteSubmission("42"); }, api,
            {{"raison", "manifestation_submission_delete"}, {"submission_id", "42"}});
        row("searchSubmissions", [=](const ManifestationApi &a) { return a.searchSubmissions(ev, "dupont"); },
            api, {{"raison", "manifestation_submission_search"}, {"eventid", "1"}, {"keyword", "dupont"}});
        // The one row that goes to another endpoint, which is why the endpoint is a column of its
        // own.
        row("readSubmissionFile", [=](const ManifestationApi &a) { return a.readSubmissionFile(ev, id); },
            "manifestation.php",
            {{"raison", "manifestation_file_read"}, {"eventid", "1"}, {"submission_id", "42"}});
        // With a null event id the form has two pairs instead of three: the key is dropped, not
        // sent empty or as the word null.
        row("a null field is left out",
            [=](const ManifestationApi &a) { return a.readSubmissions(Json(), "EVT2025"); }, api,
            {{"raison", "submissions_read_all"}, {"event", "EVT2025"}});
    }
    void actions()
    {
        QFETCH(Call, call);
        QFETCH(QString, endpoint);
        QFETCH(Pairs, form);
        const Json reply = call(client());
        // The default is false, so a reply without an action fails too, and the whole reply is
        // printed to show why.
        QVERIFY2(reply.value("action", false), reply.dump().c_str());
        const Json journal = standin.journal();
        // One call makes one request, with no retry or preliminary exchange.
        QCOMPARE(journal.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(journal[0]["method"]), QStringLiteral("POST"));
        QCOMPARE(QString::fromStdString(journal[0]["path"]), QStringLiteral("/php-rest-api/api/") + endpoint);
        QCOMPARE(StandinProcess::pairs(journal[0]["form"]), form);
        // Only the start is compared, which leaves room for a charset parameter.
        QVERIFY(StandinProcess::header(journal[0], QStringLiteral("Content-Type"))
                    .startsWith(QStringLiteral("application/x-www-form-urlencoded")));
    }

    void readAllAnswersTheEventsSubmissions()
    {
        const Json reply = client().readSubmissions(1, "EVT2025");
        // 150 is the number of submissions the demo data holds for this event; it changes with
        // that data.
        QCOMPARE(reply["body"].size(), std::size_t(150));
        QVERIFY(reply["db_options"].is_object() && reply["default_options"].is_object());
        // PRIV2025 is not this user's event; the service refuses it.
        const Json refused = client().readSubmissions(2, "PRIV2025");
        // The default is true, the opposite of what is expected, so a reply without the key cannot
        // pass as a refusal.
        QCOMPARE(refused.value("action", true), false);
        QVERIFY(refused.value("message", std::string()).find("HTTP error: 403") == 0);
    }

    void headersWithAndWithoutTokens()
    {
        client().readStatistics(1);
        // The tokens are removed between two calls, so the journal holds one request with them and
        // one without, in that order.
        store->remove(kApp, QStringLiteral("usertoken"));
        store->remove(kApp, QStringLiteral("apptoken"));
        const Json answer = client().readStatistics(1);
        const Json journal = standin.journal();
        QCOMPARE(journal.size(), std::size_t(2));
        const Json &with = journal[0], &without = journal[1];
        QCOMPARE(StandinProcess::header(with, "Authorization"),
                 QStringLiteral("Bearer demo-token-supervisor"));
        QCOMPARE(StandinProcess::header(with, "X-App-Token"), QStringLiteral("demo-apptoken"));
        // These two headers do not depend on the credentials and must be present in both requests.
        for (const Json *e : {&with, &without}) {
            QVERIFY(!StandinProcess::header(*e, "X-ZYV-Client").isEmpty());
            QVERIFY(
                StandinProcess::header(*e, "User-Agent").startsWith(QStringLiteral("ZYV-Desktop/Version-")));
        }
        QVERIFY(StandinProcess::header(without, "Authorization").isEmpty());
        QVERIFY(StandinProcess::header(without, "X-App-Token").isEmpty());
        // Sent all the same; the service answers 401.
        QVERIFY(answer.value("message", std::string()).find("HTTP error: 401") == 0);
    }

    // script: a scripted fault for the endpoint; "refused" for a port where
    // nothing listens; "store" for a failing credential store.
    void failures_data()
    {
        // The time-out is 1 second in the rows that wait for it and 15 in the others, where the
        // failure should come at once. A message ending in a star is compared as a prefix.
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("message"); // exact, or a prefix ending in "*"
        QTest::newRow("empty 200") << R"({"status":200,"body":""})" << 15 << "Invalid JSON response";
        QTest::newRow("not JSON") << R"({"status":200,"body":"<html>","content_type":"text/html"})" << 15
                                  << "Invalid JSON response";
        // The body claims success, so a client that read it in spite of the status would return
        // action true.
        QTest::newRow("500, its body not read") << "{\"status\":500,\"body\":\"{\\\"action\\\":true}\"}" << 15
                                                << "HTTP error: 500 Server Error: Internal Server Error*";
        // Nothing arrives for 2.5 seconds against a limit of 1. Silence before the head is worded
        // as a time-out, whereas the same silence inside the body, two rows below, is a connection
        // error.
        QTest::newRow("silence before the head") << R"({"delay_ms":2500})" << 1 << "Server timeout";
        QTest::newRow("refused port") << "refused" << 15 << "Connection error";
        QTest::newRow("stalled body") << "{\"status\":200,\"body\":\"{\\\"action\\\":true,\\\"message\\\":"
                                         "\\\"lent\\\"}\",\"slow_body_ms\":2500}"
                                      << 1 << "Connection error";
        // 300 ms stays below the 1 second limit on silence, so only the limit on the whole call,
        // four time-outs or 4 seconds here, can end this answer.
        QTest::newRow("trickle past four times the time-out")
            << "{\"status\":200,\"body\":\"{\\\"action\\\":true,\\\"message\\\":\\\"goutte a "
               "goutte\\\"}\",\"slow_body_ms\":300}"
            << 1 << "Connection error";
        // The failure's own text: the store's.
        QTest::newRow("credential store failure") << "store" << 15 << "Magasin d'identifiants indisponible";
    }
    void failures()
    {
        QFETCH(QString, script);
        QFETCH(int, timeout);
        QFETCH(QString, message);
        // A refused connection needs an address where nothing listens; the other rows use the
        // running service.
        const ManifestationApi api(script == QLatin1String("refused")
                                       ? testsupport::closedApiUrl()
                                       : standin.url(QStringLiteral("/php-rest-api/api/")),
                                   kApp, timeout);
        if (script == QLatin1String("refused"))
            ;
        else if (script == QLatin1String("store"))
            store->setFailing(true);
        else {
            // The rows describe only the fault; the path is added here so that the script applies
            // to the endpoint called below.
            Json s = Json::parse(script.toStdString());
            s["path"] = kRead.toStdString();
            standin.script(s);
        }
        // Times the call alone. The bound is in milliseconds: a time-out of 1 gives 4000 and one
        // of 15 gives 60000, before the allowance that endedBy works out.
        QElapsedTimer clock;
        clock.start();
        const Json reply = api.readSubmissions(1, "EVT2025");
        // Four time-outs at most, whatever the service does.
        QVERIFY2(clock.elapsed() < testsupport::endedBy(4000 * timeout), "a call outlived its deadline");
        // A failure has exactly three keys, walked in order: action, message, then body as an
        // empty array. Callers can thus read body without asking first whether the call succeeded.
        QCOMPARE(reply.size(), std::size_t(3));
        auto it = reply.begin();
        QCOMPARE(QString::fromStdString(it.key()), QStringLiteral("action"));
        QCOMPARE(it.value(), Json(false));
        ++it;
        QCOMPARE(QString::fromStdString(it.key()), QStringLiteral("message"));
        const QString got = QString::fromStdString(it.value().get<std::string>());
        ++it;
        QCOMPARE(QString::fromStdString(it.key()), QStringLiteral("body"));
        QCOMPARE(it.value(), Json::array());
        // The star is cut off before the comparison. It serves the 500 row, whose message goes on
        // after the reason.
        if (message.endsWith(QLatin1Char('*')))
            QVERIFY2(got.startsWith(message.chopped(1)) && !got.isEmpty(), qPrintable(got));
        else
            QCOMPARE(got, message);
        // When the credentials cannot be read, the call ends before anything is sent.
        if (script == QLatin1String("store"))
            QCOMPARE(standin.journalFor(kRead).size(), std::size_t(0));
    }

    // Decoded answers pass through untouched: an array is not wrapped, a refusal keeps its extra
    // field, and missing keys are not filled in.
    void answersAreReturnedAsDecoded_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("a JSON array") << "[1,\"deux\",{\"b\":2,\"a\":1}]";
        QTest::newRow("action false") << R"({"action":false,"message":"Refusé","extra":1})";
        QTest::newRow("none of the three keys") << R"({"z":1,"a":2})";
    }
    void answersAreReturnedAsDecoded()
    {
        QFETCH(QString, body);
        Json s = Json::object();
        s["path"] = kRead.toStdString();
        s["status"] = 200;
        s["body"] = body.toStdString();
        standin.script(s);
        // Comparing the dumped texts also checks the order of the keys: {"z":1,"a":2} must not
        // come back sorted, which is what ordered_json is for.
        QCOMPARE(client().readSubmissions(1, "EVT2025").dump(), Json::parse(body.toStdString()).dump());
    }

    void answerOverTheJsonCapIsRefused()
    {
        // 64 MiB and one byte: refused without being taken whole.
        std::string big = "{\"action\":true,\"message\":\"";
        // The opening is 26 bytes and the closing 2, so 67108865 - 28 = 67108837 letters bring the
        // whole to one byte over the limit. big.size() is read before the append, while it still
        // counts only the opening.
        big.append(static_cast<std::size_t>(ManifestationApi::kMaxAnswerBytes) + 1 - big.size() - 2, 'x');
        big += "\"}";
        Json s = Json::object();
        s["path"] = kRead.toStdString();
        // The status is 200 and the text is valid JSON that reports success, so its size is the
        // only ground for refusing it.
        s["status"] = 200;
        s["body"] = big;
        standin.script(s);
        const Json reply = client().readSubmissions(1, "EVT2025");
        QCOMPARE(reply.value("action", true), false);
        // The message must state the limit in bytes, 64 * 1024 * 1024 = 67108864, which tells this
        // refusal from a connection or parsing failure.
        QVERIFY2(reply.value("message", std::string()).find("67108864") != std::string::npos,
                 reply.value("message", std::string()).c_str());
    }
};

// No widget is used, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_manifestation_api)
#include "tst_manifestation_api.moc"
