// Filling a list screen's table: 10,000 records of 15 columns, photo and
// location pictures included, then a refill over the filled table.
#include "bench_common.h"
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

// The steps are timed apart: building the shown table once, then filling the widget three times.
// Round 1 starts from an empty table, while rounds 2 and 3 replace rows that are already there.
int main(int argc, char **argv)
{
    // Set before the application object exists, because Qt picks its platform plugin while
    // constructing it; the run then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopedRecordingPrompter prompter;

    const int count = 10000;
    std::vector<RecordTable::Record> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        RecordTable::Record r = RecordTable::Record::object();
        r["custid"] = i + 1;
        r["firstname"] = "Prénom " + std::to_string(i % 977);
        // The multiplier scatters the names instead of leaving them in order: i = 12 gives 95028
        // and i = 13 gives 102947 % 100003 = 2944. The product stays within int for 10,000
        // records.
        r["lastname"] = "NOM-" + std::to_string(i * 7919 % 100003);
        r["email"] = "personne" + std::to_string(i) + "@example.org";
        r["phone"] = "+22890" + std::to_string(100000 + i);
        r["city"] = "Lomé";
        r["country"] = "Togo";
        r["custtype"] = i % 3 ? "VISITEUR" : "EXPOSANT";
        r["custphoto"] = "photo" + std::to_string(i) + ".jpg";
        // Only records with i divisible by 4 carry coordinates; the others hold an empty text.
        r["location"] = i % 4 ? "" : "{\"latitude\": 6.13, \"longitude\": 1.22}";
        r["structure"] = "Société " + std::to_string(i % 50);
        r["isvalidated"] = 1;
        r["isdeleted"] = 0;
        r["dateadd"] = "2024-05-01 10:00:00";
        r["matricule"] = "M" + std::to_string(i);
        records.push_back(std::move(r));
    }

    TestListWindow w;
    w.show();
    // A copy, so the peak figures printed below include both sets of records.
    w.list.TABLEDATA = records;
    QElapsedTimer timer;
    timer.start();
    w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
    std::printf("shown table built %lld ms, peak %ld KiB\n", static_cast<long long>(timer.elapsed()),
                bench::peakKiB());
    w.list.allCount = count;

    for (int round = 1; round <= 3; ++round) {
        timer.restart();
        listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        std::printf("fill %d: %d x %d in %lld ms, peak %ld KiB\n", round, w.table->rowCount(),
                    w.table->columnCount(), static_cast<long long>(timer.elapsed()), bench::peakKiB());
    }
    return 0;
}
