/*
 * Posts a version check at each timer tick and reports whether the service offers a higher version
 * number than this program's. check_update_ hands check_update to the thread pool; its answer
 * comes back as a JSON record to taskFinished, which emits error, update_available or no_update.
 * The timer only triggers checks, so stopping it does not end one already running.
 */
#include "modules/auth/check_app_update.h"

#include "modules/auth/auth_headers.h"
#include "modules/net/HttpClient.h"
#include "modules/workers/JsonVariant.h"

#include <exception>

CheckAppUpdate::CheckAppUpdate(QThreadPool *threadpool, const QString &apipath, int deskversioncode,
                               const QString &appname, QObject *parent)
    : ServiceObject(threadpool, parent), apipath(apipath), deskversioncode(deskversioncode), appname(appname),
      update_timer(new QTimer(this))
{
    update_timer->setSingleShot(false);
    connect(update_timer, &QTimer::timeout, this, &CheckAppUpdate::check_update_);
}

void CheckAppUpdate::start_periodic_update_check()
{
    check_update_();
    // Starting a running QTimer again resets its countdown, so a repeated call asks for a check at
    // once but leaves the current period alone.
    if (!update_timer->isActive())
        start_update_timer();
}

void CheckAppUpdate::start_update_timer()
{
    update_timer->start(check_interval_ms);
}

void CheckAppUpdate::stop_update_timer()
{
    if (update_timer->isActive())
        update_timer->stop();
}

bool CheckAppUpdate::stop_timer()
{
    if (!update_timer->isActive())
        return false;
    update_timer->stop();
    return true;
}

void CheckAppUpdate::check_update_()
{
    startTask([this]() { return jsonToVariant(check_update()); });
}

CheckAppUpdate::Json CheckAppUpdate::check_update() const
{
    const auto failure = [](const QString &text) {
        return Json{{"update", false}, {"error", text.toStdString()}};
    };
    try {
        net::RequestOptions options = net::RequestOptions::seconds(timeout);
        options.cancel = cancelFlag();
        net::HttpResult r = net::HttpClient::postForm(apipath + QStringLiteral("check_app_update.php"),
                                                      {{QStringLiteral("isdeleted"), QStringLiteral("0")}},
                                                      get_auth_headers(appname), options);
        Json answer;
        // The body is read only after a transfer without error and an accepted status. The tests
        // below then sort out whichever step failed, with fixed texts for the two connection
        // cases.
        if (r.ok() && r.failOnStatus())
            r.readJson(answer, true);
        if (r.error == net::HttpErrorKind::Timeout)
            return failure(QStringLiteral("Timeout"));
        if (r.error == net::HttpErrorKind::Connection)
            return failure(QStringLiteral("Connection error"));
        if (!r.ok())
            return failure(r.message);

        bool update = false;
        if (net::isTrue(answer, "action", false)) {
            const auto it = answer.find("deskversioncode");
            if (it != answer.end() && !it->is_number())
                return failure(QStringLiteral("deskversioncode is not a number: %1")
                                   .arg(QString::fromStdString(it->dump())));
            // A reply without a code counts as 0. With deskversioncode 12, an offered 13 gives an
            // update, while 12, 11 or no code does not.
            const double offered = it == answer.end() ? 0.0 : it->get<double>();
            update = static_cast<double>(deskversioncode) < offered;
        }
        return Json{{"update", update}, {"data", answer}};
    } catch (const std::exception &e) {
        return failure(QString::fromUtf8(e.what()));
    }
}

void CheckAppUpdate::taskFinished(const QVariant &result)
{
    const Json r = variantToJson(result);
    if (!r.is_object()) {
        Q_EMIT error(QStringLiteral("Réponse de la vérification illisible"));
        return;
    }
    // Tested before "update", since a failure record also holds "update": false and would
    // otherwise be reported as no_update.
    if (r.contains("error")) {
        const Json &e = r["error"];
        Q_EMIT error(e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString());
        return;
    }
    const Json data = r.value("data", Json::object());
    if (r.value("update", false))
        Q_EMIT update_available(data);
    else
        Q_EMIT no_update(data);
}

void CheckAppUpdate::taskFailed(const QString &message)
{
    Q_EMIT error(message);
}

void CheckAppUpdate::staleAnswerDropped()
{
    // The active timer is the sign that periodic checks are wanted; after stop_timer a dropped
    // answer starts nothing.
    if (update_timer->isActive())
        check_update_();
}
