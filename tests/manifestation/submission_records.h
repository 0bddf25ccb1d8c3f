#pragma once
// Submission records for the tests of the core and of the window: a
// submission with its document field or with given fields, the document
// requests the stand-in saw, and the names a documents folder holds.
#include "common/StandinProcess.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <string>

namespace submission_records
{

using Json = nlohmann::ordered_json;

inline const QString kDocs = QStringLiteral("/ressources/manifestation/EVT2025/document/");

// A submission; a discarded `doc` leaves its document field out.
inline Json record(int id, const Json &doc, const char *ref = "REF")
{
    Json r = Json::object();
    r["ID"] = id;
    r["submissionref"] = ref;
    r["nom"] = "Nom " + std::to_string(id);
    if (!doc.is_discarded())
        r["doc_resume"] = doc;
    return r;
}

// A referenced submission with these fields.
inline Json sub(const Json &fields)
{
    Json r = Json::object({{"submissionref", "R"}});
    for (auto it = fields.begin(); it != fields.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

inline QStringList documentRequests(const StandinProcess &standin)
{
    QStringList out;
    for (const Json &e : standin.journal()) {
        const QString raw = QString::fromStdString(e.value("raw_path", std::string()));
        if (raw.startsWith(QStringLiteral("/ressources/manifestation/")))
            out << raw;
    }
    return out;
}

// Names in a folder, temporary files included.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace submission_records
