#pragma once
// Makes sure the installation holds an app token the service accepts: the
// stored one is checked, a missing or rejected one is replaced by a new one
// created from the installation identifier and a device description.
#include "modules/workers/ServiceObject.h"

#include <QString>
#include <nlohmann/json.hpp>

class RegisterAppToken : public ServiceObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Exactly one flag is true.
    struct CheckRecord {
        bool valid = false;
        bool networkError = false;
        bool invalidToken = false;
    };

    // The values of the device description, in the order they are sent.
    struct DeviceInfo {
        QString deviceNode;
        QString osVersion;
        QString machine;
        QString processor;
        QString runtimeVersion; // sent as "qtVersion"
    };

    RegisterAppToken(QThreadPool *threadpool, const QString &apiurl, int deskversion, const QString &appname,
                     QObject *parent = nullptr);

    const QString apiurl;
    const int deskversion;
    const QString appname;
    int timeout = 15; // seconds, per request

    bool isRegistering() const { return isBusy(); }

    void register_token_();
    // Task body (pool thread): {"action": true, "token"} or {"action": false, "message"}.
    // A failure of the credential store or of the device facts throws.
    Json register_token() const;
    CheckRecord check_existing_token(const QString &token) const;

    static DeviceInfo deviceInfo();
    // One JSON object as text: ", " and ": " between items, non-ASCII escaped.
    static QString deviceInfoText(const DeviceInfo &info);

Q_SIGNALS:
    void token_ready(const QString &token);
    void error(const QString &message);

protected:
    void taskFinished(const QVariant &result) override;
    void taskFailed(const QString &error) override;
};
