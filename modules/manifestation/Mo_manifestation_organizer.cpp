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
#include <QTemporaryFile>

#include <optional>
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
// The stem is cut so that the name still fits the file system's limit.
QString numberedName(const QString &name, qint64 n)
{
    int dot = name.lastIndexOf(QLatin1Char('.'));
    int lead = 0;
    while (lead < name.size() && name[lead] == QLatin1Char('.'))
        ++lead;
    if (dot < lead)
        dot = -1;
    QString stem = dot < 0 ? name : name.left(dot);
    QString ext = dot < 0 ? QString() : name.mid(dot);
    const QString mark = QStringLiteral("_%1").arg(n);
    int room = platform::kMaxNameBytes - mark.toUtf8().size() - ext.toUtf8().size();
    if (room < 1) { // no room left beside the extension: the number ends the name
        stem = name;
        ext.clear();
        room = platform::kMaxNameBytes - mark.toUtf8().size();
    }
    return platform::cutToUtf8Bytes(stem, room) + mark + ext;
}

// Folder state of one run: the spelling first used for each path and the
// names taken in each folder, the three lists included, both compared as a
// disk that ignores case would.
struct Tree {
    QHash<QString, QString> spelling;
    platform::TakenNames names;
    QSet<QString> listsKept; // folders whose list names are taken

    // The path as first spelled, `wanted` when it is new.
    QString spelled(const QString &wanted)
    {
        const QString folded = platform::nameKey(wanted);
        auto it = spelling.constFind(folded);
        if (it == spelling.constEnd())
            it = spelling.insert(folded, wanted);
        return it.value();
    }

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

// The text naming a column's folder: the label of a translated column, the
// field's own text otherwise; none when the label is missing.
std::optional<QString> columnValue(const Json &record, const QString &column, const Json &db_options,
                                   const Json &default_options)
{
    const std::string key = column.toStdString();
    if (!manifestation::organiserTranslates(key))
        return manifestation::columnText(record, key);
    const std::optional<Json> label = manifestation::organiserLabel(
        key, manifestation::columnField(record, key), db_options, default_options);
    if (!label)
        return std::nullopt;
    return QString::fromStdString(records::jsonText(*label)).trimmed();
}

// The record's identifier: its ID when it has that key, else its id; null
// when it has neither.
const Json *identifier(const Json &record)
{
    if (record.contains("ID"))
        return &record["ID"];
    if (record.contains("id"))
        return &record["id"];
    return nullptr;
}

struct Document {
    QString name; // the local document name
    QString path; // its file in the source folder
};

struct FolderEntry {
    QString folder;
    Json ids = Json::array();
    Json rows = Json::array(); // positions in `submissions`
};

// One organisation: the copies into the work folder and what the result
// reports of them. Each submission counts once, as a success or an error.
class Run
{
public:
    Run(const QString &work, const QString &source_folder, const Json &db_options,
        const Json &default_options, const QStringList &arrangements)
        : m_work(work), m_source(source_folder), m_dbOptions(db_options), m_defaultOptions(default_options),
          m_arrangements(arrangements)
    {
    }

    // Copies the document of the submission at `position` into its folder.
    void add(const Json &record, std::size_t position)
    {
        const std::optional<Document> document = sourceDocument(record);
        if (!document)
            return fail();
        const std::optional<QString> relative = relativeFolder(record);
        if (!relative)
            return fail();
        const QString folder = relative->isEmpty() ? m_work : QDir::cleanPath(m_work + '/' + *relative);
        if (!QDir().mkpath(folder))
            return fail();
        const std::size_t index = entryIndex(folder);
        const QString target = m_tree.freeName(folder, document->name);
        if (!ManifestationOrganizer::copyDocument(document->path, folder + '/' + target))
            return fail();
        ++m_success;
        // Listed only once copied, so a folder's lists hold what it holds.
        FolderEntry &entry = m_folders[index];
        const Json *id = identifier(record);
        if (id && !id->is_null())
            entry.ids.push_back(*id);
        entry.rows.push_back(position);
    }

    void fail() { ++m_errors; }

    // The organisation result; the run is spent.
    Json result()
    {
        Json body = Json::object();
        body["work_folder"] = m_work.toStdString();
        body["success"] = m_success;
        body["error"] = m_errors;
        body["missing_files"] = std::move(m_missing);
        Json entries = Json::array();
        for (FolderEntry &f : m_folders) {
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
            QStringLiteral("%1 fichiers organisés, %2 erreurs").arg(m_success).arg(m_errors).toStdString();
        out["body"] = std::move(body);
        return out;
    }

private:
    // The submission's document in the source folder; none when it names
    // none, when its local name belongs to another document name, or when
    // the file is not there (then listed as missing).
    std::optional<Document> sourceDocument(const Json &record)
    {
        const Json *doc =
            record.is_object() && record.contains("doc_resume") ? &record["doc_resume"] : nullptr;
        if (doc && doc->is_null()) {
            m_missing.push_back("");
            return std::nullopt;
        }
        const QString docResume = manifestation::fieldText(record, "doc_resume");
        const QString name = manifestation::localDocumentName(docResume);
        if (name.isEmpty() || !m_claims.claim(name, docResume))
            return std::nullopt;
        Document document{name, m_source.filePath(name)};
        const QFileInfo info(document.path);
        if (info.isSymLink() || !info.isFile()) {
            m_missing.push_back(docResume.toStdString());
            return std::nullopt;
        }
        return document;
    }

    // The submission's folder below the work folder, one level per chosen
    // column (empty for none); none when a label is missing.
    std::optional<QString> relativeFolder(const Json &record)
    {
        QString relative;
        for (const QString &column : m_arrangements) {
            const std::optional<QString> value = columnValue(record, column, m_dbOptions, m_defaultOptions);
            if (!value)
                return std::nullopt;
            const QString level = manifestation::folderLevelName(*value, column);
            relative = m_tree.spelled(relative.isEmpty() ? level : relative + '/' + level);
        }
        return relative;
    }

    // The position of the folder's entry, added on its first use.
    std::size_t entryIndex(const QString &folder)
    {
        auto it = m_folderIndex.constFind(folder);
        if (it == m_folderIndex.constEnd()) {
            it = m_folderIndex.insert(folder, m_folders.size());
            m_folders.push_back(FolderEntry{folder});
        }
        return it.value();
    }

    const QString m_work;
    const QDir m_source;
    const Json &m_dbOptions;
    const Json &m_defaultOptions;
    const QStringList &m_arrangements;
    int m_success = 0;
    int m_errors = 0;
    Json m_missing = Json::array();
    std::vector<FolderEntry> m_folders;
    QHash<QString, std::size_t> m_folderIndex;
    Tree m_tree;
    manifestation::NameClaims m_claims;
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
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        return fail(QStringLiteral("%1 exists already").arg(QDir::toNativeSeparators(destination)));
    // A short name of its own, whatever the length of the final one.
    QTemporaryFile out(QFileInfo(destination).dir().filePath(QStringLiteral(".copy-XXXXXX")));
    if (!out.open())
        return fail(out.errorString());
    const QString temporary = out.fileName(); // a file on disk, named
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
    QString why = out.errorString();
    out.close();
    // The owner, group and other bits only: the "user" ones tell what the
    // running user may do, and would give write access back for root.
    const QFileDevice::Permissions bits = info.permissions() & QFileDevice::Permissions(0x7077);
    ok = ok && QFile::setPermissions(temporary, bits);
    // Never over a file that came meanwhile: the rename refuses an existing name.
    if (ok && !QFile::rename(temporary, destination)) {
        ok = false;
        why = QStringLiteral("cannot rename to %1").arg(QDir::toNativeSeparators(destination));
    }
    if (!ok)
        return fail(why); // the temporary file goes with `out`
    out.setAutoRemove(false);
    return true;
}

ManifestationOrganizer::Json ManifestationOrganizer::organize(const Json &submissions, const Json &db_options,
                                                              const Json &default_options,
                                                              const QString &source_folder,
                                                              const QString &destination_root,
                                                              const QStringList &arrangements) const
{
    Run run(makeWorkFolder(destination_root, now ? now() : QDateTime::currentDateTime()), source_folder,
            db_options, default_options, arrangements);
    static const Json none = Json::array();
    const Json &list = submissions.is_array() ? submissions : none;
    const int total = static_cast<int>(list.size());
    for (int done = 0; done < total; ++done) {
        if (progress && done)
            progress(done, total);
        if (net::isCancelled(cancel))
            return run.result();
        try {
            run.add(list[static_cast<std::size_t>(done)], static_cast<std::size_t>(done));
        } catch (const std::exception &) {
            run.fail();
        }
    }
    if (progress)
        progress(total, total);
    return run.result();
}
