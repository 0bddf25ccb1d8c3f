/*
 * Fills a list screen's table widget from a record table and lets callers find which record a
 * shown row stands for. The public entry wraps the filling in a wait cursor and an exception
 * handler; the filling itself runs with repainting, sorting and signals off and stamps each item
 * with its record index. Once the user sorts, row numbers and record indexes differ, so the
 * lookups at the end read the stamp instead of relying on the row number.
 */
#include "modules/HomeItem/gui/TableFiller.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/listing/ListScreen.h"
#include "modules/platform/gui/Prompter.h"
#include "modules/records/JsonText.h"
#include "modules/ui/TableWithPlaceholder.h"
#include "modules/ui/WaitCursor.h"

#include <QDir>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

#include <exception>

namespace
{

const char kPhoto[] = "CUSTPHOTO";
const char kLocation[] = "LOCATION";
const int kPhotoSize = 40;
const int kLocationSize = 30;
const int kSizingSample = 100; // rows looked at to size the columns, those in view first

// Fits the picture in a square of the given side without distorting it: 80 x 40 at side 40 becomes
// 40 x 20. A file that cannot be loaded gives a null pixmap, which callers test before making an
// icon.
QPixmap picture(const QString &fileName, int side)
{
    const QString path =
        HomeItem::_ressources_intern_path_(QStringLiteral("ressources") + QDir::separator() +
                                           QStringLiteral("images") + QDir::separator() + fileName);
    QPixmap pixmap(path);
    if (!pixmap.isNull())
        pixmap = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

// An exception from here can leave signals blocked and repainting off; f_showTableData turns both
// on again.
void fill(ListScreen &self, TableWithPlaceholder *table, const RecordTable &data)
{
    const std::vector<std::string> &columns = data.columns();
    const int rows = int(data.rowCount());
    const int cols = int(columns.size());

    // The upper-cased titles also serve to find the picture columns, so a column named "custphoto"
    // matches. Record lookups must keep using the names in `columns`, in their own letter case.
    QStringList table_label;
    table_label.reserve(cols);
    for (const std::string &name : columns)
        table_label << QString::fromStdString(name).toUpper();

    table->setUpdatesEnabled(false);
    // With sorting on, a row could move as soon as its sort column is filled, and its remaining
    // cells would land in another row.
    table->setSortingEnabled(false);
    // Each setItem would otherwise emit cellChanged, and from the second filling on the window's
    // slot is already connected to it.
    table->blockSignals(true);

    // One change of the row count: the model's own insert/remove signals
    // still reach the placeholder.
    table->setRowCount(rows);
    table->setColumnCount(cols);
    table->setHorizontalHeaderLabels(table_label);

    // An absent column gives -1, which equals no `col` below, so its branch is never taken.
    const int photoCol = table_label.indexOf(QLatin1String(kPhoto));
    const int locationCol = table_label.indexOf(QLatin1String(kLocation));
    // Loaded once per filling and shared by the rows. An icon stays null when its picture cannot
    // be loaded, and the cells are then made with that null icon.
    QIcon photoIcon, locationIcon;
    if (photoCol >= 0) {
        const QPixmap p = picture(QStringLiteral("default_user_photo.png"), kPhotoSize);
        if (!p.isNull())
            photoIcon = QIcon(p);
    }
    if (locationCol >= 0) {
        const QPixmap p = picture(QStringLiteral("default_location.png"), kLocationSize);
        if (!p.isNull())
            locationIcon = QIcon(p);
    }
    if (photoCol >= 0 || locationCol >= 0)
        table->setIconSize(QSize(kPhotoSize, kPhotoSize));

    QHeaderView *vertical = table->verticalHeader();
    for (int row = 0; row < rows; ++row) {
        const RecordTable::Record &record = data.row(std::size_t(row));
        for (int col = 0; col < cols; ++col) {
            QTableWidgetItem *item;
            if (col == photoCol) {
                item = TableWithPlaceholder::makePictureItem(photoIcon);
            } else if (col == locationCol) {
                const auto it = record.find(columns[std::size_t(col)]);
                const std::string location_json = it == record.end() ? std::string() : records::jsonText(*it);
                // A missing member, an empty text and the text "{}" all count as no location and
                // give a cell without a picture.
                const bool has = !location_json.empty() && location_json != "{}";
                item = TableWithPlaceholder::makePictureItem(has ? locationIcon : QIcon());
            } else {
                const auto it = record.find(columns[std::size_t(col)]);
                // A missing member still gets an item, with empty text, so that the cell carries
                // the record index too.
                item = new QTableWidgetItem(
                    it == record.end() ? QString() : QString::fromStdString(records::jsonText(*it)));
            }
            if (col == photoCol || col == locationCol)
                item->setTextAlignment(Qt::AlignCenter);
            // The stamp travels with the item when the table is sorted: if record 7 moves to the
            // top, row 0 still answers 7.
            item->setData(Qt::UserRole, row);
            // The table takes ownership of the item and deletes the one it replaces.
            table->setItem(row, col, item);
        }
        if (photoCol >= 0)
            vertical->resizeSection(row, kPhotoSize);
    }

    table->setAlternatingRowColors(true);
    table->setStyleSheet(QStringLiteral("QTableWidget {background-color: rgb(250,250,250); "
                                        "alternate-background-color: rgb(240,240,240); "
                                        "gridline-color: rgb(170,170,170);}"));

    // Keep the records' order: with an indicator left by an earlier header
    // click, switching sorting on would sort the new rows at once.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    table->blockSignals(false);
    table->setUpdatesEnabled(true);
    // The widths come from the rows in view and a sample of the others, not
    // from every row: on a long list the sizing cost more than the filling.
    table->horizontalHeader()->setResizeContentsPrecision(kSizingSample);
    table->resizeColumnsToContents();

    QWidget *window = self.listWindow();
    // Qt adds a connection on each connect call, so without this disconnect one edit after three
    // fillings would call the slot three times.
    QObject::disconnect(table, SIGNAL(cellChanged(int, int)), window, SLOT(f_cell_changed_function()));
    QObject::connect(table, SIGNAL(cellChanged(int, int)), window, SLOT(f_cell_changed_function()));

    self.listCountLabel()->setText(listing::countText(data.rowCount(), self.list.allCount));
}

} // namespace

void listing::f_showTableData(ListScreen &self, const RecordTable &data)
{
    TableWithPlaceholder *table = self.listTable();
    {
        WaitCursor cursor;
        try {
            if (data.rowCount() > 0)
                fill(self, table, data);
        } catch (const std::exception &e) {
            // The filling may have stopped before its own unblocking, and a table left blocked
            // would report no later edit.
            table->blockSignals(false);
            Prompter::about(self.listWindow(), self.settings.c_WindowName,
                            QStringLiteral("Error \n\n") + QString::fromUtf8(e.what()));
        }
        // Reached on both paths; after a complete filling it changes nothing.
        table->setUpdatesEnabled(true);
        table->show();
    }
}

namespace listing
{

// The items of a filled row share one index, so the first item found settles the answer and empty
// cells are passed over.
int recordIndexOfRow(const QTableWidget *table, int row)
{
    if (!table || row < 0 || row >= table->rowCount())
        return -1;
    for (int col = 0; col < table->columnCount(); ++col)
        if (const QTableWidgetItem *item = table->item(row, col)) {
            bool ok = false;
            const int index = item->data(Qt::UserRole).toInt(&ok);
            // An item without a stamp must not answer 0, the value a failed conversion gives,
            // since that is the first record's index.
            return ok ? index : -1;
        }
    // A table whose columns were all removed shows its rows in record order.
    return row;
}

// Three records shown in reverse order give {2, 1, 0}; a null table gives an empty list.
std::vector<int> shownRowRecords(const QTableWidget *table)
{
    const int rows = table ? table->rowCount() : 0;
    std::vector<int> out;
    out.reserve(std::size_t(rows));
    for (int row = 0; row < rows; ++row)
        out.push_back(recordIndexOfRow(table, row));
    return out;
}

} // namespace listing
