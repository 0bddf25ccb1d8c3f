#pragma once
// Shared pieces of the session tests: a stand-in with two known users and
// one known app token, an address where nothing listens, an in-memory
// credential store, and a capture of what the program prints.
#include "common/StandinProcess.h"
#include "modules/platform/CredentialStore.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace session_fixture
{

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

// An API address on a loopback port where nothing listens.
inline QString closedApiUrl()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return QString();
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + kApiPath;
}

inline std::shared_ptr<MemoryCredentialStore> freshStore()
{
    auto store = std::make_shared<MemoryCredentialStore>();
    CredentialStore::setInstance(store);
    return store;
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

inline QString header(const nlohmann::ordered_json &call, const QString &name)
{
    for (const auto &h : StandinProcess::pairs(call.value("headers", nlohmann::ordered_json::array())))
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

// What the process writes to its standard output while it lives.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        std::fflush(stdout);
        m_file.open();
        m_saved = ::dup(1);
        ::dup2(m_file.handle(), 1);
    }
    ~StdoutCapture() { restore(); }
    QString text()
    {
        restore();
        QFile f(m_file.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace session_fixture
