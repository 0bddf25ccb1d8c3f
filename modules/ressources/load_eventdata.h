#pragma once
// Loads what the main window needs once an event is chosen: the event record,
// its participant types, gates and option-1 values, in one background task.
#include "modules/workers/ServiceObject.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <tuple>

class AppContext;

class LoadEventData : public ServiceObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    // (data, message, success); the message is empty on success.
    using ReadOutcome = std::tuple<Json, QString, bool>;

    LoadEventData(const QString &apiurl, AppContext *context, QThreadPool *threadpool, const QString &appname,
                  QObject *parent = nullptr);

    const QString apiurl;
    AppContext *const context;
    const QString appname;
    const int timeout = 15; // seconds, per request

    bool isLoading() const { return isBusy(); }

    // Starts a load unless one is running; one still running for an ended
    // session is let finish first, and this one goes once it is in. GUI thread.
    void load_eventdata_once();
    // Also forgets a load the ended session was waiting to start.
    void end_session() override;

    // Task body (pool thread): {"action": true, "userdata", "eventdata",
    // "custtypedata", "gatedata", "option1data"} or {"action": false,
    // "message"}. Throws when the session lacks the event code or user id.
    Json load_event_data() const;

    ReadOutcome _get_event_data(const QString &event, const QString &userid) const;
    ReadOutcome _get_custtype_data(const QString &event) const;
    ReadOutcome _get_gate_data(const QString &event) const;
    ReadOutcome _get_option1_data(const QString &event) const;

Q_SIGNALS:
    void eventdata_load_ok(const nlohmann::ordered_json &result);
    void eventdata_load_error(const QString &message);
    // In place of either, for the load of a session that has ended.
    void stale_load_dropped();

protected:
    void taskFinished(const QVariant &result) override;
    void taskFailed(const QString &error) override;
    // The ended session's answer changes nothing; a load the current session
    // asked for meanwhile starts now.
    void staleAnswerDropped() override;

private:
    bool m_pending = false; // asked for while a load of an ended session ran
    struct ListRead {
        const char *endpoint;
        const char *notAccepted;
        const char *prefix;
    };
    ReadOutcome readList(const ListRead &read, const QString &event) const;
};
