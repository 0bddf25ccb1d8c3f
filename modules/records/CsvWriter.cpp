#include "modules/records/CsvWriter.h"

#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"
#include "modules/records/SaveFile.h"

namespace records
{

namespace
{

void appendField(QByteArray &out, const std::string &field, const CsvOptions &options)
{
    bool quote = options.quoting == CsvOptions::Quoting::All;
    if (!quote) {
        quote = field.find_first_of("\"\r\n") != std::string::npos ||
                (!options.separator.isEmpty() &&
                 field.find(options.separator.constData(), 0,
                            static_cast<std::size_t>(options.separator.size())) != std::string::npos);
    }
    if (!quote) {
        out.append(field.data(), static_cast<int>(field.size()));
        return;
    }
    out.append('"');
    std::size_t from = 0;
    for (std::size_t q = field.find('"'); q != std::string::npos; q = field.find('"', from)) {
        out.append(field.data() + from, static_cast<int>(q - from + 1));
        out.append('"');
        from = q + 1;
    }
    out.append(field.data() + from, static_cast<int>(field.size() - from));
    out.append('"');
}

} // namespace

QByteArray csvBytes(const RecordTable &table, const CsvOptions &options)
{
    QByteArray out;
    if (options.byteOrderMark)
        out.append("\xEF\xBB\xBF");
    const auto &columns = table.columns();
    if (options.header) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c)
                out.append(options.separator);
            appendField(out, columns[c], options);
        }
        out.append(options.lineEnd);
    }
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        const auto &row = table.row(r);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c)
                out.append(options.separator);
            const auto it = row.find(columns[c]);
            if (it == row.end() || it->is_null())
                appendField(out, std::string(), options);
            else if (it->is_string())
                appendField(out, it->get_ref<const std::string &>(), options);
            else
                appendField(out, jsonText(*it), options);
        }
        out.append(options.lineEnd);
    }
    return out;
}

bool writeCsv(const RecordTable &table, const QString &path, const CsvOptions &options, QString *error)
{
    return saveBytes(path, csvBytes(table, options), error);
}

} // namespace records
