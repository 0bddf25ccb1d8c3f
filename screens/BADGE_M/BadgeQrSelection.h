#pragma once
// Which shown rows get a participant QR image: the badge screen's QR action
// reads its selection fields into QrSelectionInputs and makes the images of
// the positions answered. Nothing here touches a widget.
#include "modules/records/RecordTable.h"

#include <QString>

#include <vector>

namespace badge
{

struct QrSelectionInputs {
    int rowCount = 0;      // rows of the shown table, hidden rows included
    QString clickedRow;    // tableCurrentCell's first element: 0-based row, or empty
    bool printAll = false; // ImprimerTous
    QString from;          // BadgeDE
    QString to;            // BadgeA
    QString list;          // BadgeNumToPrint
};

struct QrSelection {
    bool ok = false;
    QString message; // the refusal, when not ok
    // 0-based positions of shown rows, in the order to make them (repeats kept).
    std::vector<long long> positions;
};

// Rules, the first that applies: all rows; the range from-to; the comma
// list; the last clicked row (not compared with the row count: a row the
// table no longer has fails when its record is looked up).
QrSelection qrSelection(const QrSelectionInputs &in);

// The participants' records as loaded, in the order the rows are shown: row i
// of the result is the loaded record behind row rowRecords[i] of the shown
// table (the index each shown row carries), whatever columns the table tools
// removed from view. A row without a valid index gives an empty record, which
// cannot make a QR text, so it is never silently replaced by another participant.
RecordTable recordsAsShown(const RecordTable &shown, const std::vector<RecordTable::Record> &loaded,
                           const std::vector<int> &rowRecords);

namespace qrtext
{
extern const char *const tableEmpty;
extern const char *const nothingChosen;
extern const char *const rangeUnreadable; // followed by the reading failure
extern const char *const rangeIncorrect;
extern const char *const listUnreadable; // followed by the reading failure
extern const char *const listIncorrect;
} // namespace qrtext

} // namespace badge
