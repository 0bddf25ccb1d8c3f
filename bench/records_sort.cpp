// Sorting a long participant list by two columns, as the table tools do.
#include "bench_common.h"
#include "modules/records/RecordTable.h"

#include <QElapsedTimer>

#include <cstdio>
#include <random>

// Builds one shuffled list in memory and sorts a fresh copy of it for each case, so the cases can
// be compared.
int main()
{
    const int count = 50000;
    // The fixed seed gives the same list on each run with the same standard library, which keeps
    // timings comparable.
    std::mt19937 rng(42);
    const char *types[] = {"VISITEUR", "EXPOSANT", "PRESSE", "ORGANISATEUR", "Invité", "staff"};
    // Bounds are inclusive: 0 to 5 covers the six types, and a type added to the array needs a
    // higher bound.
    std::uniform_int_distribution<int> typeDist(0, 5);
    std::uniform_int_distribution<int> letter(0, 25);
    std::vector<RecordTable::Record> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        std::string name;
        for (int k = 0; k < 8; ++k)
            name += static_cast<char>('A' + letter(rng));
        RecordTable::Record r = RecordTable::Record::object();
        // Runs downwards from 50000 to 1, so the ascending custid key has rows to reorder.
        r["custid"] = count - i;
        r["custtype"] = types[typeDist(rng)];
        r["lastname"] = name;
        r["firstname"] = "Prénom " + std::to_string(i % 977);
        r["email"] = name + "@example.org";
        // One record in ten has no city key at all, so the city sort also meets missing values.
        if (i % 10)
            r["city"] = "Ville " + std::to_string(i % 31);
        records.push_back(std::move(r));
    }
    RecordTable table = RecordTable::fromRecords(records);
    std::printf("built %d records, peak %ld KiB\n", count, bench::peakKiB());

    struct Case {
        const char *label;
        std::vector<RecordTable::SortKey> keys;
    } cases[] = {
        {"custtype asc, lastname asc", {{"custtype", true}, {"lastname", true}}},
        {"city desc, custid asc", {{"city", false}, {"custid", true}}},
    };
    for (const auto &c : cases) {
        // Copied before the timer starts: the sort works in place, and the copy must not be
        // counted.
        RecordTable copy = table;
        QElapsedTimer timer;
        timer.start();
        QString error;
        const bool ok = copy.sortBy(c.keys, &error);
        const qint64 ms = timer.elapsed();
        std::printf("sort %-28s %s %lld ms, peak %ld KiB\n", c.label, ok ? "ok" : "FAILED",
                    static_cast<long long>(ms), bench::peakKiB());
    }
    return 0;
}
