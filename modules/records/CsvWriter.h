#pragma once
// Writes a RecordTable as CSV text in UTF-8: a header row of the column names,
// then one line per row, missing and null cells as empty fields.
//
// The file stays safe whichever separator a spreadsheet opens it with (",",
// ";" or a tab): a field holding any of these, CR, LF or a double quote is
// quoted, and a text (a column name or a text cell) that starts with "=", "+",
// "-", "@", a tab or a carriage return gets a leading apostrophe, so that a
// spreadsheet never runs it as a formula, unless it is a plain number or phone
// number ("-12", "+226 70 00 00 00"). A spreadsheet that splits on another
// separator than the file's, or at a line break, splits inside a quoted field
// too: each piece after a ",", ";", tab, CR or LF that would start with such a
// text gets an apostrophe as well ("Dupont;=1+1" is written "Dupont;'=1+1").
#include <QByteArray>
#include <QString>

class RecordTable;

namespace records
{

struct CsvOptions {
    enum class Quoting {
        Needed, // only fields holding the separator, ",", ";", a tab, CR, LF or a double quote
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
