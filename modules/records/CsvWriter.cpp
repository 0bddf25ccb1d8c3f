#include "modules/records/CsvWriter.h"

#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"
#include "modules/records/SaveFile.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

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

// Which bytes make a field quoted: the separator's bytes when it is a single
// byte, a double quote, CR and LF.
struct Quoter {
    explicit Quoter(const CsvOptions &options) : options(options)
    {
        special['"'] = special['\r'] = special['\n'] = true;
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
    void appendText(QByteArray &out, const char *data, std::size_t size) const
    {
        append(out, data, size, needsFormulaGuard(data, size));
    }

    void append(QByteArray &out, const char *data, std::size_t size, bool guard = false) const
    {
        if (!needsQuotes(data, size)) {
            if (guard)
                out.append('\'');
            out.append(data, static_cast<int>(size));
            return;
        }
        out.append('"');
        if (guard)
            out.append('\'');
        std::size_t from = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '"') {
                out.append(data + from, static_cast<int>(i - from + 1));
                out.append('"');
                from = i + 1;
            }
        }
        out.append(data + from, static_cast<int>(size - from));
        out.append('"');
    }

    const CsvOptions &options;
    bool special[256] = {};
};

void appendValue(QByteArray &out, const nlohmann::ordered_json &value, const Quoter &quoter)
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

} // namespace

QByteArray csvBytes(const RecordTable &table, const CsvOptions &options)
{
    const Quoter quoter(options);
    QByteArray out;
    if (options.byteOrderMark)
        out.append("\xEF\xBB\xBF");
    const auto &columns = table.columns();
    if (options.header) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c)
                out.append(options.separator);
            quoter.appendText(out, columns[c].data(), columns[c].size());
        }
        out.append(options.lineEnd);
    }
    static const nlohmann::ordered_json missing;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const auto &row = table.row(r);
        const auto *fields =
            row.is_object() ? &row.get_ref<const nlohmann::ordered_json::object_t &>() : nullptr;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c)
                out.append(options.separator);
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
        out.append(options.lineEnd);
        if (r == 63 && table.rowCount() > 128) // room for the rest, judged on the first rows
            out.reserve(int(qMin<qint64>(qint64(out.size()) * qint64(table.rowCount()) / 64 * 11 / 10,
                                         qint64(std::numeric_limits<int>::max() - 1))));
    }
    return out;
}

bool writeCsv(const RecordTable &table, const QString &path, const CsvOptions &options, QString *error)
{
    return saveBytes(path, csvBytes(table, options), error);
}

} // namespace records
