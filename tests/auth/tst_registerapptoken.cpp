// App-token registration against the stand-in: check of a stored token,
// creation with the installation identifier, and the failures.
#include "auth/session_fixture.h"
#include "modules/auth/register_app_token.h"
#include "modules/platform/Folders.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using nlohmann::ordered_json;
using namespace session_fixture;

class TestRegisterAppToken : public SessionTest
{
    Q_OBJECT

private:
    // The same path selects the request a script answers and the journal entries a test looks at.
    const QString m_endpoint = kApiPath + "app_auth.php";

    std::unique_ptr<RegisterAppToken> registrar(const QString &url = QString())
    {
        return std::make_unique<RegisterAppToken>(&m_pool, url.isEmpty() ? m_standin->url(kApiPath) : url, 46,
                                                  kApp);
    }

    // One run; "+token" or "-message".
    QString run(RegisterAppToken &r)
    {
        // Both spies are connected before the start, because a signal emitted earlier would not be
        // recorded.
        QSignalSpy ready(&r, &RegisterAppToken::token_ready);
        QSignalSpy failed(&r, &RegisterAppToken::error);
        r.register_token_();
        // The 20 seconds are a ceiling, not a pause: the wait ends as soon as either signal has
        // been counted.
        if (!QTest::qWaitFor([&] { return ready.count() + failed.count() > 0; }, 20000))
            return QStringLiteral("<no answer>");
        // Keeps the event loop turning a little longer, so that a surplus signal can arrive before
        // the count below; without it only the first would be seen.
        QTest::qWait(50);
        if (ready.count() + failed.count() != 1)
            return QStringLiteral("<several signals>");
        // The sign tells which signal came: token_ready("at-7") gives "+at-7", error("Quota")
        // gives "-Quota". Callers drop the sign with mid(1).
        return ready.isEmpty() ? "-" + failed.first().first().toString()
                               : "+" + ready.first().first().toString();
    }

    // Takes the value of the first form field of each request, so it relies on "raison" being sent
    // first. A request with an empty form adds an empty string, since value(0) then returns a
    // default pair.
    QStringList raisons() const
    {
        QStringList out;
        for (const auto &call : m_standin->journalFor(m_endpoint))
            out << form(call).value(0).second;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { startStandin(); }

    void cleanupTestCase() { stopStandin(); }

    void init() { freshSession(false); }

    // One registrar runs twice on the same store: the first run has no token and creates one, the
    // second must find that token, have it checked and return it unchanged.
    void firstStartThenReuse()
    {
        auto r = registrar();
        const QString first = run(*r);
        QVERIFY2(first.startsWith("+at-"), qPrintable(first));
        QCOMPARE(entry("apptoken"), first.mid(1));
        const QString uuid = entry("installation_uuid");
        // A version 4 UUID in lowercase without braces: the third group starts with 4, the fourth
        // with 8, 9, a or b. The braces QUuid::toString() adds by default would fail here.
        QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                     .match(uuid)
                     .hasMatch(),
                 qPrintable(uuid));

        const auto calls = m_standin->journalFor(m_endpoint);
        QCOMPARE(int(calls.size()), 1); // nothing to check on a first start
        // The lists are compared in order, so moving a field fails the test even when all values
        // are right.
        const QList<QPair<QString, QString>> expected{
            {"raison", "create"},
            {"installationuuid", uuid},
            {"osname", platform::osName()},
            {"appversion", "46"},
            {"apptype", "desktop"},
            {"appname", "ZYV"},
            {"deviceinfo", RegisterAppToken::deviceInfoText(RegisterAppToken::deviceInfo())}};
        QCOMPARE(form(calls[0]), expected);
        QCOMPARE(StandinProcess::header(calls[0], "X-App-Token"), QString());

        // The last field is itself a JSON text. ordered_json keeps the keys in the order they were
        // written, which lets the list below check that order too.
        const ordered_json info = ordered_json::parse(expected.last().second.toStdString());
        QStringList keys;
        for (const auto &item : info.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, QStringList({"deviceNode", "osVersion", "machine", "processor", "qtVersion"}));
        // The node is a number sent as a JSON string; get<std::string>() would throw on a bare
        // number.
        QCOMPARE(QString::fromStdString(info["deviceNode"].get<std::string>()),
                 QString::number(platform::hardwareNode()));

        // Next start: the stored token is checked and kept.
        m_standin->clearJournal();
        QCOMPARE(run(*r), first);
        QCOMPARE(raisons(), QStringList({"check"}));
        const QList<QPair<QString, QString>> check{{"raison", "check"}, {"token", first.mid(1)}};
        // A check carries the token twice, in the form and in the X-App-Token header, and leaves
        // out the installation identifier.
        QCOMPARE(form(m_standin->journalFor(m_endpoint)[0]), check);
        QCOMPARE(StandinProcess::header(m_standin->journalFor(m_endpoint)[0], "X-App-Token"), first.mid(1));
        QCOMPARE(entry("installation_uuid"), uuid);
    }

    // The identifier has to survive a failed creation, so that the retry names the same
    // installation instead of introducing a second one.
    void identifierStoredBeforeTheRequest()
    {
        m_standin->script({{"path", m_endpoint.toStdString()}, {"status", 500}, {"body", "{}"}});
        auto r = registrar();
        QCOMPARE(run(*r), "-HTTP error: 500 Server Error: Internal Server Error for url: " +
                              m_standin->url(m_endpoint));
        const QString uuid = entry("installation_uuid");
        // 36 characters are 32 hexadecimal digits plus 4 hyphens.
        QCOMPARE(uuid.size(), 36);
        QVERIFY(!has("apptoken"));
        QVERIFY(run(*r).startsWith("+at-"));
        const auto calls = m_standin->journalFor(m_endpoint);
        QCOMPARE(int(calls.size()), 2);
        // Field 0 is "raison", so the identifier is field 1. Two requests for two runs also show
        // that no check was sent while no token was stored.
        QCOMPARE(form(calls[1]).value(1), qMakePair(QStringLiteral("installationuuid"), uuid));
    }

    // Three outcomes are covered: a confirmed token is kept, a refused one is replaced through a
    // creation, and a check without a usable verdict ends in an error with the token kept and no
    // creation.
    void storedTokenOutcomes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("checkScript"); // JSON script for the check, or empty
        QTest::addColumn<QString>("expected");    // "+new", "+app-1" or "-message"
        QTest::addColumn<QStringList>("raisons");
        QTest::newRow("known token") << "app-1"
                                     << ""
                                     << "+app-1" << QStringList{"check"};
        QTest::newRow("rejected token") << "at-forgotten"
                                        << ""
                                        << "+new" << QStringList{"check", "create"};
        // The status outweighs the body: "action": false under a 401 is not taken as a refusal, so
        // no creation follows.
        QTest::newRow("check 401") << "app-1"
                                   << R"({"status": 401, "body": {"action": false}})"
                                   << "-Network error while checking app token" << QStringList{"check"};
        QTest::newRow("check 500") << "app-1"
                                   << R"({"status": 500})"
                                   << "-Network error while checking app token" << QStringList{"check"};
        QTest::newRow("check not JSON") << "app-1"
                                        << R"({"body": "<html/>", "content_type": "text/html"})"
                                        << "-Network error while checking app token" << QStringList{"check"};
        // Valid JSON, but a list has no "action" to read, so it counts as no verdict.
        QTest::newRow("check a list") << "app-1"
                                      << R"({"body": "[true]"})"
                                      << "-Network error while checking app token" << QStringList{"check"};
        QTest::newRow("check connection closed")
            << "app-1"
            << R"({"close": true})"
            << "-Network error while checking app token" << QStringList{"check"};
        // Here the answer is an object, so a null action counts as a refusal, unlike the rows
        // above.
        QTest::newRow("check action null") << "app-1"
                                           << R"({"body": {"action": null}})"
                                           << "+new" << QStringList{"check", "create"};
        // An empty entry is treated as no token at all: the run goes straight to the creation.
        QTest::newRow("empty token") << ""
                                     << ""
                                     << "+new" << QStringList{"create"};
    }

    void storedTokenOutcomes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, checkScript);
        QFETCH(QString, expected);
        QFETCH(QStringList, raisons);
        put("apptoken", stored);
        if (!checkScript.isEmpty()) {
            // The path is added here, so the rows hold only what differs between answers.
            ordered_json script = ordered_json::parse(checkScript.toStdString());
            script["path"] = m_endpoint.toStdString();
            m_standin->script(script);
        }
        auto r = registrar();
        const QString got = run(*r);
        // this-> is needed because the fetched column of the same name hides the method.
        QCOMPARE(this->raisons(), raisons);
        // "+new" stands for a token not known in advance; the "at-" prefix tells it from the
        // stored "app-1".
        if (expected == "+new") {
            QVERIFY2(got.startsWith("+at-"), qPrintable(got));
            QCOMPARE(entry("apptoken"), got.mid(1));
            // The rejected token no longer goes out with the creation.
            QCOMPARE(StandinProcess::header(m_standin->journalFor(m_endpoint).back(), "X-App-Token"),
                     QString());
        } else {
            QCOMPARE(got, expected);
            QCOMPARE(entry("apptoken"), stored); // kept when no verdict came
        }
    }

    // No token is stored in these cases, so each script answers a creation, and each row expects
    // an error.
    void creationAnswers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no token, no message") << R"({"body": {"action": true}})"
                                              << "-Unknown server error";
        // An empty token is handled like a missing one; the next row shows that a message in the
        // answer then replaces the general text.
        QTest::newRow("empty token") << R"({"body": {"action": true, "token": ""}})"
                                     << "-Unknown server error";
        QTest::newRow("empty token, message")
            << R"({"body": {"action": true, "token": "", "message": "Quota"}})"
            << "-Quota";
        // The token sent along with a refusal must be ignored, not stored.
        QTest::newRow("refusal") << R"({"body": {"action": false, "token": "at-x", "message": "Refusé"}})"
                                 << "-Refusé";
        QTest::newRow("not JSON") << R"({"body": "oops", "content_type": "text/plain"})"
                                  << "-Invalid JSON response";
        // The delay of 3.5 seconds outlasts the timeout of 1 set in creationAnswers().
        QTest::newRow("time-out") << R"({"delay_ms": 3500})"
                                  << "-Timeout error";
        QTest::newRow("connection closed") << R"({"close": true})"
                                           << "-Connection error";
        // A token is a text: anything else is no token to store.
        QTest::newRow("token true") << R"({"body": {"action": true, "token": true}})"
                                    << "-the answer's token is not a text";
        QTest::newRow("token a list") << R"({"body": {"action": true, "token": [1]}})"
                                      << "-the answer's token is not a text";
        // 12345 must not be converted to "12345" and stored.
        QTest::newRow("token a number") << R"({"body": {"action": 1, "token": 12345}})"
                                        << "-the answer's token is not a text";
    }

    void creationAnswers()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        ordered_json s = ordered_json::parse(script.toStdString());
        s["path"] = m_endpoint.toStdString();
        m_standin->script(s);
        auto r = registrar();
        r->timeout = 1;
        QCOMPARE(run(*r), expected);
        // After an error the entry must read empty: a failed creation leaves nothing behind.
        QCOMPARE(entry("apptoken"), expected.startsWith('+') ? expected.mid(1) : QString());
    }

    // Even when no server answers, the identifier is already stored for the next attempt.
    void refusedConnection()
    {
        auto r = registrar(closedApiUrl());
        QCOMPARE(run(*r), QStringLiteral("-Connection error"));
        QVERIFY(has("installation_uuid"));
    }

    // A failing store must end the run through error() with the busy flag cleared, and before any
    // request: the whole journal is checked, not just this endpoint.
    void storeFailureReachesError()
    {
        m_store->setFailing(true);
        auto r = registrar();
        QCOMPARE(run(*r), QStringLiteral("-Magasin d'identifiants indisponible"));
        QVERIFY(!r->isRegistering());
        QCOMPARE(int(m_standin->journal().size()), 0);
    }

    void secondStartWhileBusyIsNoOp()
    {
        // The 600 ms delay keeps the first run open while the second start is made.
        m_standin->script({{"path", m_endpoint.toStdString()}, {"delay_ms", 600}});
        auto r = registrar();
        QSignalSpy ready(r.get(), &RegisterAppToken::token_ready);
        QSignalSpy failed(r.get(), &RegisterAppToken::error);
        r->register_token_();
        QVERIFY(r->isRegistering());
        r->register_token_();
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
        QVERIFY(!r->isRegistering());
        // Longer than the scripted delay, so a second run, had one begun, would have time to show
        // up in the counts below.
        QTest::qWait(800);
        QCOMPARE(ready.count() + failed.count(), 1);
        QCOMPARE(int(m_standin->journalFor(m_endpoint).size()), 1);
    }

    void flagClearedBeforeSignal()
    {
        auto r = registrar();
        int again = 0;
        // The slot restarts the run once: again goes from 0 to 1 and starts it, then from 1 to 2
        // and stops. If the flag were still set, the restart would do nothing and the wait for 2
        // would time out. A failed QVERIFY leaves only the lambda, before again is raised, so the
        // wait fails then too.
        connect(r.get(), &RegisterAppToken::token_ready, this, [&] {
            QVERIFY(!r->isRegistering());
            if (again++ == 0)
                r->register_token_(); // a slot may start the next run
        });
        r->register_token_();
        QTRY_COMPARE_WITH_TIMEOUT(again, 2, 10000);
    }

    // Fixes the exact text, including the space after each comma and colon and the key "qtVersion"
    // for the member runtimeVersion.
    void deviceInfoText()
    {
        RegisterAppToken::DeviceInfo info;
        info.deviceNode = "256475831947";
        info.osVersion = "Debian GNU/Linux 12 (bookworm)";
        info.machine = "x86_64";
        info.processor = "Intel(R) Core \"i7\" \\ café\t€";
        info.runtimeVersion = "5.15.8";
        QCOMPARE(RegisterAppToken::deviceInfoText(info),
                 QStringLiteral("{\"deviceNode\": \"256475831947\", "
                                "\"osVersion\": \"Debian GNU/Linux 12 (bookworm)\", \"machine\": \"x86_64\", "
                                "\"processor\": \"Intel(R) Core \\\"i7\\\" \\\\ caf\\u00e9\\t\\u20ac\", "
                                "\"qtVersion\": \"5.15.8\"}"));
        // Read back by an ordinary JSON reader, every value intact.
        const ordered_json back = ordered_json::parse(RegisterAppToken::deviceInfoText(info).toStdString());
        QCOMPARE(QString::fromStdString(back["processor"].get<std::string>()), info.processor);
    }
};

// No widgets are involved, so a QCoreApplication is enough to provide the event loop the waits
// need.
QTEST_GUILESS_MAIN(TestRegisterAppToken)
#include "tst_registerapptoken.moc"
