#include "modules/auth/service_call.h"

#include "modules/auth/auth_headers.h"
#include "modules/platform/CredentialStore.h"

QString readStoredEntry(const QString &appname, const QString &key)
{
    const CredentialResult r = CredentialStore::instance().get(appname, key);
    if (r.status == CredentialResult::Failure)
        throw CredentialStoreError(r.error);
    return r.found() ? r.value : QString();
}

net::HttpResult postServiceForm(const QString &url, const net::FieldList &form, const QString &appname,
                                int timeout, net::Json &answer)
{
    net::HttpResult r = net::HttpClient::postForm(url, form, get_auth_headers(appname),
                                                  net::RequestOptions::seconds(timeout));
    if (r.failOnStatus())
        r.readJson(answer);
    return r;
}
