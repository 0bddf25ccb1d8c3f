/*
 * Walks the loaded rows in order and fetches the document each one names, one request at a time,
 * through the service client. A name must pass localDocumentName and then the NameClaims of this
 * run before anything is sent. Unanswered requests in a row add up until the limit ends all
 * sending.
 */
#include "modules/manifestation/SubmissionsDownload.h"

#include "modules/manifestation/Mo_manifestation_api.h"
#include "modules/manifestation/SubmissionDocuments.h"
#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"

#include <QDir>

namespace manifestation
{

DownloadCount downloadDocuments(const RecordTable &rows, const ManifestationApi &api,
                                const QString &ressourcesUrl, const QString &eventCode, const QString &folder,
                                const std::function<void(int row, int rows)> &progress,
                                const net::CancelToken &cancel)
{
    DownloadCount count;
    const QDir dir(folder);
    int unreachable = 0;
    NameClaims claims;
    const std::size_t total = rows.rowCount();
    for (std::size_t row = 0; row < total; ++row) {
        if (progress)
            progress(int(row + 1), int(total));
        if (net::isCancelled(cancel))
            break;
        const nlohmann::ordered_json *doc = rows.cell(row, "doc_resume");
        const QString docResume = doc ? QString::fromStdString(records::jsonText(*doc)).trimmed() : QString();
        const QString name = localDocumentName(docResume);
        // Once the limit is reached no request can reset the counter, so the rows left all end
        // here as errors.
        if (name.isEmpty() || !claims.claim(name, docResume) || unreachable >= kUnreachableLimit) {
            ++count.errors;
            continue;
        }
        int status = 0;
        const nlohmann::ordered_json result = api.downloadFile(
            documentAddress(ressourcesUrl, eventCode, docResume), dir.filePath(name), &status, cancel);
        // A status above 0, even 404, proves that the service answers: two unanswered requests
        // followed by a 404 put the counter back to 0.
        unreachable = status > 0 ? 0 : unreachable + 1;
        if (result.value("action", false) == true)
            ++count.fetched;
        else if (net::isCancelled(cancel))
            break; // stopped, not failed
        else
            ++count.errors;
    }
    return count;
}

} // namespace manifestation
