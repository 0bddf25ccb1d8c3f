#pragma once
// Sorts copies of the submissions' documents into a dated tree of folders
// named after chosen columns. Reads only the documents folder, writes only
// inside its own work folder.
#include "modules/net/CancelFlag.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>

class ManifestationOrganizer
{
public:
    using Json = nlohmann::ordered_json;

    // Local time at the start of a run; tests give a fixed one.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Called after each submission with the count handled and the total.
    std::function<void(int done, int total)> progress;
    // Raised: the run stops before the next submission and returns what it
    // did; the submissions not reached are not counted.
    net::CancelToken cancel;

    // {"action": true, "message": "N fichiers organisés, M erreurs",
    //  "body": {work_folder, success, error, missing_files, folders}}; each
    // folder entry lists the submissions copied into it by identifier
    // (`submission_ids`) and by position in `submissions` (`submission_rows`).
    // Throws std::runtime_error when the work folder cannot be made.
    Json organize(const Json &submissions, const Json &db_options, const Json &default_options,
                  const QString &source_folder, const QString &destination_root,
                  const QStringList &arrangements) const;

    // Copies a regular file (never a link) to a path where nothing exists
    // yet, with its times and permission bits, through a temporary file in
    // the same folder that takes the final name only once whole: a copy that
    // fails, or a program killed during it, leaves nothing under that name.
    // False with *error otherwise.
    static bool copyDocument(const QString &source, const QString &destination, QString *error = nullptr);
};
