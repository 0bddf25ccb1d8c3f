#pragma once
// A bare list screen for the list-machinery tests: a window holding a
// TableWithPlaceholder and its count label, with the slot the table filler
// connects, counting its calls.
#include "modules/listing/ListScreen.h"

#include <QLabel>
#include <QWidget>

class TableWithPlaceholder;

class TestListWindow : public QWidget, public ListScreen
{
    Q_OBJECT
public:
    explicit TestListWindow(QWidget *parent = nullptr);

    QWidget *listWindow() const override { return const_cast<TestListWindow *>(this); }
    TableWithPlaceholder *listTable() const override { return table; }
    QLabel *listCountLabel() const override { return in_table_now; }

    TableWithPlaceholder *table = nullptr;
    QLabel *in_table_now = nullptr;
    int cellChangedCalls = 0;

public slots:
    void f_cell_changed_function();
};

// Shown texts of a table widget, row by row as displayed ("" for no item).
QList<QStringList> shownRows(const class QTableWidget *table);
