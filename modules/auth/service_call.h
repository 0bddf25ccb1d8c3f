#pragma once
// What the session services share around a call to the service: reading
// their stored entries, and posting a form whose answer is a JSON object.
#include "modules/net/HttpClient.h"

#include <QString>

// The entry stored under (appname, key), empty when absent; throws
// CredentialStoreError with the store's own text when the store fails.
QString readStoredEntry(const QString &appname, const QString &key);

// Posts `form` to `url` with get_auth_headers(appname) and a limit of
// `timeout` seconds, then fails the result on a 400-599 status and reads the
// answer, failing it when that is not a JSON object. `answer` is set when
// the result is ok. Throws what get_auth_headers throws.
net::HttpResult postServiceForm(const QString &url, const net::FieldList &form, const QString &appname,
                                int timeout, net::Json &answer);
