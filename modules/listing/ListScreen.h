#pragma once
// What a list screen (badge, attestation, information, activity) offers to
// the shared list machinery: its settings, its list state and three widgets.
// The screen's window must also have the slot f_cell_changed_function(),
// which the table filler connects to the table's cellChanged.
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/records/RecordTable.h"

#include <vector>

class QLabel;
class QWidget;
class TableWithPlaceholder;

// Paging state and records of one list screen.
struct ListState {
    // Every record received since the last clear, as received.
    std::vector<RecordTable::Record> TABLEDATA;
    // The shown table: what the widget shows and what the tools, details
    // and exports read. Never holds the credential columns.
    RecordTable TABLEDATAFRAME;
    int page = 1;
    int nrecord = 0;    // page size; the screen sets it
    int lastrecord = 0; // itemCount of the last answer that brought records
    long long allCount = 0;
    // Set by a "Charger Tout" that brought every record; cleared by a clear.
    bool everythingLoaded = false;
};

class ListScreen : public ZyvWindowBase
{
public:
    ListState list;

    // The window: parent of the message boxes, owner of f_cell_changed_function().
    virtual QWidget *listWindow() const = 0;
    virtual TableWithPlaceholder *listTable() const = 0;
    virtual QLabel *listCountLabel() const = 0; // in_table_now
};

namespace listing
{

// The shown table built from the loaded records: one row per record in
// order, the keys in first-seen order, the credential fields
// (records::isHiddenField) left out.
RecordTable shownTable(const std::vector<RecordTable::Record> &records);

// The count text after a clear.
QString emptyCountText();
// "Total Affiché : " shown " / " allCount.
QString countText(std::size_t shown, long long allCount);

} // namespace listing
