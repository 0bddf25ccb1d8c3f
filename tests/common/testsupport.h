#pragma once
// Small pieces that many suites need: a loopback address where nothing
// listens, a fresh in-memory credential store, whole-file and JSON reads and
// writes, and a stop request raised later.
#include "modules/net/CancelFlag.h"
#include "modules/platform/CredentialStore.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <thread>

namespace testsupport
{

// A loopback port that nothing listens on: taken, then given back; -1 on failure.
int closedPort();
// The API address ("http://127.0.0.1:PORT/php-rest-api/api/") on closedPort(); empty on failure.
QString closedApiUrl();

// A new in-memory credential store, installed as the program's store.
std::shared_ptr<MemoryCredentialStore> freshStore();

// Writes the whole file, making its folder first; false unless every byte went.
bool writeFile(const QString &path, const QByteArray &bytes);
// Writes a JSON value as indented text (a stand-in's data file, a fixture).
bool writeJson(const QString &path, const nlohmann::ordered_json &value);
// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);

// A module's failure text: something said, and no apology (the screen adds it).
inline bool neutral(const QString &text)
{
    return !text.trimmed().isEmpty() && !text.contains(QStringLiteral("Désolé"));
}

// A thread that raises `flag` after `ms` (none when `flag` is null), for a
// stop request that comes while a call runs; join it before the test ends.
std::thread raiseAfter(const std::shared_ptr<net::CancelFlag> &flag, int ms);

// Points USERPROFILE at `home` and APPDATA at home/AppData for its lifetime,
// then puts back what was there.
class UserFolders
{
public:
    explicit UserFolders(const QString &home);
    ~UserFolders();
    UserFolders(const UserFolders &) = delete;
    UserFolders &operator=(const UserFolders &) = delete;

private:
    QByteArray m_oldProfile, m_oldAppData;
};

} // namespace testsupport
