// Periodic user-status check against the stand-in: answers and failures
// turned into signals, the busy flag, and the timer.
#include "auth/session_fixture.h"
#include "modules/auth/check_user_status.h"
#include "modules/context/AppContext.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using nlohmann::ordered_json;
using namespace session_fixture;

class TestCheckUserStatus : public SessionTest
{
    Q_OBJECT

private:
    const QString m_endpoint = kApiPath + "user_auth.php";

    std::unique_ptr<CheckUserStatus> checker(const QString &url = QString())
    {
        return std::make_unique<CheckUserStatus>(&m_pool, url.isEmpty() ? m_standin->url(kApiPath) : url,
                                                 &AppContext::instance(), kApp);
    }

    // Every signal of one object, in order: "valid <json>", "revoked <text>", "error <text>".
    static QStringList *record(CheckUserStatus *c, QObject *owner)
    {
        auto *log = new QStringList;
        connect(c, &CheckUserStatus::user_valid, owner, [log, c](const ordered_json &answer) {
            QVERIFY(!c->isChecking());
            *log << "valid " + QString::fromStdString(answer.dump());
        });
        connect(c, &CheckUserStatus::user_revoked, owner, [log, c](const QString &text) {
            QVERIFY(!c->isChecking());
            *log << "revoked " + text;
        });
        connect(c, &CheckUserStatus::error, owner, [log](const QString &text) { *log << "error " + text; });
        connect(c, &QObject::destroyed, [log] { delete log; });
        return log;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qRegisterMetaType<ordered_json>();
        startStandin();
    }

    void cleanupTestCase()
    {
        stopStandin();
        AppContext::instance().reset();
    }

    void init()
    {
        freshSession(true);
        put("usertoken", "tok-awa-0001");
        AppContext::instance().set_current_user({{"id", 7}, {"username", "awa"}});
    }

    void answers_data()
    {
        QTest::addColumn<QString>("script"); // for user_auth.php; empty for the stand-in's own answer
        QTest::addColumn<QString>(
            "setup"); // "", "noapp", "nouser", "emptyapp", "emptyuser", "down", "failing"
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("requests");

        const QString failed = R"(valid {})";
        QTest::newRow("session valid") << ""
                                       << "" << QStringList() << 1;
        QTest::newRow("no action") << R"({"body": {"message": "ok", "user": {"id": 7}}})"
                                   << "" << QStringList{R"(valid {"message":"ok","user":{"id":7}})"} << 1;
        QTest::newRow("action false with message")
            << R"({"body": {"action": false, "message": "Compte suspendu"}})"
            << "" << QStringList{"revoked Compte suspendu"} << 1;
        QTest::newRow("action false") << R"({"body": {"action": false}})"
                                      << "" << QStringList{"revoked Utilisateur invalide"} << 1;
        QTest::newRow("action null") << R"({"body": {"action": null}})"
                                     << "" << QStringList{"revoked Utilisateur invalide"} << 1;
        // An empty or blank reason would show an empty box.
        QTest::newRow("action false, empty message")
            << R"({"body": {"action": false, "message": ""}})"
            << "" << QStringList{"revoked Utilisateur invalide"} << 1;
        QTest::newRow("action false, blank message")
            << R"({"body": {"action": false, "message": " \n "}})"
            << "" << QStringList{"revoked Utilisateur invalide"} << 1;
        QTest::newRow("action false, null message") << R"({"body": {"action": false, "message": null}})"
                                                    << "" << QStringList{"revoked Utilisateur invalide"} << 1;
        QTest::newRow("action 0, numeric message") << R"({"body": {"action": 0, "message": 42}})"
                                                   << "" << QStringList{"revoked 42"} << 1;
        QTest::newRow("time-out") << R"({"delay_ms": 3500})"
                                  << "" << QStringList{failed, "error Timeout- Connexion trop lente"} << 1;
        QTest::newRow("no network")
            << ""
            << "down" << QStringList{failed, "error Connection error - Pas d'internet ou serveur éteint"}
            << 0;
        QTest::newRow("connection closed")
            << R"({"close": true})"
            << "" << QStringList{failed, "error Connection error - Pas d'internet ou serveur éteint"} << 1;
        QTest::newRow("http 500") << R"({"status": 500, "body": {"action": false}})"
                                  << "" << QStringList{failed, "error HTTP Error - Problème serveur"} << 1;
        QTest::newRow("http 401") << R"({"status": 401, "body": {"action": false}})"
                                  << "" << QStringList{failed, "error HTTP Error - Problème serveur"} << 1;
        QTest::newRow("not JSON")
            << R"({"body": "<html>", "content_type": "text/html"})"
            << "" << QStringList{failed, "error JSON Decode error - Réponse serveur corrompue par le réseau"}
            << 1;
        QTest::newRow("JSON list") << R"({"body": "[1, 2]"})"
                                   << ""
                                   << QStringList{failed,
                                                  "error the answer is JSON but not an object (array)"}
                                   << 1;
        QTest::newRow("no app token") << ""
                                      << "noapp" << QStringList{"revoked Session locale incomplète"} << 0;
        QTest::newRow("empty app token")
            << ""
            << "emptyapp" << QStringList{"revoked Session locale incomplète"} << 0;
        QTest::newRow("no user token") << ""
                                       << "nouser" << QStringList{"revoked Session locale incomplète"} << 0;
        QTest::newRow("empty user token")
            << ""
            << "emptyuser" << QStringList{"revoked Session locale incomplète"} << 0;
        QTest::newRow("store failing")
            << ""
            << "failing" << QStringList{failed, "error Magasin d'identifiants indisponible"} << 0;
    }

    void answers()
    {
        QFETCH(QString, script);
        QFETCH(QString, setup);
        QFETCH(QStringList, expected);
        QFETCH(int, requests);
        if (!script.isEmpty()) {
            ordered_json s = ordered_json::parse(script.toStdString());
            s["path"] = m_endpoint.toStdString();
            m_standin->script(s);
        }
        if (setup == "noapp")
            m_store->remove(kApp, "apptoken");
        if (setup == "emptyapp")
            put("apptoken", "");
        if (setup == "nouser")
            m_store->remove(kApp, "usertoken");
        if (setup == "emptyuser")
            put("usertoken", "");
        if (setup == "failing")
            m_store->setFailing(true);

        auto c = checker(setup == "down" ? closedApiUrl() : QString());
        c->timeout = 1;
        QStringList *log = record(c.get(), this);
        c->check_user_status_();
        QVERIFY(c->isChecking());
        QTRY_VERIFY_WITH_TIMEOUT(!c->isChecking(), 10000);
        QTest::qWait(20);
        m_store->setFailing(false);

        if (expected.isEmpty()) { // the stand-in's whole answer travels on
            QCOMPARE(log->size(), 1);
            const ordered_json answer = ordered_json::parse(log->first().mid(6).toStdString());
            QCOMPARE(answer.value("action", false), true);
            QCOMPARE(answer["user"].value("id", 0), 7);
        } else {
            QCOMPARE(*log, expected);
        }
        const auto calls = m_standin->journalFor(m_endpoint);
        QCOMPARE(int(calls.size()), requests);
        if (requests) {
            const QList<QPair<QString, QString>> fields{
                {"raison", "check"}, {"token", "tok-awa-0001"}, {"apptoken", "app-1"}};
            QCOMPARE(form(calls[0]), fields);
            QCOMPARE(StandinProcess::header(calls[0], "Authorization"),
                     QStringLiteral("Bearer tok-awa-0001"));
        }
    }

    void nobodySignedInSendsNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("none") << "null";
        QTest::newRow("empty record") << "{}";
    }

    void nobodySignedInSendsNothing()
    {
        QFETCH(QString, user);
        AppContext::instance().set_current_user(ordered_json::parse(user.toStdString()));
        auto c = checker();
        c->check_interval_ms = 50;
        QStringList *log = record(c.get(), this);
        c->start_periodic_user_status_check();
        QVERIFY(!c->isChecking());
        QVERIFY(c->user_status_timer->isActive());
        QTest::qWait(300); // several ticks
        QVERIFY(!c->isChecking());
        QCOMPARE(*log, QStringList());
        QCOMPARE(int(m_standin->journal().size()), 0);
        QVERIFY(c->stop_timer());
    }

    void oneCheckAtATime()
    {
        m_standin->script({{"path", m_endpoint.toStdString()}, {"delay_ms", 500}});
        auto c = checker();
        QStringList *log = record(c.get(), this);
        c->check_user_status_();
        c->check_user_status_(); // a tick during the check
        QTRY_VERIFY_WITH_TIMEOUT(!c->isChecking(), 10000);
        QTest::qWait(50);
        QCOMPARE(log->size(), 1);
        QCOMPARE(int(m_standin->journalFor(m_endpoint).size()), 1);
        c->check_user_status_(); // the next one goes out again
        QTRY_COMPARE_WITH_TIMEOUT(log->size(), 2, 10000);
        QCOMPARE(int(m_standin->journalFor(m_endpoint).size()), 2);
    }

    void timer()
    {
        auto c = checker();
        QCOMPARE(c->check_interval_ms, 120000);
        QVERIFY(!c->user_status_timer->isActive());
        QVERIFY(!c->user_status_timer->isSingleShot());
        QCOMPARE(c->stop_timer(), false);

        QStringList *log = record(c.get(), this);
        c->start_periodic_user_status_check();
        QVERIFY(c->user_status_timer->isActive());
        QCOMPARE(c->user_status_timer->interval(), 120000);
        QTRY_COMPARE_WITH_TIMEOUT(log->size(), 1, 10000); // one check at once
        QTest::qWait(300);
        // A second start checks again but keeps the timer's phase.
        const int before = c->user_status_timer->remainingTime();
        c->start_periodic_user_status_check();
        QVERIFY(c->user_status_timer->remainingTime() <= before);
        QTRY_COMPARE_WITH_TIMEOUT(log->size(), 2, 10000);
        QCOMPARE(int(m_standin->journalFor(m_endpoint).size()), 2);

        QCOMPARE(c->stop_timer(), true);
        QVERIFY(!c->user_status_timer->isActive());
        QCOMPARE(c->stop_timer(), false);
    }

    void ticksCheckRepeatedly()
    {
        auto c = checker();
        c->check_interval_ms = 200;
        QStringList *log = record(c.get(), this);
        c->start_user_status_timer();
        QTRY_VERIFY_WITH_TIMEOUT(log->size() >= 3, 10000);
        QVERIFY(c->stop_timer());
        QTest::qWait(400);
        const int settled = log->size();
        QTest::qWait(400);
        QCOMPARE(log->size(), settled);
    }
};

QTEST_GUILESS_MAIN(TestCheckUserStatus)
#include "tst_checkuserstatus.moc"
