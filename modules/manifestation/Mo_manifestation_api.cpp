/*
 * Turns each submission action into a form POST and its outcome into one JSON value. A public
 * method hands its arguments to call(), which finds the action's line in kActions, pairs the
 * values with the field names by position and passes them to _post(); that adds the authentication
 * headers, sends the form and decodes the answer. downloadFile() goes its own way, straight to a
 * file. On both paths failures and standard exceptions end in the envelope of failure(), so
 * callers have one form of error to handle.
 */
#include "modules/manifestation/Mo_manifestation_api.h"

#include "modules/auth/auth_headers.h"
#include "modules/net/Json.h"
#include "modules/records/JsonText.h"

#include <exception>
#include <initializer_list>

namespace
{

using Action = ManifestationApi::Action;

// One line of the table that drives call(). The initializer_list does not own its names; they last
// because kActions has static storage.
struct ActionSpec {
    Action action;
    const char *endpoint;
    const char *raison;
    std::initializer_list<const char *> fields; // after `raison`, in order
};

const char kApi[] = "api_manifestation.php";

// The service's submission actions, in the order the class declares them.
const ActionSpec kActions[] = {
    {Action::readSubmissions, kApi, "submissions_read_all", {"eventid", "event"}},
    {Action::readSubmissionDetail, kApi, "manifestation_submission_detail", {"submission_id"}},
    {Action::downloadSubmissionFile, kApi, "manifestation_submission_download", {"submission_id"}},
    {Action::sendNotification,
     kApi,
     "manifestation_notification_send",
     {"submission_id", "subject", "message"}},
    {Action::sendBulkEmail, kApi, "manifestation_email_bulk", {"submission_ids", "subject", "message"}},
    {Action::readStatistics, kApi, "manifestation_statistics_read", {"eventid"}},
    {Action::exportData, kApi, "manifestation_export", {"eventid", "export_type"}},
    {Action::readCountries, kApi, "manifestation_country_read", {"eventid"}},
    {Action::readAxes, kApi, "manifestation_axis_read", {"eventid"}},
    {Action::readTypes, kApi, "manifestation_type_read", {"eventid"}},
    {Action::readStatuses, kApi, "manifestation_status_read", {"eventid"}},
    {Action::updateSubmissionStatus, kApi, "manifestation_status_update", {"submission_id", "status"}},
    {Action::deleteSubmission, kApi, "manifestation_submission_delete", {"submission_id"}},
    {Action::searchSubmissions, kApi, "manifestation_submission_search", {"eventid", "keyword"}},
    {Action::readSubmissionFile,
     "manifestation.php",
     "manifestation_file_read",
     {"eventid", "submission_id"}},
};

// An enumerator added without its line in kActions would fall through to the first entry and be
// sent as submissions_read_all, so add both together.
const ActionSpec &spec(Action action)
{
    for (const ActionSpec &s : kActions)
        if (s.action == action)
            return s;
    return kActions[0]; // every enumerator has its line above
}

QString valueText(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(records::jsonText(value));
}

} // namespace

ManifestationApi::ManifestationApi(const QString &apiUrl, const QString &appname_, int timeout_)
    : apiurl(apiUrl), appname(appname_), timeout(timeout_)
{
}

// {"submission_ids": [4, 7], "subject": null} goes out as submission_ids=4, submission_ids=7 and
// no subject. An empty list sends nothing either, just like null.
net::FieldList ManifestationApi::formFields(const Params &params)
{
    net::FieldList out;
    for (const auto &[key, value] : params) {
        if (value.is_null())
            continue;
        if (value.is_array()) {
            // Only a null standing as the whole value is dropped; a null inside a list still goes
            // out as a field.
            for (const Json &element : value)
                out.emplace_back(key, valueText(element));
            continue;
        }
        out.emplace_back(key, valueText(value));
    }
    return out;
}

// Carries the same three keys as the success envelope of downloadFile(), so a caller can read
// "message" and "body" without first checking that they exist.
ManifestationApi::Json ManifestationApi::failure(const QString &message)
{
    Json out = Json::object();
    out["action"] = false;
    out["message"] = message.toStdString();
    out["body"] = Json::array();
    return out;
}

QString ManifestationApi::failureMessage(const net::HttpResult &r)
{
    // A status above 0 shows that the answer's head arrived. A time-out with status 0 reads
    // "Server timeout", while one with status 200, where the body stalled, reads "Connection
    // error".
    const bool headCame = r.status > 0;
    switch (r.error) {
    case net::HttpErrorKind::Timeout:
        return headCame ? QStringLiteral("Connection error") : QStringLiteral("Server timeout");
    case net::HttpErrorKind::Connection:
        return headCame ? r.message : QStringLiteral("Connection error");
    case net::HttpErrorKind::HttpStatus:
        return QStringLiteral("HTTP error: ") + r.message;
    case net::HttpErrorKind::InvalidJson:
        return QStringLiteral("Invalid JSON response");
    default:
        return r.message;
    }
}

// With the constructor's default of 15 seconds, a whole exchange may last up to 60.
net::RequestOptions ManifestationApi::requestOptions(int timeout)
{
    // The client's own defaults for answers read in memory: a total deadline of
    // four times the time-out and the JSON answer cap.
    return net::RequestOptions::seconds(timeout);
}

ManifestationApi::Json ManifestationApi::_post(const QString &endpoint, const Params &params) const
{
    try {
        // Built at every call: a token stored or removed meanwhile counts.
        const net::HeaderList headers = get_auth_headers(appname);
        // The endpoint is appended with no separator, so apiurl must already end with its slash.
        net::HttpResult r = net::HttpClient::postForm(apiurl + endpoint, formFields(params), headers,
                                                      requestOptions(timeout));
        // A failed exchange is judged before its status: a 500 whose body
        // stalled is a broken connection, not an answer.
        if (!r.ok() || !r.failOnStatus())
            return failure(failureMessage(r));
        net::JsonParse parsed = net::parseJson(r.body);
        // Only text that is not JSON is refused here; the decoded value is not checked to be an
        // object or to hold "action".
        if (parsed.status == net::JsonParse::NotJson)
            return failure(QStringLiteral("Invalid JSON response"));
        // A member of a local is not moved implicitly on return; without std::move the whole
        // answer would be copied.
        return std::move(parsed.value);
    } catch (const CredentialStoreError &e) {
        // Caught ahead of std::exception so that the credential store's own message() reaches the
        // caller.
        return failure(e.message());
    } catch (const std::exception &e) {
        return failure(QString::fromUtf8(e.what()));
    }
}

ManifestationApi::Json ManifestationApi::downloadFile(const QString &file_url, const QString &destination,
                                                      int *status, const net::CancelToken &cancel) const
{
    // Set before anything can fail, so an exception during the transfer leaves 0 and not the
    // caller's old value.
    if (status)
        *status = 0;
    try {
        net::RequestOptions options = net::RequestOptions::seconds(timeout);
        // Lifts the total deadline that seconds() sets: a large document may take longer than four
        // time-outs as long as data keeps coming.
        options.totalTimeoutMs = 0;
        options.followRedirects = true;
        options.maxBodyBytes = kMaxDocumentBytes;
        options.cancel = cancel;
        // The header list is empty on purpose: file_url may name another host, and the
        // authentication headers must not go there.
        const net::HttpResult r = net::HttpClient::download(file_url, net::HeaderList(), destination,
                                                            net::DownloadOptions(), options);
        // Written before the outcome is judged, so the caller also learns the status of a download
        // that failed.
        if (status)
            *status = r.status;
        if (!r.ok())
            return failure(failureMessage(r));
        Json out = Json::object();
        out["action"] = true;
        out["message"] = "Téléchargement terminé";
        out["body"] = destination.toStdString();
        return out;
    } catch (const std::exception &e) {
        return failure(QString::fromUtf8(e.what()));
    }
}

// Pairs values with the field names of the action's line by position. searchSubmissions(12, null)
// sends raison=manifestation_submission_search and eventid=12, and formFields() drops the null
// keyword.
ManifestationApi::Json ManifestationApi::call(Action action, std::vector<Json> values) const
{
    const ActionSpec &s = spec(action);
    Params params;
    params.emplace_back(QStringLiteral("raison"), s.raison);
    std::size_t i = 0;
    // A field with no value left becomes null and so is not sent; values beyond the last field are
    // ignored. Each value is moved out once, which is fine since the vector is call()'s own copy.
    for (const char *field : s.fields)
        params.emplace_back(QString::fromLatin1(field), i < values.size() ? std::move(values[i++]) : Json());
    return _post(QString::fromLatin1(s.endpoint), params);
}

using Json = ManifestationApi::Json;

// Here and in the methods below, the order in the braces must match the fields of the action's
// line in kActions; a swap would compile and send values under the wrong names.
Json ManifestationApi::readSubmissions(const Json &eventid, const Json &event) const
{
    return call(Action::readSubmissions, {eventid, event});
}
Json ManifestationApi::readSubmissionDetail(const Json &submission_id) const
{
    return call(Action::readSubmissionDetail, {submission_id});
}
// Returns the service's JSON answer and writes no file; downloadFile() is the one that stores a
// document.
Json ManifestationApi::downloadSubmissionFile(const Json &submission_id) const
{
    return call(Action::downloadSubmissionFile, {submission_id});
}
Json ManifestationApi::sendNotification(const Json &submission_id, const Json &subject,
                                        const Json &message) const
{
    return call(Action::sendNotification, {submission_id, subject, message});
}
// An array of ids stays one value in the braces and becomes one submission_ids field per id; a
// single id goes out as one field.
Json ManifestationApi::sendBulkEmail(const Json &submission_ids, const Json &subject,
                                     const Json &message) const
{
    return call(Action::sendBulkEmail, {submission_ids, subject, message});
}
// A null eventid is left out of the form, which then carries raison alone; the same holds for the
// other reads that take only an eventid.
Json ManifestationApi::readStatistics(const Json &eventid) const
{
    return call(Action::readStatistics, {eventid});
}
Json ManifestationApi::exportData(const Json &eventid, const Json &export_type) const
{
    return call(Action::exportData, {eventid, export_type});
}
Json ManifestationApi::readCountries(const Json &eventid) const
{
    return call(Action::readCountries, {eventid});
}
Json ManifestationApi::readAxes(const Json &eventid) const
{
    return call(Action::readAxes, {eventid});
}
Json ManifestationApi::readTypes(const Json &eventid) const
{
    return call(Action::readTypes, {eventid});
}
Json ManifestationApi::readStatuses(const Json &eventid) const
{
    return call(Action::readStatuses, {eventid});
}
// The status is passed on as given, with no check against the values readStatuses() returns.
Json ManifestationApi::updateSubmissionStatus(const Json &submission_id, const Json &status) const
{
    return call(Action::updateSubmissionStatus, {submission_id, status});
}
// The request goes out at once; asking the user for confirmation is up to the caller.
Json ManifestationApi::deleteSubmission(const Json &submission_id) const
{
    return call(Action::deleteSubmission, {submission_id});
}
Json ManifestationApi::searchSubmissions(const Json &eventid, const Json &keyword) const
{
    return call(Action::searchSubmissions, {eventid, keyword});
}
// The one action sent to manifestation.php instead of kApi; the endpoint comes from its line in
// kActions, so nothing differs here.
Json ManifestationApi::readSubmissionFile(const Json &eventid, const Json &submission_id) const
{
    return call(Action::readSubmissionFile, {eventid, submission_id});
}
