/*
 * Holds the steps that the calls to the service share: reading a stored entry, posting a form and
 * wording the outcome. Failures reach the caller in two ways: a failing store throws, while a
 * failed request comes back as a result whose error kind callFailureText turns into text.
 */
#include "modules/auth/service_call.h"

#include "modules/auth/auth_headers.h"
#include "modules/platform/CredentialStore.h"

QString readStoredEntry(const QString &appname, const QString &key)
{
    const CredentialResult r = CredentialStore::instance().get(appname, key);
    if (r.status == CredentialResult::Failure)
        throw CredentialStoreError(r.error);
    // An absent entry and one stored with an empty value look the same to the caller.
    return r.found() ? r.value : QString();
}

net::HttpResult postServiceForm(const QString &url, const net::FieldList &form, const QString &appname,
                                int timeout, net::Json &answer, const net::CancelToken &cancel)
{
    net::RequestOptions options = net::RequestOptions::seconds(timeout);
    options.cancel = cancel;
    net::HttpResult r = net::HttpClient::postForm(url, form, get_auth_headers(appname), options);
    // The body is read only after the status has passed, so an HTML page sent with status 500 is
    // reported as an HTTP error and not as invalid JSON.
    if (r.failOnStatus())
        r.readJson(answer);
    return r;
}

net::Json actionFailure(const QString &message)
{
    net::Json r = net::Json::object();
    r["action"] = false;
    r["message"] = message.toStdString();
    return r;
}

QString callFailureText(const net::HttpResult &r, const QString &timeoutText)
{
    switch (r.error) {
    case net::HttpErrorKind::Timeout:
        return timeoutText;
    case net::HttpErrorKind::Connection:
        return QStringLiteral("Connection error");
    case net::HttpErrorKind::HttpStatus:
        return QStringLiteral("HTTP error: ") + r.message;
    case net::HttpErrorKind::InvalidJson:
        return QStringLiteral("Invalid JSON response");
    default:
        return r.message;
    }
}
