/*
 * Prepares an event screen: built-in defaults first, then the caller's own values and session data
 * over them.
 */
#include "modules/HomeItem/EventScreen.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"

void openEventScreen(ZyvWindowBase &screen, EventScreenData &kept, int timeout,
                     const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
                     const EventScreenData &session)
{
    HomeItem::Data_(screen);
    screen.appname = screen.settings.AppNameMain;
    screen.timeout = timeout;
    // Must come after Data_, which resets both USERDATA and EVENTDATA to defaults.
    screen.USERDATA = USERDATA;
    screen.EVENTDATA = EVENTDATA;
    kept = session;
}
