#pragma once
// Asks the service every two minutes whether the signed-in user's session is
// still valid. One check at a time; none while nobody is signed in.
#include "modules/workers/JsonVariant.h"
#include "modules/workers/ServiceObject.h"

#include <QString>
#include <QTimer>
#include <nlohmann/json.hpp>

class AppContext;

class CheckUserStatus : public ServiceObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    CheckUserStatus(QThreadPool *threadpool, const QString &apipath, AppContext *context,
                    const QString &appname, QObject *parent = nullptr);

    const QString apipath;
    AppContext *const context;
    const QString appname;
    int timeout = 10; // seconds
    QTimer *const user_status_timer;
    int check_interval_ms = 120000;

    bool isChecking() const { return isBusy(); }

    void start_periodic_user_status_check();
    void start_user_status_timer();
    bool stop_timer();

    // Task body (pool thread). {"valid": true, "data"}, {"valid": false,
    // "message"} or {"valid": true, "error"}; never throws.
    Json check_user_status() const;

public Q_SLOTS:
    void check_user_status_();

Q_SIGNALS:
    void user_valid(const nlohmann::ordered_json &answer);
    void user_revoked(const QString &message);
    void error(const QString &message);

protected:
    void taskFinished(const QVariant &result) override;
    void taskFailed(const QString &error) override;
    // Once the ended session's answer is in, a check for the next session
    // goes at once if one has started.
    void staleAnswerDropped() override;
};
