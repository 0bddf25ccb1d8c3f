#include "modules/records/XlsxReader.h"

#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{

using Json = RecordTable::Record;

const QString kWorkbookFallback = QStringLiteral("xl/workbook.xml");

struct Relationship {
    QString type;
    QString target; // resolved path inside the archive
};

// "xl" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml"; "/xl/..." is from the root.
QString resolvePart(const QString &baseDir, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + QLatin1Char('/') + target);
}

QString dirOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString relsOf(const QString &part)
{
    const QString dir = dirOf(part);
    const QString name = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/") + name +
           QStringLiteral(".rels");
}

// Cell texts encode characters XML cannot hold as _xHHHH_.
QString decodeEscapes(const QString &s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('_') && i + 6 < s.size() && s.at(i + 1) == QLatin1Char('x') &&
            s.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(s.at(i));
    }
    return out;
}

// Concatenated <t> texts of a rich or plain string element (<si>, <is>),
// leaving out phonetic runs; the reader stands on the element's start.
QString readStringItem(QXmlStreamReader &xml)
{
    const QString element = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == element)
                break;
        }
    }
    return decodeEscapes(text);
}

// "AB12" -> 27 (0-based column); -1 when the reference has no letters.
int columnOfReference(const QStringRef &ref)
{
    int col = 0;
    int letters = 0;
    for (const QChar ch : ref) {
        const ushort u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        col = col * 26 + (u - 'A' + 1);
        ++letters;
        if (col > 1 << 20)
            return -1;
    }
    return letters ? col - 1 : -1;
}

int rowOfReference(const QStringRef &ref)
{
    int i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok && row > 0 ? row - 1 : -1;
}

Json numberValue(double d)
{
    if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
        return Json(static_cast<std::int64_t>(d));
    return Json(d);
}

struct SheetRow {
    int index = 0;
    std::vector<std::pair<int, Json>> cells; // (column, value)
};

} // namespace

struct XlsxReader::Impl {
    QByteArray data; // the archive bytes; the zip reads from them
    zip_t *zip = nullptr;
    std::vector<std::string> names;
    std::vector<QString> sheetParts;
    QString sharedStringsPart;
    bool sharedLoaded = false;
    std::vector<std::string> shared;

    ~Impl()
    {
        if (zip)
            zip_discard(zip);
    }

    bool has(const QString &part) const
    {
        return zip && zip_name_locate(zip, part.toUtf8().constData(), 0) >= 0;
    }

    bool read(const QString &part, QByteArray *out, QString *error) const
    {
        const zip_int64_t index = zip_name_locate(zip, part.toUtf8().constData(), 0);
        if (index < 0) {
            *error = QStringLiteral("Le classeur Excel est incomplet (partie %1 absente).").arg(part);
            return false;
        }
        zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) {
            *error = QStringLiteral("Le classeur Excel est illisible : %1")
                         .arg(QString::fromUtf8(zip_strerror(zip)));
            return false;
        }
        out->clear();
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            out->append(buffer, static_cast<int>(n));
        const bool ok = n == 0;
        if (!ok)
            *error = QStringLiteral("Le classeur Excel est illisible : %1")
                         .arg(QString::fromUtf8(zip_file_strerror(file)));
        zip_fclose(file);
        return ok;
    }

    // Id -> relationship, targets resolved against the part's folder.
    bool relationships(const QString &part, QHash<QString, Relationship> *rels, QString *error) const
    {
        const QString relsPart = relsOf(part);
        if (!has(relsPart))
            return true;
        QByteArray bytes;
        if (!read(relsPart, &bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                const auto a = xml.attributes();
                QString target = a.value(QLatin1String("Target")).toString();
                if (a.value(QLatin1String("TargetMode")) != QLatin1String("External"))
                    target = resolvePart(dirOf(part), target);
                rels->insert(a.value(QLatin1String("Id")).toString(),
                             {a.value(QLatin1String("Type")).toString(), target});
            }
        }
        if (xml.hasError()) {
            *error = QStringLiteral("Le classeur Excel est endommagé (%1).").arg(relsPart);
            return false;
        }
        return true;
    }

    bool loadShared(QString *error)
    {
        if (sharedLoaded)
            return true;
        if (sharedStringsPart.isEmpty() || !has(sharedStringsPart)) {
            sharedLoaded = true;
            return true;
        }
        QByteArray bytes;
        if (!read(sharedStringsPart, &bytes, error))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared.push_back(readStringItem(xml).toStdString());
        }
        if (xml.hasError()) {
            shared.clear();
            *error = QStringLiteral("Le classeur Excel est endommagé (textes partagés).");
            return false;
        }
        sharedLoaded = true;
        return true;
    }
};

XlsxReader::XlsxReader() : d(new Impl) {}

XlsxReader::~XlsxReader() = default;

const std::vector<std::string> &XlsxReader::sheetNames() const
{
    return d->names;
}

bool XlsxReader::open(const QString &path, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    d.reset(new Impl);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err = QStringLiteral("Impossible d'ouvrir le fichier %1 : %2")
                  .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    d->data = file.readAll();
    file.close();

    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *source =
        zip_source_buffer_create(d->data.constData(), static_cast<zip_uint64_t>(d->data.size()), 0, &zerr);
    if (source)
        d->zip = zip_open_from_source(source, ZIP_RDONLY, &zerr);
    if (!d->zip) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&zerr);
        err = QStringLiteral("Le fichier %1 n'est pas un classeur Excel (.xlsx) lisible.")
                  .arg(QDir::toNativeSeparators(path));
        return false;
    }
    zip_error_fini(&zerr);

    QHash<QString, Relationship> rootRels;
    if (!d->relationships(QString(), &rootRels, &err))
        return false;
    QString workbookPart = kWorkbookFallback;
    for (const auto &rel : rootRels)
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.target;
    if (!d->has(workbookPart)) {
        err = QStringLiteral("Le fichier %1 n'est pas un classeur Excel (.xlsx) lisible.")
                  .arg(QDir::toNativeSeparators(path));
        return false;
    }

    QHash<QString, Relationship> rels;
    if (!d->relationships(workbookPart, &rels, &err))
        return false;
    for (const auto &rel : rels)
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            d->sharedStringsPart = rel.target;
    if (d->sharedStringsPart.isEmpty())
        d->sharedStringsPart = resolvePart(dirOf(workbookPart), QStringLiteral("sharedStrings.xml"));

    QByteArray bytes;
    if (!d->read(workbookPart, &bytes, &err))
        return false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        QString name;
        QString relId;
        for (const auto &a : xml.attributes()) {
            if (a.name() == QLatin1String("name") && a.namespaceUri().isEmpty())
                name = a.value().toString();
            else if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                relId = a.value().toString();
        }
        const QString part =
            rels.contains(relId)
                ? rels.value(relId).target
                : resolvePart(dirOf(workbookPart),
                              QStringLiteral("worksheets/sheet%1.xml").arg(d->names.size() + 1));
        d->names.push_back(name.toStdString());
        d->sheetParts.push_back(part);
    }
    if (xml.hasError()) {
        d->names.clear();
        d->sheetParts.clear();
        err = QStringLiteral("Le classeur Excel est endommagé (liste des feuilles).");
        return false;
    }
    return true;
}

bool XlsxReader::readSheet(const std::string &sheetName, RecordTable *table, QString *error) const
{
    QString dummy;
    QString &err = error ? *error : dummy;
    const auto it = std::find(d->names.begin(), d->names.end(), sheetName);
    if (!d->zip || it == d->names.end()) {
        err = QStringLiteral("La feuille « %1 » est introuvable dans le classeur.")
                  .arg(QString::fromStdString(sheetName));
        return false;
    }
    const QString part = d->sheetParts[static_cast<std::size_t>(it - d->names.begin())];
    if (!d->loadShared(&err))
        return false;
    QByteArray bytes;
    if (!d->read(part, &bytes, &err))
        return false;

    std::vector<SheetRow> rows;
    QXmlStreamReader xml(bytes);
    int rowIndex = -1;
    int col = -1;
    bool inSheetData = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("sheetData"))
            inSheetData = false;
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("sheetData")) {
            inSheetData = true;
        } else if (inSheetData && name == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int n = r.toInt(&ok);
            rowIndex = ok && n > 0 ? n - 1 : rowIndex + 1;
            col = -1;
            rows.push_back({rowIndex, {}});
        } else if (inSheetData && name == QLatin1String("c")) {
            const auto attrs = xml.attributes();
            const auto ref = attrs.value(QLatin1String("r"));
            const int refCol = ref.isEmpty() ? -1 : columnOfReference(ref);
            col = refCol >= 0 ? refCol : col + 1;
            if (rows.empty()) { // a cell outside any row element
                const int refRow = ref.isEmpty() ? -1 : rowOfReference(ref);
                rowIndex = refRow >= 0 ? refRow : rowIndex + 1;
                rows.push_back({rowIndex, {}});
            }
            const QString type = attrs.value(QLatin1String("t")).toString();
            QString value;
            bool hasValue = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    value = readStringItem(xml);
                    hasValue = true;
                } else {
                    xml.skipCurrentElement(); // formula, extensions
                }
            }
            if (!hasValue)
                continue;
            Json cell;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qulonglong idx = value.trimmed().toULongLong(&ok);
                if (!ok || idx >= d->shared.size()) {
                    err = QStringLiteral("Le classeur Excel est endommagé (texte partagé %1 absent).")
                              .arg(value);
                    return false;
                }
                cell = d->shared[idx];
            } else if (type == QLatin1String("inlineStr")) {
                cell = value.toStdString();
            } else if (type == QLatin1String("str") || type == QLatin1String("e") ||
                       type == QLatin1String("d")) {
                cell = decodeEscapes(value).toStdString();
            } else if (type == QLatin1String("b")) {
                cell = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true");
            } else {
                bool ok = false;
                const double dv = value.trimmed().toDouble(&ok);
                cell = ok ? numberValue(dv) : Json(value.toStdString());
            }
            if (cell.is_string() && cell.get_ref<const std::string &>().empty())
                continue;
            rows.back().cells.emplace_back(col, std::move(cell));
        }
    }
    if (xml.hasError()) {
        err = QStringLiteral("La feuille « %1 » est endommagée : %2")
                  .arg(QString::fromStdString(sheetName), xml.errorString());
        return false;
    }

    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const SheetRow &r) { return r.cells.empty(); }),
               rows.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SheetRow &a, const SheetRow &b) { return a.index < b.index; });
    for (auto &r : rows)
        std::stable_sort(r.cells.begin(), r.cells.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });

    // Column names from the first row; data columns without a heading get one.
    std::map<int, std::string> headings;
    if (!rows.empty())
        for (const auto &c : rows.front().cells)
            headings[c.first] = records::jsonText(c.second);
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (const auto &c : rows[r].cells)
            if (!headings.count(c.first))
                headings[c.first] = std::string();
    std::map<int, std::string> names;
    std::vector<std::string> columns;
    std::unordered_map<std::string, int> used;
    for (const auto &h : headings) {
        std::string base = h.second.empty() ? "Unnamed: " + std::to_string(h.first) : h.second;
        std::string name = base;
        for (int k = 1; used.count(name); ++k)
            name = base + "." + std::to_string(k);
        used.emplace(name, h.first);
        names[h.first] = name;
        columns.push_back(name);
    }

    RecordTable result(columns);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        Json record = Json::object();
        for (auto &c : rows[r].cells)
            record[names[c.first]] = std::move(c.second);
        result.appendRecord(std::move(record));
    }
    *table = std::move(result);
    return true;
}
