// HomeItem's calls to the service: the connectivity probe, the user's events
// and the direct readers of the event and its lists.
#include "modules/HomeItem/HomeItem.h"

#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/auth/auth_headers.h"
#include "modules/net/HttpClient.h"
#include "modules/net/Json.h"
#include "modules/records/JsonText.h"

using net::Json;

namespace
{

// In milliseconds, unlike the timeouts of the service reads, which are in seconds.
constexpr int kProbeTimeoutMs = 5000;

// Ends a service read; the text is the description shown after the read's
// failure prefix.
struct ReadFailure {
    // Thrown by the helpers below and caught in directRead and f_fetchUserEventsByEmail, which
    // turn it into a message in the ServiceRead. It does not derive from std::exception, so a
    // handler for that type would miss it.
    QString text;
};

// Keeps an error text on one line, so the two line breaks the callers add are the only ones in the
// message. Each break character becomes its own space: "a\r\nb" gives a and b with two spaces
// between.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// One request, gathered before sending. The post flag picks a form POST over a GET, both with the
// same fields, and the timeout is in seconds.
struct Call {
    bool post = false;
    QString url;
    net::FieldList fields;
    QString appname;
    int timeout = 0;
};

// Sends the call with the headers of this moment and reads the answer as a
// JSON object, whatever its status.
Json send(const Call &call)
{
    net::HeaderList headers;
    // A credential store error is converted here so that the callers have a single failure type to
    // handle.
    try {
        headers = get_auth_headers(call.appname);
    } catch (const CredentialStoreError &e) {
        throw ReadFailure{e.message()};
    }
    const net::RequestOptions options = net::RequestOptions::seconds(call.timeout);
    net::HttpResult result = call.post ? net::HttpClient::postForm(call.url, call.fields, headers, options)
                                       : net::HttpClient::get(call.url, call.fields, headers, options);
    // Stops when no answer came. An error status is no reason to stop: the service's JSON is still
    // read in the next step.
    if (!result.ok())
        throw ReadFailure{result.message};
    Json answer;
    if (!result.readJson(answer, true))
        throw ReadFailure{result.message};
    return answer;
}

// The answer's itemCount as a number; `absent` stands in for a missing key
// when the caller allows it.
double itemCount(const Json &answer, const double *absent)
{
    // A null `absent` makes the key mandatory: directRead passes null and fails on a missing
    // count, while f_fetchUserEventsByEmail passes a zero. A key that is present with a null or
    // text value, such as "3", is refused in both cases.
    const auto it = answer.find("itemCount");
    if (it == answer.end()) {
        if (absent)
            return *absent;
        throw ReadFailure{QStringLiteral("the answer has no itemCount")};
    }
    // Tested apart because the JSON library does not count a boolean as a number; without this,
    // true would be refused as a bad count.
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (!it->is_number())
        throw ReadFailure{QStringLiteral("itemCount is not a number: %1")
                              .arg(QString::fromStdString(records::jsonText(*it)))};
    return it->get<double>();
}

// Returns a reference into `answer`, not a copy, so the answer must stay alive for as long as the
// list is used.
const Json &bodyList(const Json &answer)
{
    const auto it = answer.find("body");
    if (it == answer.end())
        throw ReadFailure{QStringLiteral("the answer has no body")};
    if (!it->is_array())
        throw ReadFailure{QStringLiteral("the answer's body is not a list")};
    return *it;
}

// The messages for the three ways a direct read can end: data read, answered with too low a count,
// or failed. The prefix is followed by the one-line error text.
struct ReaderTexts {
    const char *success;
    const char *unsuccessful;
    const char *failurePrefix;
};

const ReaderTexts kEventTexts{"Event data readed successfuly\n\n", "Failed to read Event Data\n\n",
                              "Error When reading event data : "};
const ReaderTexts kCustTypeTexts{"CustType data readed successfuly\n\n", "Failed to read CustType Data\n\n",
                                 "Error When reading CustType data : "};
const ReaderTexts kOption1Texts{"Option1 data readed successfuly\n\n", "Failed to read Option1 Data\n\n",
                                "Error When reading Option1 data : "};
const ReaderTexts kGateTexts{"Gate data readed successfuly\n\n", "Failed to read Gate Data\n\n",
                             "Error When reading Gate data : "};

// One direct read. An event read (POST) wants at least one record and answers
// the first; a list read (GET) accepts an empty list and fails only on a
// negative count.
ServiceRead directRead(const ZyvWindowBase &w, const char *endpoint, net::FieldList fields, bool eventRead,
                       const ReaderTexts &texts)
{
    ServiceRead out;
    // Set before anything can fail, so the caller receives the expected kind of value in each
    // case: an object for an event read, an array for a list read.
    out.data = eventRead ? Json::object() : Json::array();
    try {
        const QString api = w.settings.apiPath("api");
        if (api.isEmpty())
            throw ReadFailure{QStringLiteral("apipath has no api address")};
        // Tests for null, not for empty: an appname set to an empty string passes this check.
        if (w.appname.isNull())
            throw ReadFailure{QStringLiteral("appname is not set")};
        if (w.timeout <= 0)
            throw ReadFailure{QStringLiteral("timeout is not set")};
        Call call;
        call.post = eventRead;
        call.url = api + QString::fromLatin1(endpoint);
        call.fields = std::move(fields);
        call.appname = w.appname;
        call.timeout = w.timeout;
        const Json answer = send(call);
        const double count = itemCount(answer, nullptr);
        // With itemCount 0, an event read ends in the unsuccessful text and {}, while a list read
        // succeeds with []. A count of -1 is unsuccessful for both.
        if (eventRead ? count > 0 : count >= 0) {
            const Json &body = bodyList(answer);
            // The count and the body come separately from the service, so itemCount 1 may arrive
            // with an empty list. Calling front() on an empty array is undefined behaviour, hence
            // the test.
            if (eventRead && body.empty())
                throw ReadFailure{QStringLiteral("the answer's body is empty")};
            // Copies the data out, since `answer` ends with this block. Further records of an
            // event read are dropped.
            out.data = eventRead ? body.front() : body;
            out.message = QString::fromUtf8(texts.success);
            out.success = true;
        } else {
            out.message = QString::fromUtf8(texts.unsuccessful);
        }
    } catch (const ReadFailure &f) {
        out.data = eventRead ? Json::object() : Json::array();
        out.message = QString::fromUtf8(texts.failurePrefix) + oneLine(f.text) + QStringLiteral("\n\n");
        out.success = false;
    }
    return out;
}

// The fields shared by the three list reads: one event, with isdeleted sent as "0".
net::FieldList listFields(const QString &event)
{
    return {{QStringLiteral("event"), event}, {QStringLiteral("isdeleted"), QStringLiteral("0")}};
}

} // namespace

bool HomeItem::f_checkInternetConnexion(const ZyvWindowBase &)
{
    net::RequestOptions options;
    // All three limits get the same value, so the total caps the probe at 5 seconds even when
    // connecting and waiting each use part of it.
    options.connectTimeoutMs = options.inactivityTimeoutMs = options.totalTimeoutMs = kProbeTimeoutMs;
    return net::HttpClient::head(probeAddress(), {}, options).ok();
}

ServiceRead HomeItem::f_fetchUserEventsByEmail(const QString &email, const QString &apiurl) const
{
    ServiceRead out;
    out.data = Json::object();
    try {
        Call call;
        call.post = true;
        // The file name is appended as is, so apiurl must end with a slash.
        call.url = apiurl + QStringLiteral("event_read.php");
        call.fields = {{QStringLiteral("email"), email},
                       {QStringLiteral("eventreader"), QStringLiteral("read-all-events-by-email")}};
        call.appname = appname;
        call.timeout = timeout;
        const Json answer = send(call);
        // Stands in for a missing itemCount, so an answer without that key means no events instead
        // of an error.
        const double none = 0;
        if (itemCount(answer, &none) > 0) {
            for (const Json &record : bodyList(answer)) {
                // find() on a value that is not an object just returns end(), so without this test
                // a stray text or number would be listed as NO-EVENT.
                if (!record.is_object())
                    throw ReadFailure{QStringLiteral("an entry of the answer's body is not a record")};
                const auto it = record.find("event");
                // Records without an event key share one NO-EVENT entry. Codes A, B, A give {A: A,
                // B: B}.
                const std::string code =
                    it == record.end() ? std::string("NO-EVENT") : records::jsonText(*it);
                // A code met again keeps its first place.
                out.data[code] = code;
            }
            out.message = QStringLiteral("User events fetched successfully\n\n");
            out.success = true;
        } else {
            out.message = QStringLiteral("No events found for this user\n\n");
        }
    } catch (const ReadFailure &f) {
        out.message =
            QStringLiteral("Error when fetching user events: ") + oneLine(f.text) + QStringLiteral("\n\n");
        out.success = false;
    }
    return out;
}

// Answers one event record, looked up with a user id. The eventreader value is passed to the
// service unchanged; f_getEventDataInit calls the same endpoint with an event code in place of the
// user id.
ServiceRead HomeItem::f_getEventData(const ZyvWindowBase &w, const QString &event, const QString &userid,
                                     const QString &eventreader)
{
    return directRead(w, "event_read.php",
                      {{QStringLiteral("event"), event},
                       {QStringLiteral("userid"), userid},
                       {QStringLiteral("eventreader"), eventreader}},
                      true, kEventTexts);
}

ServiceRead HomeItem::f_getEventDataInit(const ZyvWindowBase &w, const QString &event,
                                         const QString &eventcode, const QString &eventreader)
{
    return directRead(w, "event_read.php",
                      {{QStringLiteral("event"), event},
                       {QStringLiteral("eventcode"), eventcode},
                       {QStringLiteral("eventreader"), eventreader}},
                      true, kEventTexts);
}

// An event with no customer types is a success with an empty list, so callers must look at
// `success`, not at the size of the data, to detect a failure. The two list reads below behave the
// same way.
ServiceRead HomeItem::f_getCustTypeData(const ZyvWindowBase &w, const QString &event)
{
    return directRead(w, "custtype_read.php", listFields(event), false, kCustTypeTexts);
}

ServiceRead HomeItem::f_getOption1Data(const ZyvWindowBase &w, const QString &event)
{
    return directRead(w, "option1_read.php", listFields(event), false, kOption1Texts);
}

ServiceRead HomeItem::f_getGateData(const ZyvWindowBase &w, const QString &event)
{
    return directRead(w, "gate_read.php", listFields(event), false, kGateTexts);
}
