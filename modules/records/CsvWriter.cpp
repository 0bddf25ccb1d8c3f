#include "modules/records/CsvWriter.h"

#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"
#include "modules/records/SaveFile.h"

#include <QFuture>
#include <QtConcurrent>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace records
{

namespace
{

// A text that a spreadsheet would take for a formula: it starts with "=",
// "+", "-", "@", a tab or a carriage return, and is not a plain number or
// phone number (a sign followed by digits, blanks and dots only).
bool needsFormulaGuard(const char *data, std::size_t size)
{
    if (size == 0)
        return false;
    switch (data[0]) {
    case '=':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '+':
    case '-':
        break;
    default:
        return false;
    }
    if (size == 1)
        return true;
    for (std::size_t i = 1; i < size; ++i) {
        const char c = data[i];
        if (!((c >= '0' && c <= '9') || c == ' ' || c == '.'))
            return true;
    }
    return false;
}

// Where a spreadsheet may end a cell when it opens the file with a separator
// of its own choosing: a comma, a semicolon, a tab, CR or LF. It does so even
// inside a quoted field, whose quotes it then takes for plain text.
bool mayEndCell(char c)
{
    return c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the piece of a field that starts at `from`, just after a byte where
// a cell may end, may be taken for a formula once a spreadsheet splits there.
bool pieceNeedsGuard(const char *data, std::size_t size, std::size_t from)
{
    std::size_t to = from;
    while (to < size && !mayEndCell(data[to]))
        ++to;
    return needsFormulaGuard(data + from, to - from);
}

// Which fields are quoted and how. A field holding any byte where a cell may
// end, whichever separator a spreadsheet opens the file with, or a double
// quote, is quoted, so that a reader splitting on another separator than the
// file's still keeps it whole wherever it honours the quotes. Where it does
// not, each piece after such a byte that could start a formula gets a
// leading apostrophe too.
struct Quoter {
    explicit Quoter(const CsvOptions &options) : options(options)
    {
        for (const unsigned char c : {'"', ',', ';', '\t', '\r', '\n'})
            special[c] = true;
        if (options.separator.size() == 1)
            special[static_cast<unsigned char>(options.separator[0])] = true;
    }

    bool needsQuotes(const char *data, std::size_t size) const
    {
        if (options.quoting == CsvOptions::Quoting::All)
            return true;
        for (std::size_t i = 0; i < size; ++i)
            if (special[static_cast<unsigned char>(data[i])])
                return true;
        // A longer separator is looked for whole.
        return options.separator.size() > 1 &&
               std::string_view(data, size)
                       .find(std::string_view(options.separator.constData(),
                                              std::size_t(options.separator.size()))) !=
                   std::string_view::npos;
    }

    // A text field: a leading apostrophe keeps a spreadsheet from running it
    // as a formula.
    void appendText(std::string &out, const char *data, std::size_t size) const
    {
        append(out, data, size, needsFormulaGuard(data, size));
    }

    void append(std::string &out, const char *data, std::size_t size, bool guard = false) const
    {
        if (!needsQuotes(data, size)) {
            if (guard)
                out.push_back('\'');
            out.append(data, size);
            return;
        }
        out.push_back('"');
        if (guard)
            out.push_back('\'');
        std::size_t from = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '"') {
                out.append(data + from, i - from + 1);
                out.push_back('"');
                from = i + 1;
            } else if (mayEndCell(data[i]) && pieceNeedsGuard(data, size, i + 1)) {
                out.append(data + from, i - from + 1);
                out.push_back('\'');
                from = i + 1;
            }
        }
        out.append(data + from, size - from);
        out.push_back('"');
    }

    const CsvOptions &options;
    bool special[256] = {};
};

void appendValue(std::string &out, const nlohmann::ordered_json &value, const Quoter &quoter)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
        quoter.append(out, "", 0);
        return;
    case nlohmann::ordered_json::value_t::string: {
        const std::string &text = value.get_ref<const std::string &>();
        quoter.appendText(out, text.data(), text.size());
        return;
    }
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned: {
        char digits[24];
        const auto end = value.is_number_unsigned()
                             ? std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>()).ptr
                             : std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>()).ptr;
        quoter.append(out, digits, std::size_t(end - digits));
        return;
    }
    default: {
        const std::string text = jsonText(value);
        quoter.append(out, text.data(), text.size());
    }
    }
}

// Asks for the memory at `p` to be brought near, without waiting for it.
inline void prefetch(const void *p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch(static_cast<const char *>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

// A record's fields lie apart in memory: its field list, then each text.
// They are asked for in three steps, rows ahead, each step reading what the
// step before brought, so that a row's texts are at hand when it is written.
void prefetchRecords(const RecordTable &table, std::size_t r, std::size_t to)
{
    using Object = nlohmann::ordered_json::object_t;
    constexpr std::size_t kFar = 12, kNear = 8, kNext = 4;
    if (r + kFar < to && table.row(r + kFar).is_object())
        prefetch(&table.row(r + kFar).get_ref<const Object &>());
    if (r + kNear < to && table.row(r + kNear).is_object()) {
        const Object &pairs = table.row(r + kNear).get_ref<const Object &>();
        const char *first = reinterpret_cast<const char *>(pairs.data());
        const char *last = reinterpret_cast<const char *>(pairs.data() + pairs.size());
        for (const char *p = first; p < last; p += 64)
            prefetch(p);
    }
    if (r + kNext < to && table.row(r + kNext).is_object())
        for (const auto &pair : table.row(r + kNext).get_ref<const Object &>())
            if (pair.second.is_string())
                prefetch(&pair.second.get_ref<const std::string &>());
}

// Rows `from` to `to` - 1 as CSV text, after the mark and header when
// `head` holds.
QByteArray csvPart(const RecordTable &table, const CsvOptions &options, const Quoter &quoter,
                   std::size_t from, std::size_t to, bool head)
{
    std::string out;
    const std::string separator = options.separator.toStdString(), lineEnd = options.lineEnd.toStdString();
    const bool oneByte = separator.size() == 1;
    if (head && options.byteOrderMark)
        out.append("\xEF\xBB\xBF");
    const auto &columns = table.columns();
    if (head && options.header) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c)
                out.append(separator);
            quoter.appendText(out, columns[c].data(), columns[c].size());
        }
        out.append(lineEnd);
    }
    static const nlohmann::ordered_json missing;
    for (std::size_t r = from; r < to; ++r) {
        prefetchRecords(table, r, to);
        const auto &row = table.row(r);
        const auto *fields =
            row.is_object() ? &row.get_ref<const nlohmann::ordered_json::object_t &>() : nullptr;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c) {
                if (oneByte)
                    out.push_back(separator[0]);
                else
                    out.append(separator);
            }
            // Records usually hold their keys in the columns' order: the
            // field at the same place is tried before a search.
            const nlohmann::ordered_json *value = &missing;
            if (fields) {
                const auto at = c < fields->size() ? fields->begin() + std::ptrdiff_t(c) : fields->end();
                if (at != fields->end() && at->first == columns[c]) {
                    value = &at->second;
                } else {
                    const auto it = row.find(columns[c]);
                    if (it != row.end())
                        value = &*it;
                }
            }
            appendValue(out, *value, quoter);
        }
        out.append(lineEnd);
        if (r - from + 1 == 64 && to - from > 128) // room for the rest, judged on the first rows
            out.reserve(out.size() * (to - from) / 64 * 11 / 10);
    }
    if (out.size() > std::size_t(std::numeric_limits<int>::max()))
        throw std::length_error("CSV text too long");
    return QByteArray(out.data(), int(out.size()));
}

// A long table is turned into text a part at a time on the pool's threads;
// the parts are taken in order. Every part is waited for before the table
// or the options can go.
class Parts
{
public:
    static constexpr std::size_t kRows = 1024;
    static constexpr std::size_t kAtOnceFrom = 4 * kRows; // shorter tables: one part, on this thread

    Parts(const RecordTable &table, const CsvOptions &options) : m_quoter(options)
    {
        const std::size_t rows = table.rowCount();
        if (rows < kAtOnceFrom) {
            m_first = csvPart(table, options, m_quoter, 0, rows, true);
            return;
        }
        for (std::size_t from = 0; from < rows; from += kRows) {
            const std::size_t to = std::min(rows, from + kRows);
            const Quoter *quoter = &m_quoter;
            m_parts.push_back(QtConcurrent::run([&table, &options, quoter, from, to] {
                return csvPart(table, options, *quoter, from, to, from == 0);
            }));
        }
    }
    ~Parts()
    {
        for (QFuture<QByteArray> &part : m_parts)
            part.waitForFinished();
    }
    Parts(const Parts &) = delete;
    Parts &operator=(const Parts &) = delete;

    std::size_t count() const { return m_parts.empty() ? 1 : m_parts.size(); }
    QByteArray take(std::size_t k)
    {
        if (m_parts.empty())
            return std::move(m_first);
        QByteArray part = m_parts[k].result();
        m_parts[k] = QFuture<QByteArray>(); // its text is not kept twice
        return part;
    }

private:
    Quoter m_quoter;
    QByteArray m_first;
    std::vector<QFuture<QByteArray>> m_parts;
};

} // namespace

QByteArray csvBytes(const RecordTable &table, const CsvOptions &options)
{
    Parts parts(table, options);
    if (parts.count() == 1)
        return parts.take(0);
    QByteArray out;
    for (std::size_t k = 0; k < parts.count(); ++k)
        out.append(parts.take(k));
    return out;
}

bool writeCsv(const RecordTable &table, const QString &path, const CsvOptions &options, QString *error)
{
    // Each part is written as soon as it is ready, while the next ones are made.
    Parts parts(table, options);
    std::size_t k = 0;
    return saveInParts(
        path,
        [&](QByteArray *part) {
            if (k == parts.count())
                return false;
            *part = parts.take(k++);
            return true;
        },
        error);
}

} // namespace records
