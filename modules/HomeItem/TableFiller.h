#pragma once
// The table filler of the list screens: HomeItem::f_showTableData (declared
// with the other HomeItem operations) and the row-to-record link it leaves.
class QTableWidget;

namespace listing
{

// The record index a shown row carries; -1 when the row has none.
int recordIndexOfRow(const QTableWidget *table, int row);

} // namespace listing
