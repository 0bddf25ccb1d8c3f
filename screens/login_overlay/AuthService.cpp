/*
 * Signs a user in and out against a web service and keeps the session as credential store entries
 * filed under appname. Manual sign-in sends its request from a pool task, and login_res then
 * writes or clears the entries before it announces the user. Automatic sign-in and sign-out do
 * their requests in the calling thread. The automatic path starts from the stored entries, asks
 * the service, and turns to the cached user only when the check could not be completed, not when
 * the session was refused. Sign-out reads the tokens first, since clearing the session removes one
 * of them.
 */
#include "screens/login_overlay/AuthService.h"

#include "modules/auth/auth_headers.h"
#include "modules/auth/service_call.h"
#include "modules/context/DebugTrace.h"
#include "modules/net/HttpClient.h"
#include "modules/platform/CredentialStore.h"
#include "modules/records/JsonText.h"
#include "modules/workers/WORKER.h"

#include <QRegularExpression>
#include <QTime>
#include <stdexcept>

// Entry names in the credential store. Existing sessions are found by these exact texts, so a
// renamed key no longer reaches what was stored under the old one.
const char *const AuthService::kUserToken = "usertoken";
const char *const AuthService::kLastUserId = "lastuserid";
const char *const AuthService::kCachedUser = "cached_user";
const char *const AuthService::kLastOnlineValidation = "last_online_validation";
// Read by sign-in, automatic check and sign-out, but neither written nor removed in this class: it
// belongs to the installation rather than to the user's session.
const char *const AuthService::kAppToken = "apptoken";

namespace
{

using Json = nlohmann::ordered_json;

// Carries the store's error text out of a series of writes, so the series stops at the first
// failure and one handler deals with it.
struct StoreFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns a false return from the store into a StoreFailure. Callers that write several entries
// therefore need no test after each one.
void writeEntry(const QString &service, const char *key, const QString &value)
{
    QString error;
    if (!CredentialStore::instance().set(service, QString::fromLatin1(key), value, &error))
        throw StoreFailure(error.toStdString());
}

// Throws like writeEntry, because an entry that stays behind would still hold the previous user's
// data. clear_local_session calls the store directly instead, so that one failure does not stop
// the other removals.
void removeEntry(const QString &service, const char *key)
{
    QString error;
    if (!CredentialStore::instance().remove(service, QString::fromLatin1(key), &error))
        throw StoreFailure(error.toStdString());
}

// The answer's `user` is a record, or empty (absent, null, "", 0, [] ...),
// which stands for an empty record.
bool userRecordShape(const Json &answer)
{
    const auto it = answer.find("user");
    // With {"user": {"id": 7}} or no user key at all the answer passes; a filled value of another
    // type, such as "bob", does not.
    return it == answer.end() || it->is_object() || !net::isTrue(*it);
}

// Sign-in request and its answer; runs on a pool thread with copies only.
Json runLogin(const QString &apiurl, const QString &appname, int timeout, const QString &event,
              const QString &username, const QString &password, const net::CancelToken &cancel = {})
{
    // Exceptions from the store or the request come back as an actionFailure result, the same form
    // as the early returns below, so login_res has one kind of failure to handle.
    try {
        const QString apptoken = readStoredEntry(appname, AuthService::kAppToken);
        // Without an application token the request is not sent.
        if (apptoken.isEmpty())
            return actionFailure(QStringLiteral("Apptoken error"));
        const net::FieldList form{
            {QStringLiteral("event"), event},       {QStringLiteral("username"), username},
            {QStringLiteral("password"), password}, {QStringLiteral("isdeleted"), QStringLiteral("0")},
            {QStringLiteral("apptoken"), apptoken}, {QStringLiteral("raison"), QStringLiteral("user_login")}};
        Json answer;
        const net::HttpResult r =
            postServiceForm(apiurl + QStringLiteral("api_user.php"), form, appname, timeout, answer, cancel);
        // The call's own failure is tested before the content, since answer is only worth reading
        // after a completed call.
        if (!r.ok())
            return actionFailure(callFailureText(r, QStringLiteral("Server timeout")));
        if (!userRecordShape(answer))
            return actionFailure(QStringLiteral("the answer's user is not a record"));
        // login_res relies on these four keys. An absent usertoken becomes null, which it takes as
        // no token; user may still be null or another empty value here, and it turns that into an
        // empty record.
        Json result = Json::object();
        result["action"] = net::isTrue(answer, "action", false);
        result["message"] = records::jsonText(answer, "message");
        result["user"] = answer.contains("user") ? answer["user"] : Json::object();
        result["usertoken"] = answer.contains("usertoken") ? answer["usertoken"] : Json();
        return result;
    } catch (const std::exception &e) {
        return actionFailure(QString::fromUtf8(e.what()));
    }
}

// Wall-clock fields compared as they read, without the time zone.
qint64 naiveMsecs(const QDateTime &from, const QDateTime &to)
{
    // Both times are relabelled as UTC so that a daylight saving change between them adds or
    // removes no hour: 09:15 to 09:15 the next day is 86,400,000 ms on every date.
    const QDateTime a(from.date(), from.time(), Qt::UTC);
    const QDateTime b(to.date(), to.time(), Qt::UTC);
    return a.msecsTo(b);
}

// The JSON reader's description without the bytes it read, which here are
// the cached user record.
QString safeParseError(const QString &error)
{
    // The parser quotes its input after this marker. What stands before it still tells where and
    // why parsing stopped; a message without the marker is returned whole.
    const int cut = error.indexOf(QStringLiteral("; last read"));
    return cut < 0 ? error : error.left(cut);
}

} // namespace

AuthService::AuthService(const QString &apiurl, const QString &appname, QThreadPool *threadpool,
                         bool isAppInProduction, QObject *parent)
    : QObject(parent), apiurl(apiurl), appname(appname), threadpool(threadpool),
      isAppInProduction(isAppInProduction)
{
    // Qt must know the JSON type to copy it as the argument of a queued signal.
    qRegisterMetaType<nlohmann::ordered_json>();
}

void AuthService::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime AuthService::now() const
{
    // An unset or empty clock means the system's local time. Both the stored validation time and
    // the age test use this method, so a clock given by a test governs both.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString AuthService::formatValidationTime(const QDateTime &time)
{
    QString text = time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    const int ms = time.time().msec();
    // Milliseconds are written as six-digit microseconds, padded with zeros: 250 gives .250000 and
    // 5 gives .005000.
    if (ms != 0)
        text += QStringLiteral(".%1").arg(ms * 1000, 6, 10, QLatin1Char('0'));
    return text;
}

QDateTime AuthService::parseValidationTime(const QString &text)
{
    // The fraction is absent or has exactly six digits, so 2025-03-04T09:15:30.250 is refused.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{6}))?$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Microseconds are cut to milliseconds: .250999 reads as 250 ms.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).isEmpty() ? 0 : m.captured(7).toInt() / 1000);
    // The pattern checks digits only; 2025-02-30 or an hour of 25 gets past it and is stopped
    // here.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

void AuthService::log_debug(const QString &message) const
{
    if (isAppInProduction)
        return;
    writeDebugTrace(message);
}

// --- manual sign-in -----------------------------------------------------------

void AuthService::login(const QString &event, const QString &username, const QString &password)
{
    // The task gets its own arguments and not this object's state. Its signals are connected
    // before start, since a task that ends at once could otherwise report to nobody.
    auto *task = new WORKER(runLogin, apiurl, appname, login_timeout, event, username, password, cancel);
    connect(task->workerSignals(), &WORKERSignals::result, this, &AuthService::login_res);
    connect(task->workerSignals(), &WORKERSignals::error, this, &AuthService::login_err);
    task->start(threadpool);
}

AuthService::Json AuthService::worker_login(const QString &event, const QString &username,
                                            const QString &password) const
{
    // Runs the same request in the calling thread and returns the result; no entry is written and
    // no signal sent.
    return runLogin(apiurl, appname, login_timeout, event, username, password, cancel);
}

void AuthService::login_res(const QVariant &result)
{
    const Json res = variantToJson(result);
    // A refused sign-in leaves the stored entries as they were.
    if (!net::isTrue(res, "action", false)) {
        log_debug(QStringLiteral("Manual login failed"));
        Q_EMIT login_error(QString::fromStdString(records::jsonText(res, "message")));
        return;
    }
    const Json answerUser = res.value("user", Json());
    // Null, "" or [] from the server becomes {}, so receivers of login_success always get an
    // object.
    const Json user = answerUser.is_object() ? answerUser : Json::object();
    log_debug(QStringLiteral("Manual login success"));
    const Json token = res.value("usertoken", Json());
    // The entries are written one after another with no transaction, and the first failure jumps
    // to the handler below.
    try {
        // Whatever the previous user left must not go out with this user's requests.
        if (token.is_string() && !token.get_ref<const std::string &>().empty())
            writeEntry(appname, kUserToken, QString::fromStdString(token.get<std::string>()));
        else
            removeEntry(appname, kUserToken);
        if (!user.empty()) {
            writeEntry(appname, kLastUserId, QString::fromStdString(records::jsonText(user, "id")));
            // The full record is kept because offlineSession rebuilds the user from it.
            writeEntry(appname, kCachedUser, QString::fromStdString(user.dump()));
            // Starts the period during which the offline sign-in is allowed.
            writeEntry(appname, kLastOnlineValidation, formatValidationTime(now()));
        } else {
            // With no user record, the three entries describing the user go. A token may remain,
            // but the next automatic sign-in stops at "No last user".
            removeEntry(appname, kLastUserId);
            removeEntry(appname, kCachedUser);
            removeEntry(appname, kLastOnlineValidation);
        }
    } catch (const std::exception &e) {
        // A half-written session would mix two users; start again from nothing.
        clear_local_session();
        log_debug(QStringLiteral("Manual login failed"));
        Q_EMIT login_error(QStringLiteral("Désolé, la session n'a pas pu être enregistrée : ") +
                           QString::fromUtf8(e.what()));
        return;
    }
    // Sent after the last write, so a receiver that reads the store finds the new session
    // complete.
    Q_EMIT login_success(user);
}

void AuthService::login_err(const QString &err)
{
    log_debug(QStringLiteral("Manual login failed"));
    Q_EMIT login_error(err);
}

// --- automatic sign-in ----------------------------------------------------------

namespace
{

// Only Failed leads to the cached user. Invalid is an answer from the service and ends the
// automatic sign-in.
enum class Online { Granted, Invalid, Failed };

struct OnlineOutcome {
    // Failed is the starting value, so the early returns for a broken call or a missing user
    // record need only set the failure text.
    Online state = Online::Failed;
    Json user;
    QString failure;
};

// Asks the service whether the stored token still holds and refreshes the cached entries when it
// does. The caller computes validationTime before the request leaves, so the offline period counts
// from then and not from the answer.
OnlineOutcome checkOnline(const QString &apiurl, const QString &appname, int timeout,
                          const QString &usertoken, const QString &apptoken, const QString &validationTime)
{
    OnlineOutcome out;
    try {
        const net::FieldList form{{QStringLiteral("raison"), QStringLiteral("check")},
                                  {QStringLiteral("token"), usertoken},
                                  {QStringLiteral("apptoken"), apptoken}};
        net::HttpResult r =
            net::HttpClient::postForm(apiurl + QStringLiteral("user_auth.php"), form,
                                      get_auth_headers(appname), net::RequestOptions::seconds(timeout));
        // A refusal of the session by the service is a verdict, not an outage:
        // a revoked session must not come back from the cache.
        if (r.ok() && r.status >= 400 && r.status <= 499) {
            out.state = Online::Invalid;
            return out;
        }
        Json answer;
        // The answer is read only if the status passes. Either step can leave r failed, and the
        // single test below covers both. The 4xx test has to come first, or a refusal would count
        // as an outage.
        if (r.failOnStatus())
            r.readJson(answer);
        if (!r.ok()) {
            out.failure = r.message;
            return out;
        }
        if (!net::isTrue(answer, "action", false)) {
            out.state = Online::Invalid;
            return out;
        }
        // Written before the user record is examined. If the service accepts the token but sends
        // no record, the outcome is Failed, yet offlineSession then finds a fresh date and can use
        // the earlier cached user.
        writeEntry(appname, AuthService::kLastOnlineValidation, validationTime);
        if (!answer.contains("user") || !answer["user"].is_object()) {
            out.failure = QStringLiteral("the answer carries no user record");
            return out;
        }
        out.user = answer["user"];
        writeEntry(appname, AuthService::kCachedUser, QString::fromStdString(out.user.dump()));
        // Granted is set only once both entries are stored; a write that throws ends as Failed.
        out.state = Online::Granted;
    } catch (const std::exception &e) {
        out.state = Online::Failed;
        out.failure = QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace

// Goes through the stored entries in order, then the online check, then the offline rule. An empty
// error text means success all the way through, and the first text set skips the remaining steps.
void AuthService::try_auto_login()
{
    Json user;
    QString error;
    try {
        if (readStoredEntry(appname, kLastUserId).isEmpty())
            error = QStringLiteral("No last user");
        QString usertoken, apptoken;
        // The token is read inside the condition, and only if no earlier entry was missing.
        if (error.isEmpty() && (usertoken = readStoredEntry(appname, kUserToken)).isEmpty())
            error = QStringLiteral("No user token");
        if (error.isEmpty() && (apptoken = readStoredEntry(appname, kAppToken)).isEmpty())
            error = QStringLiteral("No app token");
        if (error.isEmpty()) {
            const OnlineOutcome online =
                checkOnline(apiurl, appname, check_timeout, usertoken, apptoken, formatValidationTime(now()));
            switch (online.state) {
            case Online::Granted:
                log_debug(QStringLiteral("Auto login success (online)"));
                user = online.user;
                break;
            case Online::Invalid:
                log_debug(QStringLiteral("Online session invalid"));
                error = QStringLiteral("Online session invalid");
                break;
            case Online::Failed:
                log_debug(QStringLiteral("Online validation failed: ") + online.failure);
                // Returns an empty text when the cached user is accepted, which leads to
                // auto_login_success below.
                error = offlineSession(&user);
                break;
            }
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        log_debug(QStringLiteral("Auto login error: ") + error);
    }
    // Exactly one signal leaves, outside the try block, so an exception thrown by a receiver is
    // not turned into a second one.
    if (error.isEmpty())
        Q_EMIT auto_login_success(user);
    else
        Q_EMIT auto_login_error(error);
}

QString AuthService::offlineSession(Json *user) const
{
    const QString stored = readStoredEntry(appname, kLastOnlineValidation);
    if (stored.isEmpty())
        return QStringLiteral("Offline session unavailable");
    const QDateTime validated = parseValidationTime(stored);
    if (!validated.isValid())
        return QStringLiteral("Invalid offline validation date");
    // With the limit of 3 days the bound is 259,200,000 ms; an age equal to it still passes. The
    // qint64 keeps the product from overflowing a 32-bit int, which would happen from 25 days on.
    if (naiveMsecs(validated, now()) > qint64(offline_days_limit) * 24 * 3600 * 1000)
        return QStringLiteral("Offline session expired");
    const QString cached = readStoredEntry(appname, kCachedUser);
    if (cached.isEmpty())
        return QStringLiteral("No cached user");
    // The offline mark set below goes on the parsed copy; the stored record stays without it.
    const net::JsonParse parsed = net::parseJsonObject(cached.toUtf8());
    // The caller's handler turns this exception into the text of auto_login_error.
    if (!parsed.ok())
        throw std::runtime_error(safeParseError(parsed.error).toStdString());
    *user = parsed.value;
    (*user)["offline"] = true;
    log_debug(QStringLiteral("Auto login success (offline mode)"));
    return QString();
}

// --- sign-out -------------------------------------------------------------------

void AuthService::logout()
{
    QString apptoken, usertoken;
    // If the store cannot be read, sign-out stops here with an error and the session entries are
    // left in place.
    try {
        apptoken = readStoredEntry(appname, kAppToken);
        if (!apptoken.isEmpty())
            usertoken = readStoredEntry(appname, kUserToken);
    } catch (const std::exception &e) {
        Q_EMIT logout_error(QString::fromUtf8(e.what()));
        return;
    }
    if (apptoken.isEmpty()) {
        // The token cannot be revoked, but the local session still goes:
        // otherwise the offline sign-in would bring the user back.
        clear_local_session();
        Q_EMIT logout_error(QStringLiteral("No app token"));
        return;
    }
    // Without a user token there is nothing to revoke, and only the local entries are cleared.
    if (!usertoken.isEmpty()) {
        try {
            const net::FieldList form{{QStringLiteral("raison"), QStringLiteral("revoke")},
                                      {QStringLiteral("token"), usertoken},
                                      {QStringLiteral("apptoken"), apptoken}};
            net::RequestOptions options = net::RequestOptions::seconds(revoke_timeout);
            // Lets a closing window end the wait for the revoke early.
            options.cancel = cancel;
            net::HttpResult r = net::HttpClient::postForm(apiurl + QStringLiteral("user_auth.php"), form,
                                                          get_auth_headers(appname), options);
            Json answer;
            if (r.ok())
                r.readJson(answer);
            // The three outcomes differ only in the trace. The local session is cleared and
            // logout_success sent even when the server is unreachable or refuses.
            if (!r.ok())
                log_debug(QStringLiteral("Server logout unavailable: ") + r.message);
            else if (net::isTrue(answer, "action", false))
                log_debug(QStringLiteral("Server logout success"));
            else
                log_debug(QStringLiteral("Server logout refused"));
        } catch (const std::exception &e) {
            log_debug(QStringLiteral("Server logout unavailable: ") + QString::fromUtf8(e.what()));
        }
    }
    clear_local_session();
    log_debug(QStringLiteral("Logout success"));
    Q_EMIT logout_success();
}

void AuthService::clear_local_session()
{
    log_debug(QStringLiteral("DELETE USERTOKEN from clear_local_session"));
    // Results are ignored so that each key gets its attempt. The application token is not in the
    // list, because the next sign-in needs it.
    for (const char *key : {kUserToken, kLastUserId, kCachedUser, kLastOnlineValidation})
        CredentialStore::instance().remove(appname, QString::fromLatin1(key));
    log_debug(QStringLiteral("Local session cleared"));
}
