/*
 * Keeps a map from screen keys to builder functions, so that a window can be created from its key
 * alone.
 */
#include "screens/ScreenFactory.h"

#include <QMap>

namespace
{
// Used on the GUI thread only, like the windows it builds.
QMap<QString, ScreenFactory::Builder> &builders()
{
    // Created on first use, so registration works even during static initialisation.
    static QMap<QString, ScreenFactory::Builder> map;
    return map;
}
} // namespace

void ScreenFactory::registerScreen(const QString &key, Builder builder)
{
    // A repeated key replaces the earlier builder.
    if (builder)
        builders().insert(key, std::move(builder));
    else
        builders().remove(key);
}

void ScreenFactory::unregisterScreen(const QString &key)
{
    builders().remove(key);
}

bool ScreenFactory::hasScreen(const QString &key)
{
    return builders().contains(key);
}

QStringList ScreenFactory::keys()
{
    return builders().keys();
}

QMainWindow *ScreenFactory::create(const QString &key, window &w)
{
    // A lookup with operator[] would insert unknown keys.
    const auto it = builders().constFind(key);
    if (it == builders().constEnd())
        return nullptr;
    return (*it)(w);
}
