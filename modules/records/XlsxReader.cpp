/*
 * Reads a .xlsx workbook held in memory into record tables. Opening checks the archive, follows
 * its relationships to the workbook part and lists the sheets with their parts; reading a sheet
 * loads the shared texts once, streams the sheet's XML, then sorts the cells and builds records
 * under the headings of the first row with a value. The XML scanner draws its bytes from
 * EntrySource, which unpacks an archive entry and charges it to the budgets. Failures pass through
 * Impl::fail, which keeps their kind and a French text. Opening again discards all that was read
 * before.
 */
#include "modules/records/XlsxReader.h"

#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"
#include "modules/records/XmlScan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace
{

using Json = RecordTable::Record;

// Element names compared without a library call: the sheet pass makes tens
// of millions of these on a large sheet.
template <std::size_t N> inline bool named(std::string_view name, const char (&literal)[N])
{
    // N counts the literal's closing zero: "row" has N = 4, so only names of three characters
    // reach the loop.
    if (name.size() != N - 1)
        return false;
    for (std::size_t i = 0; i < N - 1; ++i)
        if (name[i] != literal[i])
            return false;
    return true;
}
using records::xml::Scanner;
using Failure = XlsxReader::Failure;

constexpr int kMaxColumn = 16384; // XFD
constexpr int kMaxRow = 1048576;
// Bytes asked of the archive at a time. The budgets are checked after each read, so one can be
// overrun by at most this much before reading stops.
constexpr std::size_t kChunk = 256 * 1024;

QString qs(std::string_view s)
{
    // The length is passed because a view need not end in a zero byte.
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// 200000000 -> "200", 1500 -> "0,0015".
QString megabytes(std::int64_t bytes)
{
    // Decimal megabytes. The 'g' format drops trailing zeros, so a whole number prints without a
    // fraction, and the comma is the French decimal sign.
    return QString::number(static_cast<double>(bytes) / 1e6, 'g', 12)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// One entry of a relationships part. A target marked external is kept as written, since it names
// nothing in the archive.
struct Relationship {
    QString type;
    QString target; // resolved path inside the archive
};

// "xl" + "worksheets/sheet1.xml" -> "xl/worksheets/sheet1.xml"; "/xl/..." is from the root.
QString resolvePart(const QString &baseDir, const QString &target)
{
    // Archive names have no leading slash, so it is cut off. cleanPath also folds parent steps:
    // "xl/worksheets" with "../sharedStrings.xml" gives "xl/sharedStrings.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + QLatin1Char('/') + target);
}

// Empty for a part at the root of the archive, which resolvePart and relsOf both take into
// account.
QString dirOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels". An empty part gives "_rels/.rels", the
// relationships of the package itself, which is where openArchive starts.
QString relsOf(const QString &part)
{
    const QString dir = dirOf(part);
    const QString name = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    return (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/") + name +
           QStringLiteral(".rels");
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads four hex digits from i, "005F" -> 95, or returns -1 at the first character that is no
// digit. The caller must have checked that i + 3 lies inside the string.
int hex4(const std::string &s, std::size_t i)
{
    int v = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
        const int h = hexDigit(s[k]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// Cell texts write characters XML cannot hold as _xHHHH_ (and a literal
// "_xHHHH_" as "_x005F_xHHHH_"); surrogate pairs come as two escapes.
void decodeEscapes(std::string *s)
{
    // A text without the marker is left in place, without building a second string.
    if (s->find("_x") == std::string::npos)
        return;
    std::string out;
    out.reserve(s->size());
    const std::size_t n = s->size();
    // One pass over the input, never over the output, so a decoded underscore cannot start a new
    // escape. For "_x005F_x0041_" the first seven characters give "_", then "x0041_" is copied as
    // it stands, and the result is the literal "_x0041_".
    for (std::size_t i = 0; i < n; ++i) {
        if ((*s)[i] == '_' && i + 6 < n && (*s)[i + 1] == 'x' && (*s)[i + 6] == '_') {
            const int code = hex4(*s, i + 2);
            // The two escapes of a pair take 14 characters, i to i + 13, hence the bound.
            // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The loop's own ++i
            // accounts for the last character.
            if (code >= 0xD800 && code <= 0xDBFF && i + 13 < n && (*s)[i + 7] == '_' && (*s)[i + 8] == 'x' &&
                (*s)[i + 13] == '_') {
                const int low = hex4(*s, i + 9);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    records::xml::appendUtf8(&out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                    i += 13;
                    continue;
                }
            }
            // A surrogate without its partner is no character and has no valid UTF-8 form, so its
            // escape stays in the text as written.
            if (code >= 0 && (code < 0xD800 || code > 0xDFFF)) {
                records::xml::appendUtf8(&out, static_cast<char32_t>(code));
                i += 6;
                continue;
            }
        }
        out.push_back((*s)[i]);
    }
    s->swap(out);
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

Json numberValue(double d)
{
    // Whole values below 2^53 become integers, so 3.0 is stored as 3 and -0.0 as 0. From 2^53 on a
    // double no longer tells neighbouring integers apart and is kept as it is. The sole caller
    // passes finite values, which keeps the cast in range.
    if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
        return Json(static_cast<std::int64_t>(d));
    return Json(d);
}

// "AB12" -> column 27, row 11 (0-based); false when it is no cell reference.
// A column past XFD or a row past 1,048,576 sets *outside.
bool parseReference(std::string_view ref, int *col, int *row, bool *outside)
{
    std::size_t i = 0;
    int c = 0;
    // At most four letters are taken, in either case, which keeps c small. "AAAA" gives 18279 and
    // is reported as outside the sheet; a fifth letter falls to the digit loop and makes the
    // reference invalid.
    while (i < ref.size() && i < 4) {
        char ch = ref[i];
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
        if (ch < 'A' || ch > 'Z')
            break;
        // Base 26 with digits 1 to 26: "AB" is 1 * 26 + 2 = 28, so column 27 from zero, and "XFD"
        // is 24 * 676 + 6 * 26 + 4 = 16384, the last one allowed.
        c = c * 26 + (ch - 'A' + 1);
        ++i;
    }
    // Both a letter and something after it are needed; "12" and "AB" are refused.
    if (i == 0 || i == ref.size())
        return false;
    std::int64_t r = 0;
    std::size_t digits = 0;
    for (; i < ref.size(); ++i, ++digits) {
        // Nine digits at most, leading zeros included, so the row fits an int when it is cast
        // below.
        if (ref[i] < '0' || ref[i] > '9' || digits >= 9)
            return false;
        r = r * 10 + (ref[i] - '0');
    }
    // Rows are numbered from 1, so "A0" is refused. The three results are written only past this
    // point and hold nothing new after a false return.
    if (r == 0)
        return false;
    *outside = c > kMaxColumn || r > kMaxRow;
    *col = c - 1;
    *row = static_cast<int>(r - 1);
    return true;
}

// Reads a row number or a shared text index: decimal digits only, with blanks around them allowed.
// A sign, a point or an empty text is refused and leaves *value as it was.
bool parseCount(std::string_view s, std::int64_t *value)
{
    s = trimmed(s);
    // Twelve digits stay far below the range of 64 bits, so the sum below cannot overflow.
    if (s.empty() || s.size() > 12)
        return false;
    std::int64_t v = 0;
    for (const char ch : s) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    *value = v;
    return true;
}

// Grows with realloc, which moves a large block by remapping its pages
// rather than copying them: the pool never needs twice its size.
class TextPool
{
public:
    TextPool() = default;
    // The pool owns a raw block, and a copy would free it a second time.
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;
    ~TextPool() { std::free(m_data); }
    void append(const std::string &text)
    {
        // Nothing to store, and memcpy is not handed the null block of a pool that is still empty.
        if (text.empty())
            return;
        if (m_size + text.size() > m_capacity) {
            // Doubling keeps the total cost of many small appends linear. A first text of 10 bytes
            // takes 65,536 at once, and a text longer than the doubled block gets exactly the room
            // it needs.
            const std::size_t capacity =
                std::max({m_capacity * 2, m_size + text.size(), std::size_t(1) << 16});
            // The result goes to a pointer of its own: when realloc fails the old block is still
            // valid and m_data must go on pointing at it, so that the destructor frees it.
            char *grown = static_cast<char *>(std::realloc(m_data, capacity));
            if (!grown)
                throw std::bad_alloc();
            m_data = grown;
            m_capacity = capacity;
        }
        std::memcpy(m_data + m_size, text.data(), text.size());
        m_size += text.size();
    }
    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    char *m_data = nullptr;
    std::size_t m_size = 0, m_capacity = 0;
};

// A cell's "t": shared text, inline text, boolean, text kept as written
// (a formula's text, an error, an ISO date) or, by default, a number.
char cellType(std::string_view t)
{
    if (t == "s")
        return 's';
    if (t == "inlineStr")
        return 'i';
    if (t == "b")
        return 'b';
    if (t == "str" || t == "e" || t == "d")
        return 't';
    // An unknown type also ends here. cellValue then tries the text as a number and keeps it as
    // written when it does not read as one.
    return 'n';
}

// Both the column here and the row index below count from zero; readSheet adds 1 when it gives row
// numbers out.
struct Cell {
    int col;
    Json value;
};

struct SheetRow {
    int index;
    std::vector<Cell> cells;
};

// Unpacks one entry of the archive chunk by chunk, counting the bytes really
// inflated against the part's and the reader's budgets.
class EntrySource : public records::xml::Source
{
public:
    // Takes over the open entry and closes it on destruction. It points into the Impl for the
    // limits and the running total, so it must be gone before the archive is closed.
    EntrySource(zip_file_t *file, const QString &part, const XlsxLimits &limits, std::int64_t *total)
        : m_file(file), m_part(part), m_limits(limits), m_total(total)
    {
    }
    ~EntrySource() override { zip_fclose(m_file); }

    // True when bytes were added to the buffer. False means the end or a failure, told apart by
    // failure(), and m_done makes each later call return false as well.
    bool append(std::string &buffer) override
    {
        if (m_done)
            return false;
        const std::size_t old = buffer.size();
        buffer.resize(old + kChunk);
        const zip_int64_t n = zip_fread(m_file, &buffer[old], kChunk);
        // Cuts the buffer back to the bytes really read. On an error n is negative and counts as
        // 0, so the buffer returns to its former size.
        buffer.resize(old + static_cast<std::size_t>(std::max<zip_int64_t>(n, 0)));
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(m_file));
            m_failure =
                code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD ? Failure::Encrypted : Failure::Damaged;
            m_error = QStringLiteral("la partie « %1 » est illisible (%2)")
                          .arg(m_part, QString::fromUtf8(zip_file_strerror(m_file)));
            m_done = true;
            return false;
        }
        if (n == 0) {
            m_done = true;
            return false;
        }
        m_inflated += n;
        *m_total += n;
        // With a part limit of 1,000,000 bytes and full chunks of 262,144, the third read brings
        // 786,432 and passes, while the fourth brings 1,048,576 and ends the part. The second
        // budget covers all the parts read since the workbook was opened.
        if (m_inflated > m_limits.partBytes) {
            m_failure = Failure::LimitExceeded;
            m_error = QStringLiteral("la partie « %1 » dépasse %2 Mo une fois décompressée")
                          .arg(m_part, megabytes(m_limits.partBytes));
        } else if (*m_total > m_limits.totalBytes) {
            m_failure = Failure::LimitExceeded;
            m_error = QStringLiteral("le contenu décompressé du classeur dépasse %1 Mo")
                          .arg(megabytes(m_limits.totalBytes));
        }
        if (m_failure != Failure::None) {
            m_done = true;
            return false;
        }
        return true;
    }
    QString error() const override { return m_error; }
    Failure failure() const { return m_failure; }

private:
    zip_file_t *m_file;
    QString m_part;
    const XlsxLimits &m_limits;
    std::int64_t *m_total;
    std::int64_t m_inflated = 0;
    bool m_done = false;
    Failure m_failure = Failure::None;
    QString m_error;
};

// The number of entries the archive's end record announces; -1 when there is none.
std::int64_t declaredEntries(const QByteArray &data)
{
    const auto *b = reinterpret_cast<const unsigned char *>(data.constData());
    const std::int64_t n = data.size();
    // Zip numbers are little-endian: the bytes 05 01 read as 5 + 256 = 261. The caller keeps i + 1
    // within the data.
    const auto u16 = [b](std::int64_t i) { return static_cast<std::int64_t>(b[i] | (b[i + 1] << 8)); };
    // The end record takes 22 bytes and may be followed by a comment of at most 65,535, so the
    // search goes back from the last place it can start and takes the first signature met. Data
    // shorter than 22 bytes gives no turn of the loop and so -1.
    for (std::int64_t i = n - 22; i >= 0 && i >= n - 22 - 65535; --i) {
        if (b[i] != 'P' || b[i + 1] != 'K' || b[i + 2] != 5 || b[i + 3] != 6)
            continue;
        // The total number of entries sits at byte 10 of the record.
        std::int64_t count = u16(i + 10);
        // 65,535 is also the mark for a count that did not fit. The ZIP64 locator then stands in
        // the 20 bytes before the record, with the place of the ZIP64 end record at its byte 8. If
        // those records are not found, the count stays 65,535.
        if (count == 0xFFFF && i >= 20 && b[i - 20] == 'P' && b[i - 19] == 'K' && b[i - 18] == 6 &&
            b[i - 17] == 7) {
            std::uint64_t offset = 0;
            for (int k = 7; k >= 0; --k)
                offset = (offset << 8) | b[i - 20 + 8 + k];
            if (offset + 56 <= static_cast<std::uint64_t>(n) && b[offset] == 'P' && b[offset + 1] == 'K' &&
                b[offset + 2] == 6 && b[offset + 3] == 6) {
                // The 64-bit total is at byte 32 of the ZIP64 record. It is capped at 2^40, so
                // that the conversion to a signed count cannot turn it negative.
                std::uint64_t total = 0;
                for (int k = 7; k >= 0; --k)
                    total = (total << 8) | b[offset + 32 + static_cast<std::uint64_t>(k)];
                count = total > (1ull << 40) ? (1ll << 40) : static_cast<std::int64_t>(total);
            }
        }
        return count;
    }
    return -1;
}

} // namespace

// Limits as wide as a sheet itself: 1,048,576 rows by 16,384 columns make 17,179,869,184 cells, of
// 32,767 characters each. The budgets for bytes, entries and sheets are powers of two high above
// ordinary files.
XlsxLimits XlsxLimits::sheetSize()
{
    XlsxLimits l;
    l.fileBytes = l.partBytes = l.totalBytes = std::int64_t(1) << 40;
    l.entries = l.sheets = std::int64_t(1) << 30;
    l.dataRows = kMaxRow;
    l.columns = kMaxColumn;
    l.cells = std::int64_t(kMaxRow) * kMaxColumn;
    l.cellChars = 32767;
    return l;
}

// The state of one opened workbook, replaced as a whole by each open. `names` and `sheetParts` run
// in parallel: the sheet at i in one has its part at i in the other.
struct XlsxReader::Impl {
    XlsxLimits limits;
    // libzip keeps a pointer into these bytes without owning them, so they must neither change nor
    // move while `zip` is open.
    QByteArray data; // the archive bytes; the zip reads from them
    zip_t *zip = nullptr;
    std::vector<std::string> names;
    std::vector<QString> sheetParts;
    QString sharedStringsPart;
    bool sharedLoaded = false;
    TextPool sharedPool;                   // the shared texts one after the other
    // Text i runs from the end of the one before to its own: "ab", "" and "c" give 2, 2, 3. An
    // empty text has its entry too, or the later indexes would shift.
    std::vector<std::uint32_t> sharedEnds; // where each ends in the pool
    // Summed over every part unpacked since the workbook was opened. Reading a sheet does not
    // reset it, so a sheet read twice counts twice.
    std::int64_t inflated = 0;
    Failure failure = Failure::None;

    // Runs before the members are destroyed, so the archive is closed while `data` still exists.
    // It is only read, so it is discarded and not written back.
    ~Impl()
    {
        if (zip)
            zip_discard(zip);
    }

    // Elements one part may hold: eight for each cell the limit lets through
    // (a value, a formula, rich runs, empty styled cells around them).
    std::int64_t maxElements() const
    {
        // A limit of 1,000 cells still allows 100,000 elements, so that small limits do not refuse
        // ordinary styles and markup; 20,000 cells allow 160,000. The first test keeps the product
        // from overflowing.
        return limits.cells > INT64_MAX / 8 ? INT64_MAX : std::max<std::int64_t>(limits.cells * 8, 100000);
    }

    // Returns false in every case, so a caller can record a failure and leave in one statement.
    // `error` must not be null: the public methods put a local string in its place when they are
    // given none.
    bool fail(Failure kind, const QString &text, QString *error)
    {
        failure = kind;
        *error = text;
        return false;
    }

    bool has(const QString &part) const
    {
        return zip && zip_name_locate(zip, part.toUtf8().constData(), 0) >= 0;
    }

    // A missing part counts as damage here, so callers for which a part is optional ask has()
    // first. The source returned must be destroyed before the archive is closed.
    std::unique_ptr<EntrySource> openPart(const QString &part, QString *error)
    {
        const zip_int64_t index = zip_name_locate(zip, part.toUtf8().constData(), 0);
        if (index < 0) {
            fail(Failure::Damaged, QStringLiteral("la partie « %1 » est absente").arg(part), error);
            return nullptr;
        }
        zip_file_t *file = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(zip));
            // An enciphered entry is told apart from a broken one, so that the user learns a
            // password is the cause.
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                fail(Failure::Encrypted, QStringLiteral("le classeur est protégé par un mot de passe"),
                     error);
            else
                fail(Failure::Damaged,
                     QStringLiteral("la partie « %1 » est illisible (%2)").arg(part, zip_strerror(zip)),
                     error);
            return nullptr;
        }
        return std::make_unique<EntrySource>(file, part, limits, &inflated);
    }

    // The failure of a scan: the source's (a limit, an unreadable entry) or the XML's.
    bool scanFailed(const EntrySource &source, const Scanner &xml, const QString &part, QString *error)
    {
        // The source comes first: when it stops early the XML is cut short, and the scanner's own
        // complaint would hide the real cause.
        if (source.failure() != Failure::None)
            return fail(source.failure(), source.error(), error);
        if (xml.limitHit())
            return fail(Failure::LimitExceeded,
                        QStringLiteral("la partie « %1 » contient %2").arg(part, xml.error()), error);
        return fail(Failure::Damaged,
                    QStringLiteral("la partie « %1 » est endommagée (%2)").arg(part, xml.error()), error);
    }

    // Id -> relationship, targets resolved against the part's folder.
    bool relationships(const QString &part, QHash<QString, Relationship> *rels, QString *error)
    {
        const QString relsPart = relsOf(part);
        // Relationships are optional. Without the part the map stays empty, the call succeeds and
        // the callers fall back on the usual paths.
        if (!has(relsPart))
            return true;
        auto source = openPart(relsPart, error);
        if (!source)
            return false;
        Scanner xml(*source);
        xml.setMaxElements(maxElements());
        std::string id, type, target, mode;
        for (;;) {
            const Scanner::Token t = xml.next();
            if (t == Scanner::EndDocument)
                return true;
            if (t == Scanner::Invalid)
                return scanFailed(*source, xml, relsPart, error);
            if (t != Scanner::StartElement || xml.name() != "Relationship")
                continue;
            // The strings are reused from one element to the next, so they are emptied lest a
            // missing attribute carry over the previous value.
            id.clear(), type.clear(), target.clear(), mode.clear();
            xml.attribute("Id", &id);
            xml.attribute("Type", &type);
            xml.attribute("Target", &target);
            xml.attribute("TargetMode", &mode);
            QString resolved = qs(target);
            // An external target is an address, and resolving it as a path would spoil it.
            if (mode != "External")
                resolved = resolvePart(dirOf(part), resolved);
            // Relationships past the entry limit are passed over without an error, which bounds
            // the map. A repeated id replaces the earlier one.
            if (rels->size() < limits.entries)
                rels->insert(qs(id), {qs(type), resolved});
        }
    }

    // The concatenated <t> texts of the string item the scanner stands on
    // (<si>, <is>), leaving out phonetic runs; escapes decoded, length checked.
    bool readStringItem(Scanner &xml, std::string *text, QString *tooLong)
    {
        // False has two meanings. *tooLong is filled when the text is over the limit and left
        // alone when the scan broke off, so callers must pass it empty to tell the two apart.
        text->clear();
        const int depth = xml.depth();
        int phonetic = 0;
        bool inT = false;
        // A rough cap in bytes that stops an endless text while it is being read; for 32,767
        // characters it is 262,200. The exact count is taken below, once the escapes are decoded.
        const std::size_t rawCap = static_cast<std::size_t>(limits.cellChars) * 8 + 64;
        for (;;) {
            const Scanner::Token t = xml.next();
            if (t == Scanner::Invalid || t == Scanner::EndDocument)
                return false;
            if (t == Scanner::StartElement) {
                if (named(xml.name(), "rPh"))
                    ++phonetic;
                else if (named(xml.name(), "t") && phonetic == 0)
                    inT = true;
            } else if (t == Scanner::EndElement) {
                // At an end tag the depth has already dropped, so only the end of the item itself
                // falls below the depth noted at its start. Inner elements come back to it at the
                // lowest.
                if (xml.depth() < depth)
                    break;
                if (named(xml.name(), "rPh"))
                    --phonetic;
                else if (named(xml.name(), "t"))
                    inT = false;
            } else if (t == Scanner::Characters && inT) {
                if (!xml.appendText(text))
                    return false;
                if (text->size() > rawCap) {
                    *tooLong = QStringLiteral("plus de %1 caractères").arg(limits.cellChars);
                    return false;
                }
            }
        }
        // Works on the joined text, so an escape is seen whole even if its characters came as
        // several tokens.
        decodeEscapes(text);
        // A text never has more characters than bytes, so the slower count is made only when the
        // bytes exceed the limit: 20,000 letters "é" take 40,000 bytes and still pass a limit of
        // 32,767.
        if (static_cast<std::int64_t>(text->size()) > limits.cellChars &&
            static_cast<std::int64_t>(records::xml::codePoints(*text)) > limits.cellChars) {
            *tooLong = QStringLiteral("plus de %1 caractères").arg(limits.cellChars);
            return false;
        }
        return true;
    }

    bool loadShared(QString *error)
    {
        if (sharedLoaded)
            return true;
        // A workbook may do without shared texts. sharedEnds then stays empty, and cellValue
        // refuses a cell that refers to one.
        if (sharedStringsPart.isEmpty() || !has(sharedStringsPart)) {
            sharedLoaded = true;
            return true;
        }
        auto source = openPart(sharedStringsPart, error);
        if (!source)
            return false;
        Scanner xml(*source);
        xml.setMaxElements(maxElements());
        std::string text;
        QString tooLong;
        for (;;) {
            const Scanner::Token t = xml.next();
            if (t == Scanner::EndDocument)
                break;
            if (t == Scanner::Invalid)
                return scanFailed(*source, xml, sharedStringsPart, error);
            if (t != Scanner::StartElement || !named(xml.name(), "si"))
                continue;
            if (!readStringItem(xml, &text, &tooLong)) {
                // The number in the message counts from zero, as the indexes in the cells do.
                if (!tooLong.isEmpty())
                    return fail(Failure::LimitExceeded,
                                QStringLiteral("le texte partagé n° %1 compte %2")
                                    .arg(sharedEnds.size())
                                    .arg(tooLong),
                                error);
                return scanFailed(*source, xml, sharedStringsPart, error);
            }
            sharedPool.append(text);
            sharedEnds.push_back(static_cast<std::uint32_t>(sharedPool.size()));
        }
        sharedLoaded = true;
        return true;
    }

    // The index must be below sharedEnds.size(), which cellValue checks before it calls this.
    std::string sharedText(std::size_t i) const
    {
        const std::size_t begin = i ? sharedEnds[i - 1] : 0;
        return std::string(sharedPool.data() + begin, sharedEnds[i] - begin);
    }

    bool openArchive(QString *error);
    class SheetPass;
    bool readRows(const std::string &sheetName, const QString &part, std::vector<SheetRow> *rows,
                  QString *error);
};

XlsxReader::XlsxReader(const XlsxLimits &limits) : d(new Impl)
{
    d->limits = limits;
}

XlsxReader::~XlsxReader() = default;

const std::vector<std::string> &XlsxReader::sheetNames() const
{
    return d->names;
}

// The kind behind the last false return. Opening starts from a new Impl and readSheet resets the
// kind first, so it reads None after a success.
XlsxReader::Failure XlsxReader::failure() const
{
    return d->failure;
}

bool XlsxReader::open(const QString &path, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    // The limits are the one thing that survives the reset. After a failed open the reader thus
    // lists no sheets of the earlier workbook.
    const XlsxLimits limits = d->limits;
    d.reset(new Impl);
    d->limits = limits;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return d->fail(Failure::FileUnreadable,
                       QStringLiteral("impossible d'ouvrir le fichier %1 : %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()),
                       &err);
    const QString tooLarge = QStringLiteral("le fichier dépasse %1 Mo").arg(megabytes(limits.fileBytes));
    // Tested before reading, so that an oversized file is never loaded.
    if (file.size() > limits.fileBytes)
        return d->fail(Failure::LimitExceeded, tooLarge, &err);
    // At most one byte past the limit, in case the file grows meanwhile.
    QByteArray bytes =
        file.read(std::min<qint64>(std::min<qint64>(limits.fileBytes, file.size()) + 1, 0x7ffff000));
    if (file.error() != QFileDevice::NoError)
        return d->fail(Failure::FileUnreadable,
                       QStringLiteral("impossible de lire le fichier %1 : %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()),
                       &err);
    // The size tested above was that of an earlier moment. The extra byte asked for shows here if
    // the file has passed the limit since.
    if (bytes.size() > limits.fileBytes)
        return d->fail(Failure::LimitExceeded, tooLarge, &err);
    file.close();
    d->data = std::move(bytes);
    return d->openArchive(&err);
}

bool XlsxReader::openData(const QByteArray &data, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    const XlsxLimits limits = d->limits;
    d.reset(new Impl);
    d->limits = limits;
    // The same limit as for a file on disk, tested before anything looks at the content.
    if (data.size() > limits.fileBytes)
        return d->fail(Failure::LimitExceeded,
                       QStringLiteral("le fichier dépasse %1 Mo").arg(megabytes(limits.fileBytes)), &err);
    d->data = data;
    return d->openArchive(&err);
}

bool XlsxReader::Impl::openArchive(QString *error)
{
    // Older binary workbooks, and workbooks protected by a password (an XLSX
    // package enciphered inside such a compound file), are no zip at all.
    static const char compoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (data.startsWith(QByteArray(compoundMagic, 8))) {
        // A compound file stores the names of its streams in UTF-16, so the 16 characters are
        // searched as 32 bytes. fromRawData wraps the literal without copying it.
        const QByteArray encrypted =
            QByteArray::fromRawData(reinterpret_cast<const char *>(u"EncryptedPackage"), 2 * 16);
        if (data.contains(encrypted))
            return fail(Failure::Encrypted, QStringLiteral("le classeur est protégé par un mot de passe"),
                        error);
        return fail(
            Failure::LegacyFormat,
            QStringLiteral("le fichier est un classeur Excel 97-2003 (.xls), format non pris en charge "
                           "(enregistrez-le au format .xlsx)"),
            error);
    }
    const QString notWorkbook = QStringLiteral("le fichier n'est pas un classeur .xlsx");
    // A quick look at the first two bytes, so that a file of another kind is called no workbook
    // and not a damaged archive.
    if (!data.startsWith("PK"))
        return fail(Failure::NotWorkbook, notWorkbook, error);
    // The announced count is tested before libzip builds its list of entries. The count libzip
    // arrives at is tested again after opening, because the two may differ.
    const std::int64_t declared = declaredEntries(data);
    if (declared < 0)
        return fail(Failure::Damaged, QStringLiteral("l'archive est tronquée ou endommagée"), error);
    const QString tooMany = QStringLiteral("l'archive contient plus de %1 fichiers").arg(limits.entries);
    if (declared > limits.entries)
        return fail(Failure::LimitExceeded, tooMany, error);

    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip that the buffer is not its own to free: `data` keeps it.
    zip_source_t *source =
        zip_source_buffer_create(data.constData(), static_cast<zip_uint64_t>(data.size()), 0, &zerr);
    if (source)
        zip = zip_open_from_source(source, ZIP_RDONLY, &zerr);
    // An opened archive owns its source; only after a failed opening must the source be released
    // here.
    if (!zip) {
        if (source)
            zip_source_free(source);
        zip_error_fini(&zerr);
        return fail(Failure::Damaged, QStringLiteral("l'archive est tronquée ou endommagée"), error);
    }
    zip_error_fini(&zerr);
    if (zip_get_num_entries(zip, 0) > limits.entries)
        return fail(Failure::LimitExceeded, tooMany, error);

    QHash<QString, Relationship> rootRels;
    if (!relationships(QString(), &rootRels, error))
        return false;
    // The usual place, used when the package names no other main part.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // Only the end of the type is compared, since the strict and the transitional forms of the
    // format put different addresses before it.
    for (const auto &rel : rootRels)
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.target;
    if (!has(workbookPart))
        return fail(Failure::NotWorkbook, notWorkbook, error);

    QHash<QString, Relationship> rels;
    if (!relationships(workbookPart, &rels, error))
        return false;
    for (const auto &rel : rels)
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            sharedStringsPart = rel.target;
    // A guess beside the workbook when no relationship names the part. It need not exist, for
    // loadShared accepts its absence.
    if (sharedStringsPart.isEmpty())
        sharedStringsPart = resolvePart(dirOf(workbookPart), QStringLiteral("sharedStrings.xml"));

    auto part = openPart(workbookPart, error);
    if (!part)
        return false;
    Scanner xml(*part);
    xml.setMaxElements(maxElements());
    std::string name, relId;
    for (;;) {
        const Scanner::Token t = xml.next();
        if (t == Scanner::Invalid) {
            // The sheets gathered so far are dropped, so that a failed open leaves no partial list
            // behind.
            names.clear();
            sheetParts.clear();
            return scanFailed(*part, xml, workbookPart, error);
        }
        // The rest of the workbook part is not read. A workbook without a sheet list ends with no
        // names and still opens.
        if (t == Scanner::EndDocument || (t == Scanner::EndElement && named(xml.name(), "sheets")))
            break;
        if (t != Scanner::StartElement || xml.name() != "sheet")
            continue;
        // Tested before the sheet is added, so exactly limits.sheets of them pass.
        if (static_cast<std::int64_t>(names.size()) >= limits.sheets) {
            names.clear();
            sheetParts.clear();
            return fail(Failure::LimitExceeded,
                        QStringLiteral("le classeur contient plus de %1 feuilles").arg(limits.sheets), error);
        }
        name.clear(), relId.clear();
        xml.attribute("name", &name);
        xml.attribute("id", &relId, true);
        const QString id = qs(relId);
        // A sheet whose id has no relationship gets the conventional path by its place in the
        // list: the third becomes worksheets/sheet3.xml. Whether the part exists shows only when
        // the sheet is read.
        sheetParts.push_back(
            rels.contains(id) ? rels.value(id).target
                              : resolvePart(dirOf(workbookPart),
                                            QStringLiteral("worksheets/sheet%1.xml").arg(names.size() + 1)));
        names.push_back(name);
    }
    return true;
}

// The sheet-data pass: the cells holding a value, row by row, in file order.
// Counts and references are checked as the cells come, so a breach stops the
// read at once; with a null `rows` nothing is kept.
class XlsxReader::Impl::SheetPass
{
public:
    // `part`, the source and the reader are held by reference, so the pass must not outlive the
    // call that creates it. readRows makes it as a temporary and runs it once.
    SheetPass(Impl &reader, EntrySource &source, const QString &part, const std::string &sheetName,
              std::vector<SheetRow> *rows, QString *error)
        : d(reader), m_source(source), xml(source), m_part(part), m_sheet(qs(sheetName)), m_rows(rows),
          m_error(error), m_columnUsed(kMaxColumn, 0),
          m_rawCap(static_cast<std::size_t>(reader.limits.cellChars) * 8 + 64)
    {
        xml.setMaxElements(d.maxElements());
    }

    bool run()
    {
        for (;;) {
            const Scanner::Token t = xml.next();
            if (t == Scanner::Invalid)
                return scanFailed();
            if (t == Scanner::EndDocument)
                return true;
            // A row's end is handled here and not in startRow, which only opens the row: its cells
            // come back through this loop one at a time. A cell's end is taken by readCell and
            // does not arrive here.
            if (t == Scanner::EndElement) {
                if (m_inRow && named(xml.name(), "row"))
                    endRow();
                else if (m_inSheetData && named(xml.name(), "sheetData"))
                    return true; // what follows the cells is of no use here
                continue;
            }
            if (t != Scanner::StartElement)
                continue;
            const std::string_view name = xml.name();
            // What stands before the cells, such as views and column widths, is walked through
            // until the sheet data begins.
            if (!m_inSheetData) {
                m_inSheetData = named(name, "sheetData");
                continue;
            }
            // Each branch returns false only after recording its failure, so the loop just leaves.
            // Unknown elements are skipped with all they contain.
            const bool ok = named(name, "row") ? startRow()
                            : named(name, "c") ? readCell()
                                               : xml.skipElement() || scanFailed();
            if (!ok)
                return false;
        }
    }

private:
    // Kept is counted and stored, Empty treats the cell as having no value, and Failed means that
    // the error is already recorded.
    enum class Value { Kept, Empty, Failed };

    bool limit(const QString &text)
    {
        return d.fail(Failure::LimitExceeded, QStringLiteral("la feuille « %1 » %2").arg(m_sheet, text),
                      m_error);
    }
    bool damaged(const QString &text)
    {
        return d.fail(Failure::Damaged,
                      QStringLiteral("la feuille « %1 » est endommagée (%2)").arg(m_sheet, text), m_error);
    }
    bool outside(std::string_view ref)
    {
        // The reference comes from the file and may be very long, so the message takes its first
        // 20 bytes.
        return limit(QStringLiteral("a une référence hors de A1:XFD1048576 (%1)").arg(qs(ref.substr(0, 20))));
    }
    bool scanFailed() { return d.scanFailed(m_source, xml, m_part, m_error); }
    bool cellTooLong()
    {
        return limit(QStringLiteral("a une cellule de plus de %1 caractères (%2)")
                         .arg(d.limits.cellChars)
                         .arg(qs(m_cellRef)));
    }

    // At <row>: its number, given or the one after the last.
    bool startRow()
    {
        // readRows' results rely on the current row being the last in the list, so a row may not
        // open inside another.
        if (m_inRow)
            return damaged(QStringLiteral("ligne dans une ligne"));
        const std::string_view r = xml.rawAttribute("r");
        std::int64_t n = 0;
        // m_rowIndex starts at -1, so a first row without a number is row 1; after row 5, whose
        // index is 4, the next is row 6.
        if (r.empty())
            n = m_rowIndex + 2;
        else if (!parseCount(r, &n) || n == 0)
            return damaged(QStringLiteral("numéro de ligne « %1 » invalide").arg(qs(r.substr(0, 20))));
        // The elements are counted as well as the numbers, since a file may repeat a number
        // without end. Numbers may also go backwards; readSheet puts the rows in order.
        if (n > kMaxRow || ++m_rowElements > kMaxRow)
            return outside(r.empty() ? std::string_view("ligne 1048577") : r);
        m_rowIndex = static_cast<int>(n - 1);
        m_col = -1;
        m_cellsInRow = 0;
        m_inRow = true;
        m_rowHasValue = false;
        // Added before its cells are known, so that readCell can append to the last row; endRow
        // takes it out again if none came.
        if (m_rows)
            m_rows->push_back({m_rowIndex, {}});
        return true;
    }

    // At </row>: a row without a value is not kept.
    void endRow()
    {
        m_inRow = false;
        if (m_rows && m_rows->back().cells.empty())
            m_rows->pop_back();
    }

    // At <c>, up to its end: its place, its type, its value, then the counts.
    bool readCell()
    {
        if (!m_inRow)
            return damaged(QStringLiteral("cellule hors d'une ligne"));
        const std::string_view ref = xml.rawAttribute("r");
        // Done before the test for an empty cell, because a following cell without a reference
        // takes its column from this one.
        if (!placeCell(ref))
            return false;
        if (xml.isEmptyElement()) { // a styled cell without a value: its place is all that counts
            xml.next();
            return true;
        }
        // The type and the reference are read before readContent moves the scanner on to the
        // children. The reference is copied for the error messages.
        const char type = cellType(xml.rawAttribute("t"));
        if (ref.empty())
            m_cellRef.clear();
        else
            m_cellRef.assign(ref.data(), ref.size());

        bool hasValue = false, inlineText = false;
        if (!readContent(&hasValue, &inlineText))
            return false;
        if (!hasValue)
            return true;
        Json value;
        std::size_t textSize = 0;
        // Only a kept value goes on to the counts, so a cell with an empty text uses up neither a
        // column nor a row of the limits.
        switch (cellValue(type, inlineText, &value, &textSize)) {
        case Value::Failed:
            return false;
        case Value::Empty:
            return true;
        case Value::Kept:
            break;
        }
        // Counted before it is stored, and counted even when no rows are kept, so a pass that only
        // checks a sheet meets the same limits.
        if (!countCell(textSize))
            return false;
        if (m_rows)
            m_rows->back().cells.push_back({m_col, std::move(value)});
        return true;
    }

    // The cell's column: from its reference, or the one after the last.
    bool placeCell(std::string_view ref)
    {
        if (ref.empty()) {
            ++m_col;
            if (m_col >= kMaxColumn)
                return outside("XFD+1");
        } else {
            // Only the column is taken from the reference; the cell belongs to the row element
            // around it.
            int refCol = 0, refRow = 0;
            bool out = false;
            if (!parseReference(ref, &refCol, &refRow, &out))
                return damaged(
                    QStringLiteral("référence de cellule « %1 » invalide").arg(qs(ref.substr(0, 20))));
            if (out)
                return outside(ref);
            m_col = refCol;
        }
        // References may repeat or go back, so the elements are counted too, which bounds the
        // cells one row can hold.
        if (++m_cellsInRow > kMaxColumn)
            return outside("XFD+1");
        return true;
    }

    // The cell's children up to its end: the text of its last <v> or inline
    // <is>; formulas and extensions are skipped.
    bool readContent(bool *hasValue, bool *inlineText)
    {
        m_text.clear();
        // Marks the cell's own level, so that the end of a child is not taken for the end of the
        // cell.
        const int cellDepth = xml.depth();
        for (;;) {
            const Scanner::Token t = xml.next();
            if (t == Scanner::Invalid || t == Scanner::EndDocument)
                return scanFailed();
            if (t == Scanner::EndElement && xml.depth() < cellDepth)
                return true;
            if (t != Scanner::StartElement)
                continue;
            if (named(xml.name(), "v")) {
                // A later value replaces an earlier one, and the flag goes back too, or cellValue
                // would take this text for an inline one. The text may stay empty with *hasValue
                // set; cellValue decides what that means.
                m_text.clear();
                *hasValue = true;
                *inlineText = false;
                if (!readValueText())
                    return false;
            } else if (named(xml.name(), "is")) {
                // Emptied first, since a text left in it would make a broken scan look like a
                // breach of the length limit.
                m_tooLong.clear();
                if (!d.readStringItem(xml, &m_text, &m_tooLong)) {
                    if (!m_tooLong.isEmpty())
                        return limit(
                            QStringLiteral("a une cellule de %1 (%2)").arg(m_tooLong, qs(m_cellRef)));
                    return scanFailed();
                }
                *hasValue = true;
                *inlineText = true;
            } else if (!xml.skipElement()) { // formula, extensions
                return scanFailed();
            }
        }
    }

    // The characters of <v> up to its end, within what a cell may hold.
    bool readValueText()
    {
        const int vDepth = xml.depth();
        for (;;) {
            const Scanner::Token t = xml.next();
            if (t == Scanner::Invalid || t == Scanner::EndDocument)
                return scanFailed();
            if (t == Scanner::EndElement && xml.depth() < vDepth)
                return true;
            if (t == Scanner::Characters) {
                if (!xml.appendText(&m_text))
                    return scanFailed();
                // The rough cap before decoding, as in readStringItem. cellValue makes the exact
                // check for the texts it keeps.
                if (m_text.size() > m_rawCap)
                    return cellTooLong();
            }
        }
    }

    // The value of the text read, as the cell's type says; an empty text is
    // no value. `textSize` is the length of the text kept.
    Value cellValue(char type, bool inlineText, Json *value, std::size_t *textSize)
    {
        // readStringItem has already decoded and measured this text. Decoding again would turn a
        // literal "_x0041_" into "A".
        if (inlineText) {
            if (m_text.empty())
                return Value::Empty;
            *textSize = m_text.size();
            *value = std::move(m_text);
            return Value::Kept;
        }
        if (type == 's') {
            std::int64_t index = 0;
            // Indexes count from zero, so one equal to the number of texts is already too high.
            // loadShared must have run, which readSheet sees to.
            if (!parseCount(m_text, &index) || index >= static_cast<std::int64_t>(d.sharedEnds.size())) {
                damaged(QStringLiteral("texte partagé n° %1 absent").arg(qs(trimmed(m_text).substr(0, 20))));
                return Value::Failed;
            }
            const std::size_t i = static_cast<std::size_t>(index);
            const std::size_t begin = i ? d.sharedEnds[i - 1] : 0;
            *textSize = d.sharedEnds[i] - begin;
            // Found from the ends alone, without building the text: with the ends 2, 2, 3 index 1
            // has length 0 and the cell is empty.
            if (*textSize == 0)
                return Value::Empty;
            // When nothing is kept the text is not copied, but its length still goes to countCell.
            if (m_rows)
                *value = d.sharedText(i);
            return Value::Kept;
        }
        if (type == 'b') {
            // Anything but these two spellings is false, an empty text included.
            const std::string_view v = trimmed(m_text);
            *value = v == "1" || v == "true";
            return Value::Kept;
        }
        if (type == 'n') {
            const std::string_view v = trimmed(m_text);
            double number = 0;
            // from_chars ignores the locale and reports where it stopped, so the whole text must
            // be used up: "1e3" gives the integer 1000, while "12abc", an infinity or a value out
            // of range goes on to be kept as text.
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
            if (!v.empty() && ec == std::errc() && end == v.data() + v.size() && std::isfinite(number)) {
                *value = numberValue(number);
                return Value::Kept;
            }
        }
        // Kept as written: a formula's text, an error, an ISO date, a number
        // that does not read as one.
        decodeEscapes(&m_text);
        // A number cell with an empty text also ends here. The text is not trimmed, so one made of
        // spaces is kept.
        if (m_text.empty())
            return Value::Empty;
        if (static_cast<std::int64_t>(m_text.size()) > d.limits.cellChars &&
            static_cast<std::int64_t>(records::xml::codePoints(m_text)) > d.limits.cellChars) {
            cellTooLong();
            return Value::Failed;
        }
        *textSize = m_text.size();
        *value = std::move(m_text);
        return Value::Kept;
    }

    // The limits a cell with a value counts against.
    bool countCell(std::size_t textSize)
    {
        // Raised before the comparison, so the limit itself passes and the next cell breaks it.
        if (++m_cells > d.limits.cells)
            return limit(QStringLiteral("contient plus de %1 cellules remplies").arg(d.limits.cells));
        // One shared text may fill every cell: the texts kept stay within what a part may hold.
        m_keptText += static_cast<std::int64_t>(textSize);
        // A text of 1,000 bytes used by 1,000 cells counts as 1,000,000 here, though it is stored
        // once in the archive.
        if (m_keptText > d.limits.partBytes)
            return limit(
                QStringLiteral("contient plus de %1 Mo de texte").arg(megabytes(d.limits.partBytes)));
        // Counts distinct columns: the flag lets the first value in a column through and ignores
        // the later ones, whatever their order.
        if (!m_columnUsed[static_cast<std::size_t>(m_col)]) {
            m_columnUsed[static_cast<std::size_t>(m_col)] = 1;
            if (++m_columns > d.limits.columns)
                return limit(QStringLiteral("contient plus de %1 colonnes").arg(d.limits.columns));
        }
        if (!m_rowHasValue) {
            m_rowHasValue = true;
            // Counted at the first value of each row element, so rows without values are free. A
            // limit of 100 data rows lets 101 through, the first being the headings.
            if (++m_valueRows > d.limits.dataRows + 1) // the heading row and the data rows
                return limit(QStringLiteral("contient plus de %1 lignes de données").arg(d.limits.dataRows));
        }
        return true;
    }

    Impl &d;
    EntrySource &m_source;
    Scanner xml;
    const QString &m_part;
    const QString m_sheet;
    std::vector<SheetRow> *m_rows;
    QString *m_error;

    std::vector<unsigned char> m_columnUsed;
    const std::size_t m_rawCap;
    // Totals for the whole sheet. m_rowElements includes rows without a value, which m_valueRows
    // leaves out.
    std::int64_t m_columns = 0, m_cells = 0, m_valueRows = 0, m_rowElements = 0, m_keptText = 0;
    int m_rowIndex = -1; // of the current or last row element
    int m_col = -1;      // of the last cell element in the row
    int m_cellsInRow = 0;
    bool m_inSheetData = false, m_inRow = false, m_rowHasValue = false;
    // Reused from cell to cell. cellValue may move m_text away, so readContent clears it before
    // each use.
    std::string m_text, m_cellRef;
    QString m_tooLong;
};

bool XlsxReader::Impl::readRows(const std::string &sheetName, const QString &part,
                                std::vector<SheetRow> *rows, QString *error)
{
    auto source = openPart(part, error);
    if (!source)
        return false;
    return SheetPass(*this, *source, part, sheetName, rows, error).run();
}

bool XlsxReader::readSheet(const std::string &sheetName, RecordTable *table, QString *error,
                           std::vector<int> *sheetRows) const
{
    QString dummy;
    QString &err = error ? *error : dummy;
    // Though the method is const, it changes what `d` points at: the failure, the shared texts and
    // the count of unpacked bytes. Calls on one reader must therefore not run at the same time.
    d->failure = Failure::None;
    // Of several sheets with one name, the first is read. Without a successful open the list is
    // empty and the name is not found.
    const auto it = std::find(d->names.begin(), d->names.end(), sheetName);
    if (!d->zip || it == d->names.end())
        return d->fail(Failure::NoSuchSheet,
                       QStringLiteral("la feuille « %1 » est introuvable dans le classeur")
                           .arg(QString::fromStdString(sheetName)),
                       &err);
    const QString part = d->sheetParts[static_cast<std::size_t>(it - d->names.begin())];
    // Comes before the rows, since cellValue turns indexes into texts as the cells arrive.
    if (!d->loadShared(&err))
        return false;

    std::vector<SheetRow> rows;
    // A null table asks for the checks alone: the whole sheet is read and counted, but no row is
    // stored.
    if (!d->readRows(sheetName, part, table ? &rows : nullptr, &err))
        return false;
    if (!table)
        return true;

    // Rows and cells in sheet order (files written in another order are rare);
    // of two cells at one place the later wins.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const SheetRow &r) { return r.cells.empty(); }),
               rows.end());
    const auto byIndex = [](const SheetRow &a, const SheetRow &b) { return a.index < b.index; };
    // Rows with equal numbers count as sorted. They remain separate rows in file order, which the
    // stable sort also preserves.
    if (!std::is_sorted(rows.begin(), rows.end(), byIndex))
        std::stable_sort(rows.begin(), rows.end(), byIndex);
    const auto byColumn = [](const Cell &a, const Cell &b) { return a.col < b.col; };
    for (auto &r : rows) {
        bool strictlyAscending = true;
        // Equal neighbours fail this test too, so a row with a repeated column goes through the
        // merge below even when it is in order.
        for (std::size_t i = 1; i < r.cells.size() && strictlyAscending; ++i)
            strictlyAscending = r.cells[i - 1].col < r.cells[i].col;
        if (strictlyAscending)
            continue;
        // Stable, so that of two cells in one column the later in the file stays behind and
        // overwrites the other: B=1, A=2, B=3 becomes A=2, B=1, B=3 and ends as A=2, B=3.
        std::stable_sort(r.cells.begin(), r.cells.end(), byColumn);
        std::vector<Cell> unique;
        for (auto &c : r.cells) {
            if (!unique.empty() && unique.back().col == c.col)
                unique.back() = std::move(c);
            else
                unique.push_back(std::move(c));
        }
        r.cells.swap(unique);
    }

    // Column names from the first row; data columns without a heading get one.
    std::vector<std::string> headingOf(kMaxColumn);
    std::vector<unsigned char> used(kMaxColumn, 0);
    // The headings are the first row that holds a value, wherever it stands in the sheet. A
    // heading that is a number becomes text.
    if (!rows.empty())
        for (const auto &c : rows.front().cells) {
            headingOf[static_cast<std::size_t>(c.col)] = records::jsonText(c.value);
            used[static_cast<std::size_t>(c.col)] = 1;
        }
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (const auto &c : rows[r].cells)
            used[static_cast<std::size_t>(c.col)] = 1;
    std::vector<int> slot(kMaxColumn, -1); // column -> index in `columns`
    std::vector<std::string> columns;
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, int> nextSuffix; // per repeated heading, so 16,384 alike stay linear
    // Goes by sheet column, so the names come in sheet order. Columns with neither a heading nor a
    // value are left out and take no slot.
    for (int c = 0; c < kMaxColumn; ++c) {
        if (!used[static_cast<std::size_t>(c)])
            continue;
        const std::string &h = headingOf[static_cast<std::size_t>(c)];
        // The number is the column's place from zero: column D without a heading becomes "Unnamed:
        // 3".
        const std::string base = h.empty() ? "Unnamed: " + std::to_string(c) : h;
        std::string name = base;
        if (taken.count(name)) {
            // The suffix goes on from where the last equal heading stopped. "a", "a", "a" become
            // "a", "a.1", "a.2"; with "a", "a.1", "a" the third finds "a.1" taken and becomes
            // "a.2".
            int &k = nextSuffix.emplace(base, 1).first->second;
            do
                name = base + "." + std::to_string(k++);
            while (taken.count(name));
        }
        taken.insert(name);
        slot[static_cast<std::size_t>(c)] = static_cast<int>(columns.size());
        columns.push_back(name);
    }

    // Each record takes its cells in column order, so its keys are added
    // without looking them up; a row's cost stays linear in its width.
    RecordTable result(columns);
    std::vector<int> numbers;
    numbers.reserve(rows.empty() ? 0 : rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // The row's number as the sheet shows it, in step with the records: the entry at i belongs
        // to record i.
        numbers.push_back(rows[r].index + 1);
        Json record = Json::object();
        auto &members = record.get_ref<Json::object_t &>();
        members.reserve(rows[r].cells.size());
        // Adding straight to the container skips the search for an equal key. That is right only
        // because the names were made unique above and a row has no column twice.
        for (auto &c : rows[r].cells)
            members.Container::emplace_back(
                columns[static_cast<std::size_t>(slot[static_cast<std::size_t>(c.col)])], std::move(c.value));
        // Swapping with an empty vector gives the memory back at once, which clear() would not, so
        // the cells and the finished records do not both pile up.
        std::vector<Cell>().swap(rows[r].cells);
        result.appendRecord(std::move(record));
    }
    *table = std::move(result);
    // Both results are written only here, after the last way to fail, so a failed read leaves the
    // caller's table and row numbers untouched.
    if (sheetRows)
        *sheetRows = std::move(numbers);
    return true;
}
