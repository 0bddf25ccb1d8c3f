/*
 * Builds the header list that identifies the program, its environment and the stored session to
 * the service. Both tokens are read from the credential store first, so a store failure throws
 * before any header is built; the event code and version then come from the shared AppContext.
 */
#include "modules/auth/auth_headers.h"

#include "modules/context/AppContext.h"
#include "modules/net/Json.h"
#include "modules/platform/CredentialStore.h"
#include "modules/platform/Folders.h"
#include "modules/records/JsonText.h"

const char kZyvClientId[] = "ZYV-Desktop-Client";

namespace
{

// The stored value, or an empty text when the entry is absent.
QString readToken(const QString &appname, const char *key)
{
    const CredentialResult r = CredentialStore::instance().get(appname, QString::fromLatin1(key));
    // An absent entry and a failed store are kept apart: the first gives an empty text and merely
    // drops a header, while the second throws, so the request does not go out as if nobody were
    // signed in.
    if (r.status == CredentialResult::Failure)
        throw CredentialStoreError(r.error.isEmpty() ? QStringLiteral("Credential store unavailable")
                                                     : r.error);
    return r.found() ? r.value : QString();
}

QString eventCode(const nlohmann::ordered_json &event)
{
    const QString none = QStringLiteral("NO-EVENT");
    // Null, an empty object, a non-object and an object without "event" all give NO-EVENT, so the
    // User-Agent keeps its shape without a current event.
    if (event.is_null() || event.empty())
        return none;
    if (!event.is_object() || !event.contains("event"))
        return none;
    return QString::fromStdString(records::jsonText(event["event"]));
}

} // namespace

net::HeaderList get_auth_headers(const QString &appname)
{
    const QString apptoken = readToken(appname, "apptoken");
    const QString usertoken = readToken(appname, "usertoken");
    AppContext &context = AppContext::instance();
    const QString event = eventCode(context.current_event());

    net::HeaderList headers;
    headers.emplace_back(QStringLiteral("X-ZYV-Client"), QString::fromLatin1(kZyvClientId));
    headers.emplace_back(QStringLiteral("User-Agent"),
                         QStringLiteral("ZYV-Desktop/Version-") + context.app_version() +
                             QStringLiteral("/Event-") + event + QStringLiteral(" (") + platform::osName() +
                             QStringLiteral(" ") + platform::osRelease() + QStringLiteral(")"));
    if (!usertoken.isEmpty())
        headers.emplace_back(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + usertoken);
    if (!apptoken.isEmpty())
        headers.emplace_back(QStringLiteral("X-App-Token"), apptoken);
    return headers;
}
