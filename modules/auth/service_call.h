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
// the result is ok. A raised `cancel` aborts the call. Throws what
// get_auth_headers throws.
net::HttpResult postServiceForm(const QString &url, const net::FieldList &form, const QString &appname,
                                int timeout, net::Json &answer, const net::CancelToken &cancel = {});

// The answer of a failed sign-in or token call: {"action": false, "message": message}.
net::Json actionFailure(const QString &message);

// The text of a sign-in or token call that failed in the client: each call
// words its time-out its own way; the other failures read alike.
QString callFailureText(const net::HttpResult &r, const QString &timeoutText);
