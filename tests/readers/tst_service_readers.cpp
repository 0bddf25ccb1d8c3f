// The connectivity probe, the user's events and the five direct readers,
// against the stand-in over a real socket: fixtures, scripted answers and
// faults, the headers that went out and the exact messages. These operations
// answer their caller and never show anything: linked with the core alone,
// they cannot reach the prompter.
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/auth/auth_headers.h"
#include "modules/context/AppContext.h"
#include "modules/net/Json.h"
#include "modules/platform/CredentialStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using nlohmann::ordered_json;
using namespace testsupport;
using Pairs = QList<QPair<QString, QString>>;

namespace
{

// Starts and ends with a slash, so an endpoint's file name can be appended directly, and it can
// follow a bare host and port, as the refused case in readersFail does.
const char kApi[] = "/php-rest-api/api/";
const QString kReadEvent = QStringLiteral("read-event-with-eventname");
// A page that is not JSON. The scripted rows embed it as a JSON string, while the expected message
// comes from giving the same bytes to net::parseJsonObject.
const QByteArray kHtml = "<html><body><h1>Maintenance</h1></body></html>";

// The whole record is expected back from both event readers, key order and accent included. EVT1
// and EVT2 are listed for the user written in initTestCase and EVT3 is not, which is how
// fetchEventsFromFixtures shows that the list is limited to the user's own events.
const ordered_json kEvt1 = ordered_json::parse(
    R"({"eventid": 1, "event": "EVT1", "eventname": "Forum é", "ekey": 37, "ispublic": 1})");
const ordered_json kEvt2 = ordered_json::parse(R"({"eventid": 2, "event": "EVT2", "eventname": "Atelier"})");
const ordered_json kEvt3 = ordered_json::parse(R"({"eventid": 3, "event": "EVT3", "eventname": "Privé"})");

// What the tests expect of one direct reader. eventRead marks a reader that returns a single
// record, with {} when it has none; the others return a list, with [] when they have none. The
// three texts are whole or partial messages: success and unsuccessful end with their two line
// feeds, while prefix is followed by a description and the test adds the line feeds.
struct Reader {
    const char *name;
    const char *endpoint;
    bool eventRead;
    const char *success;
    const char *unsuccessful;
    const char *prefix;
};

// The messages are compared character by character, so spelling, capitals, the space after the
// colon and the closing line feeds are all part of what is tested. The two event readers share an
// endpoint and texts, and differ in the fields they send.
const Reader kReaders[] = {
    {"f_getEventData", "event_read.php", true, "Event data readed successfuly\n\n",
     "Failed to read Event Data\n\n", "Error When reading event data : "},
    {"f_getEventDataInit", "event_read.php", true, "Event data readed successfuly\n\n",
     "Failed to read Event Data\n\n", "Error When reading event data : "},
    {"f_getCustTypeData", "custtype_read.php", false, "CustType data readed successfuly\n\n",
     "Failed to read CustType Data\n\n", "Error When reading CustType data : "},
    {"f_getOption1Data", "option1_read.php", false, "Option1 data readed successfuly\n\n",
     "Failed to read Option1 Data\n\n", "Error When reading Option1 data : "},
    {"f_getGateData", "gate_read.php", false, "Gate data readed successfuly\n\n",
     "Failed to read Gate Data\n\n", "Error When reading Gate data : "},
};

// Returns a reference into the static table, valid for the whole run. A name missing from the
// table ends the program through qFatal, which does not return, so no value is needed after it.
const Reader &reader(const QString &name)
{
    for (const Reader &r : kReaders)
        if (name == QLatin1String(r.name))
            return r;
    qFatal("unknown reader");
}

// Each reader with the arguments the program gives it for EVT1.
ServiceRead callReader(const QString &name, const ZyvWindowBase &w)
{
    if (name == QLatin1String("f_getEventData"))
        return HomeItem::f_getEventData(w, QStringLiteral("EVT1"), QStringLiteral("7"), kReadEvent);
    // The same event is asked for by another field: the first argument goes out as an empty
    // "event" and the second as "eventcode", as the fixture row for this reader shows.
    if (name == QLatin1String("f_getEventDataInit"))
        return HomeItem::f_getEventDataInit(w, QString(), QStringLiteral("EVT1"), kReadEvent);
    if (name == QLatin1String("f_getCustTypeData"))
        return HomeItem::f_getCustTypeData(w, QStringLiteral("EVT1"));
    if (name == QLatin1String("f_getOption1Data"))
        return HomeItem::f_getOption1Data(w, QStringLiteral("EVT1"));
    // Any name not matched above ends here. The data-driven tests look the name up with reader()
    // before calling, so a mistyped one stops there instead of running the gate reader.
    return HomeItem::f_getGateData(w, QStringLiteral("EVT1"));
}

// Gives the path both for scripting an answer and for checking the journal: "gate_read.php"
// becomes "/php-rest-api/api/gate_read.php".
QString endpointPath(const char *endpoint)
{
    return QString::fromLatin1(kApi) + QString::fromLatin1(endpoint);
}

} // namespace

class tst_service_readers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        const QString dir = m_data.path();
        // The token is the one init() puts in the credential store, and the events array is what
        // fetchEventsFromFixtures expects back as EVT1 and EVT2.
        ordered_json user = ordered_json::parse(
            R"({"id": 1, "userid": 7, "username": "ada", "userrole": "ADMIN", "email": "ada@zyv.test",)"
            R"("password": "pw", "usertoken": "tok-ada", "events": ["EVT1", "EVT2"]})");
        QVERIFY(writeJson(dir + "/users.json", ordered_json::array({user})));
        QVERIFY(writeJson(dir + "/events.json", ordered_json::array({kEvt1, kEvt2, kEvt3})));
        // Four records of which the reader must return two: ANCIEN is marked deleted and AUTRE
        // belongs to EVT2, leaving VIP and PRESSE for EVT1 in file order.
        QVERIFY(
            writeJson(dir + "/custtypes.json",
                      ordered_json::parse(R"([)"
                                          R"({"event": "EVT1", "custtype": "VIP", "isdeleted": 0},)"
                                          R"({"event": "EVT1", "custtype": "ANCIEN", "isdeleted": 1},)"
                                          R"({"event": "EVT2", "custtype": "AUTRE", "isdeleted": 0},)"
                                          R"({"event": "EVT1", "custtype": "PRESSE", "isdeleted": 0}])")));
        QVERIFY(writeJson(dir + "/gates.json",
                          ordered_json::parse(R"([)"
                                              R"({"event": "EVT1", "gate": "Porte A", "isdeleted": 0}])")));
        // The single record belongs to EVT2, so reading EVT1 gives an empty list. That is still a
        // success for a list reader.
        QVERIFY(
            writeJson(dir + "/option1.json",
                      ordered_json::parse(R"([)"
                                          R"({"event": "EVT2", "option1": "Déjeuner", "isdeleted": 0}])")));

        StandinProcess::Options options;
        options.dataDir = dir;
        m_standin = std::make_unique<StandinProcess>(options);
        QVERIFY2(m_standin->start(), qPrintable(m_standin->errorString()));

        // The readers take their tokens from this in-memory store, not from the platform's. The
        // test keeps its own pointer to the same object, so it can change tokens or make the store
        // fail between calls.
        CredentialStore::setInstance(m_store);
        AppContext::instance().set_app_version(QStringLiteral("1.46.0.0"));
        AppContext::instance().set_current_event(ordered_json{{"event", "EVT1"}});
    }
    void cleanupTestCase()
    {
        CredentialStore::setInstance(nullptr);
        AppContext::instance().set_current_event(nullptr);
        m_standin.reset();
    }
    // Qt Test runs this before every test function and again before every data row. Without it, a
    // leftover script, a failing store, a removed token or the zero time-out set by one row would
    // decide the result of the next, and the journal counts would include earlier requests.
    void init()
    {
        m_standin->clearScripts();
        m_standin->clearJournal();
        m_store->setFailing(false);
        QVERIFY(m_store->set("ZYV", "usertoken", "tok-ada"));
        QVERIFY(m_store->set("ZYV", "apptoken", "app-1"));
        // Starting from a fresh window also restores the "api" entry that one readersFail row
        // erases, as the address is set again just below.
        m_window = ZyvWindowBase();
        m_window.settings.apipath["api"] = m_standin->url(kApi).toStdString();
        m_window.appname = QStringLiteral("ZYV");
        m_window.timeout = 15;
    }

    // --- direct readers ------------------------------------------------------

    // Against the stand-in's own data: what is sent, in which order, and what
    // comes back.
    void readersAgainstFixtures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("method");
        QTest::addColumn<Pairs>("fields");
        QTest::addColumn<QByteArray>("data");
        const QString post = QStringLiteral("POST"), get = QStringLiteral("GET");
        const QString ev = QStringLiteral("event"), del = QStringLiteral("isdeleted"),
                      er = QStringLiteral("eventreader");
        QTest::newRow("f_getEventData")
            << "f_getEventData" << post << Pairs{{ev, "EVT1"}, {"userid", "7"}, {er, kReadEvent}}
            << QByteArray::fromStdString(kEvt1.dump());
        QTest::newRow("f_getEventDataInit")
            << "f_getEventDataInit" << post << Pairs{{ev, ""}, {"eventcode", "EVT1"}, {er, kReadEvent}}
            << QByteArray::fromStdString(kEvt1.dump());
        QTest::newRow("f_getCustTypeData")
            << "f_getCustTypeData" << get << Pairs{{ev, "EVT1"}, {del, "0"}}
            << QByteArray(R"([{"event": "EVT1", "custtype": "VIP", "isdeleted": 0},)"
                          R"({"event": "EVT1", "custtype": "PRESSE", "isdeleted": 0}])");
        QTest::newRow("f_getOption1Data (empty list)")
            << "f_getOption1Data" << get << Pairs{{ev, "EVT1"}, {del, "0"}} << QByteArray("[]");
        QTest::newRow("f_getGateData")
            << "f_getGateData" << get << Pairs{{ev, "EVT1"}, {del, "0"}}
            << QByteArray(R"([{"event": "EVT1", "gate": "Porte A", "isdeleted": 0}])");
    }
    void readersAgainstFixtures()
    {
        QFETCH(QString, name);
        QFETCH(QString, method);
        QFETCH(Pairs, fields);
        QFETCH(QByteArray, data);
        const Reader &r = reader(name);
        // A copy taken before the call, so that a change the reader made to the window's settings
        // would show in the comparison below.
        const ZyvWindowBase before = m_window;

        const ServiceRead got = callReader(name, m_window);
        // The expected text is parsed and dumped again so that its spacing does not matter, while
        // ordered_json keeps the key order and makes it part of the comparison. Comparing strings
        // also lets a failure print both values.
        QCOMPARE(QString::fromStdString(got.data.dump()),
                 QString::fromStdString(ordered_json::parse(data.toStdString()).dump()));
        QCOMPARE(got.message, QString::fromUtf8(r.success));
        QVERIFY(got.success);
        // Nothing placed on the window.
        QCOMPARE(m_window.settingsAsRecord(), before.settingsAsRecord());

        const ordered_json calls = m_standin->journal();
        QCOMPARE(calls.size(), size_t(1));
        const ordered_json &call = calls[0];
        QCOMPARE(QString::fromStdString(call["method"]), method);
        QCOMPARE(QString::fromStdString(call["path"]), endpointPath(r.endpoint));
        // Fields must travel in one place: the query for GET, the form for POST. The next line
        // swaps the two and requires the other place to be empty.
        QCOMPARE(StandinProcess::pairs(call[method == "GET" ? "query" : "form"]), fields);
        QVERIFY(StandinProcess::pairs(call[method == "GET" ? "form" : "query"]).isEmpty());

        // The headers of this moment, with the tokens (their order is checked
        // where they are built: the stand-in's journal sorts them by name).
        QCOMPARE(StandinProcess::header(call, "X-ZYV-Client"), QString::fromLatin1(kZyvClientId));
        QCOMPARE(StandinProcess::header(call, "Authorization"), QStringLiteral("Bearer tok-ada"));
        QCOMPARE(StandinProcess::header(call, "X-App-Token"), QStringLiteral("app-1"));
        // The check stops at the opening parenthesis, so what follows it in the header is not
        // fixed by this test.
        QVERIFY(StandinProcess::header(call, "User-Agent")
                    .startsWith(QStringLiteral("ZYV-Desktop/Version-1.46.0.0/Event-EVT1 (")));
    }

    // Scripted answers for every reader: counts, bodies, error statuses.
    void readersScripted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("script"); // without "path"
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");

        // Taken from the parser itself, so the rows stay right if its wording changes. The check
        // that follows makes sure that the page really is rejected, since an empty error would
        // make the expected message meaningless.
        const QString notJson = net::parseJsonObject(kHtml).error;
        QVERIFY(!notJson.isEmpty());
        for (const Reader &r : kReaders) {
            const bool ev = r.eventRead;
            const QByteArray empty = ev ? "{}" : "[]";
            const QString ok = QString::fromUtf8(r.success), no = QString::fromUtf8(r.unsuccessful),
                          fail = QString::fromUtf8(r.prefix);
            // Opens a row and fills its first column with the reader's name. It returns the row,
            // so each call below streams the four remaining columns: script, data, message and
            // success.
            auto row = [&](const char *label) -> QTestData & {
                return QTest::addRow("%s: %s", r.name, label) << QString::fromLatin1(r.name);
            };
            // Zero is where the two kinds of reader part. A list reader succeeds with [], while an
            // event reader gives its unsuccessful text and {}. A negative count, in the next row,
            // is unsuccessful for both even though the body holds a record.
            row("itemCount 0") << QByteArray(R"({"body": {"itemCount": 0, "body": []}})") << empty
                               << (ev ? no : ok) << !ev;
            row("itemCount -1") << QByteArray(R"({"body": {"itemCount": -1, "body": [{"event": "EVT1"}]}})")
                                << empty << no << false;
            row("itemCount absent") << QByteArray(R"({"body": {"body": [{"event": "EVT1"}]}})") << empty
                                    << fail + "the answer has no itemCount\n\n"
                                    << false;
            // An event reader keeps the first record and drops the second, still with success; a
            // list reader returns the body as it came.
            row("itemCount 2")
                << QByteArray(
                       R"({"body": {"itemCount": 2, "body": [{"event": "EVT1", "n": 1}, {"event": "EVT1", "n": 2}]}})")
                << (ev ? QByteArray(R"({"event": "EVT1", "n": 1})")
                       : QByteArray(R"([{"event": "EVT1", "n": 1}, {"event": "EVT1", "n": 2}])"))
                << ok << true;
            // A count sent as text is refused even when it reads as a number: "2" is not
            // converted, and the message quotes it.
            row("itemCount as text") << QByteArray(R"({"body": {"itemCount": "2", "body": []}})") << empty
                                     << fail + "itemCount is not a number: 2\n\n"
                                     << false;
            // The count promises a record that the body lacks. An event reader has nothing to take
            // and fails, whereas a list reader passes the empty list on as a success.
            row("positive count, empty body")
                << QByteArray(R"({"body": {"itemCount": 1, "body": []}})") << empty
                << (ev ? fail + "the answer's body is empty\n\n" : ok) << !ev;
            row("positive count, no body")
                << QByteArray(R"({"body": {"itemCount": 1}})") << empty << fail + "the answer has no body\n\n"
                << false;
            // The HTTP status does not decide the outcome. A well-formed answer with status 500 is
            // a success, and the 403 in the next row fails for its missing itemCount, with its own
            // "message" text left out of the result.
            row("JSON answer with status 500")
                << QByteArray(R"({"status": 500, "body": {"itemCount": 1, "body": [{"event": "E5"}]}})")
                << (ev ? QByteArray(R"({"event": "E5"})") : QByteArray(R"([{"event": "E5"}])")) << ok << true;
            row("JSON refusal with status 403")
                << QByteArray(R"({"status": 403, "body": {"action": false, "message": "Accès refusé"}})")
                << empty << fail + "the answer has no itemCount\n\n"
                << false;
            // Dumping the page as a JSON string escapes it for the script, and the final "}"
            // closes the object opened in the first literal.
            row("HTML page with status 200")
                << QByteArray(R"({"status": 200, "content_type": "text/html", "body": )") +
                       QByteArray::fromStdString(ordered_json(kHtml.toStdString()).dump()) + "}"
                << empty << fail + notJson + "\n\n"
                << false;
            // Valid JSON, but a list at the top level where an object is required, so it gets the
            // parser's own error.
            row("answer that is a list") << QByteArray(R"({"body": [1, 2]})") << empty
                                         << fail + net::parseJsonObject("[1, 2]").error + "\n\n"
                                         << false;
        }
    }
    void readersScripted()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        QFETCH(bool, success);
        ordered_json s = ordered_json::parse(script.toStdString());
        // Rows leave the path out because it depends on the reader; it is added here, before the
        // script is handed over.
        s["path"] = endpointPath(reader(name).endpoint).toStdString();
        m_standin->script(s);

        const ServiceRead got = callReader(name, m_window);
        QCOMPARE(got.message, message);
        QCOMPARE(got.success, success);
        QCOMPARE(QString::fromStdString(got.data.dump()),
                 QString::fromStdString(ordered_json::parse(data.toStdString()).dump()));
        // One request for each call, so an error answer is not retried.
        QCOMPARE(m_standin->journal().size(), size_t(1));
    }

    // Faults of the transport and of the window: empty data, the failure
    // prefix and a one-line description, within the window's time-out.
    void readersFail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fault");
        for (const Reader &r : kReaders)
            for (const char *fault :
                 {"time-out", "refused", "store failure", "no appname", "no timeout", "no api"})
                QTest::addRow("%s: %s", r.name, fault)
                    << QString::fromLatin1(r.name) << QString::fromLatin1(fault);
    }
    void readersFail()
    {
        QFETCH(QString, name);
        QFETCH(QString, fault);
        const Reader &r = reader(name);
        // Left empty when the exact wording is not fixed, which is the case for a refused
        // connection; the checks further down then look at the message's shape alone.
        QString description;
        bool sent = false;
        if (fault == "time-out") {
            m_window.timeout = 1;
            m_standin->script(ordered_json{{"path", endpointPath(r.endpoint).toStdString()},
                                           {"delay_ms", 20000},
                                           {"body", R"({"itemCount": 1, "body": [{}]})"}});
            description = QStringLiteral("Read timed out: no data for 1000 milliseconds");
            sent = true;
        } else if (fault == "refused") {
            m_window.settings.apipath["api"] =
                QStringLiteral("http://127.0.0.1:%1%2").arg(closedPort()).arg(kApi).toStdString();
        } else if (fault == "store failure") {
            m_store->setFailing(true);
            description = QStringLiteral("Magasin d'identifiants indisponible");
        } else if (fault == "no appname") {
            m_window.appname = QString();
            description = QStringLiteral("appname is not set");
        } else if (fault == "no timeout") {
            m_window.timeout = 0;
            description = QStringLiteral("timeout is not set");
        } else {
            m_window.settings.apipath.erase("api");
            description = QStringLiteral("apipath has no api address");
        }

        QElapsedTimer clock;
        clock.start();
        // The clock covers every fault, not just the time-out: the others must not wait either,
        // although the window still allows 15 seconds in most of them.
        const ServiceRead got = callReader(name, m_window);
        // By the one-second time-out at the latest.
        QVERIFY2(clock.elapsed() < testsupport::endedBy(1000), qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!got.success);
        QCOMPARE(got.data, r.eventRead ? ordered_json::object() : ordered_json::array());
        const QString prefix = QString::fromUtf8(r.prefix);
        if (!description.isEmpty()) {
            QCOMPARE(got.message, prefix + description + "\n\n");
        } else {
            QVERIFY2(got.message.startsWith(prefix) && got.message.endsWith("\n\n"), qPrintable(got.message));
            // Cuts the prefix and the two closing line feeds, leaving the description, which must
            // hold some text and no line break of its own.
            const QString text = got.message.mid(prefix.size()).chopped(2);
            QVERIFY(!text.trimmed().isEmpty() && !text.contains('\n'));
        }
        // A store that cannot be read, or a window without its settings,
        // sends nothing.
        QCOMPARE(m_standin->journal().size(), size_t(sent ? 1 : 0));
    }

    // Without tokens the request still goes out, without their headers; the
    // service's refusal carries no itemCount.
    void readerWithoutTokens()
    {
        QVERIFY(m_store->remove("ZYV", "usertoken"));
        QVERIFY(m_store->remove("ZYV", "apptoken"));
        const ServiceRead got = HomeItem::f_getGateData(m_window, QStringLiteral("EVT1"));
        QCOMPARE(got.message,
                 QStringLiteral("Error When reading Gate data : the answer has no itemCount\n\n"));
        QCOMPARE(got.data, ordered_json::array());
        const ordered_json calls = m_standin->journal();
        QCOMPARE(calls.size(), size_t(1));
        QVERIFY(StandinProcess::header(calls[0], "Authorization").isEmpty());
        QVERIFY(StandinProcess::header(calls[0], "X-App-Token").isEmpty());
        QVERIFY(!StandinProcess::header(calls[0], "X-ZYV-Client").isEmpty());
    }

    // --- the user's events ---------------------------------------------------

    void fetchEventsFromFixtures()
    {
        // A default HomeItem is used without the window prepared in init(), so the application
        // name and time-out it starts with are checked first. The service address is passed as an
        // argument.
        HomeItem item;
        QCOMPARE(item.appname, QStringLiteral("ZYV"));
        QCOMPARE(item.timeout, 15);
        const ServiceRead got =
            item.f_fetchUserEventsByEmail(QStringLiteral("ada@zyv.test"), m_standin->url(kApi));
        // The result is an object that maps each event code to itself, not a list of records. EVT3
        // is absent because it is not among the user's events.
        QCOMPARE(got.data, ordered_json::parse(R"({"EVT1": "EVT1", "EVT2": "EVT2"})"));
        QCOMPARE(got.message, QStringLiteral("User events fetched successfully\n\n"));
        QVERIFY(got.success);

        const ordered_json calls = m_standin->journal();
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(QString::fromStdString(calls[0]["method"]), QStringLiteral("POST"));
        QCOMPARE(QString::fromStdString(calls[0]["path"]), endpointPath("event_read.php"));
        QCOMPARE(StandinProcess::pairs(calls[0]["form"]),
                 (Pairs{{"email", "ada@zyv.test"}, {"eventreader", "read-all-events-by-email"}}));
        QCOMPARE(StandinProcess::header(calls[0], "Authorization"), QStringLiteral("Bearer tok-ada"));
    }

    // The rules differ from the direct readers in one respect: an answer without itemCount is
    // reported as "No events found for this user" and not as an error. A count of zero or less
    // gives the same text, and the body is then ignored even if it holds records.
    void fetchEvents_data()
    {
        QTest::addColumn<QByteArray>("script"); // without "path"
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        const QString ok = QStringLiteral("User events fetched successfully\n\n");
        const QString none = QStringLiteral("No events found for this user\n\n");
        const QString error = QStringLiteral("Error when fetching user events: ");

        QTest::newRow("itemCount 0") << QByteArray(R"({"body": {"itemCount": 0, "body": [{"event": "A"}]}})")
                                     << QByteArray("{}") << none << false;
        QTest::newRow("itemCount -1")
            << QByteArray(R"({"body": {"itemCount": -1, "body": [{"event": "A"}]}})") << QByteArray("{}")
            << none << false;
        QTest::newRow("itemCount absent")
            << QByteArray(R"({"body": {"body": [{"event": "A"}]}})") << QByteArray("{}") << none << false;
        QTest::newRow("itemCount absent, no body")
            << QByteArray(R"({"body": {"action": false}})") << QByteArray("{}") << none << false;
        QTest::newRow("itemCount 2")
            << QByteArray(R"({"body": {"itemCount": 2, "body": [{"event": "B"}, {"event": "A"}]}})")
            << QByteArray(R"({"B": "B", "A": "A"})") << ok << true;
        QTest::newRow("positive count, empty body")
            << QByteArray(R"({"body": {"itemCount": 3, "body": []}})") << QByteArray("{}") << ok << true;
        // Six records give four entries: B and A are new, the third has no code and becomes
        // NO-EVENT, the second B and the second record without a code are already there, and C
        // closes the list.
        QTest::newRow("codes deduplicated in first-seen order")
            << QByteArray(R"({"body": {"itemCount": 6, "body": [{"event": "B"}, {"event": "A"},)"
                          R"({"eventname": "sans code"}, {"event": "B"}, {"eventid": 9}, {"event": "C"}]}})")
            << QByteArray(R"({"B": "B", "A": "A", "NO-EVENT": "NO-EVENT", "C": "C"})") << ok << true;
        // Codes gathered before the failure are kept: A is returned, the number 5 stops the
        // reading and C is not reached. Callers can therefore receive data together with a false
        // success flag.
        QTest::newRow("failure after some records")
            << QByteArray(R"({"body": {"itemCount": 3, "body": [{"event": "A"}, 5, {"event": "C"}]}})")
            << QByteArray(R"({"A": "A"})") << error + "an entry of the answer's body is not a record\n\n"
            << false;
        QTest::newRow("positive count, no body") << QByteArray(R"({"body": {"itemCount": 1}})")
                                                 << QByteArray("{}") << error + "the answer has no body\n\n"
                                                 << false;
        QTest::newRow("itemCount as text") << QByteArray(R"({"body": {"itemCount": "x", "body": []}})")
                                           << QByteArray("{}") << error + "itemCount is not a number: x\n\n"
                                           << false;
        QTest::newRow("JSON answer with status 500")
            << QByteArray(R"({"status": 500, "body": {"itemCount": 1, "body": [{"event": "Z"}]}})")
            << QByteArray(R"({"Z": "Z"})") << ok << true;
        QTest::newRow("HTML page") << QByteArray(R"({"status": 200, "content_type": "text/html", "body": )") +
                                          QByteArray::fromStdString(
                                              ordered_json(kHtml.toStdString()).dump()) +
                                          "}"
                                   << QByteArray("{}") << error + net::parseJsonObject(kHtml).error + "\n\n"
                                   << false;
        QTest::newRow("time-out") << QByteArray(R"({"delay_ms": 3500, "body": {"itemCount": 1, "body": []}})")
                                  << QByteArray("{}")
                                  << error + "Read timed out: no data for 1000 milliseconds\n\n"
                                  << false;
    }
    void fetchEvents()
    {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, events);
        QFETCH(QString, message);
        QFETCH(bool, success);
        ordered_json s = ordered_json::parse(script.toStdString());
        s["path"] = endpointPath("event_read.php").toStdString();
        m_standin->script(s);

        HomeItem item;
        // Applies to all rows, but matters to the time-out one, whose answer comes after 3500
        // milliseconds, well past this single second.
        item.timeout = 1;
        const ServiceRead got =
            item.f_fetchUserEventsByEmail(QStringLiteral("ada@zyv.test"), m_standin->url(kApi));
        QCOMPARE(got.message, message);
        QCOMPARE(got.success, success);
        QCOMPARE(QString::fromStdString(got.data.dump()),
                 QString::fromStdString(ordered_json::parse(events.toStdString()).dump()));
    }

    void fetchEventsStoreFailure()
    {
        m_store->setFailing(true);
        const ServiceRead got =
            HomeItem().f_fetchUserEventsByEmail(QStringLiteral("ada@zyv.test"), m_standin->url(kApi));
        QCOMPARE(got.message,
                 QStringLiteral("Error when fetching user events: Magasin d'identifiants indisponible\n\n"));
        QVERIFY(!got.success);
        QCOMPARE(got.data, ordered_json::object());
        // The store is consulted before anything is sent, so its failure leaves the journal empty.
        QVERIFY(m_standin->journal().empty());
    }

    // --- connectivity probe --------------------------------------------------

    void probeAnswers_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty for the plain answer
        QTest::newRow("plain answer") << QByteArray();
        QTest::newRow("server error") << QByteArray(R"({"status": 500, "body": "down"})");
        QTest::newRow("not found") << QByteArray(R"({"status": 404, "body": ""})");
        QTest::newRow("redirect") << QByteArray(
            R"({"status": 302, "body": "", "headers": {"Location": "/elsewhere"}})");
    }
    void probeAnswers()
    {
        QFETCH(QByteArray, script);
        if (!script.isEmpty()) {
            ordered_json s = ordered_json::parse(script.toStdString());
            s["path"] = "/";
            m_standin->script(s);
        }
        QVERIFY(HomeItem::f_checkInternetConnexion(m_window));
        const ordered_json calls = m_standin->journal();
        QCOMPARE(calls.size(), size_t(1)); // the redirect is not followed
        QCOMPARE(QString::fromStdString(calls[0]["method"]), QStringLiteral("HEAD"));
        QCOMPARE(QString::fromStdString(calls[0]["path"]), QStringLiteral("/"));
        // No header of the service goes to the probe.
        for (const char *h : {"X-ZYV-Client", "Authorization", "X-App-Token"})
            QVERIFY(StandinProcess::header(calls[0], h).isEmpty());
    }

    // The window's time-out is 15 seconds here, yet the probe must give up at about five, so its
    // limit is not the window's. The lower bound of 4500 milliseconds shows that it really waited,
    // and did not fail at once for another reason.
    void probeTimesOut()
    {
        m_standin->script(ordered_json{{"path", "/"}, {"delay_ms", 30000}, {"body", "late"}});
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!HomeItem::f_checkInternetConnexion(m_window));
        QVERIFY2(clock.elapsed() >= 4500 && clock.elapsed() < testsupport::endedBy(5000),
                 qPrintable(QString::number(clock.elapsed())));
    }

    void probeRefused()
    {
        const QByteArray old = qgetenv("ZYV_PROBE_URL");
        qputenv("ZYV_PROBE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()).toUtf8());
        const bool answered = HomeItem::f_checkInternetConnexion(m_window);
        // Put back before the result is checked, because a failing QVERIFY leaves the function at
        // once and later probes would go on using the closed port.
        qputenv("ZYV_PROBE_URL", old);
        QVERIFY(!answered);
    }

private:
    QTemporaryDir m_data;
    std::unique_ptr<StandinProcess> m_standin;
    // Held by its concrete type because the tests need setFailing, and shared with CredentialStore
    // between initTestCase and cleanupTestCase.
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    ZyvWindowBase m_window;
};

// Runs the tests under a QCoreApplication, with no display needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_service_readers)
#include "tst_service_readers.moc"
