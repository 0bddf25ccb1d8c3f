#pragma once
// The download of the submissions' documents: the `doc_resume` of every
// loaded submission, fetched from the event's documents into the local
// documents folder, all or nothing per document. The submissions window
// shows the counts.
#include "modules/net/CancelFlag.h"

#include <QString>

#include <functional>

class ManifestationApi;
class RecordTable;

namespace manifestation
{

// After this many failures in a row to reach the service, the download sends
// nothing more and counts the remaining rows as errors.
constexpr int kUnreachableLimit = 3;

struct DownloadCount {
    int fetched = 0;
    int errors = 0;
};

// Every row of `rows` in order: a document whose name cannot be a local file
// name, or whose name another document of the run already took, is an error
// and sends nothing; the others are fetched from the event's documents under
// `ressourcesUrl` into `folder`. `progress` is called before each row with
// the row (1-based) and the count; it may be called on any thread the
// download runs on. A raised `cancel` stops the document under way within
// about a second and sends nothing more; a document it stopped and the rows
// not reached are not counted.
DownloadCount downloadDocuments(const RecordTable &rows, const ManifestationApi &api,
                                const QString &ressourcesUrl, const QString &eventCode, const QString &folder,
                                const std::function<void(int row, int rows)> &progress = {},
                                const net::CancelToken &cancel = {});

} // namespace manifestation
