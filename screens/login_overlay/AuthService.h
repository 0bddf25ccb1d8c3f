#pragma once
// Sign-in service behind the login overlay: manual sign-in on a pool thread,
// automatic sign-in (online check, else the cached user within a few days)
// and sign-out, all reported by signals. The session itself lives in the
// credential store entries, not in this object.
#include "modules/net/CancelFlag.h"
#include "modules/workers/JsonVariant.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

class QThreadPool;

class AuthService : public QObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using Clock = std::function<QDateTime()>;

    AuthService(const QString &apiurl, const QString &appname, QThreadPool *threadpool,
                bool isAppInProduction, QObject *parent = nullptr);

    QString apiurl;
    QString appname;
    QThreadPool *threadpool;
    bool isAppInProduction;
    int offline_days_limit = 3;

    // Request time-outs in seconds (sign-in, automatic check, revoke).
    int login_timeout = 10;
    int check_timeout = 15;
    int revoke_timeout = 10;
    // Raised by the window that closes: the sign-in and the revoke in flight give up.
    net::CancelToken cancel;

    // Local time used for last_online_validation; tests give their own.
    void setClock(Clock clock);

    void login(const QString &event, const QString &username, const QString &password);
    void try_auto_login();
    void logout();
    void clear_local_session();
    void log_debug(const QString &message) const;

    // Body of the sign-in task (pool thread); never throws.
    Json worker_login(const QString &event, const QString &username, const QString &password) const;

    // The stored form of last_online_validation: 2025-03-04T09:15:30.250000,
    // without the fraction when it is zero; local time, no offset.
    static QString formatValidationTime(const QDateTime &time);
    // Reads that form back; an invalid QDateTime for anything else.
    static QDateTime parseValidationTime(const QString &text);

    static const char *const kUserToken;
    static const char *const kLastUserId;
    static const char *const kCachedUser;
    static const char *const kLastOnlineValidation;
    static const char *const kAppToken;

Q_SIGNALS:
    void login_success(const nlohmann::ordered_json &user);
    void login_error(const QString &message);
    void auto_login_success(const nlohmann::ordered_json &user);
    void auto_login_error(const QString &message);
    void logout_success();
    void logout_error(const QString &message);

public Q_SLOTS:
    void login_res(const QVariant &result);
    void login_err(const QString &err);

private:
    QDateTime now() const;
    // The offline rule; an empty text when granted (user filled), else why not.
    QString offlineSession(Json *user) const;

    Clock m_clock;
};
