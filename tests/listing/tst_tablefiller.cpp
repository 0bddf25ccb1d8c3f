// The table filler: titles, order, record index per row, pictures, the
// single cellChanged connection and the count line.
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/listing/ListDetails.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QHeaderView>
#include <QtTest>

using Record = RecordTable::Record;

namespace
{

// Three records whose keys differ in order and in number. The shown table's columns are the union
// of the keys: custid, lastname and prénom from the first record, then city from the second. The
// custid values run 3, 1, 2, so neither an id nor an alphabetical position can pass for a record
// index by accident.
RecordTable people()
{
    // A null prénom (Mensah) and an absent one (Abdou) are both present on purpose: the two must
    // end up as the same empty cell.
    return listing::shownTable({
        Record{{"custid", 3}, {"lastname", "Zongo"}, {"prénom", "Éric"}},
        Record{{"lastname", "Abdou"}, {"custid", 1}, {"city", "Lomé"}, {"password", "x"}},
        Record{{"custid", 2}, {"lastname", "Mensah"}, {"prénom", nullptr}, {"UserToken", "t"}},
    });
}

} // namespace

class TestTableFiller : public QObject
{
    Q_OBJECT

private slots:
    void titlesOrderIndexAndCount()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        // The total differs from the three rows filled, so the count line proves which number
        // comes from the table and which from allCount.
        w.list.allCount = 1234;
        w.list.TABLEDATAFRAME = people();
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);

        QStringList titles;
        for (int c = 0; c < w.table->columnCount(); ++c)
            titles << w.table->horizontalHeaderItem(c)->text();
        // First-seen order, upper-cased, credential keys never columns.
        QCOMPARE(titles, (QStringList{"CUSTID", "LASTNAME", "PRÉNOM", "CITY"}));
        QCOMPARE(shownRows(w.table),
                 (QList<QStringList>{
                     {"3", "Zongo", "Éric", ""}, {"1", "Abdou", "", "Lomé"}, {"2", "Mensah", "", ""}}));
        // No sort is active yet, so row r holds record r. Each cell of the row carries the index,
        // which lets a click on whichever column find the record.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(w.table->item(r, c)->data(Qt::UserRole).toInt(), r);
        QCOMPARE(w.in_table_now->text(), QStringLiteral("Total Affiché : 3 / 1234"));
        QVERIFY(w.table->isSortingEnabled());
        QVERIFY(w.table->alternatingRowColors());
        QVERIFY(prompter.calls.isEmpty());
        // A busy cursor pushed during the fill and not popped would stay on the whole application
        // and show up here.
        QVERIFY(!QApplication::overrideCursor());
    }

    void headerClickKeepsRowsOnTheirRecords()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.show();
        // The click below uses real header coordinates, which are dependable only once the window
        // is on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.list.TABLEDATAFRAME = people();
        w.list.allCount = 3;
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);

        // A real click on the LASTNAME title sorts the widget.
        QHeaderView *header = w.table->horizontalHeader();
        // Mouse events of a header view go to its viewport, so the click is sent there, just
        // inside the left edge of section 1. The first click sorts ascending: Abdou, Mensah,
        // Zongo.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(w.table->item(0, 1)->text(), QStringLiteral("Abdou"));
        QCOMPARE(w.table->item(2, 1)->text(), QStringLiteral("Zongo"));

        // Row as shown -> its record, for clicks and double-clicks alike.
        for (int r = 0; r < 3; ++r) {
            // After the sort, shown rows 0, 1 and 2 map to records 1, 2 and 0. Using the row
            // number directly would read Zongo's record for Abdou's row.
            const int index = listing::recordIndex(w, r);
            QCOMPARE(QString::fromStdString(w.list.TABLEDATAFRAME.text(std::size_t(index), "lastname")),
                     w.table->item(r, 1)->text());
        }
        // Row 0 is the row as shown, so the details must come from record 1. That record was
        // loaded with a password, which the shown table has already dropped, so no paragraph can
        // name it.
        const QVariantMap details = listing::rowDetails(w, 0, listing::detailsOptions(w));
        QVERIFY(details.value("text").toString().contains("LASTNAME : Abdou\n\n"));
        QVERIFY(!details.value("text").toString().contains("PASSWORD"));

        // A new fill keeps the records' order despite the indicator left by the click.
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        // A QTableWidget that sorts while its items are being set can move a row before its other
        // cells are filled. Zongo back in row 0 with index 0 shows that the earlier sort did not
        // act during the second fill.
        QCOMPARE(w.table->item(0, 1)->text(), QStringLiteral("Zongo"));
        QCOMPARE(listing::recordIndex(w, 0), 0);
        QVERIFY(prompter.calls.isEmpty());
    }

    // A double-click on a record with a photo, once its custid column was
    // removed: a warning, no dialog.
    void detailsWithoutTheIdColumnAreRefused()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.EVENTDATA = Record{{"event", "EVT"}};
        // With no record holding custid, the shown table has no such column at all, unlike the
        // next test where the column exists and only one record lacks a value.
        w.list.TABLEDATAFRAME = listing::shownTable({Record{{"custphoto", "p.png"}, {"lastname", "Zongo"}}});
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        InfoDialog dialog;
        // The refusal is visible in three ways: a false return, a dialog that never opens and
        // exactly one warning titled with the window's own name.
        QVERIFY(!listing::showRowDetails(w, 0, dialog));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        QCOMPARE(prompter.last().title, w.settings.c_WindowName);
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
    }

    // Every column of the shown table has its paragraph, one the record
    // lacks included; a photo whose record lacks the id of a shown id
    // column is shown alone.
    void detailsCoverEveryColumn()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        w.EVENTDATA = Record{{"event", "EVT"}};
        // The second record has neither custid nor city, yet both are columns because the first
        // record brought them in. Its photo makes it a candidate for pictures.
        w.list.TABLEDATAFRAME =
            listing::shownTable({Record{{"custid", 1}, {"lastname", "Zongo"}, {"city", "Lomé"}},
                                 Record{{"lastname", "Abdou"}, {"custphoto", "p.png"}}});
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        // Both address bases are set, so a QR picture built from the blank id would appear in the
        // image list next to the photo.
        RecordDetailsOptions options = listing::detailsOptions(w);
        options.useritemBase = QStringLiteral("http://h/useritem/");
        options.qrimageBase = QStringLiteral("http://h/qrimage/");
        QString error;
        const QVariantMap details = listing::rowDetails(w, 1, options, &error);
        QVERIFY(error.isEmpty());
        // Blank columns keep their title and separator. The custphoto column gives no paragraph,
        // since its value goes to the image list instead.
        QCOMPARE(details.value("text").toString(),
                 QStringLiteral("CUSTID : \n\nLASTNAME : Abdou\n\nCITY : \n\n"));
        QCOMPARE(details.value("image").toStringList(), QStringList{"http://h/useritem/EVT/p.png"});
    }

    void oneConnectionAfterSeveralFills()
    {
        TestListWindow w;
        w.list.TABLEDATAFRAME = people();
        // If each fill added its own connection, the single edit below would be counted four
        // times.
        for (int i = 0; i < 4; ++i)
            listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        QCOMPARE(w.cellChangedCalls, 0); // the fill itself emits nothing
        // Changing an item's text emits cellChanged once, so the counter equals the number of live
        // connections.
        w.table->item(1, 1)->setText(QStringLiteral("Abdoulaye"));
        QCOMPARE(w.cellChangedCalls, 1);
    }

    void emptyTableLeavesTheWidgetAndFewerRowsShrinkIt()
    {
        TestListWindow w;
        w.list.allCount = 3;
        w.list.TABLEDATAFRAME = people();
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        // An empty table is ignored by the filler: the three rows and the count line of the
        // previous fill stay.
        listing::f_showTableData(w, RecordTable());
        QCOMPARE(w.table->rowCount(), 3);
        QCOMPARE(w.in_table_now->text(), QStringLiteral("Total Affiché : 3 / 3"));

        RecordTable two = people();
        // The selection keeps records in the order given: record 2 (Mensah), then record 0
        // (Zongo). The first count then comes from the table passed in, not from TABLEDATAFRAME.
        two.selectRows({2, 0});
        listing::f_showTableData(w, two);
        QCOMPARE(w.table->rowCount(), 2);
        QCOMPARE(shownRows(w.table).at(0).at(1), QStringLiteral("Mensah"));
        QCOMPARE(w.in_table_now->text(), QStringLiteral("Total Affiché : 2 / 3"));
    }

    // A long list sizes its columns from the rows in view and a sample: a
    // wide value at the top still fits its column.
    void columnsFitTheTopRowsOfALongList()
    {
        TestListWindow w;
        // The widget has rows in view only when it is shown, and those rows take part in the
        // column sizing.
        w.show();
        std::vector<Record> rows;
        const QString wide = QStringLiteral("Établissement public de formation professionnelle");
        for (int i = 0; i < 5000; ++i)
            rows.push_back(Record{{"custid", i + 1}, {"structure", i == 2 ? wide.toStdString() : "S"}});
        w.list.TABLEDATAFRAME = listing::shownTable(rows);
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        QCOMPARE(w.table->rowCount(), 5000);
        // This is the width of the bare text. The column may be wider because of cell margins,
        // hence a lower bound and not an equality.
        const int needed = w.table->fontMetrics().horizontalAdvance(wide);
        QVERIFY2(w.table->columnWidth(1) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(w.table->columnWidth(1)).arg(needed)));
    }

    void picturesAsIconsNeverSearched()
    {
        TestListWindow w;
        // The photo column gets a file name, an empty text and a null; the location column gets a
        // filled object, an empty object and an empty text.
        w.list.TABLEDATAFRAME = listing::shownTable({
            Record{{"lastname", "A"}, {"custphoto", "a.jpg"}, {"location", "{\"latitude\":5.35}"}},
            Record{{"lastname", "B"}, {"custphoto", ""}, {"location", "{}"}},
            Record{{"lastname", "C"}, {"custphoto", nullptr}, {"location", ""}},
        });
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        for (int r = 0; r < 3; ++r) {
            QTableWidgetItem *photo = w.table->item(r, 1);
            QVERIFY(photo->data(TableWithPlaceholder::PictureRole).toBool());
            QVERIFY(photo->text().isEmpty());
            QVERIFY(!photo->icon().isNull()); // the same default picture, whatever the value
            QCOMPARE(w.table->rowHeight(r), 40);
            QTableWidgetItem *location = w.table->item(r, 2);
            QVERIFY(location->data(TableWithPlaceholder::PictureRole).toBool());
            QVERIFY(location->text().isEmpty());
            // Only the location with a latitude gets an icon. "{}" and "" count as no location,
            // though their cells are still marked as picture cells.
            QCOMPARE(!location->icon().isNull(), r == 0);
        }
        // The file name is in record 0 but not in its cell text, so the search matches no row and
        // the placeholder reports it.
        w.table->filter_rows(QStringLiteral("a.jpg"));
        QCOMPARE(w.table->placeholderLabel()->text(), QStringLiteral("Aucun résultat pour cette recherche."));
        // Letter case is ignored: "b" finds lastname B. The new search replaces the former one, so
        // row 1, hidden a moment ago, comes back.
        w.table->filter_rows(QStringLiteral("b"));
        QVERIFY(!w.table->isRowHidden(1));
        QVERIFY(w.table->isRowHidden(0));
    }
};

QTEST_MAIN(TestTableFiller)
#include "tst_tablefiller.moc"
