#include "ZYV.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/context/SessionLog.h"
#include "modules/platform/Folders.h"
#include "modules/platform/QtTranslations.h"
#include "modules/platform/SingleInstanceGuard.h"
#include "screens/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <exception>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace
{
void openLog()
{
    QString error;
    const QString appData = platform::appDataDir();
    const QString folder =
        appData.isEmpty() ? QString() : QDir(appData).filePath(QStringLiteral("Tamvero/ZYV"));
    if (SessionLog::open(folder, QStringLiteral("Zyv_debug.log"), &error)) {
        ZYV_LOG_INFO(QStringLiteral("--- NOUVELLE SESSION : Démarrage de ZYV PRO ---"));
        return;
    }
    std::printf("Impossible d'initialiser le log : %s\n", error.toUtf8().constData());
    std::fflush(stdout);
}

// The command line as given, before the application object takes its own
// options out of it.
QStringList givenCommandLine(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    // argv is in the ANSI code page there; the wide command line keeps every character.
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

int run(int argc, char *argv[])
{
    window::setCommandLine(givenCommandLine(argc, argv));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamvero"));
    QApplication::setApplicationName(QStringLiteral("ZYV"));
    // Qt's own dialogs (files, Yes/No) speak French like the rest.
    platform::installQtFrench(app);
    registerBuiltinScreens();
    try {
        return window::runProgram();
    } catch (const SettingsError &e) {
        ZYV_LOG_WARNING(e.message());
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    // One copy per user: a second one leaves at once, silently.
    SingleInstanceGuard guard;
    if (!guard.acquire())
        return 0;
    window::setInstanceGuard(&guard);
    openLog();
    return run(argc, argv);
}
