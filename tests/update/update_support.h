#pragma once
// Pieces shared by the background-service tests: an in-memory credential
// store, an address where nothing listens, and a wait for a service object to
// come back to idle.
#include "common/StandinProcess.h"
#include "modules/platform/CredentialStore.h"
#include "modules/workers/JsonVariant.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace update_support
{

inline const QString kApp = QStringLiteral("ZYV");
inline const QString kApiPath = QStringLiteral("/php-rest-api/api/");

inline std::shared_ptr<MemoryCredentialStore> freshStore()
{
    auto store = std::make_shared<MemoryCredentialStore>();
    CredentialStore::setInstance(store);
    return store;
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

inline QStringList journalPaths(const nlohmann::ordered_json &journal)
{
    QStringList out;
    for (const auto &e : journal)
        out << QString::fromStdString(e.value("method", std::string())) + QLatin1Char(' ') +
                   QString::fromStdString(e.value("path", std::string()));
    return out;
}

// Value of one header of a journal entry, compared without regard to case.
inline QString journalHeader(const nlohmann::ordered_json &entry, const QString &name)
{
    for (const auto &h : entry.value("headers", nlohmann::ordered_json::array()))
        if (QString::fromStdString(h[0].get<std::string>()).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromStdString(h[1].get<std::string>());
    return QString();
}

} // namespace update_support
