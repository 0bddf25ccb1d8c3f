#pragma once
// Asks the service every two minutes whether a newer version is offered; the
// answer also carries the maintenance notice. Runs signed in or not; one
// check at a time.
#include "modules/workers/ServiceObject.h"

#include <QString>
#include <QTimer>
#include <nlohmann/json.hpp>

class CheckAppUpdate : public ServiceObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    CheckAppUpdate(QThreadPool *threadpool, const QString &apipath, int deskversioncode,
                   const QString &appname, QObject *parent = nullptr);

    const QString apipath;
    const int deskversioncode;
    const QString appname;
    int timeout = 15; // seconds
    QTimer *const update_timer;
    int check_interval_ms = 120000;

    bool isCheckingUpdate() const { return isBusy(); }

    void start_periodic_update_check();
    void start_update_timer();
    void stop_update_timer();
    bool stop_timer();

    // Task body (pool thread). {"update": bool, "data": answer} or
    // {"update": false, "error": text}; never throws.
    Json check_update() const;

public Q_SLOTS:
    void check_update_();

Q_SIGNALS:
    void update_available(const nlohmann::ordered_json &reply);
    void no_update(const nlohmann::ordered_json &reply);
    void error(const QString &message);

protected:
    void taskFinished(const QVariant &result) override;
    void taskFailed(const QString &error) override;
    // Once the ended session's answer is in, the next session's first check
    // (skipped while it ran) goes at once.
    void staleAnswerDropped() override;
};
