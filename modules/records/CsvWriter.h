#pragma once
// Writes a RecordTable as CSV text in UTF-8: a header row of the column names,
// then one line per row, missing and null cells as empty fields. A text (a
// column name or a text cell) that starts with "=", "+", "-", "@", a tab or a
// carriage return gets a leading apostrophe, so that a spreadsheet never runs
// it as a formula, unless it is a plain number or phone number ("-12",
// "+226 70 00 00 00").
#include <QByteArray>
#include <QString>

class RecordTable;

namespace records
{

struct CsvOptions {
    enum class Quoting {
        Needed, // only fields holding the separator, a double quote, CR or LF
        All     // every field
    };
    QByteArray separator = ",";
    bool byteOrderMark = false;
    Quoting quoting = Quoting::Needed;
    QByteArray lineEnd = "\r\n"; // after every line, the last one included
    bool header = true;
};

// The exact bytes of the file. Double quotes inside a quoted field are doubled.
QByteArray csvBytes(const RecordTable &table, const CsvOptions &options = CsvOptions());

// Writes through a temporary file in the same folder, renamed over `path` only
// once complete, so a failure never leaves a partial file. Replaces an existing
// file. On failure returns false with a French error text.
bool writeCsv(const RecordTable &table, const QString &path, const CsvOptions &options = CsvOptions(),
              QString *error = nullptr);

} // namespace records
