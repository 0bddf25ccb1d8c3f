// Periodic update check against the stand-in: answer -> signal, failures,
// the busy flag and the two-minute timer.
#include "update_support.h"

#include "modules/auth/check_app_update.h"
#include "modules/context/AppContext.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QtTest>

using nlohmann::ordered_json;
using namespace update_support;

namespace
{

// Scripts and journal lookups go by this path, so it has to be the one the checker really
// requests.
const QString kEndpoint = QStringLiteral("/php-rest-api/api/check_app_update.php");

// What one checker emitted, in order, with the busy flag at each emission.
struct Recorder {
    QStringList signalNames;
    // Filled by update_available and by no_update alike, since both carry the answer; errors go to
    // their own list. An index here therefore matches signalNames only while no error has come in
    // between.
    QList<ordered_json> replies;
    QStringList errors;
    QList<bool> busyAtEmit;

    // Connects all three outcomes with the checker as context, so the slots run in its thread and
    // the connections end with it. Attach before the first check, and keep the recorder in place
    // while the checker can still emit.
    void attach(CheckAppUpdate *c)
    {
        QObject::connect(c, &CheckAppUpdate::update_available, c, [this, c](const ordered_json &r) {
            signalNames << QStringLiteral("update_available");
            replies << r;
            // Sampled inside the slot, to show that the flag is already down when the outcome is
            // heard.
            busyAtEmit << c->isCheckingUpdate();
        });
        QObject::connect(c, &CheckAppUpdate::no_update, c, [this, c](const ordered_json &r) {
            signalNames << QStringLiteral("no_update");
            replies << r;
            busyAtEmit << c->isCheckingUpdate();
        });
        QObject::connect(c, &CheckAppUpdate::error, c, [this, c](const QString &e) {
            signalNames << QStringLiteral("error");
            errors << e;
            busyAtEmit << c->isCheckingUpdate();
        });
    }
};

} // namespace

class tst_check_app_update : public QObject
{
    Q_OBJECT

    StandinProcess standin;
    QThreadPool pool;
    // Kept so that a test can make the store fail on purpose; the checkers reach the same store
    // through CredentialStore.
    std::shared_ptr<MemoryCredentialStore> store;

    QString api() const { return standin.url(kApiPath); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        store = freshStore();
    }
    // Clears what the previous test or row left in the journal, the scripts and the shared
    // context, so that request counts start from zero.
    void init()
    {
        standin.clearJournal();
        standin.clearScripts();
        AppContext::instance().reset();
    }
    void cleanupTestCase()
    {
        // Lets running checks finish before the credential store they may read is taken away.
        pool.waitForDone();
        CredentialStore::setInstance(nullptr);
    }

    // The version in use is 46 in all rows. An update is announced when action counts as true and
    // the code is greater than 46; a wrong type, a bad status or a body that is not an object
    // gives an error instead.
    void answerDecidesTheSignal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");  // signal name
        QTest::addColumn<QString>("errorPart"); // error text contains this

        const QString up = QStringLiteral("update_available"), none = QStringLiteral("no_update"),
                      err = QStringLiteral("error");
        QTest::newRow("newer code")
            << 200
            << QByteArray(
                   R"({"action": true, "deskversion": "1.47.0.0", "deskversioncode": 47, "isMandatoryUpdate": false})")
            << up << QString();
        // The comparison is strict: 46 against 46 is no update.
        QTest::newRow("same code") << 200 << QByteArray(R"({"action": true, "deskversioncode": 46})") << none
                                   << QString();
        QTest::newRow("older code") << 200 << QByteArray(R"({"action": true, "deskversioncode": 45})") << none
                                    << QString();
        QTest::newRow("action false")
            << 200 << QByteArray(R"({"action": false, "deskversioncode": 47})") << none << QString();
        QTest::newRow("action absent")
            << 200 << QByteArray(R"({"deskversioncode": 47, "isMaintenance": 1})") << none << QString();
        // The action is weighed by truth value, not by type: 0 and empty text count as false,
        // while "yes" below counts as true.
        QTest::newRow("action 0") << 200 << QByteArray(R"({"action": 0, "deskversioncode": 47})") << none
                                  << QString();
        QTest::newRow("action empty text")
            << 200 << QByteArray(R"({"action": "", "deskversioncode": 47})") << none << QString();
        QTest::newRow("action text") << 200 << QByteArray(R"({"action": "yes", "deskversioncode": 47})") << up
                                     << QString();
        // A missing code means no update, whereas a code that is present as null or as text is an
        // error naming the key.
        QTest::newRow("no code") << 200 << QByteArray(R"({"action": true})") << none << QString();
        QTest::newRow("code as text") << 200 << QByteArray(R"({"action": true, "deskversioncode": "47"})")
                                      << err << QStringLiteral("deskversioncode");
        QTest::newRow("code null") << 200 << QByteArray(R"({"action": true, "deskversioncode": null})") << err
                                   << QStringLiteral("deskversioncode");
        // With a false action the code is not examined, so its wrong type goes unnoticed.
        QTest::newRow("code as text, action false")
            << 200 << QByteArray(R"({"action": false, "deskversioncode": "47"})") << none << QString();
        // The body would announce an update by itself; the status is judged first and wins.
        QTest::newRow("http 500") << 500 << QByteArray(R"({"action": true, "deskversioncode": 47})") << err
                                  << QStringLiteral("500");
        QTest::newRow("http 404") << 404 << QByteArray(R"({"action": true, "deskversioncode": 47})") << err
                                  << QStringLiteral("404");
        QTest::newRow("not json") << 200 << QByteArray("<html>maintenance</html>") << err << QString();
        // The object inside is valid, but the answer must be an object at its top level.
        QTest::newRow("json array") << 200 << QByteArray(R"([{"action": true, "deskversioncode": 47}])")
                                    << err << QString();
    }

    void answerDecidesTheSignal()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QString, errorPart);

        standin.script({{"path", kEndpoint.toStdString()}, {"status", status}, {"body", body.toStdString()}});
        CheckAppUpdate checker(&pool, api(), 46, kApp);
        Recorder rec;
        rec.attach(&checker);
        checker.check_update_();
        // check_update_() raises the flag before it returns. Without that, the wait on the next
        // line could pass before the check had begun.
        QVERIFY(checker.isCheckingUpdate());
        QTRY_VERIFY(!checker.isCheckingUpdate());
        QCoreApplication::processEvents();

        // Compares the whole list, so a second signal of any kind fails too.
        QCOMPARE(rec.signalNames, QStringList{expected});
        QCOMPARE(rec.busyAtEmit, QList<bool>{false});
        if (expected == QLatin1String("error")) {
            QVERIFY2(!rec.errors.first().isEmpty(), "an error carries its description");
            // Rows without a particular text leave errorPart empty, which contains() accepts for
            // any string.
            QVERIFY2(rec.errors.first().contains(errorPart), qPrintable(rec.errors.first()));
        } else {
            QCOMPARE(rec.replies.first(), ordered_json::parse(body.toStdString())); // the whole answer
        }

        // Nobody is signed in: the request still goes out, as a form.
        const auto calls = standin.journalFor(kEndpoint);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(QString::fromStdString(calls[0]["method"].get<std::string>()), QStringLiteral("POST"));
        // The form holds this one pair and nothing about a user.
        QCOMPARE(StandinProcess::pairs(calls[0]["form"]),
                 (QList<QPair<QString, QString>>{{QStringLiteral("isdeleted"), QStringLiteral("0")}}));
        QVERIFY(StandinProcess::header(calls[0], QStringLiteral("User-Agent"))
                    .startsWith(QStringLiteral("ZYV-Desktop/Version-")));
        QVERIFY(StandinProcess::header(calls[0], QStringLiteral("Authorization")).isEmpty());
    }

    void realAnswerOfTheService()
    {
        // The stand-in's own answer offers the version in use: no update, and
        // the maintenance keys and the digest travel with it.
        CheckAppUpdate checker(&pool, api(), 46, kApp);
        Recorder rec;
        rec.attach(&checker);
        checker.check_update_();
        QTRY_COMPARE(rec.signalNames.size(), 1);
        QCOMPARE(rec.signalNames, QStringList{QStringLiteral("no_update")});
        QVERIFY(rec.replies[0].contains("isMaintenance"));
        QCOMPARE(rec.replies[0]["installer_sha256"].get<std::string>().size(), size_t(64));

        // The same answer seen from version 45 is an update. Together with the first half this
        // shows that the service's own code is 46.
        CheckAppUpdate older(&pool, api(), 45, kApp);
        Recorder rec45;
        rec45.attach(&older);
        older.check_update_();
        QTRY_COMPARE(rec45.signalNames, QStringList{QStringLiteral("update_available")});
    }

    void failuresOfTheCall_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("text");
        // The answer would come after 3500 ms, long after the checker's timeout has run out. The
        // next row holds back the body instead, so the limit must cover reading as well as
        // waiting.
        QTest::newRow("no answer in time") << QByteArray(R"({"delay_ms": 3500, "status": 200, "body": "{}"})")
                                           << false << QStringLiteral("Timeout");
        QTest::newRow("answer stalls")
            << QByteArray("{\"slow_body_ms\": 3500, \"status\": 200, \"body\": \"{}\"}") << false
            << QStringLiteral("Timeout");
        QTest::newRow("connection dropped")
            << QByteArray(R"({"close": true})") << false << QStringLiteral("Connection error");
        QTest::newRow("nothing listens") << QByteArray() << true << QStringLiteral("Connection error");
    }

    void failuresOfTheCall()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, unreachable);
        QFETCH(QString, text);
        if (!script.isEmpty()) {
            ordered_json s = ordered_json::parse(script.toStdString());
            // The rows leave the path out; it is added here so that the script applies to the
            // update endpoint.
            s["path"] = kEndpoint.toStdString();
            standin.script(s);
        }
        CheckAppUpdate checker(&pool, unreachable ? closedApiUrl() : api(), 46, kApp);
        // Shortened before the check starts, so that the slow rows end in a timeout and not in an
        // answer.
        checker.timeout = 1;
        Recorder rec;
        rec.attach(&checker);
        checker.check_update_();
        QTRY_VERIFY_WITH_TIMEOUT(!checker.isCheckingUpdate(), 15000);
        QCoreApplication::processEvents();
        QCOMPARE(rec.signalNames, QStringList{QStringLiteral("error")});
        // The text is compared whole: callers get one of two fixed messages and not the wording of
        // the network library.
        QCOMPARE(rec.errors, QStringList{text});
    }

    void credentialStoreFailureIsAnError()
    {
        // The checker needs the credential store before it can send anything. A failing store
        // therefore ends in an error signal, and the journal stays empty.
        store->setFailing(true);
        CheckAppUpdate checker(&pool, api(), 46, kApp);
        Recorder rec;
        rec.attach(&checker);
        checker.check_update_();
        QTRY_COMPARE(rec.signalNames, QStringList{QStringLiteral("error")});
        // The store is shared by the whole class, so it must work again before the next test.
        store->setFailing(false);
        QVERIFY(standin.journalFor(kEndpoint).empty());
    }

    void secondStartWhileCheckingDoesNothing()
    {
        // Keeps the first answer back long enough for the second call to meet a raised flag.
        standin.script({{"path", kEndpoint.toStdString()}, {"delay_ms", 700}});
        CheckAppUpdate checker(&pool, api(), 46, kApp);
        Recorder rec;
        rec.attach(&checker);
        checker.check_update_();
        checker.check_update_(); // as a tick during the check
        QTRY_VERIFY(!checker.isCheckingUpdate());
        // A second check, if one had been started, would show up in this time as another signal or
        // another request.
        QTest::qWait(200);
        QCOMPARE(rec.signalNames.size(), 1);
        QCOMPARE(standin.journalFor(kEndpoint).size(), size_t(1));
    }

    void timerStartsOnceAndStops()
    {
        CheckAppUpdate checker(&pool, api(), 46, kApp);
        Recorder rec;
        rec.attach(&checker);
        QVERIFY(!checker.update_timer->isActive());
        // stop_timer() returns whether a timer was running: false here, true after the start
        // further down, and false again once stopped.
        QVERIFY(!checker.stop_timer());
        checker.stop_update_timer(); // idle: nothing happens

        checker.start_periodic_update_check();
        QVERIFY(checker.update_timer->isActive());
        QVERIFY(!checker.update_timer->isSingleShot());
        // Two minutes in milliseconds.
        QCOMPARE(checker.update_timer->interval(), 120000);
        QTRY_COMPARE(rec.signalNames.size(), 1); // one check at once
        QCOMPARE(standin.journalFor(kEndpoint).size(), size_t(1));

        // A second periodic start checks again but keeps the timer's phase.
        QTest::qWait(300);
        // About 119,700 ms should be left by now. A restart would bring this back to about
        // 120,000, so a value that has not grown shows that the timer was left alone.
        const int before = checker.update_timer->remainingTime();
        checker.start_periodic_update_check();
        QVERIFY(checker.update_timer->remainingTime() <= before);
        QTRY_COMPARE(rec.signalNames.size(), 2);

        QVERIFY(checker.stop_timer());
        QVERIFY(!checker.update_timer->isActive());
        QVERIFY(!checker.stop_timer());
        // Unlike the periodic start, this one only starts the timer; the first check waits for the
        // first tick.
        checker.start_update_timer();
        checker.stop_update_timer();
        QVERIFY(!checker.update_timer->isActive());
    }

    // The times are read off the clock rather than assumed from waits: a
    // loaded machine makes a wait or a tick late, never a tick early (a
    // coarse timer's 5 % apart).
    void restartDelaysTheNextTick()
    {
        CheckAppUpdate checker(&pool, api(), 46, kApp);
        Recorder rec;
        rec.attach(&checker);
        // Set before the timer starts, since start_update_timer() takes the interval from here.
        checker.check_interval_ms = 5000;
        QElapsedTimer clock;
        qint64 tickedAt = -1;
        connect(checker.update_timer, &QTimer::timeout, &checker, [&] {
            // Keeps the first tick only; -1 means none has come yet.
            if (tickedAt < 0)
                tickedAt = clock.elapsed();
        });
        clock.start();
        checker.start_update_timer();
        QTest::qWait(2000);
        // Read just before the restart, so the recorded time is never later than the real one and
        // the comparison below cannot fail for that reason.
        const qint64 restartedAt = clock.elapsed();
        checker.start_update_timer(); // next tick 5000 ms from here, not 3000
        // The signal follows the tick by a full request, so it serves only to wait; the time
        // itself comes from the timeout slot above.
        QTRY_COMPARE_WITH_TIMEOUT(rec.signalNames.size(), 1, 20000);
        // 4750 is 5000 less 5 %. With a restart at 2000 the tick is due at 7000 and must not come
        // before 6750. Without the restart it would come at about 5000 and fail.
        QVERIFY2(
            tickedAt >= restartedAt + 4750,
            qPrintable(QStringLiteral("restarted at %1 ms, ticked at %2 ms").arg(restartedAt).arg(tickedAt)));
        QCOMPARE(standin.journalFor(kEndpoint).size(), size_t(1));
        checker.stop_timer();
    }

    void ticksCheckWithNobodySignedIn()
    {
        CheckAppUpdate checker(&pool, api(), 46, kApp);
        Recorder rec;
        rec.attach(&checker);
        // Short enough for several ticks within the test. A tick that falls into a running check
        // is dropped, so the number of requests may be lower than the number of ticks.
        checker.check_interval_ms = 150;
        checker.start_update_timer();
        QTRY_VERIFY(rec.signalNames.size() >= 2);
        // The order matters: stop new ticks, let the running check finish, then deliver its queued
        // signal. Only after that are the journal and the recorder complete.
        checker.stop_timer();
        pool.waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(standin.journalFor(kEndpoint).size() >= 2);
        for (bool busy : rec.busyAtEmit)
            QVERIFY(!busy);
    }
};

// Runs without a GUI, but with the QCoreApplication whose event loop drives the timer and the
// queued signals.
QTEST_GUILESS_MAIN(tst_check_app_update)
#include "tst_check_app_update.moc"
