#pragma once
// Headers of every call to the service API (and of the installer download):
// client identifier, User-Agent, then the user and app tokens when stored.
#include "modules/net/HttpClient.h"

#include <QString>
#include <stdexcept>

// The credential store could not be read: the request must not go out.
class CredentialStoreError : public std::runtime_error
{
public:
    explicit CredentialStoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Value of "X-ZYV-Client", the same on every request.
extern const char kZyvClientId[];

// A new ordered list at each call: "X-ZYV-Client", "User-Agent", then
// "Authorization" (user token) and "X-App-Token" when the store holds them
// non-empty under `appname`. Reads the store and the session context afresh
// each time; throws CredentialStoreError when the store fails.
net::HeaderList get_auth_headers(const QString &appname);
