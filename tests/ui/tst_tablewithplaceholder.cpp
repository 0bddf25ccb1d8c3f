/*
 * Drives a table that lays a message over its cells when no row can be seen and hides the rows
 * that a search text does not match. The tests set rows and searches in varying orders, then read
 * back the rows left unhidden and the state of the message. Order matters because a search stays
 * in force: rows added, edited or sorted later are filtered by it until a blank search clears it.
 * The last tests compare the cost of a large filtered table with an unfiltered one and save
 * pictures of the three states.
 */
#include "modules/ui/TableWithPlaceholder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

namespace
{

// Handed to the constructor by the tests that check the empty state, so it need not match the
// widget's default text.
const QString kEmpty =
    QStringLiteral("Aucune donnée chargée.\n\nUtilisez le menu \"Tableau\" pour charger une liste.");
// Never passed to the table: this is the widget's own wording and must be changed here whenever it
// changes there.
const QString kNoResult = QStringLiteral("Aucun résultat pour cette recherche.");

// Sets the table to one column and exactly these rows. A search in force stays in force, so rows
// may come out hidden. Call it with sorting off: otherwise a row could move as soon as its item is
// set, and the next index would hit another row.
void fill(TableWithPlaceholder &table, const QStringList &rows)
{
    table.setColumnCount(1);
    table.setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        table.setItem(i, 0, new QTableWidgetItem(rows.at(i)));
}

// Goes by the hidden flag alone, so it works on a table that was never shown, and rows scrolled
// out of sight count as visible.
QList<int> visibleRows(const TableWithPlaceholder &table)
{
    QList<int> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        if (!table.isRowHidden(r))
            rows << r;
    return rows;
}

// "shown" with its text, or "hidden".
QString labelState(const TableWithPlaceholder &table)
{
    // isHidden() reads the label's own flag. isVisible() would be false for every table that is
    // not on screen, and many tests never show theirs.
    const QLabel *label = table.placeholderLabel();
    return label->isHidden() ? QStringLiteral("hidden") : label->text();
}

QIcon pictureIcon(const QColor &colour)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A QVERIFY that fails here marks the test as failed but returns only from this helper, so the
// caller carries on with its next picture.
void saveScreenshot(QWidget &widget, const QString &name)
{
    const QString dir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../screenshots"));
    QDir().mkpath(dir);
    QVERIFY(widget.grab().save(QDir(dir).filePath(name)));
}

} // namespace

// Qt Test runs these slots in the order declared and calls search() once for each row that
// search_data() adds.
class TestTableWithPlaceholder : public QObject
{
    Q_OBJECT
private slots:
    void newTableShowsItsTextOverTheViewport();
    void labelFollowsRowsAndSearch();
    void search_data();
    void search();
    void rowsAddedAfterASearchAreFiltered();
    void pictureCellsNeverMatch();
    void sortingKeepsTheSearch();
    void tenThousandRowsStayFast();
    void screenshots();
};

void TestTableWithPlaceholder::newTableShowsItsTextOverTheViewport()
{
    TableWithPlaceholder table(nullptr, kEmpty);
    table.resize(300, 200);
    table.show();
    // The viewport gets its real size only once the table is laid out, so the geometry checks wait
    // for the window.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QLabel *label = table.placeholderLabel();
    QCOMPARE(label->objectName(), QStringLiteral("table_placeholder"));
    // As a child of the viewport, the label covers the cell area and leaves the headers free.
    QCOMPARE(label->parentWidget(), table.viewport());
    QCOMPARE(labelState(table), kEmpty);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->geometry(), table.viewport()->rect());

    table.resize(640, 480);
    // Lets pending layout events through before the geometry is compared again.
    QCoreApplication::processEvents();
    QCOMPARE(label->geometry(), table.viewport()->rect());

    TableWithPlaceholder plain;
    QCOMPARE(plain.placeholderLabel()->text(), QStringLiteral("Aucune donnée pour le moment."));
}

void TestTableWithPlaceholder::labelFollowsRowsAndSearch()
{
    TableWithPlaceholder table(nullptr, kEmpty);
    // There is no column yet: with no search, the row count alone decides whether the label shows.
    table.setRowCount(3);
    QCOMPARE(labelState(table), QStringLiteral("hidden"));
    table.setRowCount(0);
    QCOMPARE(labelState(table), kEmpty);

    // A search on an empty table keeps the empty-table message.
    table.filter_rows(QStringLiteral("abc"));
    QCOMPARE(labelState(table), kEmpty);
    // Clears the search, which would otherwise filter the rows filled in next.
    table.filter_rows(QString());

    fill(table, {QStringLiteral("abcdef"), QStringLiteral("uvwxyz")});
    QCOMPARE(labelState(table), QStringLiteral("hidden"));
    table.filter_rows(QStringLiteral("nothing here"));
    QCOMPARE(visibleRows(table), QList<int>());
    QCOMPARE(labelState(table), kNoResult);
    // Blanks are trimmed away, leaving an empty search that shows every row again.
    table.filter_rows(QStringLiteral("   "));
    QCOMPARE(visibleRows(table), QList<int>({0, 1}));
    QCOMPARE(labelState(table), QStringLiteral("hidden"));

    // Emptying after a search that hid everything brings back the empty text.
    table.filter_rows(QStringLiteral("nothing here"));
    // With no rows left, the empty-table text wins over the no-result text, although the search is
    // still set.
    table.setRowCount(0);
    QCOMPARE(labelState(table), kEmpty);

    // Rows without any column never match a real search.
    TableWithPlaceholder bare;
    bare.setRowCount(2);
    bare.filter_rows(QStringLiteral("a"));
    QCOMPARE(labelState(bare), kNoResult);
}

void TestTableWithPlaceholder::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("visible");
    // Rows: 0 abcdef, 1 uvwxyz, 2 xAbCy, 3 élan, 4 Été, 5 (text in the second column) plage
    QTest::newRow("trimmed and folded") << QStringLiteral("  CDE  ") << QList<int>{0};
    // Both sides are compared in one case: "xAbCy" becomes "xabcy", which contains "abc".
    QTest::newRow("any case in the cell") << QStringLiteral("abc") << QList<int>{0, 2};
    // Case folding covers accented letters, so "É" finds "élan" and both ends of "Été".
    QTest::newRow("capital accent finds small") << QStringLiteral("É") << QList<int>{3, 4};
    QTest::newRow("no accent folding") << QStringLiteral("ela") << QList<int>{};
    QTest::newRow("any column") << QStringLiteral("PLAGE") << QList<int>{5};
    QTest::newRow("blanks show all") << QStringLiteral(" \t ") << QList<int>{0, 1, 2, 3, 4, 5};
    // Only the ends are trimmed. "abcdef" contains "abcd" but not "ab cd", so nothing matches.
    QTest::newRow("inner blank kept") << QStringLiteral("ab cd") << QList<int>{};
}

void TestTableWithPlaceholder::search()
{
    QFETCH(QString, search);
    QFETCH(QList<int>, visible);
    TableWithPlaceholder table;
    fill(table, {QStringLiteral("abcdef"), QStringLiteral("uvwxyz"), QStringLiteral("xAbCy"),
                 QStringLiteral("élan"), QStringLiteral("Été"), QString()});
    // The second column comes after fill(), which sets the count back to one.
    table.setColumnCount(2);
    table.setItem(5, 1, new QTableWidgetItem(QStringLiteral("plage")));
    table.filter_rows(QStringLiteral("zzz")); // a previous search must not leak into the next
    table.filter_rows(search);
    QCOMPARE(visibleRows(table), visible);
    QCOMPARE(labelState(table), visible.isEmpty() ? kNoResult : QStringLiteral("hidden"));
}

void TestTableWithPlaceholder::rowsAddedAfterASearchAreFiltered()
{
    TableWithPlaceholder table(nullptr, kEmpty);
    fill(table, {QStringLiteral("abcdef"), QStringLiteral("uvwxyz")});
    table.filter_rows(QStringLiteral("zzz"));
    QCOMPARE(labelState(table), kNoResult);

    // Inserted then filled cell by cell, as the table filler does.
    table.insertRow(2);
    // Setting the item is enough to have the new row checked: "other" does not contain "zzz".
    table.setItem(2, 0, new QTableWidgetItem(QStringLiteral("other")));
    QVERIFY(table.isRowHidden(2));
    QCOMPARE(labelState(table), kNoResult);

    table.setRowCount(4);
    QVERIFY(table.isRowHidden(3)); // no item yet: no match
    // The same row 3 now matches, since "xxZZZxx" contains "zzz" in any case. It reappears and the
    // label goes.
    table.setItem(3, 0, new QTableWidgetItem(QStringLiteral("xxZZZxx")));
    QVERIFY(!table.isRowHidden(3));
    QCOMPARE(labelState(table), QStringLiteral("hidden"));

    // A visible row whose text changes away from the search is hidden again.
    table.item(3, 0)->setText(QStringLiteral("gone"));
    // Changing an item already in the table triggers the check too, without a new call to
    // filter_rows().
    QVERIFY(table.isRowHidden(3));
    QCOMPARE(labelState(table), kNoResult);

    // Once the search is cleared, new rows simply show.
    table.filter_rows(QString());
    table.insertRow(0);
    QVERIFY(!table.isRowHidden(0));
    // The four earlier rows, hidden until the search was cleared, plus the one inserted at the
    // top.
    QCOMPARE(visibleRows(table).size(), 5);

    // Emptying and refilling under a search: only matching rows come back.
    table.filter_rows(QStringLiteral("uvw"));
    // Removing the rows does not remove the search "uvw", which then keeps "UVWx" and hides "abc".
    table.setRowCount(0);
    QCOMPARE(labelState(table), kEmpty);
    fill(table, {QStringLiteral("UVWx"), QStringLiteral("abc")});
    QCOMPARE(visibleRows(table), QList<int>{0});
}

void TestTableWithPlaceholder::pictureCellsNeverMatch()
{
    TableWithPlaceholder table;
    table.setColumnCount(3);
    table.setRowCount(3);
    // A picture item, even one given a text, is not searched.
    QTableWidgetItem *photo = TableWithPlaceholder::makePictureItem(pictureIcon(Qt::red));
    QVERIFY(photo->text().isEmpty());
    QVERIFY(!(photo->flags() & Qt::ItemIsEditable));
    photo->setText(QStringLiteral("photo.jpg"));
    table.setItem(0, 0, photo);
    table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Jean")));
    // A cell widget is not searched either.
    table.setCellWidget(1, 2, new QLabel(QStringLiteral("photo.jpg")));
    table.setItem(1, 1, new QTableWidgetItem(QStringLiteral("Marie")));
    table.setItem(2, 0, new QTableWidgetItem(QStringLiteral("photo.jpg")));

    table.filter_rows(QStringLiteral("photo"));
    // Row 0 has the text on a picture item and row 1 in a cell widget, so just the plain item of
    // row 2 counts.
    QCOMPARE(visibleRows(table), QList<int>{2});
    table.filter_rows(QStringLiteral("jean"));
    // A picture does not take its row out of the search: row 0 is still found through its name
    // cell.
    QCOMPARE(visibleRows(table), QList<int>{0});
}

void TestTableWithPlaceholder::sortingKeepsTheSearch()
{
    TableWithPlaceholder table;
    fill(table, {QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("charlie"),
                 QStringLiteral("bravo")});
    // Hides "bravo", the one text without an "l", at row 3.
    table.filter_rows(QStringLiteral("l"));
    table.setSortingEnabled(true);
    // Sorting moves "bravo" from row 3 to row 1. Had the hidden state stayed with the row number,
    // "delta" would be hidden and "bravo" shown.
    table.sortItems(0);
    QStringList shown;
    for (int r : visibleRows(table))
        shown << table.item(r, 0)->text();
    QCOMPARE(shown,
             (QStringList{QStringLiteral("alpha"), QStringLiteral("charlie"), QStringLiteral("delta")}));

    // With sorting on, a new matching item finds its place and stays visible.
    table.setRowCount(5);
    // The row moves to the top as soon as its item is set, because "aloha" sorts before "alpha".
    // Row 4 then holds another item, so the check reads the texts and not fixed rows.
    table.setItem(4, 0, new QTableWidgetItem(QStringLiteral("aloha")));
    shown.clear();
    for (int r : visibleRows(table))
        shown << table.item(r, 0)->text();
    QCOMPARE(shown, (QStringList{QStringLiteral("aloha"), QStringLiteral("alpha"), QStringLiteral("charlie"),
                                 QStringLiteral("delta")}));
}

// Filling and searching a large table cost about what filling it with no
// search does, measured here on the same machine: a search that looked at
// the whole table for each new cell, or for each letter typed into it, costs
// thousands of times more.
void TestTableWithPlaceholder::tenThousandRowsStayFast()
{
    const int rows = 10000;
    const int columns = 10;
    const QIcon icon = pictureIcon(Qt::blue);
    // Filled the way the table filler does it: one change of the row count,
    // then the cells, with the table's own signals blocked.
    const auto fill = [&](TableWithPlaceholder &table) {
        QElapsedTimer timer;
        timer.start();
        // This silences the table widget but not its model, which is a separate object. Filtering
        // must therefore work without the table's own signals.
        table.blockSignals(true);
        table.setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns - 1; ++c)
                table.setItem(r, c, new QTableWidgetItem(QStringLiteral("cell %1 %2").arg(r).arg(c)));
            table.setItem(r, columns - 1, TableWithPlaceholder::makePictureItem(icon));
        }
        // The one cell that contains "needle", written last by changing an item already in place.
        table.item(rows - 1, 3)->setText(QStringLiteral("the needle"));
        table.blockSignals(false);
        return timer.elapsed();
    };
    qint64 plainMs = 0;
    {
        // The reference table lives in its own block, so it is gone before the filtered one is
        // filled. Both are shown at the same size to keep the two timings comparable.
        TableWithPlaceholder plain;
        plain.resize(800, 600);
        plain.show();
        plain.setColumnCount(columns);
        plainMs = fill(plain);
    }

    // Under a search that matches one row.
    TableWithPlaceholder table;
    table.resize(800, 600);
    table.show();
    table.setColumnCount(columns);
    table.filter_rows(QStringLiteral("needle"));
    const qint64 fillMs = fill(table);
    // Row 9999 alone is left, so the filter kept up although the signals were blocked.
    QCOMPARE(visibleRows(table), QList<int>{rows - 1});
    QElapsedTimer timer;

    // Typing a search letter by letter, then clearing it.
    timer.start();
    const QString typed = QStringLiteral("cell 99");
    // Seven searches, from "c" to "cell 99", each over the full table; the clearing call makes
    // eight, hence the +1 in the report below.
    for (int i = 1; i <= typed.size(); ++i)
        table.filter_rows(typed.left(i));
    table.filter_rows(QString());
    const qint64 searchMs = timer.elapsed();
    QCOMPARE(visibleRows(table).size(), rows);

    qInfo("fill: %lld ms, under a search: %lld ms, %d searches: %lld ms", plainMs, fillMs,
          int(typed.size()) + 1, searchMs);
    const QByteArray figures =
        QStringLiteral("%1 ms, %2 ms without a search").arg(fillMs).arg(plainMs).toUtf8();
    // The limit follows the machine: a plain fill of 200 ms allows 10 * 200 + 1000 = 3000 ms. The
    // fixed second keeps small timings from failing on noise.
    QVERIFY2(fillMs < 10 * plainMs + 1000, figures.constData());
    QVERIFY2(searchMs < 10 * plainMs + 1000, qPrintable(QString::number(searchMs)));
}

void TestTableWithPlaceholder::screenshots()
{
    QWidget window;
    // The selector relies on the label's object name, which the first test pins down.
    window.setStyleSheet(QStringLiteral("QLabel#table_placeholder { color: rgb(150, 150, 150);"
                                        " font-style: italic; font-size: 13px; background: transparent; }"));
    auto *table = new TableWithPlaceholder(&window, kEmpty);
    // No layout manages the table, so its size is set by hand to fill the window.
    table->setGeometry(0, 0, 640, 360);
    window.resize(640, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    saveScreenshot(window, QStringLiteral("table_empty.png"));

    const QStringList names{QStringLiteral("Kouassi"), QStringLiteral("Traoré"), QStringLiteral("Diallo")};
    table->setColumnCount(4);
    // Labels apply to existing columns only, so the column count is set first.
    table->setHorizontalHeaderLabels({QStringLiteral("CUSTID"), QStringLiteral("LASTNAME"),
                                      QStringLiteral("CUSTPHOTO"), QStringLiteral("LOCATION")});
    table->setRowCount(names.size());
    for (int r = 0; r < names.size(); ++r) {
        table->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        table->setItem(r, 1, new QTableWidgetItem(names.at(r)));
        table->setItem(r, 2, TableWithPlaceholder::makePictureItem(pictureIcon(QColor(45, 90, 140))));
        table->setItem(r, 3, TableWithPlaceholder::makePictureItem(pictureIcon(QColor(200, 60, 60))));
    }
    table->resizeColumnsToContents();
    QCoreApplication::processEvents();
    saveScreenshot(window, QStringLiteral("table_rows.png"));

    // No cell text contains "xyz", so the last picture shows the no-result message under the
    // headers.
    table->filter_rows(QStringLiteral("xyz"));
    QCoreApplication::processEvents();
    saveScreenshot(window, QStringLiteral("table_noresult.png"));
}

QTEST_MAIN(TestTableWithPlaceholder)
#include "tst_tablewithplaceholder.moc"
