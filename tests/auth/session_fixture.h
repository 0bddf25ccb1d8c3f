#pragma once
// Shared pieces of the session tests: a stand-in with two known users and
// one known app token, started once for a test class, an address where nothing
// listens, an in-memory credential store, and a capture of what the program prints.
#include "common/StandinProcess.h"
#include "common/StdoutCapture.h"
#include "common/testsupport.h"
#include "modules/platform/CredentialStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace session_fixture
{

using testsupport::closedApiUrl;
using testsupport::freshStore;

inline const QString kApp = QStringLiteral("ZYV");
inline const QString kAppToken = QStringLiteral("app-1");
inline const QString kApiPath = QStringLiteral("/php-rest-api/api/");

// awa keeps her token at every sign-in; bob's is revoked by the logout tests.
inline bool writeData(const QString &dir)
{
    const QByteArray users = R"([
  {"id": 7, "userid": 107, "username": "awa", "firstname": "Awa", "lastname": "Ouédraogo",
   "userrole": "ADMIN", "email": "awa@exemple.test", "isdeleted": 0,
   "password": "s3cret pw", "usertoken": "tok-awa-0001"},
  {"id": 8, "userid": 108, "username": "bob", "firstname": "Bob", "lastname": "Martin",
   "userrole": "AGENT", "email": "bob@exemple.test", "isdeleted": 0,
   "password": "b0b-pass", "usertoken": "tok-bob-0002"}
])";
    QFile u(dir + QStringLiteral("/users.json"));
    QFile a(dir + QStringLiteral("/apptokens.json"));
    return u.open(QIODevice::WriteOnly) && u.write(users) == users.size() && a.open(QIODevice::WriteOnly) &&
           a.write("[\"app-1\"]") > 0;
}

inline QString entry(const QString &key)
{
    const CredentialResult r = CredentialStore::instance().get(kApp, key);
    return r.found() ? r.value : QString();
}

inline bool has(const QString &key)
{
    return CredentialStore::instance().get(kApp, key).found();
}

inline void put(const QString &key, const QString &value)
{
    CredentialStore::instance().set(kApp, key, value);
}

inline QList<QPair<QString, QString>> form(const nlohmann::ordered_json &call)
{
    return StandinProcess::pairs(call.value("form", nlohmann::ordered_json::array()));
}

// Base of the session test classes: the stand-in on writeData's folder, the
// pool the services under test run on, and the store of the current test.
class SessionTest : public QObject
{
protected:
    // From initTestCase.
    void startStandin()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(writeData(m_data.path()));
        StandinProcess::Options options;
        options.dataDir = m_data.path();
        m_standin = std::make_unique<StandinProcess>(options);
        QVERIFY2(m_standin->start(), qPrintable(m_standin->errorString()));
    }

    // From cleanupTestCase: no task left, the stand-in stopped, no store installed.
    void stopStandin()
    {
        m_pool.waitForDone();
        m_standin.reset();
        CredentialStore::setInstance(nullptr);
    }

    // From init: a new empty store, holding the app token when asked; no
    // script and an empty journal on the stand-in.
    void freshSession(bool withAppToken)
    {
        m_store = freshStore();
        if (withAppToken)
            put("apptoken", kAppToken);
        m_standin->clearScripts();
        m_standin->clearJournal();
    }

    QTemporaryDir m_data;
    std::unique_ptr<StandinProcess> m_standin;
    QThreadPool m_pool;
    std::shared_ptr<MemoryCredentialStore> m_store;
};

} // namespace session_fixture
