#pragma once
// The table filler of the list screens and the row-to-record link it leaves.
#include <vector>

class ListScreen;
class QTableWidget;
class RecordTable;

namespace listing
{

// Fills the screen's table from `data` (one setRowCount, sorting off and
// signals blocked while filling) in the table's own order, each row's items
// carrying the index of their record under Qt::UserRole; titles
// upper-cased; CUSTPHOTO and LOCATION as pictures; then "Total Affiché :
// n / allCount" and one cellChanged connection to the window's
// f_cell_changed_function(). A table without rows leaves the widget and the
// count as they are. Failures are shown in a box titled c_WindowName,
// never passed on.
void f_showTableData(ListScreen &self, const RecordTable &data);

// The record index a shown row carries; -1 when the row has none.
int recordIndexOfRow(const QTableWidget *table, int row);

// The record index each shown row of `table` carries, row by row (-1 for a
// row without one); listing::recordsAsShown takes them to the records.
std::vector<int> shownRowRecords(const QTableWidget *table);

} // namespace listing
