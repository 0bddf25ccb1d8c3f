#pragma once
// Pieces shared by the background-service tests: an in-memory credential
// store, an address where nothing listens, and a wait for a service object to
// come back to idle.
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/platform/CredentialStore.h"
#include "modules/workers/JsonVariant.h"

#include <QtTest>

#include <memory>

namespace update_support
{

inline const QString kApp = QStringLiteral("ZYV");
inline const QString kApiPath = QStringLiteral("/php-rest-api/api/");

using testsupport::closedApiUrl;
using testsupport::freshStore;

inline QStringList journalPaths(const nlohmann::ordered_json &journal)
{
    QStringList out;
    for (const auto &e : journal)
        out << QString::fromStdString(e.value("method", std::string())) + QLatin1Char(' ') +
                   QString::fromStdString(e.value("path", std::string()));
    return out;
}

} // namespace update_support
