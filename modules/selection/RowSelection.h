#pragma once
// Row numbers that the user types in a list screen's selection fields ("De",
// "A", the comma list), read once for every screen. Numbers are 1-based rows
// as shown; positions are 0-based. Each screen passes its own refusal texts.
// A shown row reaches its record through the index it carries (shownRowRecords,
// beside the table filler), so a row picked after a header-click sort is still
// the participant the user saw. No widget here: the badge, attestation and
// information rules build on it in the core.
#include "modules/records/RecordTable.h"

#include <QString>

#include <limits>
#include <vector>

namespace listing
{

// Reads one row number: white space around the digits is ignored, leading
// zeros are allowed, and a number too large for 64 bits reads as the largest
// value (so it is out of every range), never wrapped. False with a French
// description of the fault when the text is not a whole number.
bool readRowNumber(const QString &text, quint64 *value, QString *error = nullptr);

// An accepted selection, or the refusal to show.
struct RowPick {
    bool ok = false;
    QString message;            // the refusal, when !ok
    std::vector<int> positions; // 0-based, in the order given (repeats kept)
};

// Refusals of a range, checked in this order.
struct RangeTexts {
    QString unreadable;   // a number cannot be read; followed by the reading failure
    QString reversed;     // the first number is above the last
    QString startsAtZero; // the first number is 0
    QString pastEnd;      // the last number is past `lastAllowed`, or the range holds more than `maxCount`
};

// The rows from-to, both included. `lastAllowed` is the highest accepted
// number (the row count, at most INT_MAX); `maxCount` caps the size of the
// range (0: no cap).
RowPick rowRange(const QString &from, const QString &to, quint64 lastAllowed, const RangeTexts &texts,
                 quint64 maxCount = 0);

// Refusals of a comma list. Every piece is read before any is compared with
// the table.
struct ListTexts {
    QString unreadable; // followed by "Element k : " and the reading failure of the k-th piece
    QString outOfRange; // a number is 0 or past `lastAllowed`
};

// The rows of a comma list such as "2, 4,2", in its order.
RowPick rowList(const QString &list, quint64 lastAllowed, const ListTexts &texts);

// The records as loaded, in the order the rows are shown: row i of the result
// is the loaded record behind shown row i (`rowRecords[i]` indexes the shown
// table, whose rows point back to the loaded records), whatever columns the
// table tools removed from view. A row without a valid index gives an empty
// record, so it is never silently replaced by another participant.
RecordTable recordsAsShown(const RecordTable &shown, const std::vector<RecordTable::Record> &loaded,
                           const std::vector<int> &rowRecords);

} // namespace listing
