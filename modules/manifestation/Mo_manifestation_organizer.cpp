#include "modules/manifestation/Mo_manifestation_organizer.h"

#include "modules/manifestation/OptionSets.h"
#include "modules/manifestation/SubmissionDocuments.h"
#include "modules/platform/FreeNames.h"
#include "modules/records/JsonText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <stdexcept>
#include <vector>

namespace
{

using Json = nlohmann::ordered_json;

// The names of the three lists written later into every folder.
const char *const kExports[] = {"export.pdf", "export.xlsx", "export.csv"};

QString makeWorkFolder(const QString &root, const QDateTime &start)
{
    if (!QDir().mkpath(root))
        throw std::runtime_error(QStringLiteral("le dossier %1 ne peut pas être créé")
                                     .arg(QDir::toNativeSeparators(root))
                                     .toStdString());
    const QString base =
        QStringLiteral("Manifestation_") + start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QDir dir(root);
    for (int n = 0; n < 10000; ++n) {
        const QString name = n ? QStringLiteral("%1_%2").arg(base).arg(n) : base;
        if (dir.exists(name))
            continue;
        if (dir.mkdir(name))
            return QDir::cleanPath(dir.filePath(name));
        if (!dir.exists(name))
            break;
    }
    throw std::runtime_error(QStringLiteral("le dossier de travail ne peut pas être créé dans %1")
                                 .arg(QDir::toNativeSeparators(root))
                                 .toStdString());
}

// resume.pdf -> resume_1.pdf; abstract -> abstract_1; .profile -> .profile_1.
QString numberedName(const QString &name, qint64 n)
{
    int dot = name.lastIndexOf(QLatin1Char('.'));
    int lead = 0;
    while (lead < name.size() && name[lead] == QLatin1Char('.'))
        ++lead;
    if (dot < lead)
        dot = -1;
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    return QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(ext);
}

// Folder state of one run: the spelling first used for each path and the
// names taken in each folder, the three lists included, both compared as a
// disk that ignores case would.
struct Tree {
    QHash<QString, QString> spelling;
    platform::TakenNames names;
    QSet<QString> listsKept; // folders whose list names are taken

    QString freeName(const QString &folder, const QString &name)
    {
        if (!listsKept.contains(folder)) {
            listsKept.insert(folder);
            for (const char *e : kExports)
                names.take(folder, QString::fromLatin1(e));
        }
        return names.takeFirstFree(folder, [&](qint64 n) { return n == 0 ? name : numberedName(name, n); });
    }
};

} // namespace

bool ManifestationOrganizer::copyDocument(const QString &source, const QString &destination, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isFile())
        return fail(QStringLiteral("not a regular file"));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(out.errorString());
    QByteArray buffer;
    while (!in.atEnd()) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
            break;
        if (out.write(buffer) != buffer.size())
            break;
    }
    bool ok = in.error() == QFileDevice::NoError && out.error() == QFileDevice::NoError && out.flush();
    ok = ok && out.setFileTime(info.lastModified(), QFileDevice::FileModificationTime) &&
         out.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
    const QString why = out.errorString();
    out.close();
    // The owner, group and other bits only: the "user" ones tell what the
    // running user may do, and would give write access back for root.
    const QFileDevice::Permissions bits = info.permissions() & QFileDevice::Permissions(0x7077);
    ok = ok && out.setPermissions(bits);
    if (!ok) {
        out.remove();
        return fail(why);
    }
    return true;
}

ManifestationOrganizer::Json ManifestationOrganizer::organize(const Json &submissions, const Json &db_options,
                                                              const Json &default_options,
                                                              const QString &source_folder,
                                                              const QString &destination_root,
                                                              const QStringList &arrangements) const
{
    const QString work = makeWorkFolder(destination_root, now ? now() : QDateTime::currentDateTime());
    const QDir source(source_folder);
    int success = 0;
    int errors = 0;
    Json missing = Json::array();
    struct FolderEntry {
        QString folder;
        Json ids = Json::array();
        Json rows = Json::array(); // positions in `submissions`
    };
    std::vector<FolderEntry> folders;
    QHash<QString, std::size_t> folderIndex;
    Tree tree;
    manifestation::NameClaims claims;

    const Json list = submissions.is_array() ? submissions : Json::array();
    const int total = static_cast<int>(list.size());
    int done = 0;
    for (const Json &record : list) {
        if (progress && done)
            progress(done, total);
        const std::size_t position = static_cast<std::size_t>(done);
        ++done;
        try {
            const Json *doc =
                record.is_object() && record.contains("doc_resume") ? &record["doc_resume"] : nullptr;
            if (doc && doc->is_null()) {
                missing.push_back("");
                ++errors;
                continue;
            }
            const QString docResume = manifestation::fieldText(record, "doc_resume");
            const QString name = manifestation::localDocumentName(docResume);
            if (name.isEmpty() || !claims.claim(name, docResume)) {
                ++errors;
                continue;
            }
            const QString sourceFile = source.filePath(name);
            const QFileInfo sourceInfo(sourceFile);
            if (sourceInfo.isSymLink() || !sourceInfo.isFile()) {
                missing.push_back(docResume.toStdString());
                ++errors;
                continue;
            }

            QString relative;
            bool failed = false;
            for (const QString &column : arrangements) {
                const std::string key = column.toStdString();
                QString value;
                if (manifestation::organiserTranslates(key)) {
                    const Json *field = manifestation::columnField(record, key);
                    const std::optional<Json> label =
                        manifestation::organiserLabel(key, field, db_options, default_options);
                    if (!label) {
                        failed = true;
                        break;
                    }
                    value = QString::fromStdString(records::jsonText(*label)).trimmed();
                } else {
                    value = manifestation::columnText(record, key);
                }
                const QString level = manifestation::folderLevelName(value, column);
                const QString wanted = relative.isEmpty() ? level : relative + '/' + level;
                const QString folded = platform::nameKey(wanted);
                auto it = tree.spelling.constFind(folded);
                if (it == tree.spelling.constEnd())
                    it = tree.spelling.insert(folded, wanted);
                relative = it.value();
            }
            if (failed) {
                ++errors;
                continue;
            }
            const QString folder = relative.isEmpty() ? work : QDir::cleanPath(work + '/' + relative);
            if (!QDir().mkpath(folder)) {
                ++errors;
                continue;
            }
            if (!folderIndex.contains(folder)) {
                folderIndex.insert(folder, folders.size());
                folders.push_back(FolderEntry{folder});
            }

            const QString target = tree.freeName(folder, name);
            if (!copyDocument(sourceFile, folder + '/' + target)) {
                ++errors;
                continue;
            }
            ++success;
            // Listed only once copied, so a folder's lists hold what it holds.
            FolderEntry &entry = folders[folderIndex.value(folder)];
            const Json *id = nullptr;
            if (record.contains("ID"))
                id = &record["ID"];
            else if (record.contains("id"))
                id = &record["id"];
            if (id && !id->is_null())
                entry.ids.push_back(*id);
            entry.rows.push_back(position);
        } catch (const std::exception &) {
            ++errors;
        }
    }
    if (progress)
        progress(total, total);

    Json body = Json::object();
    body["work_folder"] = work.toStdString();
    body["success"] = success;
    body["error"] = errors;
    body["missing_files"] = std::move(missing);
    Json entries = Json::array();
    for (FolderEntry &f : folders) {
        Json entry = Json::object();
        entry["folder"] = f.folder.toStdString();
        entry["submission_ids"] = std::move(f.ids);
        entry["submission_rows"] = std::move(f.rows);
        entries.push_back(std::move(entry));
    }
    body["folders"] = std::move(entries);
    Json out = Json::object();
    out["action"] = true;
    out["message"] =
        QStringLiteral("%1 fichiers organisés, %2 erreurs").arg(success).arg(errors).toStdString();
    out["body"] = std::move(body);
    return out;
}
