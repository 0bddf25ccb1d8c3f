#pragma once
// The selection group of the attestation and information screens: "Tout
// Selectionner", a range "DE"-"A", a comma list and, on the information
// screen, a participant type. The rules are the same on both screens; each
// passes its own texts and says whether it offers the type.
#include "modules/selection/RowSelection.h"

#include <QString>

#include <vector>

namespace listing
{

// What the group holds, read from the widgets.
struct SelectionFields {
    int rowCount = 0; // rows of the table, those hidden by the search included
    bool all = false;
    QString from, to, list;
    // The type combo's current text and its prompt; only read when offered.
    bool typeOffered = false;
    QString type, typePrompt;
};

// A screen's refusals.
struct SelectionTexts {
    QString emptyTable;
    QString nothingChosen;
    RangeTexts range;
    ListTexts list;
};

struct StandardPick {
    enum Kind { Refused, All, Range, List, Type };
    Kind kind = Refused;
    QString message;            // the refusal, when Refused
    std::vector<int> positions; // 0-based shown rows: every row for All, the rows picked for Range and List
    bool ok() const { return kind != Refused; }
};

// The first rule that applies decides: an empty table; nothing chosen (no
// tick, an incomplete range, an empty list and no type); all; a range when
// both ends hold text; a list; the type.
StandardPick standardSelection(const SelectionFields &in, const SelectionTexts &texts);

} // namespace listing
