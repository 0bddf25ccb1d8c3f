#include "ZYV.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/context/SessionLog.h"
#include "modules/platform/Folders.h"
#include "modules/platform/SingleInstanceGuard.h"
#include "screens/ScreenRegistry.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <exception>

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

int run(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamvero"));
    QApplication::setApplicationName(QStringLiteral("ZYV"));
    registerBuiltinScreens();
    try {
        window mainWindow;
        mainWindow.showMaximized();
        mainWindow.create_login_overlay();
        return app.exec();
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
