/*
 * Turns an imported sheet into records whose custid is plain whole-number text or empty.
 * sheetRecords walks the rows, copies the other columns as text and passes each custid cell to
 * normaliseCustid, which leaves the range check of textual numbers to wholeText. A cell that isn't
 * a number becomes an empty custid, while a fractional or out-of-range one stops the whole import
 * with a message naming its row.
 */
#include "screens/ATTESTATION_M/AttestationExcel.h"

#include "modules/records/JsonText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace attestation_screen
{

namespace
{

// Plain digits of a whole value given as sign and digit texts; false past
// the 64-bit signed range.
bool wholeText(bool negative, QString digits, std::string *out)
{
    // The limit test below compares lengths, so leading zeros must go first; one digit is kept, so
    // "000" becomes "0".
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // "-0" is written as "0".
    if (digits == QLatin1String("0"))
        negative = false;
    const QString limit =
        negative ? QStringLiteral("9223372036854775808") : QStringLiteral("9223372036854775807");
    // At equal length, text order of digits is numeric order: 9223372036854775808 is refused as
    // positive but accepted after a minus.
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return false;
    *out = ((negative ? QStringLiteral("-") : QString()) + digits).toStdString();
    return true;
}

} // namespace

bool normaliseCustid(const RecordTable::Record &cell, std::string *out, QString *error)
{
    const QString shown = QString::fromStdString(records::jsonText(cell));
    auto fail = [&](const QString &why) {
        if (error)
            *error = why.arg(shown);
        return false;
    };
    if (cell.is_number_integer()) {
        *out = records::jsonText(cell);
        return true;
    }
    if (cell.is_number_float()) {
        const double v = cell.get<double>();
        // NaN and infinities count as no custid, not as an error.
        if (!std::isfinite(v)) {
            out->clear();
            return true;
        }
        if (v != std::floor(v))
            return fail(QStringLiteral("custid %1 n'est pas un nombre entier"));
        // The upper bound is excluded because 2^63 is exact as a double but one too many for long
        // long, where the cast would be undefined.
        if (v < -9223372036854775808.0 || v >= 9223372036854775808.0)
            return fail(QStringLiteral("custid %1 dépasse les nombres entiers acceptés"));
        *out = std::to_string(static_cast<long long>(v));
        return true;
    }
    if (!cell.is_string()) {
        out->clear();
        return true;
    }
    // "+0012.00" passes and gives "12"; "A12" or "1e3" doesn't match and gives an empty custid.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d+)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(QString::fromStdString(cell.get<std::string>()));
    if (!m.hasMatch()) {
        out->clear();
        return true;
    }
    const QString fraction = m.captured(3);
    for (const QChar c : fraction)
        if (c != QLatin1Char('0'))
            return fail(QStringLiteral("custid %1 n'est pas un nombre entier"));
    if (!wholeText(m.captured(1) == QLatin1String("-"), m.captured(2), out))
        return fail(QStringLiteral("custid %1 dépasse les nombres entiers acceptés"));
    return true;
}

bool sheetRecords(const RecordTable &sheet, const std::vector<int> &sheetRows,
                  std::vector<RecordTable::Record> *out, QString *error)
{
    // Rows gather locally, so a refused custid leaves *out untouched.
    std::vector<RecordTable::Record> rows;
    rows.reserve(sheet.rowCount());
    const bool hasCustid = sheet.hasColumn("custid");
    for (std::size_t r = 0; r < sheet.rowCount(); ++r) {
        RecordTable::Record record = RecordTable::Record::object();
        for (const std::string &column : sheet.columns()) {
            if (column == "custid")
                continue;
            record[column] = sheet.text(r, column);
        }
        std::string custid;
        if (hasCustid) {
            const RecordTable::Record *cell = sheet.cell(r, "custid");
            QString why;
            if (cell && !normaliseCustid(*cell, &custid, &why)) {
                // Without a known sheet row, record 0 is reported as row 2, as if under a single
                // header row.
                if (error)
                    *error =
                        QStringLiteral("ligne %1 : ").arg(r < sheetRows.size() ? sheetRows[r] : int(r) + 2) +
                        why;
                return false;
            }
        }
        // custid keeps its place among the sheet's columns, or comes last.
        RecordTable::Record ordered = RecordTable::Record::object();
        for (const std::string &column : sheet.columns())
            ordered[column] = column == "custid" ? RecordTable::Record(custid) : record[column];
        if (!hasCustid)
            ordered["custid"] = "";
        rows.push_back(std::move(ordered));
    }
    *out = std::move(rows);
    return true;
}

} // namespace attestation_screen
