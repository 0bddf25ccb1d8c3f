/*
 * Asks the service whether the stored user and app tokens are still accepted, and signals the
 * answer. checkStatus does the work for both the timer-driven check_user_status_ and the direct
 * check_user_status. Its record has "valid" false only when a token is missing or the reply's
 * "action" is not true. Failed requests and exceptions keep "valid" true and add "error", so a
 * lost connection does not count as a revoked session.
 */
#include "modules/auth/check_user_status.h"

#include "modules/auth/service_call.h"
#include "modules/context/AppContext.h"
#include "modules/records/JsonText.h"
#include "modules/workers/JsonVariant.h"

#include <stdexcept>

namespace
{

using Json = nlohmann::ordered_json;

const char *const kInvalidUser = "Utilisateur invalide";

QString failureText(const net::HttpResult &r)
{
    switch (r.error) {
    case net::HttpErrorKind::Timeout:
        return QStringLiteral("Timeout- Connexion trop lente");
    case net::HttpErrorKind::Connection:
        return QStringLiteral("Connection error - Pas d'internet ou serveur éteint");
    case net::HttpErrorKind::HttpStatus:
        return QStringLiteral("HTTP Error - Problème serveur");
    case net::HttpErrorKind::InvalidJson:
        return QStringLiteral("JSON Decode error - Réponse serveur corrompue par le réseau");
    default:
        return r.message;
    }
}

Json checkFailed(const QString &text)
{
    Json r = Json::object();
    r["valid"] = true;
    r["error"] = text.toStdString();
    return r;
}

// A reason that says nothing (missing, empty or blank) reads as the standard one.
QString revocationText(const QString &message)
{
    return message.trimmed().isEmpty() ? QString::fromUtf8(kInvalidUser) : message;
}

Json revoked(const QString &message)
{
    Json r = Json::object();
    r["valid"] = false;
    r["message"] = revocationText(message).toStdString();
    return r;
}

Json checkStatus(const QString &apipath, const QString &appname, int timeout, const net::CancelToken &cancel)
{
    try {
        const QString apptoken = readStoredEntry(appname, QStringLiteral("apptoken"));
        const QString usertoken = readStoredEntry(appname, QStringLiteral("usertoken"));
        // One missing token is enough to report the session as revoked, and no request is made.
        if (apptoken.isEmpty() || usertoken.isEmpty())
            return revoked(QStringLiteral("Session locale incomplète"));
        const net::FieldList form{{QStringLiteral("raison"), QStringLiteral("check")},
                                  {QStringLiteral("token"), usertoken},
                                  {QStringLiteral("apptoken"), apptoken}};
        Json answer;
        const net::HttpResult r = postServiceForm(apipath + QStringLiteral("user_auth.php"), form, appname,
                                                  timeout, answer, cancel);
        if (!r.ok())
            return checkFailed(failureText(r));
        if (net::isTrue(answer, "action", true)) {
            Json ok = Json::object();
            ok["valid"] = true;
            ok["data"] = answer;
            return ok;
        }
        // A null message is treated like a missing one; revocationText then puts in the standard
        // text, so the reason shown is not blank.
        const bool hasMessage = answer.contains("message") && !answer["message"].is_null();
        return revoked(hasMessage ? QString::fromStdString(records::jsonText(answer, "message")) : QString());
    } catch (const std::exception &e) {
        return checkFailed(QString::fromUtf8(e.what()));
    }
}

} // namespace

CheckUserStatus::CheckUserStatus(QThreadPool *threadpool, const QString &apipath, AppContext *context,
                                 const QString &appname, QObject *parent)
    : ServiceObject(threadpool, parent), apipath(apipath), context(context), appname(appname),
      user_status_timer(new QTimer(this))
{
    // Registers the JSON type with Qt's meta-type system, which a queued signal connection needs
    // in order to carry it as an argument.
    qRegisterMetaType<nlohmann::ordered_json>();
    user_status_timer->setSingleShot(false);
    connect(user_status_timer, &QTimer::timeout, this, &CheckUserStatus::check_user_status_);
}

void CheckUserStatus::start_periodic_user_status_check()
{
    // The first check goes at once instead of after a full interval of 120000 ms. A timer already
    // running is not restarted, so its countdown is kept.
    check_user_status_();
    if (!user_status_timer->isActive())
        start_user_status_timer();
}

void CheckUserStatus::start_user_status_timer()
{
    user_status_timer->start(check_interval_ms);
}

bool CheckUserStatus::stop_timer()
{
    if (!user_status_timer->isActive())
        return false;
    user_status_timer->stop();
    return true;
}

void CheckUserStatus::staleAnswerDropped()
{
    // A session that started meanwhile had its first check skipped: it goes now.
    if (user_status_timer->isActive())
        check_user_status_();
}

void CheckUserStatus::check_user_status_()
{
    // A tick that falls during a running check is dropped, not queued; the next tick tries again.
    if (isBusy())
        return;
    // Tested at each tick, so the timer may keep running while nobody is signed in.
    if (!net::isTrue(context->current_user()))
        return;
    // The task gets copies and calls a free function, so the pool thread does not read this
    // object's fields, and a timeout changed meanwhile applies from the next check.
    const QString path = apipath, name = appname;
    const int seconds = timeout;
    const net::CancelToken cancel = cancelFlag();
    startTask(
        [path, name, seconds, cancel]() { return jsonToVariant(checkStatus(path, name, seconds, cancel)); });
}

CheckUserStatus::Json CheckUserStatus::check_user_status() const
{
    return checkStatus(apipath, appname, timeout, cancelFlag());
}

void CheckUserStatus::taskFinished(const QVariant &result)
{
    const Json record = variantToJson(result);
    if (!net::isTrue(record, "valid", true)) {
        const auto it = record.find("message");
        Q_EMIT user_revoked(
            revocationText(it != record.end() ? QString::fromStdString(records::jsonText(*it)) : QString()));
        return;
    }
    const auto data = record.find("data");
    // A failed check emits both signals: user_valid with an empty object, then error with the
    // text. Slots on user_valid must therefore accept a record without the reply's fields.
    Q_EMIT user_valid(data != record.end() ? *data : Json::object());
    const auto err = record.find("error");
    if (err != record.end())
        Q_EMIT error(QString::fromStdString(records::jsonText(*err)));
}

void CheckUserStatus::taskFailed(const QString &message)
{
    Q_EMIT error(message);
}
