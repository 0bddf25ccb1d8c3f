/*
 * Lays out a table above its count label as a window for list tests, and turns a table's cells
 * into plain strings that a test can compare.
 */
#include "ListScreenFixture.h"

#include "modules/ui/TableWithPlaceholder.h"

#include <QVBoxLayout>

TestListWindow::TestListWindow(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    table = new TableWithPlaceholder(this, QStringLiteral("Aucun participant chargé."));
    table->setObjectName(QStringLiteral("table"));
    in_table_now = new QLabel(listing::emptyCountText(), this);
    in_table_now->setObjectName(QStringLiteral("in_table_now"));
    layout->addWidget(table);
    layout->addWidget(in_table_now);
    settings.c_WindowName = QStringLiteral("ZYV - Liste");
    settings.AppNameMain = QStringLiteral("ZYV");
    resize(900, 600);
}

void TestListWindow::f_cell_changed_function()
{
    ++cellChangedCalls;
    table->resizeColumnsToContents();
}

QList<QStringList> shownRows(const QTableWidget *table)
{
    QList<QStringList> out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c) {
            // item() is null for a cell that was never given an item. It becomes an empty text, so
            // each row keeps columnCount() entries and later columns don't shift left.
            const QTableWidgetItem *item = table->item(r, c);
            row << (item ? item->text() : QString());
        }
        out << row;
    }
    return out;
}
