// Event-data loader against the stand-in with the demo data: the four reads,
// their order, the failure text that wins, and the busy flag.
#include "update/update_support.h"

#include "modules/context/AppContext.h"
#include "modules/ressources/load_eventdata.h"

#include <QThreadPool>
#include <QtTest>

using nlohmann::ordered_json;
using namespace update_support;

namespace
{

const QString kEventRead = QStringLiteral("/php-rest-api/api/event_read.php");
const QString kCustRead = QStringLiteral("/php-rest-api/api/custtype_read.php");
const QString kGateRead = QStringLiteral("/php-rest-api/api/gate_read.php");
const QString kOptRead = QStringLiteral("/php-rest-api/api/option1_read.php");

// Compared as a whole list, so a missing, extra or reordered request fails the check, and so does
// a GET sent where the loader should POST.
const QStringList kFourReads{QStringLiteral("POST ") + kEventRead, QStringLiteral("GET ") + kCustRead,
                             QStringLiteral("GET ") + kGateRead, QStringLiteral("GET ") + kOptRead};

// The numeric userid goes out as the form text "102", and the whole object has to come back
// unchanged as "userdata".
const ordered_json kAdmin = {{"id", 2}, {"userid", 102}, {"username", "admin"}, {"userrole", "ADMIN"}};

// Notes what a loader emits. The connected lambdas keep the address of this object, so it must
// stay where it is from attach() until the load has ended.
struct Recorder {
    QList<ordered_json> ok;
    QStringList errors;
    QList<bool> busyAtEmit;

    // The loader is the context object of both connections, so the lambdas run in the loader's
    // thread and the connections end with it.
    void attach(LoadEventData *l)
    {
        QObject::connect(l, &LoadEventData::eventdata_load_ok, l, [this, l](const ordered_json &r) {
            ok << r;
            // Reading the flag inside the slot shows its value at the moment of the signal. It
            // must already be false there, or a retry started from a slot would be ignored as a
            // second start.
            busyAtEmit << l->isLoading();
        });
        QObject::connect(l, &LoadEventData::eventdata_load_error, l, [this, l](const QString &e) {
            errors << e;
            busyAtEmit << l->isLoading();
        });
    }
    // Counts successes and failures together, so a load that reports both, or one of them twice,
    // shows up as more than 1.
    int outcomes() const { return ok.size() + errors.size(); }
};

} // namespace

class tst_load_eventdata : public QObject
{
    Q_OBJECT

    StandinProcess standin{
        StandinProcess::Options{QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo"), {}, {}, true}};
    QThreadPool pool;
    std::shared_ptr<MemoryCredentialStore> store;

    // Runs one load from start to outcome and checks the busy flag at each stage: true right after
    // the start, false when the signal comes, with exactly one signal in all.
    void loadOnce(LoadEventData &loader, Recorder &rec)
    {
        loader.load_eventdata_once();
        // Checked before the event loop turns. It holds for a load that is refused without any
        // request too, so the refusal reaches the caller by signal after the start call has
        // returned.
        QVERIFY(loader.isLoading());
        // The macro keeps the event loop turning while it waits, which lets results queued from
        // the pool reach the loader. The 20 seconds are an upper limit, not a fixed delay.
        QTRY_VERIFY_WITH_TIMEOUT(!loader.isLoading(), 20000);
        // Delivers whatever is still posted once the flag has dropped, so that a second outcome
        // would be counted by the next check.
        QCoreApplication::processEvents();
        QCOMPARE(rec.outcomes(), 1);
        QCOMPARE(rec.busyAtEmit, QList<bool>{false});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        store = freshStore();
    }
    void init()
    {
        // QtTest calls init() before each data row as well as each test, so the journal holds the
        // requests of one row and no script is left over from the row before.
        standin.clearJournal();
        standin.clearScripts();
        // Stored under the same kApp that is handed to the loaders; successfulLoad() expects this
        // token in the Authorization header.
        QVERIFY(store->set(kApp, QStringLiteral("usertoken"), QStringLiteral("demo-token-admin")));
        // AppContext is shared by the whole process and incompleteSession() overwrites both
        // values, so a complete session is set again each time.
        AppContext::instance().set_current_user(kAdmin);
        AppContext::instance().set_current_event({{"event", "EVT2025"}});
    }
    void cleanupTestCase()
    {
        // Waits for the pool first, so no task is still running when the session and the store
        // instance are taken away.
        pool.waitForDone();
        AppContext::instance().reset();
        CredentialStore::setInstance(nullptr);
    }

    void successfulLoad()
    {
        LoadEventData loader(standin.url(kApiPath), &AppContext::instance(), &pool, kApp);
        Recorder rec;
        rec.attach(&loader);
        loadOnce(loader, rec);
        QCOMPARE(rec.errors, QStringList());
        // Taken after the check that no error came; loadOnce() has counted one outcome, so that
        // one is in ok.
        const ordered_json r = rec.ok.first();

        QStringList keys;
        // ordered_json iterates in insertion order, so this comparison fixes the order of the keys
        // as well as their names.
        for (const auto &item : r.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys,
                 (QStringList{"action", "userdata", "eventdata", "custtypedata", "gatedata", "option1data"}));
        QCOMPARE(r["action"], ordered_json(true));
        QCOMPARE(r["userdata"], kAdmin); // as the session held it, not read again
        // "eventdata" is a single record, taken out of the list the service answers with, whereas
        // the other three stay lists.
        QCOMPARE(r["eventdata"]["event"], ordered_json("EVT2025"));
        QVERIFY(r["eventdata"].contains("eventname"));
        for (const char *list : {"custtypedata", "gatedata", "option1data"}) {
            // The emptiness check matters because the loop below would pass on an empty list
            // without comparing anything.
            QVERIFY2(r[list].is_array() && !r[list].empty(), list);
            // Inside this loop rec is one record of the list and hides the Recorder of the same
            // name.
            for (const auto &rec : r[list])
                QCOMPARE(rec["event"], ordered_json("EVT2025"));
        }
        QVERIFY(r["custtypedata"][0].contains("custtype"));
        QVERIFY(r["gatedata"][0].contains("gate"));
        QVERIFY(r["option1data"][0].contains("option1"));

        // The four reads, in order, with their fields and the session's headers.
        const auto calls = standin.journal();
        QCOMPARE(journalPaths(calls), kFourReads);
        using Pairs = QList<QPair<QString, QString>>;
        // The event read is the POST, so its fields are in the form. The pairs are compared in
        // order, with the session's userid 102 as text.
        QCOMPARE(
            StandinProcess::pairs(calls[0]["form"]),
            (Pairs{{"event", "EVT2025"}, {"userid", "102"}, {"eventreader", "read-event-with-eventname"}}));
        // Calls 1 to 3 are the GET reads. They carry the same two query fields and, unlike the
        // event read, no userid.
        for (size_t i = 1; i < 4; ++i)
            QCOMPARE(StandinProcess::pairs(calls[i]["query"]),
                     (Pairs{{"event", "EVT2025"}, {"isdeleted", "0"}}));
        for (const auto &c : calls) {
            QCOMPARE(StandinProcess::header(c, QStringLiteral("Authorization")),
                     QStringLiteral("Bearer demo-token-admin"));
            // The agent text includes the session's event code, here EVT2025, so it depends on
            // set_current_event() having run before the load.
            QVERIFY(StandinProcess::header(c, QStringLiteral("User-Agent"))
                        .contains(QStringLiteral("/Event-EVT2025 (")));
        }
    }

    // Two wordings are told apart. "Failed to read ..." answers an itemCount that is missing or
    // too low; "Error When reading ..." answers a read that failed or a body that cannot be used,
    // and adds the reason. With several failures, the earliest read in the order event, custtype,
    // gate, option1 gives the text.
    void failureTextPrecedence_data()
    {
        QTest::addColumn<QByteArray>("scripts"); // array of {"path": short name, ...}
        QTest::addColumn<QString>("text");       // exact text, or the start of it when it ends with ": "

        // The event read needs a count of at least 1. For the list reads 0 is accepted, as the
        // option1 rows and the gate answer in errorStatusWithUsableBodyIsAccepted() show.
        QTest::newRow("event itemCount 0")
            << QByteArray(R"([{"path": "event_read.php", "body": {"itemCount": 0, "body": []}}])")
            << QStringLiteral("Failed to read Event Data");
        // The record itself would be usable, yet without a count the answer is refused.
        QTest::newRow("event without itemCount")
            << QByteArray(R"([{"path": "event_read.php", "body": {"body": [{"event": "EVT2025"}]}}])")
            << QStringLiteral("Failed to read Event Data");
        QTest::newRow("event itemCount negative")
            << QByteArray(R"([{"path": "event_read.php", "body": {"itemCount": -1, "body": []}}])")
            << QStringLiteral("Failed to read Event Data");
        // The count passes, but there is no first record to take, so this is a reading error and
        // not a refused count.
        QTest::newRow("event itemCount 1, empty body")
            << QByteArray(R"([{"path": "event_read.php", "body": {"itemCount": 1, "body": []}}])")
            << QStringLiteral("Error When reading Event data : ");
        // A count of the wrong type is not converted: "1" gives the reading error even though a
        // good record follows.
        QTest::newRow("event itemCount as text")
            << QByteArray(
                   R"([{"path": "event_read.php", "body": {"itemCount": "1", "body": [{"event": "EVT2025"}]}}])")
            << QStringLiteral("Error When reading Event data : ");
        // The unreadable body causes the failure here. A 500 with a usable body is accepted.
        QTest::newRow("event 500 not json")
            << QByteArray(
                   R"([{"path": "event_read.php", "status": 500, "body": "<html>500</html>", "content_type": "text/html"}])")
            << QStringLiteral("Error When reading Event data : ");
        QTest::newRow("event answer is a list")
            << QByteArray(R"([{"path": "event_read.php", "body": [1, 2]}])")
            << QStringLiteral("Error When reading Event data : ");
        QTest::newRow("event not accepted beats custtype failure")
            << QByteArray(
                   R"([{"path": "event_read.php", "body": {"itemCount": 0}}, {"path": "custtype_read.php", "close": true}])")
            << QStringLiteral("Failed to read Event Data");
        // This row and the next swap the two kinds of failure between custtype and gate. The
        // custtype text wins both times, so it is the position of the read that decides and not
        // the kind of failure.
        QTest::newRow("custtype not accepted beats gate failure")
            << QByteArray(
                   R"([{"path": "custtype_read.php", "body": {"itemCount": -1, "body": []}}, {"path": "gate_read.php", "status": 500, "body": "x"}])")
            << QStringLiteral("Failed to read CustType Data");
        QTest::newRow("custtype failed beats gate not accepted")
            << QByteArray(
                   R"([{"path": "custtype_read.php", "status": 500, "body": "x"}, {"path": "gate_read.php", "body": {"body": []}}])")
            << QStringLiteral("Error When reading CustType data : ");
        QTest::newRow("gate without itemCount")
            << QByteArray(R"([{"path": "gate_read.php", "body": {"body": []}}])")
            << QStringLiteral("Failed to read Gate Data");
        // A count of 0 passes for a list, so it is the absent body that fails here. The same count
        // on the event read gives "Failed to read Event Data".
        QTest::newRow("option1 itemCount 0 without body")
            << QByteArray(R"([{"path": "option1_read.php", "body": {"itemCount": 0}}])")
            << QStringLiteral("Error When reading Option1 data : ");
        QTest::newRow("option1 connection dropped")
            << QByteArray(R"([{"path": "option1_read.php", "close": true}])")
            << QStringLiteral("Error When reading Option1 data : ");
        // Answers of the wrong shape: the main window reads a field of every record.
        QTest::newRow("event record a text")
            << QByteArray(R"([{"path": "event_read.php", "body": {"itemCount": 1, "body": ["EVT2025"]}}])")
            << QStringLiteral("Error When reading Event data : the answer's \"body\" holds an entry that is "
                              "not a record");
        // The object holds a good record, but a body that is not a list is refused rather than
        // wrapped into one.
        QTest::newRow("event body an object")
            << QByteArray(
                   R"([{"path": "event_read.php", "body": {"itemCount": 1, "body": {"event": "EVT2025"}}}])")
            << QStringLiteral("Error When reading Event data : the answer's \"body\" is not a list");
        QTest::newRow("custtype body a text")
            << QByteArray(R"([{"path": "custtype_read.php", "body": {"itemCount": 1, "body": "VIP"}}])")
            << QStringLiteral("Error When reading CustType data : the answer's \"body\" is not a list");
        QTest::newRow("gate body an object")
            << QByteArray(R"([{"path": "gate_read.php", "body": {"itemCount": 1, "body": {"gate": "A"}}}])")
            << QStringLiteral("Error When reading Gate data : the answer's \"body\" is not a list");
        // With a count of 0, null might pass for an empty list; it is refused like any other body
        // that is not a list.
        QTest::newRow("option1 body null")
            << QByteArray(R"([{"path": "option1_read.php", "body": {"itemCount": 0, "body": null}}])")
            << QStringLiteral("Error When reading Option1 data : the answer's \"body\" is not a list");
        QTest::newRow("option1 entries not records")
            << QByteArray(R"([{"path": "option1_read.php", "body": {"itemCount": 2, "body": ["A", 2]}}])")
            << QStringLiteral("Error When reading Option1 data : the answer's \"body\" holds an entry that "
                              "is not a record");
        // Built in code because of its length. 600 nested lists inside one object make 601 levels,
        // above the limit of 512. The deep text sits in a JSON string, so parsing the table row in
        // the test stays shallow.
        QTest::newRow("event nested too deep")
            << QByteArray::fromStdString(
                   ordered_json::array({{{"path", "event_read.php"},
                                         {"body", "{\"itemCount\": 1, \"body\": " + std::string(600, '[') +
                                                      std::string(600, ']') + "}"}}})
                       .dump())
            << QStringLiteral(
                   "Error When reading Event data : the JSON text is nested deeper than 512 levels");
    }

    void failureTextPrecedence()
    {
        QFETCH(QByteArray, scripts);
        QFETCH(QString, text);
        ordered_json list = ordered_json::parse(scripts.toStdString());
        // Turns the short name of a row into the full path of the request, for example
        // "gate_read.php" into the value of kGateRead.
        for (auto &s : list)
            s["path"] = (kApiPath + QString::fromStdString(s["path"].get<std::string>())).toStdString();
        standin.script(list);

        LoadEventData loader(standin.url(kApiPath), &AppContext::instance(), &pool, kApp);
        Recorder rec;
        rec.attach(&loader);
        loadOnce(loader, rec);
        QCOMPARE(rec.ok.size(), 0);
        const QString got = rec.errors.first();
        // A text ending in ": " is a prefix whose reason is not fixed by the table. The size check
        // still demands that some reason follows it.
        if (text.endsWith(QLatin1String(": "))) {
            QVERIFY2(got.startsWith(text) && got.size() > text.size(), qPrintable(got));
        } else {
            QCOMPARE(got, text);
        }
        // A failed read spares none of the later ones.
        QCOMPARE(journalPaths(standin.journal()), kFourReads);
    }

    // Event answers 500 with two records and gate 503 with an empty list, and the load still
    // succeeds with both bodies.
    void errorStatusWithUsableBodyIsAccepted()
    {
        // The body decides, not the status.
        standin.script(ordered_json::array(
            {{{"path", kEventRead.toStdString()},
              {"status", 500},
              {"body", {{"itemCount", 2}, {"body", {{{"event", "FIRST"}}, {{"event", "SECOND"}}}}}}},
             {{"path", kGateRead.toStdString()},
              {"status", 503},
              {"body", {{"itemCount", 0}, {"body", ordered_json::array()}}}}}));
        LoadEventData loader(standin.url(kApiPath), &AppContext::instance(), &pool, kApp);
        Recorder rec;
        rec.attach(&loader);
        loadOnce(loader, rec);
        QCOMPARE(rec.errors, QStringList());
        // Of the two records sent, the first becomes the event, as a plain object and not a list
        // of one.
        QCOMPARE(rec.ok.first()["eventdata"], ordered_json({{"event", "FIRST"}}));
        QCOMPARE(rec.ok.first()["gatedata"], ordered_json::array());
    }

    // No read can succeed here, so all four fail, and the event read gives the text because it
    // comes first.
    void unreachableService()
    {
        LoadEventData loader(closedApiUrl(), &AppContext::instance(), &pool, kApp);
        Recorder rec;
        rec.attach(&loader);
        loadOnce(loader, rec);
        // The prefix is 32 characters long, so a size above 32 means that a reason follows it.
        QVERIFY2(rec.errors.first().startsWith(QStringLiteral("Error When reading Event data : ")) &&
                     rec.errors.first().size() > 32,
                 qPrintable(rec.errors.first()));
    }

    // User and event are given as JSON text so that a row can also set null. An event without a
    // code and a user without a userid count as incomplete too, since the event read sends both
    // values.
    void incompleteSession_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("text"); // empty: any non-empty text
        QTest::newRow("nobody signed in") << QByteArray("null") << QByteArray(R"({"event": "EVT2025"})")
                                          << QStringLiteral("Utilisateur non connecté");
        // An empty object counts as nobody signed in, with the same text as null.
        QTest::newRow("empty user") << QByteArray("{}") << QByteArray(R"({"event": "EVT2025"})")
                                    << QStringLiteral("Utilisateur non connecté");
        QTest::newRow("no event") << QByteArray(R"({"userid": 102})") << QByteArray("null") << QString();
        QTest::newRow("event without code")
            << QByteArray(R"({"userid": 102})") << QByteArray(R"({"eventname": "x"})") << QString();
        QTest::newRow("user without userid")
            << QByteArray(R"({"username": "admin"})") << QByteArray(R"({"event": "EVT2025"})") << QString();
    }

    void incompleteSession()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, event);
        QFETCH(QString, text);
        // Replaces the complete session that init() has just set; this must happen before the load
        // starts.
        AppContext::instance().set_current_user(ordered_json::parse(user.toStdString()));
        AppContext::instance().set_current_event(ordered_json::parse(event.toStdString()));
        LoadEventData loader(standin.url(kApiPath), &AppContext::instance(), &pool, kApp);
        Recorder rec;
        rec.attach(&loader);
        loadOnce(loader, rec);
        QCOMPARE(rec.ok.size(), 0);
        QVERIFY(!rec.errors.first().isEmpty());
        if (!text.isEmpty())
            QCOMPARE(rec.errors.first(), text);
        QVERIFY(standin.journal().empty()); // no request sent
    }

    // The second call must be dropped, not queued: four requests and one outcome in all.
    void secondStartWhileLoadingDoesNothing()
    {
        // The 600 ms delay keeps the first load in flight. Without a status or body in the script
        // the demo data is still answered, so the load ends well.
        standin.script({{"path", kEventRead.toStdString()}, {"delay_ms", 600}});
        LoadEventData loader(standin.url(kApiPath), &AppContext::instance(), &pool, kApp);
        Recorder rec;
        rec.attach(&loader);
        loader.load_eventdata_once();
        loader.load_eventdata_once();
        QTRY_VERIFY_WITH_TIMEOUT(!loader.isLoading(), 20000);
        // The flag has dropped by now. The extra 300 ms give a wrongly queued second load time to
        // show up in the counts below.
        QTest::qWait(300);
        QCOMPARE(rec.outcomes(), 1);
        QCOMPARE(rec.ok.size(), 1);
        QCOMPARE(journalPaths(standin.journal()), kFourReads);
    }

    // Starting a load from inside the error slot must work, which relies on the busy flag being
    // cleared before the signal is emitted.
    void retryFromTheErrorSlot()
    {
        // The script is used up by the first event read, so the retry gets the demo data and
        // succeeds.
        standin.script({{"path", kEventRead.toStdString()}, {"status", 500}, {"body", "down"}});
        LoadEventData loader(standin.url(kApiPath), &AppContext::instance(), &pool, kApp);
        Recorder rec;
        rec.attach(&loader);
        int retries = 0;
        // Connected after the Recorder, and Qt calls slots in the order of connection, so the
        // error is recorded before the retry sets the flag again.
        connect(&loader, &LoadEventData::eventdata_load_error, this, [&loader, &retries](const QString &) {
            ++retries;
            loader.load_eventdata_once(); // as the main window's retry answer
        });
        loader.load_eventdata_once();
        // Waits for two outcomes rather than for the flag, because the flag also drops between the
        // failure and the retry.
        QTRY_COMPARE_WITH_TIMEOUT(rec.outcomes(), 2, 20000);
        QTRY_VERIFY(!loader.isLoading());
        QCOMPARE(retries, 1);
        QCOMPARE(rec.errors.size(), 1);
        QCOMPARE(rec.ok.size(), 1);
        // Eight requests: the failed load made all four of its reads, and the retry made all four
        // again.
        QCOMPARE(journalPaths(standin.journal()), kFourReads + kFourReads);
    }
};

// The loader needs an event loop but no widgets, so a core application is enough and no display is
// required.
QTEST_GUILESS_MAIN(tst_load_eventdata)
#include "tst_load_eventdata.moc"
