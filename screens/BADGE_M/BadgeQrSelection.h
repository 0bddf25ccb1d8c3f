#pragma once
// Which shown rows get a participant QR image: the badge screen's QR action
// reads its selection fields into QrSelectionInputs and makes the images of
// the positions answered. Nothing here touches a widget.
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
