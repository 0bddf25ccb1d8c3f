#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tamvero"));
    QApplication::setApplicationName(QStringLiteral("ZYV"));

    // Settings and the local database come first; the main window builds on them.
    ZyvWindowBase base;
    try {
        HomeItem::Data_(base);
    } catch (const SettingsError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
