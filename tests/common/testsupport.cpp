/*
 * Gives test suites a dead loopback address, whole-file reads and writes, a fresh credential
 * store, a temporary user profile and a delayed cancel. Some of it changes process-wide state: the
 * installed store stays until another replaces it, whereas the profile variables go back when
 * UserFolders is destroyed.
 */
#include "common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport
{

int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so bind() lets the kernel choose a free one, and getsockname()
    // reads that choice back into addr.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    close(fd);
    return ntohs(addr.sin_port);
}

QString closedApiUrl()
{
    const int port = closedPort();
    if (port < 0)
        return QString();
    return QStringLiteral("http://127.0.0.1:%1/php-rest-api/api/").arg(port);
}

std::shared_ptr<MemoryCredentialStore> freshStore()
{
    auto store = std::make_shared<MemoryCredentialStore>();
    CredentialStore::setInstance(store);
    return store;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool writeJson(const QString &path, const nlohmann::ordered_json &value)
{
    return writeFile(path, QByteArray::fromStdString(value.dump(2)));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The old values are taken in the initialiser list, before the body overwrites the variables.
UserFolders::UserFolders(const QString &home)
    : m_oldProfile(qgetenv("USERPROFILE")), m_oldAppData(qgetenv("APPDATA"))
{
    qputenv("USERPROFILE", home.toUtf8());
    qputenv("APPDATA", QDir(home).filePath(QStringLiteral("AppData")).toUtf8());
}

UserFolders::~UserFolders()
{
    qputenv("USERPROFILE", m_oldProfile);
    qputenv("APPDATA", m_oldAppData);
}

std::thread raiseAfter(const std::shared_ptr<net::CancelFlag> &flag, int ms)
{
    // The lambda holds its own shared_ptr, so the flag lives until the thread has finished, even
    // if the caller drops it.
    return std::thread([flag, ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (flag)
            flag->cancel();
    });
}

} // namespace testsupport
