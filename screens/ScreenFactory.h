#pragma once
// One place where the side buttons find their screens. Each screen plugs a
// builder in under its button's key; a button whose key has no builder does
// its checks and opens nothing.
//
//     ScreenFactory::registerScreen("badge", [](window &w) -> QMainWindow * {
//         return new BADGE(w.USERDATA, w.EVENTDATA, w.CUSTTYPEDATA, w.USER_PARAM, w.context, &w);
//     });
//
// Keys: "accueil", "badge", "activity", "info", "attestation", "manifestation",
// "ressources", "compte". The builder gets the main window (its records, its session
// context) and must give the screen the window as Qt parent; the window
// destroys the screen once it is closed (OpenScreens). Inside a QWidget
// subclass, name the class `::window`: QWidget::window() hides it there.
#include <QString>
#include <QStringList>
#include <functional>

class QMainWindow;
class window;

class ScreenFactory
{
public:
    using Builder = std::function<QMainWindow *(window &)>;

    // Replaces any builder already registered under the key.
    static void registerScreen(const QString &key, Builder builder);
    static void unregisterScreen(const QString &key);
    static bool hasScreen(const QString &key);
    static QStringList keys();

    // The new screen, or nullptr when no builder is registered. Whatever the
    // builder throws passes to the caller.
    static QMainWindow *create(const QString &key, window &w);
};
