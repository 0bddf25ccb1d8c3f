#pragma once
// The table filler of the list screens.
#include <QString>

class ListScreen;
class QTableWidget;
class RecordTable;

namespace HomeItemOps
{

// Fills the screen's table from `data` (one setRowCount, sorting off and
// signals blocked while filling) in the table's own order, each row's items
// carrying the index of their record under Qt::UserRole; titles upper-cased;
// CUSTPHOTO and LOCATION as pictures; then "Total Affiché : n / allCount" and
// one cellChanged connection to the window's f_cell_changed_function().
// A table without rows leaves the widget and the count as they are. Failures
// are shown in a box titled c_WindowName, never passed on.
void f_showTableData(ListScreen &self, const RecordTable &data);

} // namespace HomeItemOps

namespace listing
{

// The record index a shown row carries; -1 when the row has none.
int recordIndexOfRow(const QTableWidget *table, int row);

} // namespace listing
