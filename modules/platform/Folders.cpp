#include "modules/platform/Folders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

static QString fromEnv(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

QString appDataDir()
{
    const QString env = fromEnv("APPDATA");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString userProfileDir()
{
    const QString env = fromEnv("USERPROFILE");
    return env.isEmpty() ? QDir::homePath() : env;
}

QString desktopDir() { return QDir(userProfileDir()).filePath(QStringLiteral("Desktop")); }

QString tempDir() { return QDir::tempPath(); }

} // namespace platform
