// Request headers: order, presence of the tokens, the event in the User-Agent,
// and a store that cannot be read.
#include "modules/auth/auth_headers.h"
#include "modules/context/AppContext.h"
#include "modules/platform/CredentialStore.h"

#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include <memory>

using nlohmann::ordered_json;
using Headers = QList<QPair<QString, QString>>;

namespace
{

// Copies the headers in their order into a Qt list that can be compared with the expected one, so
// a changed order fails as much as a changed value.
Headers toList(const net::HeaderList &headers)
{
    Headers out;
    for (const auto &h : headers)
        out.append({h.first, h.second});
    return out;
}

QString system()
{
    // Independent of the platform layer: what uname says of this machine.
    QProcess uname;
    // The two options print name and release on one line, such as "Linux 6.1.0"; trimming removes
    // the line end.
    uname.start(QStringLiteral("uname"), {QStringLiteral("-s"), QStringLiteral("-r")});
    uname.waitForFinished();
    return QString::fromLocal8Bit(uname.readAllStandardOutput()).trimmed();
}

} // namespace

// One in-memory store and the global application context serve all the slots. Both outlive a slot,
// so init() brings them back to "no tokens, no event" before each one and for each data row.
class tst_auth_headers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The header code finds its store through the global instance, so the test's store is
        // installed there. The version is set here because the expected User-Agent contains it.
        CredentialStore::setInstance(m_store);
        AppContext::instance().set_app_version(QStringLiteral("1.46.0.0"));
    }
    void cleanupTestCase()
    {
        CredentialStore::setInstance(nullptr);
        AppContext::instance().set_current_event(nullptr);
    }
    void init()
    {
        // The failure switch goes off first: the last test leaves it on, and the removals below
        // need a working store.
        m_store->setFailing(false);
        for (const char *key : {"apptoken", "usertoken"})
            m_store->remove(QStringLiteral("ZYV"), QString::fromLatin1(key));
        AppContext::instance().set_current_event(nullptr);
    }

    void headers_data()
    {
        QTest::addColumn<QStringList>("stored"); // key=value, under "ZYV"
        QTest::addColumn<QByteArray>("event");   // current event as JSON
        QTest::addColumn<QString>("code");       // expected in the User-Agent
        QTest::addColumn<Headers>("tokens");     // expected after the User-Agent

        const QString auth = QStringLiteral("Authorization");
        const QString app = QStringLiteral("X-App-Token");
        // The text "null" parses to a JSON null, which stands for no chosen event.
        QTest::newRow("nothing stored") << QStringList() << QByteArray("null") << "NO-EVENT" << Headers();
        QTest::newRow("app token only")
            << QStringList{"apptoken=app-1"} << QByteArray("null") << "NO-EVENT" << Headers{{app, "app-1"}};
        // The app token is stored first but expected last: the order of the headers doesn't follow
        // the order of storing. The space in the token is passed on unchanged.
        QTest::newRow("both tokens") << QStringList{"apptoken=app-1", "usertoken=user 1"}
                                     << QByteArray(R"({"event": "EVT2025"})") << "EVT2025"
                                     << Headers{{auth, "Bearer user 1"}, {app, "app-1"}};
        QTest::newRow("user token only")
            << QStringList{"usertoken=u"} << QByteArray("null") << "NO-EVENT" << Headers{{auth, "Bearer u"}};
        // A token that is stored but empty counts as absent and gives no header, rather than one
        // with an empty value.
        QTest::newRow("empty user token") << QStringList{"apptoken=a", "usertoken="} << QByteArray("null")
                                          << "NO-EVENT" << Headers{{app, "a"}};
        QTest::newRow("empty app token") << QStringList{"apptoken=", "usertoken=u"} << QByteArray("null")
                                         << "NO-EVENT" << Headers{{auth, "Bearer u"}};
        QTest::newRow("empty event record") << QStringList() << QByteArray("{}") << "NO-EVENT" << Headers();
        QTest::newRow("event without event entry")
            << QStringList() << QByteArray(R"({"eventname": "Forum", "eventid": 3})") << "NO-EVENT"
            << Headers();
        QTest::newRow("full event record")
            << QStringList() << QByteArray(R"({"eventid": 1, "event": "EVT2025", "eventname": "Forum"})")
            << "EVT2025" << Headers();
        // Only a missing entry gives NO-EVENT. An entry that is present but empty is used as it
        // is, so the User-Agent reads "/Event- (".
        QTest::newRow("empty event code")
            << QStringList() << QByteArray(R"({"event": ""})") << "" << Headers();
        // A number is turned into its decimal text, so 2025 gives "2025" without failing on the
        // type.
        QTest::newRow("numeric event code")
            << QStringList() << QByteArray(R"({"event": 2025})") << "2025" << Headers();
    }
    void headers()
    {
        QFETCH(QStringList, stored);
        QFETCH(QByteArray, event);
        QFETCH(QString, code);
        QFETCH(Headers, tokens);
        for (const QString &entry : stored) {
            // Splits at the first equals sign: in "usertoken=user 1" it is at index 9, which gives
            // "usertoken" and "user 1". For "usertoken=" the value is empty but still stored.
            const int eq = entry.indexOf(QLatin1Char('='));
            QVERIFY(m_store->set(QStringLiteral("ZYV"), entry.left(eq), entry.mid(eq + 1)));
        }
        AppContext::instance().set_current_event(ordered_json::parse(event.toStdString()));

        // These two headers come first and are sent whatever is stored; the token headers follow.
        Headers expected{
            {QStringLiteral("X-ZYV-Client"), QString::fromLatin1(kZyvClientId)},
            {QStringLiteral("User-Agent"), QStringLiteral("ZYV-Desktop/Version-1.46.0.0/Event-") + code +
                                               QStringLiteral(" (") + system() + QStringLiteral(")")}};
        expected += tokens;
        QCOMPARE(toList(get_auth_headers(QStringLiteral("ZYV"))), expected);
    }

    // Tokens under another service name are not this application's.
    void readsOnlyItsService()
    {
        QVERIFY(m_store->set(QStringLiteral("OTHER"), QStringLiteral("usertoken"), QStringLiteral("x")));
        // Two is the number of headers sent without a token, so the foreign token added nothing.
        // Asked for by its own service name, it brings the count to three.
        QCOMPARE(get_auth_headers(QStringLiteral("ZYV")).size(), size_t(2));
        QCOMPARE(get_auth_headers(QStringLiteral("OTHER")).size(), size_t(3));
    }

    // Nothing is cached: a token stored or removed, or an event chosen,
    // shows at the very next call.
    void followsTheStoreAndTheSession()
    {
        QCOMPARE(get_auth_headers(QStringLiteral("ZYV")).size(), size_t(2));
        QVERIFY(m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QStringLiteral("t2")));
        AppContext::instance().set_current_event(ordered_json{{"event", "PRIV2025"}});
        const net::HeaderList second = get_auth_headers(QStringLiteral("ZYV"));
        QCOMPARE(second.size(), size_t(3));
        // Index 2 is the first place after the two fixed headers, and index 1 is the User-Agent.
        QCOMPARE(second[2].second, QStringLiteral("Bearer t2"));
        QVERIFY(second[1].second.contains(QStringLiteral("/Event-PRIV2025 (")));
        QVERIFY(m_store->remove(QStringLiteral("ZYV"), QStringLiteral("usertoken")));
        AppContext::instance().set_current_event(nullptr);
        const net::HeaderList third = get_auth_headers(QStringLiteral("ZYV"));
        QCOMPARE(third.size(), size_t(2));
        QVERIFY(third[1].second.contains(QStringLiteral("/Event-NO-EVENT (")));
    }

    void storeFailureReachesTheCaller()
    {
        // The token is written while the store still works, so that there is a value which the
        // error text could give away.
        QVERIFY(m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QStringLiteral("secret")));
        m_store->setFailing(true);
        try {
            // The call has to throw. If it returns, QFAIL ends the test, and an exception of
            // another type isn't caught here.
            get_auth_headers(QStringLiteral("ZYV"));
            QFAIL("no failure");
        } catch (const CredentialStoreError &e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY(!e.message().contains(QStringLiteral("secret")));
        }
    }

private:
    // The test keeps its own pointer besides the installed one, so that it can fill the store and
    // switch its failures.
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
};

// Nothing here needs a window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_auth_headers)
#include "tst_auth_headers.moc"
