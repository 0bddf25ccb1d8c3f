// The login service against the stand-in: manual sign-in, automatic sign-in
// (online, then the offline rule on an injected clock), sign-out, and what it
// prints.
#include "auth/session_fixture.h"
#include "screens/login_overlay/AuthService.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using nlohmann::ordered_json;
using namespace session_fixture;

namespace
{

// The clock has a fraction of 250 ms so that the written form of the milliseconds is tested too.
// The ages in the automatic sign-in rows count back from this instant.
const QDateTime kNow(QDate(2025, 3, 4), QTime(9, 15, 30, 250));

} // namespace

class TestAuthService : public SessionTest
{
    Q_OBJECT

private:
    QString apiUrl() const { return m_standin->url(kApiPath); }
    // Gives the path without the host, which is the form that scripts and the journal are keyed
    // by.
    QString endpoint(const char *name) const { return kApiPath + QString::fromLatin1(name); }

    std::unique_ptr<AuthService> service(const QString &url = QString(), bool production = true)
    {
        auto s = std::make_unique<AuthService>(url.isEmpty() ? apiUrl() : url, kApp, &m_pool, production);
        // The fixed clock makes the written validation date and the offline age the same in each
        // run.
        s->setClock([] { return kNow; });
        return s;
    }

    // One manual sign-in; the signal that ended it.
    QString signIn(AuthService &s, const QString &user, const QString &password,
                   ordered_json *record = nullptr)
    {
        // Both spies exist before the call, so even an answer that comes at once is counted.
        QSignalSpy ok(&s, &AuthService::login_success);
        QSignalSpy ko(&s, &AuthService::login_error);
        s.login(QStringLiteral("EVT2025"), user, password);
        // The sign-in answers later, so the event loop has to run until one of the two signals
        // arrives. After 20 seconds a marker text is returned, which matches no expected message.
        if (!QTest::qWaitFor([&] { return ok.count() + ko.count() > 0; }, 20000))
            return QStringLiteral("<no answer>");
        // An error gives its text and a success gives an empty string, which is why callers
        // compare with QString() when the sign-in should work.
        if (!ko.isEmpty())
            return ko.first().first().toString();
        if (record)
            *record = ok.first().first().value<ordered_json>();
        return QString();
    }

    // Writes a session straight into the store without a sign-in. A null date or cache leaves that
    // entry out altogether. The last user is 7 whatever token is given.
    void storeSession(const QString &validation, const QString &cached, const QString &token = "tok-awa-0001")
    {
        put("lastuserid", "7");
        put("usertoken", token);
        if (!validation.isNull())
            put("last_online_validation", validation);
        if (!cached.isNull())
            put("cached_user", cached);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The spies keep the signal's record in a QVariant, and the tests read it back as this
        // type, so it is registered before the first spy.
        qRegisterMetaType<ordered_json>();
        startStandin();
    }

    void cleanupTestCase() { stopStandin(); }

    // Tests start signed out but with an app token; those about a missing one remove it
    // themselves.
    void init() { freshSession(true); }

    void validationTimeForm()
    {
        // 250 ms is written with six digits as .250000, while a time without milliseconds gets no
        // fraction at all, as in the next case.
        QCOMPARE(AuthService::formatValidationTime(kNow), QStringLiteral("2025-03-04T09:15:30.250000"));
        QCOMPARE(AuthService::formatValidationTime(QDateTime(QDate(2025, 12, 1), QTime(0, 0, 5))),
                 QStringLiteral("2025-12-01T00:00:05"));
        QCOMPARE(AuthService::parseValidationTime("2025-03-04T09:15:30.250000"), kNow);
        QCOMPARE(AuthService::parseValidationTime("2025-12-01T00:00:05"),
                 QDateTime(QDate(2025, 12, 1), QTime(0, 0, 5)));
        // The reader is strict. It refuses an empty or free text, a day that doesn't exist, a
        // space in place of the T, a fraction of two digits, a time zone offset and hour 24. The
        // offline rule relies on this to tell a bad date from an old one.
        for (const char *bad : {"", "hier", "2025-02-30T10:00:00", "2025-03-04 09:15:30",
                                "2025-03-04T09:15:30.25", "2025-03-04T09:15:30+01:00", "2025-03-04T24:00:00"})
            QVERIFY2(!AuthService::parseValidationTime(QString::fromLatin1(bad)).isValid(), bad);
    }

    // --- manual sign-in ---------------------------------------------------

    void loginWritesEntriesBeforeSuccess()
    {
        auto s = service();
        // The store is read inside the signal's handler, so the list shows what a listener finds
        // at that moment, not what is written afterwards.
        QStringList seen;
        connect(s.get(), &AuthService::login_success, this, [&](const ordered_json &) {
            for (const char *key : {"usertoken", "lastuserid", "cached_user", "last_online_validation"})
                seen << QString::fromLatin1(key) + "=" + entry(QString::fromLatin1(key));
        });
        ordered_json user;
        QCOMPARE(signIn(*s, "awa", "s3cret pw", &user), QString());
        QCOMPARE(user.value("id", 0), 7);
        QCOMPARE(user.value("lastname", ""), std::string("Ouédraogo"));
        QCOMPARE(seen.value(0), QStringLiteral("usertoken=tok-awa-0001"));
        QCOMPARE(seen.value(1), QStringLiteral("lastuserid=7"));
        // Compared as parsed records rather than as text, so the spacing of the stored JSON
        // doesn't matter.
        QCOMPARE(ordered_json::parse(entry("cached_user").toStdString()), user);
        QCOMPARE(seen.value(3), QStringLiteral("last_online_validation=2025-03-04T09:15:30.250000"));

        const auto calls = m_standin->journalFor(endpoint("api_user.php"));
        QCOMPARE(int(calls.size()), 1);
        // The list fixes the order of the fields as well as their values.
        const QList<QPair<QString, QString>> expected{{"event", "EVT2025"},      {"username", "awa"},
                                                      {"password", "s3cret pw"}, {"isdeleted", "0"},
                                                      {"apptoken", "app-1"},     {"raison", "user_login"}};
        QCOMPARE(form(calls[0]), expected);
        // The app token travels twice, as a form field above and as a header here.
        QCOMPARE(StandinProcess::header(calls[0], "X-App-Token"), kAppToken);
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("scriptJson");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refused by the service")
            << QString() << false << "Nom d'utilisateur ou mot de passe incorrect";
        // The delay of 3.5 seconds is longer than the time-out the test sets.
        QTest::newRow("time-out") << R"({"delay_ms": 3500})" << false << "Server timeout";
        QTest::newRow("refused connection") << QString() << true << "Connection error";
        QTest::newRow("http 500")
            << R"({"status": 500, "body": "{}"})" << false
            << "HTTP error: 500 Server Error: Internal Server Error for url: %1api_user.php";
        QTest::newRow("http 404") << R"({"status": 404, "body": "{}"})" << false
                                  << "HTTP error: 404 Client Error: Not Found for url: %1api_user.php";
        // The status is good but the body isn't JSON, so the failure comes from the reader and not
        // from the status check.
        QTest::newRow("html 200") << R"({"status": 200, "body": "<html><body>Maintenance</body></html>",
                                         "content_type": "text/html"})"
                                  << false << "Invalid JSON response";
        // Valid JSON isn't enough: a list is refused, and the message names the type that was
        // found.
        QTest::newRow("json list") << R"({"status": 200, "body": "[1, 2]"})" << false
                                   << "the answer is JSON but not an object (array)";
        QTest::newRow("connection closed") << R"({"close": true})" << false << "Connection error";
        // An accepted answer whose user is no record signs nobody in.
        QTest::newRow("user a text") << R"({"body": {"action": true, "user": "awa", "usertoken": "t"}})"
                                     << false << "the answer's user is not a record";
        QTest::newRow("user a number") << R"({"body": {"action": true, "user": 7, "usertoken": "t"}})"
                                       << false << "the answer's user is not a record";
        QTest::newRow("user a list") << R"({"body": {"action": true, "user": [{"id": 7}], "usertoken": "t"}})"
                                     << false << "the answer's user is not a record";
    }

    void loginFailures()
    {
        QFETCH(QString, scriptJson);
        QFETCH(bool, closedPort);
        QFETCH(QString, expected);
        if (!scriptJson.isEmpty()) {
            ordered_json script = ordered_json::parse(scriptJson.toStdString());
            // The script is bound to the sign-in page; the row supplies only the answer.
            script["path"] = endpoint("api_user.php").toStdString();
            m_standin->script(script);
        }
        auto s = service(closedPort ? closedApiUrl() : QString());
        // Kept short so that the time-out row ends quickly and well before the delayed answer.
        s->login_timeout = 1;
        // An older token is put in place first, so the check below can tell "left alone" from
        // "cleared".
        put("usertoken", "older-token");
        // The wrong password is used only when there is neither a script nor a closed port. In the
        // other rows the password is right, so the failure can't come from it. The address is
        // filled in only where the text has a place for it.
        QCOMPARE(signIn(*s, "awa", scriptJson.isEmpty() && !closedPort ? "wrong" : "s3cret pw"),
                 expected.contains("%1") ? expected.arg(apiUrl()) : expected);
        QCOMPARE(entry("usertoken"), QStringLiteral("older-token")); // a failed sign-in changes nothing
        QVERIFY(!has("lastuserid"));
    }

    void loginWithoutAppTokenSendsNothing()
    {
        // init() has just stored the app token, so it is taken out again here.
        m_store->remove(kApp, "apptoken");
        auto s = service();
        QCOMPARE(signIn(*s, "awa", "s3cret pw"), QStringLiteral("Apptoken error"));
        // The whole journal is empty, not just the sign-in page: the missing token is noticed
        // before anything is sent.
        QCOMPARE(int(m_standin->journal().size()), 0);
    }

    // A new sign-in must not leave the previous user's token or identity behind.
    void acceptedLoginReplacesOlderEntries_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("tokenKept");
        QTest::addColumn<bool>("identityKept");
        // Accepted without a token or a user: the old entries must still go, or the new session
        // would carry the previous user's.
        QTest::newRow("neither token nor user") << R"({"action": true, "message": "ok"})" << false << false;
        // An empty token isn't stored, but the user beside it is, so token and identity are
        // handled independently.
        QTest::newRow("empty token, user")
            << R"({"action": true, "user": {"id": 9}, "usertoken": ""})" << false << true;
        // The number 1 is accepted in "action" like true. An empty user record counts as no user
        // and clears the identity.
        QTest::newRow("token, empty user")
            << R"({"action": 1, "user": {}, "usertoken": "tok-new"})" << true << false;
    }

    void acceptedLoginReplacesOlderEntries()
    {
        QFETCH(QString, body);
        QFETCH(bool, tokenKept);
        QFETCH(bool, identityKept);
        m_standin->script({{"path", endpoint("api_user.php").toStdString()}, {"body", body.toStdString()}});
        // Fills the entries with another user's session, so whatever survives the sign-in is
        // visible.
        storeSession("2025-03-01T08:00:00", R"({"id": 1, "username": "previous"})", "tok-previous");
        auto s = service();
        ordered_json user;
        QCOMPARE(signIn(*s, "awa", "s3cret pw", &user), QString());
        // entry() gives an empty string for a missing key, so this is the check for a cleared
        // token.
        QCOMPARE(entry("usertoken"), tokenKept ? QStringLiteral("tok-new") : QString());
        // Last user, cached record and validation date stand or fall together; a date without a
        // user would be of no use to the offline rule.
        QCOMPARE(has("lastuserid"), identityKept);
        QCOMPARE(has("cached_user"), identityKept);
        QCOMPARE(has("last_online_validation"), identityKept);
        if (identityKept) {
            QCOMPARE(entry("lastuserid"), QStringLiteral("9"));
            QCOMPARE(user, ordered_json({{"id", 9}}));
        } else {
            // Without a user the signal still comes, carrying an empty record rather than null.
            QCOMPARE(user, ordered_json::object());
        }
    }

    // --- automatic sign-in --------------------------------------------------

    void autoLogin_data()
    {
        QTest::addColumn<QString>("stored");     // entries: l=lastuserid u=usertoken a=apptoken
        QTest::addColumn<QString>("validation"); // hours before kNow, "none", or a raw text after "="
        QTest::addColumn<QString>("cached");     // cached_user text, or "none"
        QTest::addColumn<QString>("server");     // stand-in answer
        QTest::addColumn<QString>("expected");   // "online", "offline" or the error text
        QTest::addColumn<int>("requests");

        // This cached record has no first name, while the service's has one. That difference shows
        // later which of the two was handed over.
        const QString user = R"({"id": 7, "username": "awa", "email": "awa@exemple.test"})";
        // Each of these first three rows leaves out one entry. None sends a request, so a session
        // with a gap is refused before the network is used.
        QTest::newRow("no last user") << "ua"
                                      << "1" << user << "real"
                                      << "No last user" << 0;
        QTest::newRow("no user token") << "la"
                                       << "1" << user << "real"
                                       << "No user token" << 0;
        QTest::newRow("no app token") << "lu"
                                      << "1" << user << "real"
                                      << "No app token" << 0;
        // A date 200 hours old doesn't matter when the service answers: the age limit applies only
        // offline.
        QTest::newRow("online valid") << "lua"
                                      << "200" << user << "real"
                                      << "online" << 1;
        // A clear refusal is final. The cache is only an hour old and would do for offline use,
        // but it isn't used.
        QTest::newRow("online refused") << "lua"
                                        << "1" << user << "refuse"
                                        << "Online session invalid" << 1;
        // Status 401, like 403 below, counts as the service's verdict on the session and not as an
        // outage.
        QTest::newRow("online 401") << "lua"
                                    << "1" << user << "401"
                                    << "Online session invalid" << 1;
        QTest::newRow("online 403") << "lua"
                                    << "1" << user << "403"
                                    << "Online session invalid" << 1;
        // Nothing listens at the address, so the journal stays empty although a check was tried.
        QTest::newRow("unreachable, 1 h") << "lua"
                                          << "1" << user << "down"
                                          << "offline" << 0;
        QTest::newRow("http 500, 1 h") << "lua"
                                       << "1" << user << "500"
                                       << "offline" << 1;
        QTest::newRow("html answer, 1 h") << "lua"
                                          << "1" << user << "html"
                                          << "offline" << 1;
        QTest::newRow("connection closed, 1 h") << "lua"
                                                << "1" << user << "close"
                                                << "offline" << 1;
        // The service accepts the token but sends no usable record, so the cached one is used and
        // the session counts as offline.
        QTest::newRow("valid with a text as user, 1 h") << "lua"
                                                        << "1" << user << "textuser"
                                                        << "offline" << 1;
        QTest::newRow("valid without user, 1 h") << "lua"
                                                 << "1" << user << "nouser"
                                                 << "offline" << 1;
        QTest::newRow("time-out, 71 h") << "lua"
                                        << "71" << user << "slow"
                                        << "offline" << 1;
        QTest::newRow("unreachable, 71 h") << "lua"
                                           << "71" << user << "down"
                                           << "offline" << 0;
        // The limit is inclusive: exactly 72 hours before the test's clock is
        // 2025-03-01T09:15:30.250, and that still passes.
        QTest::newRow("unreachable, 72 h") << "lua"
                                           << "72" << user << "down"
                                           << "offline" << 0;
        // One second older than the row above, given as raw text because the hour form can't
        // express it.
        QTest::newRow("unreachable, 72 h 1 s") << "lua"
                                               << "=2025-03-01T09:15:29.250000" << user << "down"
                                               << "Offline session expired" << 0;
        // Minus 30 hours gives a date after the clock, 2025-03-05T15:15:30.250, and it counts as
        // within the limit.
        QTest::newRow("unreachable, future date") << "lua"
                                                  << "-30" << user << "down"
                                                  << "offline" << 0;
        // An unreadable date has its own message, apart from a missing one and an expired one.
        QTest::newRow("unreachable, bad date") << "lua"
                                               << "=hier" << user << "down"
                                               << "Invalid offline validation date" << 0;
        QTest::newRow("unreachable, no date") << "lua"
                                              << "none" << user << "down"
                                              << "Offline session unavailable" << 0;
        QTest::newRow("unreachable, no cache") << "lua"
                                               << "1"
                                               << "none"
                                               << "down"
                                               << "No cached user" << 0;
        // The reader's wording isn't fixed here. The star tells the test to check only that there
        // is a message and that it doesn't quote the cached text.
        QTest::newRow("unreachable, cache not JSON") << "lua"
                                                     << "1"
                                                     << "{\"id\": 7, secret-stuff"
                                                     << "down"
                                                     << "*reader" << 0;
        QTest::newRow("unreachable, cache a list") << "lua"
                                                   << "1"
                                                   << "[7]"
                                                   << "down"
                                                   << "the answer is JSON but not an object (array)" << 0;
    }

    void autoLogin()
    {
        QFETCH(QString, stored);
        QFETCH(QString, validation);
        QFETCH(QString, cached);
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QFETCH(int, requests);

        // init() stored an app token; it is removed so that the letters of the row alone decide
        // what exists.
        m_store->remove(kApp, "apptoken");
        if (stored.contains('l'))
            put("lastuserid", "7");
        if (stored.contains('u'))
            put("usertoken", "tok-awa-0001");
        if (stored.contains('a'))
            put("apptoken", kAppToken);
        // Three forms: a leading equals sign stores the rest unchanged, "none" stores nothing, and
        // a number is hours before the clock. For "71" that is 255600 seconds earlier.
        if (validation.startsWith('='))
            put("last_online_validation", validation.mid(1));
        else if (validation != "none")
            put("last_online_validation",
                AuthService::formatValidationTime(kNow.addSecs(-3600 * validation.toInt())));
        if (cached != "none")
            put("cached_user", cached);
        // Remembered before the call, to tell afterwards whether the date was renewed.
        const QString storedValidation = entry("last_online_validation");

        const std::string path = endpoint("user_auth.php").toStdString();
        if (server == "refuse")
            m_standin->script(
                {{"path", path}, {"body", R"({"action": false, "message": "Session expirée"})"}});
        else if (server == "401" || server == "403" || server == "500")
            m_standin->script({{"path", path}, {"status", server.toInt()}, {"body", R"({"action": false})"}});
        else if (server == "html")
            m_standin->script(
                {{"path", path}, {"body", "<html>proxy</html>"}, {"content_type", "text/html"}});
        else if (server == "nouser")
            m_standin->script({{"path", path}, {"body", R"({"action": true})"}});
        else if (server == "textuser")
            m_standin->script({{"path", path}, {"body", R"({"action": true, "user": "awa"})"}});
        else if (server == "close")
            m_standin->script({{"path", path}, {"close", true}});
        else if (server == "slow")
            m_standin->script({{"path", path}, {"delay_ms", 3500}});

        auto s = service(server == "down" ? closedApiUrl() : QString());
        // Ends the wait of the "slow" row before its answer at 3.5 seconds.
        s->check_timeout = 1;
        QSignalSpy ok(s.get(), &AuthService::auto_login_success);
        QSignalSpy ko(s.get(), &AuthService::auto_login_error);
        s->try_auto_login();
        // Unlike login(), this call does its work before it returns, so there is no waiting here.
        // Exactly one of the two signals may come.
        QCOMPARE(ok.count() + ko.count(), 1); // reported before the call returned

        const auto calls = m_standin->journalFor(endpoint("user_auth.php"));
        QCOMPARE(int(calls.size()), requests);
        if (requests > 0) {
            // The check sends the stored user token and app token, but no name or password.
            const QList<QPair<QString, QString>> fields{
                {"raison", "check"}, {"token", "tok-awa-0001"}, {"apptoken", "app-1"}};
            QCOMPARE(form(calls[0]), fields);
        }

        if (expected == "online" || expected == "offline") {
            QCOMPARE(ko.count(), 0);
            const ordered_json user = ok.first().first().value<ordered_json>();
            QCOMPARE(user.value("id", 0), 7);
            if (expected == "offline") {
                // The offline record is the cached one with nothing changed except the added flag.
                QCOMPARE(user, [&] {
                    ordered_json u = ordered_json::parse(cached.toStdString());
                    u["offline"] = true;
                    return u;
                }());
                // An accepted check renews the date before the missing user makes it fail.
                QCOMPARE(entry("last_online_validation"), server == "nouser" || server == "textuser"
                                                              ? AuthService::formatValidationTime(kNow)
                                                              : storedValidation);
            } else {
                // The flag marks offline sessions only, so it must be absent here.
                QVERIFY(!user.contains("offline"));
                QCOMPARE(user.value("firstname", ""), std::string("Awa")); // the service's record
                QCOMPARE(entry("last_online_validation"), AuthService::formatValidationTime(kNow));
                // An online success also refreshes the cache, so the next offline start uses the
                // service's current record.
                QCOMPARE(ordered_json::parse(entry("cached_user").toStdString()), user);
            }
            // Neither way of signing in touches the token.
            QCOMPARE(entry("usertoken"), QStringLiteral("tok-awa-0001"));
            return;
        }
        QCOMPARE(ok.count(), 0);
        const QString error = ko.first().first().toString();
        if (expected == "*reader") {
            // Such a message can end up in front of the user or in a trace, so the broken cache
            // text must not be part of it.
            QVERIFY(!error.isEmpty());
            QVERIFY2(!error.contains("secret-stuff"), qPrintable(error));
        } else {
            QCOMPARE(error, expected);
        }
        if (server == "refuse" || server == "401") { // a verdict of the service changes nothing here
            QCOMPARE(entry("cached_user"), cached);
            QCOMPARE(entry("last_online_validation"), storedValidation);
        }
    }

    void autoLoginStoreFailure()
    {
        // The session is complete and fresh, and is written before the store starts to fail. The
        // failing store is then the only possible reason for the error.
        storeSession("2025-03-04T08:00:00", "{\"id\": 7}");
        m_store->setFailing(true);
        auto s = service();
        QSignalSpy ko(s.get(), &AuthService::auto_login_error);
        s->try_auto_login();
        QCOMPARE(ko.count(), 1);
        // A failing store is reported through the normal error signal, in a fixed text; the
        // exception doesn't leave the call.
        QCOMPARE(ko.first().first().toString(), QStringLiteral("Magasin d'identifiants indisponible"));
    }

    // --- sign-out --------------------------------------------------------------

    void logoutRevokesAndClears()
    {
        // Belongs to the installation and not to the session, so it has to survive the sign-out.
        put("installation_uuid", "11111111-2222-4333-8444-555555555555");
        auto s = service();
        QCOMPARE(signIn(*s, "bob", "b0b-pass"), QString());
        QCOMPARE(entry("usertoken"), QStringLiteral("tok-bob-0002"));
        // Drops the sign-in request, so that only what the sign-out sends is left.
        m_standin->clearJournal();

        QSignalSpy ok(s.get(), &AuthService::logout_success);
        QSignalSpy ko(s.get(), &AuthService::logout_error);
        s->logout();
        // The sign-out is finished when the call returns, so the spy can be read at once.
        QCOMPARE(ok.count(), 1);
        QCOMPARE(ko.count(), 0);
        const auto calls = m_standin->journalFor(endpoint("user_auth.php"));
        QCOMPARE(int(calls.size()), 1);
        // The same page and the same tokens as the automatic check; only the reason field differs.
        const QList<QPair<QString, QString>> fields{
            {"raison", "revoke"}, {"token", "tok-bob-0002"}, {"apptoken", "app-1"}};
        QCOMPARE(form(calls[0]), fields);
        for (const char *key : {"usertoken", "lastuserid", "cached_user", "last_online_validation"})
            QVERIFY2(!has(key), key);
        // The app token isn't part of the user's session and stays, so the next sign-in can use
        // it.
        QCOMPARE(entry("apptoken"), kAppToken);
        QVERIFY(has("installation_uuid"));

        // The service no longer knows the token, and a new start finds nobody.
        storeSession("2025-03-04T09:00:00", "{\"id\": 8}", "tok-bob-0002");
        // The old session has just been written back by hand. It looks complete locally, so only
        // the service can refuse it.
        QSignalSpy autoKo(s.get(), &AuthService::auto_login_error);
        s->try_auto_login();
        QCOMPARE(autoKo.first().first().toString(), QStringLiteral("Online session invalid"));
        // Once the entries are cleared, the error comes from the local check. The spy now holds
        // two errors, so the last one is read.
        s->clear_local_session();
        s->try_auto_login();
        QCOMPARE(autoKo.last().first().toString(), QStringLiteral("No last user"));
    }

    void logoutClearsWhatever_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("requests");
        // Success here means that the local session is gone. A refusal, a server error or an
        // unreachable service doesn't turn it into a failure.
        QTest::newRow("service refuses") << "refuse" << true << 1;
        QTest::newRow("service answers 500") << "500" << true << 1;
        QTest::newRow("service unreachable") << "down" << true << 0;
        // Without a user token there is nothing to revoke, so no request is sent and the sign-out
        // still succeeds.
        QTest::newRow("no user token") << "nousertoken" << true << 0;
        // The only row that reports an error, and yet its entries must be cleared like those of
        // the others.
        QTest::newRow("no app token") << "noapptoken" << false << 0;
    }

    void logoutClearsWhatever()
    {
        QFETCH(QString, situation);
        QFETCH(bool, success);
        QFETCH(int, requests);
        storeSession("2025-03-04T09:00:00", "{\"id\": 7}", "tok-unknown");
        if (situation == "nousertoken")
            m_store->remove(kApp, "usertoken");
        if (situation == "noapptoken")
            m_store->remove(kApp, "apptoken");
        if (situation == "500")
            m_standin->script({{"path", endpoint("user_auth.php").toStdString()}, {"status", 500}});
        auto s = service(situation == "down" ? closedApiUrl() : QString());
        QSignalSpy ok(s.get(), &AuthService::logout_success);
        QSignalSpy ko(s.get(), &AuthService::logout_error);
        s->logout();
        QCOMPARE(ok.count(), success ? 1 : 0);
        QCOMPARE(ko.count(), success ? 0 : 1);
        if (!success)
            QCOMPARE(ko.first().first().toString(), QStringLiteral("No app token"));
        QCOMPARE(int(m_standin->journalFor(endpoint("user_auth.php")).size()), requests);
        // Checked for each row without a condition: whatever the service says, nobody stays signed
        // in on this machine.
        for (const char *key : {"usertoken", "lastuserid", "cached_user", "last_online_validation"})
            QVERIFY2(!has(key), key);
    }

    void logoutStoreFailureKeepsEntries()
    {
        storeSession("2025-03-04T09:00:00", "{\"id\": 7}");
        m_store->setFailing(true);
        auto s = service();
        QSignalSpy ko(s.get(), &AuthService::logout_error);
        s->logout();
        // The store is switched back on so that the checks below can read it.
        m_store->setFailing(false);
        QCOMPARE(ko.count(), 1);
        QCOMPARE(ko.first().first().toString(), QStringLiteral("Magasin d'identifiants indisponible"));
        // The entries are still there, so a later sign-out can find the token and revoke it.
        QVERIFY(has("usertoken"));
        QVERIFY(has("cached_user"));
        // The token couldn't be read, so no revocation was attempted.
        QCOMPARE(int(m_standin->journal().size()), 0);
    }

    // --- traces -------------------------------------------------------------------

    void tracesNameEventsNeverSecrets()
    {
        // Declared outside the block so that the text outlives the capture. The checks come after
        // the block, when the test's own messages go to the normal output again.
        QString out;
        {
            StdoutCapture capture;
            // Debug output needs production mode off, for both services used here.
            auto s = service(QString(), false);
            QCOMPARE(signIn(*s, "awa", "s3cret pw"), QString());
            s->try_auto_login(); // online
            // A second service on a dead address shares the store, so it finds the session the
            // first one wrote and falls back to offline.
            auto offline = service(closedApiUrl(), false);
            offline->try_auto_login();
            // Breaks the cache with text that holds an address and a marker word, so that a trace
            // quoting the reader's input would show it.
            put("cached_user", "{\"id\": 7, \"email\": \"awa@exemple.test\", broken");
            offline->try_auto_login(); // the reader's failure
            // The service can't be reached, so this gives the trace of a failed revocation
            // followed by a successful local sign-out.
            offline->logout();
            s->clear_local_session();
            out = capture.text();
        }
        for (const char *line :
             {"] DEBUG : Manual login success", "] DEBUG : Auto login success (online)",
              "] DEBUG : Online validation failed: ", "] DEBUG : Auto login success (offline mode)",
              "] DEBUG : Auto login error: ", "] DEBUG : Server logout unavailable: ",
              "] DEBUG : DELETE USERTOKEN from clear_local_session", "] DEBUG : Local session cleared",
              "] DEBUG : Logout success"})
            QVERIFY2(out.contains(QString::fromUtf8(line)), line);
        // The multiline option lets the anchor match at the start of any line, so one line of the
        // form [09:15:30.250] DEBUG : is enough.
        QVERIFY(QRegularExpression("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] DEBUG : ",
                                   QRegularExpression::MultilineOption)
                    .match(out)
                    .hasMatch());
        // Short fragments are searched, so a token or password that was only partly printed would
        // be found too. They cover password, tokens, address, name and the broken cache.
        for (const char *secret : {"s3cret", "tok-awa", "app-1", "awa@exemple", "Ouédraogo", "broken"})
            QVERIFY2(!out.contains(QString::fromUtf8(secret)), secret);
    }

    void productionPrintsNothing()
    {
        QString out;
        {
            StdoutCapture capture;
            auto s = service(QString(), true);
            // A refused sign-in comes first, so the error path is covered by the silence as well
            // as the success path.
            QCOMPARE(signIn(*s, "awa", "wrong"),
                     QStringLiteral("Nom d'utilisateur ou mot de passe incorrect"));
            QCOMPARE(signIn(*s, "awa", "s3cret pw"), QString());
            s->try_auto_login();
            s->logout();
            s->clear_local_session();
            out = capture.text();
        }
        // The captured text must be completely empty, not merely free of debug lines.
        QCOMPARE(out, QString());
    }
};

// The service needs an event loop for its signals but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestAuthService)
#include "tst_authservice.moc"
