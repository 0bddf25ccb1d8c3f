/*
 * Fills the ScreenFactory table with one builder per side button key. The lambdas capture nothing
 * and read the window's records only when the factory calls them, so registration can run before a
 * main window exists, and a screen sees the members as they stand when its button opens it.
 */
#include "screens/ScreenRegistry.h"

#include "ZYV.h"
#include "screens/ACTIVITE_M/ACTIVITE.h"
#include "screens/ATTESTATION_M/ATTESTATION.h"
#include "screens/BADGE_M/BADGE.h"
#include "screens/COMPTE_M/COMPTE.h"
#include "screens/HOME_M/HOME.h"
#include "screens/INFORMATION_M/INFORMATION.h"
#include "screens/RESSOURCES_M/RESSOURCES.h"
#include "screens/ScreenFactory.h"
#include "screens/manifestation/ManifestationWindow.h"

// One line per screen, under its side button's key.
void registerBuiltinScreens()
{
    // The headers of the screen classes are needed in full here: each lambda turns its own class
    // into a QMainWindow *, which the compiler can do only when it knows the base class. A second
    // call of this function replaces the builders one by one and leaves the same eight keys.
    ScreenFactory::registerScreen(QStringLiteral("accueil"), [](::window &w) -> QMainWindow * {
        return new HOME(w.USERDATA, w.EVENTDATA, w.USER_PARAM, w.context, &w);
    });
    ScreenFactory::registerScreen(QStringLiteral("badge"), [](::window &w) -> QMainWindow * {
        return new BADGE(w.USERDATA, w.EVENTDATA, w.CUSTTYPEDATA, w.USER_PARAM, w.context, &w);
    });
    ScreenFactory::registerScreen(QStringLiteral("attestation"), [](::window &w) -> QMainWindow * {
        return new ATTESTATION(w.USERDATA, w.EVENTDATA, w.CUSTTYPEDATA, w.GATEDATA, w.OPTION1DATA,
                               w.USER_PARAM, w.context, &w);
    });
    ScreenFactory::registerScreen(QStringLiteral("manifestation"), [](::window &w) -> QMainWindow * {
        return new ManifestationWindow(w.USERDATA, w.EVENTDATA, w.CUSTTYPEDATA, w.GATEDATA, w.OPTION1DATA,
                                       w.USER_PARAM, w.context, &w);
    });
    ScreenFactory::registerScreen(QStringLiteral("ressources"), [](::window &w) -> QMainWindow * {
        // Takes no session context, unlike the screens around it.
        return new RESSOURCES(w.USERDATA, w.EVENTDATA, w.USER_PARAM, &w);
    });
    ScreenFactory::registerScreen(QStringLiteral("activity"), [](::window &w) -> QMainWindow * {
        return new ACTIVITE(w.USERDATA, w.EVENTDATA, w.CUSTTYPEDATA, w.GATEDATA, w.OPTION1DATA, w.USER_PARAM,
                            w.context, &w);
    });
    ScreenFactory::registerScreen(QStringLiteral("info"), [](::window &w) -> QMainWindow * {
        return new INFORMATION(w.USERDATA, w.EVENTDATA, w.CUSTTYPEDATA, w.USER_PARAM, w.context, &w);
    });
    // COMPTE is handed no records at all, only the window pointer.
    ScreenFactory::registerScreen(QStringLiteral("compte"),
                                  [](::window &w) -> QMainWindow * { return new COMPTE(&w); });
}
