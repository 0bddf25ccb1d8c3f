#pragma once
// Shared pieces of the session tests: a stand-in with two known users and
// one known app token, an address where nothing listens, an in-memory
// credential store, and a capture of what the program prints.
#include "common/StandinProcess.h"
#include "common/StdoutCapture.h"
#include "common/testsupport.h"
#include "modules/platform/CredentialStore.h"

#include <QFile>
#include <QTemporaryDir>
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

} // namespace session_fixture
