// The rows a list screen's table shows after a header-click sort, each
// reaching its own record through the index the table filler gave it.
#include "common/ListScreenFixture.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/selection/RowSelection.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QtTest>

namespace
{

const listing::ListTexts kList{"liste illisible: ", "hors tableau"};

} // namespace

class tst_shownrows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After a header click the widget shows the rows in another order: each
    // shown row still reaches its own record.
    void shownRowsAfterAHeaderSort()
    {
        TestListWindow w;
        std::vector<RecordTable::Record> loaded;
        for (const char *name : {"Bah", "Diallo", "Awa"})
            loaded.push_back({{"custid", loaded.size() + 1}, {"lastname", name}});
        w.list.TABLEDATA = loaded;
        w.list.TABLEDATAFRAME = listing::shownTable(loaded);
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        w.table->sortByColumn(1, Qt::AscendingOrder); // LASTNAME: Awa, Bah, Diallo
        const std::vector<int> rows = listing::shownRowRecords(w.table);
        QCOMPARE(rows, (std::vector<int>{2, 0, 1}));
        const RecordTable records = listing::recordsAsShown(w.list.TABLEDATAFRAME, w.list.TABLEDATA, rows);
        const listing::RowPick pick = listing::rowList("1,3", records.rowCount(), kList);
        QVERIFY(pick.ok);
        QCOMPARE(records.text(std::size_t(pick.positions[0]), "lastname"), std::string("Awa"));
        QCOMPARE(records.text(std::size_t(pick.positions[1]), "lastname"), std::string("Diallo"));
        QVERIFY(listing::shownRowRecords(nullptr).empty());
    }
};

QTEST_MAIN(tst_shownrows)
#include "tst_shownrows.moc"
