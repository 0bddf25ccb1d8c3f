#pragma once
// A sheet read for the participant list: every cell as text, and the custid
// column made a plain whole number.
#include "modules/records/RecordTable.h"

#include <QString>

#include <vector>

namespace attestation_screen
{

// The custid text of a cell: a number, or a text of optional sign, digits and
// optional decimals with blanks around, gives the whole number in plain
// digits; any other text gives "". False with *error for a non-zero fraction
// or a value past 64-bit signed range.
bool normaliseCustid(const RecordTable::Record &cell, std::string *out, QString *error);

// The sheet's rows as records of texts (missing cells give ""), a custid
// column added at the end when the sheet lacks one. False with the failure's
// text, naming the sheet row (from `sheetRows`, the reader's row numbers) and
// the value.
bool sheetRecords(const RecordTable &sheet, const std::vector<int> &sheetRows,
                  std::vector<RecordTable::Record> *out, QString *error);

} // namespace attestation_screen
