#pragma once
// What each screen opened on the session's event keeps of the main window's
// session beside its settings, and the opening all of them share.
#include <QStringList>
#include <nlohmann/json.hpp>

class AppContext;
class ZyvWindowBase;

struct EventScreenData {
    QStringList CUSTTYPEDATA;
    QStringList GATEDATA;
    QStringList OPTION1DATA;
    nlohmann::ordered_json USER_PARAM;
    AppContext *context = nullptr;
};

// The first step of such a screen's constructor: the built-in settings
// (HomeItem::Data_) on `screen`, AppNameMain as its service name, `timeout`
// (seconds) and the user and event records; then `session` into `kept` (the
// same screen, as its EventScreenData). Throws SettingsError as Data_ does.
void openEventScreen(ZyvWindowBase &screen, EventScreenData &kept, int timeout,
                     const nlohmann::ordered_json &USERDATA, const nlohmann::ordered_json &EVENTDATA,
                     const EventScreenData &session);
