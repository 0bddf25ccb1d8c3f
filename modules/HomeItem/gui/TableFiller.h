#pragma once
// The table filler of the list screens: HomeItem::f_showTableData (declared
// with the other HomeItem operations) and the row-to-record link it leaves.
#include <vector>

class QTableWidget;

namespace listing
{

// The record index a shown row carries; -1 when the row has none.
int recordIndexOfRow(const QTableWidget *table, int row);

// The record index each shown row of `table` carries, row by row (-1 for a
// row without one); listing::recordsAsShown takes them to the records.
std::vector<int> shownRowRecords(const QTableWidget *table);

} // namespace listing
