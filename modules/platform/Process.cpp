/*
 * Starts a program through the launcher set at that moment, or through a detached QProcess when
 * that launcher is empty.
 */
#include "modules/platform/Process.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace platform
{

namespace
{

QMutex g_launcherMutex;
Launcher g_launcher;

bool launchDetached(const QString &program, const QStringList &args, QString *error)
{
    // The arguments go to the new process as they are: no shell parses them.
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    // With the null device as input, the new process reads end of file at once instead of sharing
    // this program's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error) {
        *error = QStringLiteral("Impossible de démarrer « %1 »").arg(program);
        const QString reason = process.errorString();
        if (!reason.isEmpty())
            *error += QStringLiteral(" : ") + reason;
    }
    return false;
}

} // namespace

bool startDetached(const QString &program, const QStringList &args, QString *error)
{
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("Aucun programme à démarrer.");
        return false;
    }
    Launcher launcher;
    {
        // Copied under the lock but called after its release: a launcher that itself calls
        // setLauncher() would otherwise deadlock on this non-recursive mutex.
        QMutexLocker lock(&g_launcherMutex);
        launcher = g_launcher;
    }
    return launcher ? launcher(program, args, error) : launchDetached(program, args, error);
}

void setLauncher(Launcher launcher)
{
    QMutexLocker lock(&g_launcherMutex);
    g_launcher = std::move(launcher);
}

} // namespace platform
