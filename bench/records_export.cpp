// CSV and XLSX export of a long list: 50,000 records of 15 columns.
#include "bench_common.h"
#include "modules/records/CsvWriter.h"
#include "modules/records/RecordTable.h"
#include "modules/records/SaveFile.h"
#include "modules/records/XlsxReader.h"
#include "modules/records/XlsxWriter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

// Builds the table once, then writes it as CSV and as XLSX, each timed on its own. Peak figures
// are high-water marks of the process, so a later line includes what earlier steps needed.
int main()
{
    const int count = 50000;
    RecordTable table;
    for (int i = 0; i < count; ++i) {
        RecordTable::Record r = RecordTable::Record::object();
        r["custid"] = i + 1;
        r["firstname"] = "Prénom " + std::to_string(i % 977);
        // The product stays within int: 49,999 * 7919 is about 396 million.
        r["lastname"] = "NOM-" + std::to_string(i * 7919 % 100003);
        r["email"] = "personne" + std::to_string(i) + "@example.org";
        // Starting at 100000 keeps six digits after the prefix, up to 149999.
        r["phone"] = "+22890" + std::to_string(100000 + i);
        r["city"] = "Lomé";
        r["country"] = "Togo";
        r["custtype"] = i % 3 ? "VISITEUR" : "EXPOSANT";
        // Quotes and a comma in the same value, so each row has a field the CSV must quote and
        // escape.
        r["structure"] = "Société \"Exemple\", filiale " + std::to_string(i % 50);
        // One row in five (i = 0, 5, 10...) holds a line break, which makes 10,000 fields spread
        // over two lines; the others are empty.
        r["comment"] = i % 5 ? "" : "ligne 1\nligne 2";
        // Eighths are exact in binary, from 0 to 124.875, so no long decimals appear.
        r["score"] = (i % 1000) / 8.0;
        r["isvalidated"] = i % 2;
        r["isdeleted"] = 0;
        // 1 + i % 9 gives 1 to 9, a single digit, which keeps the written "0" before it right.
        r["dateadd"] = "2024-05-0" + std::to_string(1 + i % 9) + " 10:00:00";
        r["custphoto"] = nullptr;
        table.appendRecord(std::move(r));
    }
    std::printf("built %d x %zu, peak %ld KiB\n", count, table.columnCount(), bench::peakKiB());

    QTemporaryDir dir;
    QString error;
    QElapsedTimer timer;

    timer.start();
    const QString csv = dir.filePath("liste.csv");
    bool ok = records::writeCsv(table, csv, records::CsvOptions(), &error);
    std::printf("csv  %s %lld ms, %lld bytes, peak %ld KiB\n", ok ? "ok" : qPrintable(error),
                static_cast<long long>(timer.elapsed()), static_cast<long long>(QFileInfo(csv).size()),
                bench::peakKiB());
    // The machine may be busy: the best of a few runs, the text alone, and
    // the floor: the same bytes, already made, written to the same file the
    // same way (a temporary file renamed over it).
    const QByteArray bytes = records::csvBytes(table);
    // -1 stands for "no measure yet"; a real time is never negative.
    qint64 best = -1, bestText = -1, bestFloor = -1;
    // The first time replaces the -1, later ones only if smaller: 900 then 700 then 800 leaves
    // 700.
    auto keepBest = [](qint64 *best, qint64 ns) { *best = *best < 0 ? ns : qMin(*best, ns); };
    // The three measures alternate within a round, so a busy spell of the machine touches all of
    // them and not just one.
    for (int round = 0; round < 7; ++round) {
        timer.restart();
        records::writeCsv(table, csv, records::CsvOptions(), &error);
        keepBest(&best, timer.nsecsElapsed());
        timer.restart();
        const QByteArray text = records::csvBytes(table);
        keepBest(&bestText, timer.nsecsElapsed());
        timer.restart();
        records::saveBytes(csv, bytes, &error);
        keepBest(&bestFloor, timer.nsecsElapsed());
    }
    std::printf("csv  best of 7: %.1f ms written (peak %ld KiB), %.1f ms for the text alone\n", best / 1e6,
                bench::peakKiB(), bestText / 1e6);
    // The ratio compares the best times: 30 ms for the export over a floor of 12 ms would print
    // 2.50.
    std::printf("csv  floor, the same %lld bytes written: %.1f ms; the export takes %.2f times the floor\n",
                static_cast<long long>(bytes.size()), bestFloor / 1e6, double(best) / double(bestFloor));

    // Restarted before the path is made, so the XLSX time leaves out the CSV rounds.
    timer.restart();
    const QString xlsx = dir.filePath("liste.xlsx");
    ok = records::writeXlsx(table, xlsx, records::XlsxOptions(), &error);
    std::printf("xlsx %s %lld ms, %lld bytes, peak %ld KiB\n", ok ? "ok" : qPrintable(error),
                static_cast<long long>(timer.elapsed()), static_cast<long long>(QFileInfo(xlsx).size()),
                bench::peakKiB());

    // Part of the export: the check that the written workbook opens again.
    timer.restart();
    XlsxReader check(XlsxLimits::sheetSize());
    // readSheet is reached only once open has succeeded, so error belongs to the step that failed.
    ok = check.open(xlsx, &error) && check.readSheet("Sheet1", nullptr, &error);
    std::printf("xlsx check alone %s %lld ms, peak %ld KiB\n", ok ? "ok" : qPrintable(error),
                static_cast<long long>(timer.elapsed()), bench::peakKiB());
    return 0;
}
