#pragma once
// Client of the service's submission actions. Each action is one form POST
// naming itself in `raison`, and returns the reply envelope: the answer as
// decoded (any JSON value), or on a failure in the client
// {"action": false, "message": ..., "body": []}. Never throws for a failed
// request; callers test `action` first. Keeps nothing between calls.
#include "modules/net/HttpClient.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

class ManifestationApi
{
public:
    using Json = nlohmann::ordered_json;
    // A form field: a text or number is sent as its text, a list as the key
    // repeated once per element, null not at all.
    using Params = std::vector<std::pair<QString, Json>>;

    enum class Action {
        readSubmissions,
        readSubmissionDetail,
        downloadSubmissionFile,
        sendNotification,
        sendBulkEmail,
        readStatistics,
        exportData,
        readCountries,
        readAxes,
        readTypes,
        readStatuses,
        updateSubmissionStatus,
        deleteSubmission,
        searchSubmissions,
        readSubmissionFile,
    };

    explicit ManifestationApi(const QString &apiUrl, const QString &appname, int timeout = 15);

    const QString apiurl;
    const QString appname;
    const int timeout;

    Json readSubmissions(const Json &eventid, const Json &event) const;
    Json readSubmissionDetail(const Json &submission_id) const;
    Json downloadSubmissionFile(const Json &submission_id) const;
    Json sendNotification(const Json &submission_id, const Json &subject, const Json &message) const;
    Json sendBulkEmail(const Json &submission_ids, const Json &subject, const Json &message) const;
    Json readStatistics(const Json &eventid) const;
    Json exportData(const Json &eventid, const Json &export_type) const;
    Json readCountries(const Json &eventid) const;
    Json readAxes(const Json &eventid) const;
    Json readTypes(const Json &eventid) const;
    Json readStatuses(const Json &eventid) const;
    Json updateSubmissionStatus(const Json &submission_id, const Json &status) const;
    Json deleteSubmission(const Json &submission_id) const;
    Json searchSubmissions(const Json &eventid, const Json &keyword) const;
    Json readSubmissionFile(const Json &eventid, const Json &submission_id) const;

    // Fetches `file_url` (no header of ours) into `destination`, whole or
    // not at all: a failure leaves no temporary file and an existing file
    // as it was. Redirects are followed, a content encoding is undone, the
    // body is capped at kMaxDocumentBytes; silence and a body that trickles
    // in (the client's low-speed rule) time out, a long transfer that keeps
    // going does not. `body` is the destination on success. `status`, when
    // given, receives the final status (0 when no answer came). A raised
    // `cancel` stops the transfer within about a second.
    Json downloadFile(const QString &file_url, const QString &destination, int *status = nullptr,
                      const net::CancelToken &cancel = {}) const;
    static constexpr qint64 kMaxDocumentBytes = 100LL * 1024 * 1024;

    // The body fields of `params`, in order, as they go out.
    static net::FieldList formFields(const Params &params);
    // The envelope of a failure in the client.
    static Json failure(const QString &message);
    // The message of a failed exchange: a time-out before the answer's head
    // is "Server timeout"; a connection failure before it, or a time-out
    // after it, "Connection error"; then the status, the JSON and the
    // client's own text.
    static QString failureMessage(const net::HttpResult &result);
    // The options of every action: the client's time-out for connecting and
    // for each wait, four times it for the whole exchange, and the JSON cap.
    static net::RequestOptions requestOptions(int timeout);
    static constexpr qint64 kMaxAnswerBytes = net::RequestOptions::kDefaultMaxBodyBytes;

private:
    Json call(Action action, std::vector<Json> values) const;
    Json _post(const QString &endpoint, const Params &params) const;
};
