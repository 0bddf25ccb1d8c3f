#pragma once
// What every window of the program holds in common: the built-in settings and
// the default records that HomeItem::Data_ puts on it. The main window and
// each screen derive from it beside their Qt window class.
#include "modules/HomeItem/AppSettings.h"
#include "modules/net/CancelFlag.h"

#include <memory>
#include <nlohmann/json.hpp>

class ZyvWindowBase
{
public:
    ZyvWindowBase() = default;
    virtual ~ZyvWindowBase() = default;
    ZyvWindowBase(const ZyvWindowBase &) = default;
    ZyvWindowBase &operator=(const ZyvWindowBase &) = default;

    AppSettings settings;

    // Credential-store service name and time-out (seconds) of the direct
    // service reads; each screen sets its own. Unset (null, 0) makes a read fail.
    QString appname;
    int timeout = 0;

    // A table as {"columns": [...], "records": [...]}; the empty one has a
    // single column named "" and no record.
    nlohmann::ordered_json c_emptyDataFrame;
    nlohmann::ordered_json EVENTDATA;
    nlohmann::ordered_json USERDATA;

    // The current event's code (`event` of EVENTDATA) as text; empty when
    // there is none.
    QString eventCode() const;

    // Raised when the window is closed for good: the work it runs carries
    // it (RequestOptions::cancel, a run's stop request) and gives up.
    std::shared_ptr<net::CancelFlag> closeRequest = net::CancelFlag::make();

    // Every setting with its value, in the order Data_ sets them; the
    // administrator code shows only whether one is configured.
    nlohmann::ordered_json settingsAsRecord() const;
};
