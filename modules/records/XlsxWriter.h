#pragma once
// Writes a RecordTable as an XLSX workbook of one sheet: the column names in
// the first row, then one row per record. Texts are always text cells (a text
// such as "=1+1" is never taken for a formula), numbers and booleans keep
// their kind, missing and null cells stay empty. Characters XML cannot hold
// (U+0000 and other controls, U+FFFE, U+FFFF) go in the sheet's escaped form
// _xHHHH_, a literal "_xHHHH_" is escaped in turn, bytes that are not UTF-8
// become U+FFFD; the written file is read back before it is saved. A cell
// holds at most 32,767 characters of its own (its escapes not counted).
#include <QString>

#include <string>

class RecordTable;

namespace records
{

struct XlsxOptions {
    std::string sheetName = "Sheet1";
};

// The workbook is built in a temporary file and only then saved under `path`
// (replacing an existing file), so a failure never leaves a partial file.
// On failure returns false with a French error text.
bool writeXlsx(const RecordTable &table, const QString &path, const XlsxOptions &options = XlsxOptions(),
               QString *error = nullptr);

} // namespace records
