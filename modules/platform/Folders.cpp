/*
 * Works out folder paths from environment variables first, then from Qt or a fixed subfolder.
 * Paths are only composed: nothing here creates a folder or checks that it exists. The variables
 * are read again on each call, so a change made while running takes effect.
 */
#include "modules/platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform
{

static QString fromEnv(const char *name)
{
    // An unset variable and an empty one both give an empty string, which callers take as the
    // signal to fall back.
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

QString desktopDir()
{
    return QDir(userProfileDir()).filePath(QStringLiteral("Desktop"));
}

QString tempDir()
{
    return QDir::tempPath();
}

QString fontsDir()
{
    const QString env = fromEnv("ZYV_FONTS_DIR");
    if (!env.isEmpty())
        return env;
#ifdef Q_OS_WIN
    const QString windows = fromEnv("WINDIR");
    if (!windows.isEmpty())
        return QDir(windows).filePath(QStringLiteral("Fonts"));
#endif
    return QString();
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace platform
