/*
 * Derives from a submission's fields the local name of its document, its download address and the
 * names of the folders it is sorted into. localDocumentName reduces the document field to one file
 * name, and NameClaims then ties that name to the first field text that used it. folderLevelName
 * turns a column's text into one folder level by replacing characters, cutting, trimming the end
 * and stepping aside from device names. Apart from the claims, which live as long as their
 * NameClaims object, no state is carried from one call to the next.
 */
#include "modules/manifestation/SubmissionDocuments.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/platform/FreeNames.h"
#include "modules/records/JsonText.h"

#include <QStringList>
#include <QUrl>

namespace manifestation
{

namespace
{

// Counted in code points, which can take up to 320 bytes in UTF-8, so cutName applies the byte
// limit as well.
constexpr int kMaxFolderName = 80;

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One path segment with the characters an address may not hold escaped,
// escapes already present kept as they are.
QByteArray encodeSegment(const QString &segment)
{
    static const QByteArray keep = QByteArrayLiteral("-._~!$&'()*+,;=:@");
    const QByteArray utf8 = segment.toUtf8();
    QByteArray out;
    for (int i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || keep.contains(c);
        // A percent sign survives only before two hex digits: "a%20b" stays as it is, while "100%"
        // becomes "100%25". Without this test, escapes already present would be escaped twice.
        const bool escape =
            c == '%' && i + 2 < utf8.size() && isHexDigit(utf8[i + 1]) && isHexDigit(utf8[i + 2]);
        if (plain || escape)
            out += c;
        else
            out += '%' + QByteArray(1, c).toHex().toUpper();
    }
    return out;
}

bool isShellFile(const QString &name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String("desktop.ini") || lower.endsWith(QLatin1String(".lnk")) ||
           lower.endsWith(QLatin1String(".url")) || lower.endsWith(QLatin1String(".scf"));
}

// Only the part before the first dot counts, so "CON.txt" is judged as "CON". The second check,
// with a mark added, tells a reserved word from a stem refused for another reason, such as a
// character that the mark does not cure.
bool isDeviceName(const QString &name)
{
    // EventPaths refuses device names; a safe stand-in shows which ones.
    const QString stem = name.section(QLatin1Char('.'), 0, 0);
    return !stem.isEmpty() && !EventPaths::checkFolderName(stem) && EventPaths::checkFolderName(stem + '_');
}

// Windows drops dots and spaces at the end of a name. A text of dots alone, such as "..", becomes
// empty here and so never serves as a folder level.
QString chopTrailing(QString name)
{
    while (!name.isEmpty() && (name.back().isSpace() || name.back() == QLatin1Char('.')))
        name.chop(1);
    return name;
}

// The first kMaxFolderName code points, then fewer while over the byte limit.
QString cutName(const QString &name)
{
    // Cutting by code point keeps a surrogate pair whole, which a cut by QChar could split.
    const QVector<uint> points = name.toUcs4();
    const int n = std::min(points.size(), kMaxFolderName);
    return platform::cutToUtf8Bytes(QString::fromUcs4(points.constData(), n), platform::kMaxNameBytes);
}

QString cleanLevel(const QString &text)
{
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Slashes are replaced too, so one value always gives one level: "A/B: C" becomes "A-B-
        // C".
        out += (u < 0x20 || u == 0x7f || bad.contains(c)) ? QChar(QLatin1Char('-')) : c;
    }
    // Trimming comes after the cut, because the cut may leave a space or a dot at the end.
    return chopTrailing(cutName(out));
}

} // namespace

QString fieldText(const Json &record, const std::string &key)
{
    if (!record.is_object())
        return QString();
    const auto it = record.find(key);
    if (it == record.end())
        return QString();
    return QString::fromStdString(records::jsonText(*it)).trimmed();
}

const Json *columnField(const Json &record, const std::string &column)
{
    if (!record.is_object())
        return nullptr;
    const auto exact = record.find(column);
    if (exact != record.end())
        return &*exact;
    const QString wanted = QString::fromStdString(column);
    // Only the record's key is lowered, so "grade" finds "GRADE" but "Grade" needs an exact match.
    // With several candidates, the first in the record's order wins.
    for (auto it = record.begin(); it != record.end(); ++it)
        if (QString::fromStdString(it.key()).toLower() == wanted)
            return &it.value();
    return nullptr;
}

QString columnText(const Json &record, const std::string &column)
{
    const Json *field = columnField(record, column);
    return field ? QString::fromStdString(records::jsonText(*field)).trimmed() : QString();
}

QString localDocumentName(const QString &docResume, NameIssue *issue)
{
    auto fail = [issue](NameIssue why) {
        if (issue)
            *issue = why;
        return QString();
    };
    const QString text = docResume.trimmed();
    if (text.isEmpty())
        return fail(NameIssue::Empty);
    const QStringList segments = QString(text).replace(QLatin1Char('\\'), QLatin1Char('/')).split('/');
    for (const QString &segment : segments) {
        // Each segment is decoded for this test only, so "a/%2e%2e/b.pdf" is refused like
        // "a/../b.pdf".
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8()).trimmed();
        if (decoded == QLatin1String(".") || decoded == QLatin1String(".."))
            return fail(NameIssue::DotSegment);
    }
    // The name keeps its escapes: "dir/a%20b.pdf" gives "a%20b.pdf".
    const QString name = segments.last();
    if (!EventPaths::checkFolderName(name) || name.toUtf8().size() > platform::kMaxNameBytes ||
        isShellFile(name))
        return fail(NameIssue::Refused);
    if (issue)
        *issue = NameIssue::None;
    return name;
}

QString documentAddress(const QString &resourcesUrl, const QString &eventCode, const QString &docResume)
{
    QByteArray path;
    // Only "/" separates here; a backslash stays inside its segment and is escaped as %5C.
    const QStringList segments = docResume.trimmed().split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        if (i)
            path += '/';
        path += encodeSegment(segments[i]);
    }
    // The base is joined without a separator, so resourcesUrl has to end with a slash.
    return resourcesUrl + QStringLiteral("ressources/manifestation/") +
           QString::fromLatin1(QUrl::toPercentEncoding(eventCode)) + QStringLiteral("/document/") +
           QString::fromLatin1(path);
}

bool NameClaims::claim(const QString &localName, const QString &docResume)
{
    const QString key = platform::nameKey(localName);
    const auto it = owners_.constFind(key);
    if (it == owners_.constEnd()) {
        owners_.insert(key, docResume.trimmed());
        return true;
    }
    // After "a/x.pdf" has claimed "x.pdf", the same text is accepted again but "b/x.pdf" is
    // refused, since one local file cannot stand for two documents.
    return it.value() == docResume.trimmed();
}

QString folderLevelName(const QString &value, const QString &column)
{
    QString name = cleanLevel(value);
    if (name.isEmpty())
        name = cleanLevel(QStringLiteral("Sans_") + column);
    if (name.isEmpty())
        name = QStringLiteral("Sans_");
    if (isDeviceName(name)) {
        // The mark goes in before the cut, so that the name still fits.
        const int dot = name.indexOf(QLatin1Char('.'));
        // The mark goes before the first dot because the stem is what makes the name reserved:
        // "CON.txt" becomes "CON_.txt", and "CON" becomes "CON_".
        name.insert(dot < 0 ? name.size() : dot, QLatin1Char('_'));
        name = chopTrailing(cutName(name));
    }
    return name;
}

} // namespace manifestation
