// A badge print run of many participants, ten (or four) per page, fronts and backs,
// with photos and QR images served by the stand-in on loopback. Prints the
// run's wall time, its CPU time, the peak memory of the process and where
// the time went.
//   bench_badge_run [participants=600] [--threads N] [--fetch N] [--four] [--floor] [--free] [--no-header]
//   [--out DIR]
#include "bench_common.h"
#include "common/BadgeFixture.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/ScaledDecode.h"
#include "modules/net/HttpClient.h"
#include "modules/pdf/JpegPagePdf.h"
#include "modules/pdf/PdfLots.h"
#include "screens/BADGE_M/BadgePrintRun.h"
#include "screens/BADGE_M/BadgeSheetLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdio>

namespace
{

long peakMiB()
{
    // Whole MiB, rounded down: 2047 KiB gives 1.
    return bench::peakKiB() / 1024;
}

// The floor of a run: the template saved as many sheets as the run makes,
// on as many threads, then joined in lots of 25; no drawing, no download.
// The sheets are encoded straight from the template's rows.
int floorRun(int participants, int perPage, int threads)
{
    QImage sheet;
    QString error;
    // Loaded at the sheet's own pixel size, so no scaling is left for the timed part.
    if (!imaging::loadImageScaled(HomeItem::_ressources_intern_path_(badge::templateRelativePath(perPage, 1)),
                                  badge::sheetSize(perPage), &sheet, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Converted before the threads start, since all of them read this one image.
    sheet = sheet.convertToFormat(QImage::Format_RGB32);
    // Pages are rounded up, then doubled for fronts and backs: 600 participants at ten per page
    // give 60 pages and 120 sheets, 601 give 122, and 600 at four per page give 300.
    const int sheets = 2 * ((participants + perPage - 1) / perPage);
    QTemporaryDir dir;
    QStringList paths;
    // Every task gets a file name of its own, so no two threads write the same file, and the list
    // keeps the sheet order for the join.
    for (int i = 0; i < sheets; ++i)
        paths << QDir(dir.path()).filePath(QStringLiteral("s%1.pdf").arg(i));
    QThreadPool pool;
    pool.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // The tasks hold the sheet by reference. It must not change or go out of scope until all of
    // them have been waited for.
    QList<QFuture<void>> saves;
    for (const QString &path : paths)
        saves << QtConcurrent::run(&pool, [&sheet, path] {
            pdf::JpegPagePdf file;
            file.setSynced(false); // as the run's sheets
            // A string per task, hiding the outer one, so that threads never share it. Open, write
            // and commit run in that order and stop at the first failure, which is printed.
            QString error;
            if (!file.open(path, sheet.size(), badge::kSheetDpi, 94, &error) ||
                !file.write(sheet, 0, sheet.height(), &error) || !file.commit(&error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        });
    // The join reads these files, so every save has to be over first. This also makes the time
    // taken next the end of the saving phase; the join's time is what comes after it.
    for (QFuture<void> &f : saves)
        f.waitForFinished();
    const qint64 saved = wall.elapsed();
    // The callback is given a number of joined files and answers that many names. 120 sheets in
    // lots of 25 make five: four full ones and one of 20.
    const pdf::LotJoin join = pdf::joinInLots(paths, badge::kSheetsPerJoinedFile, [&](int count) {
        QStringList out;
        for (int k = 0; k < count; ++k)
            out << QDir(dir.path()).filePath(QStringLiteral("lot%1.pdf").arg(k));
        return out;
    });
    const double seconds = wall.elapsed() / 1000.0;
    std::printf("floor of %d participants, %s per page: %d sheets saved in %lld ms on %d threads, joined in "
                "%lld ms (%s)\n",
                participants, perPage == 4 ? "four" : "ten", sheets, saved, pool.maxThreadCount(),
                wall.elapsed() - saved, join.ok() ? "ok" : qPrintable(join.detail));
    std::printf("  wall time  : %.2f s\n", seconds);
    std::printf("  CPU time   : %.2f s\n", bench::cpuSeconds() - cpu0);
    std::printf("  peak memory: %ld MiB\n", peakMiB());
    return join.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Zero threads leaves the choice to the code that draws, and zero fetch threads keeps the
    // value already in the inputs.
    int participants = 600, threads = 0, fetchThreads = 0;
    bool free = false, header = true, four = false, floor = false;
    QString out;
    // An option that needs a value is taken only if one follows. Otherwise it reaches the toInt()
    // test, gives 0 and is ignored. A positive number sets the participants.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--out" && i + 1 < argc)
            out = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--no-header")
            header = false;
        else if (arg == "--floor")
            floor = true;
        else if (arg == "--four")
            four = true;
        else if (arg == "--free")
            free = true;
        else if (arg == "--fetch" && i + 1 < argc)
            fetchThreads = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg == "--threads" && i + 1 < argc)
            threads = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg.toInt() > 0)
            participants = arg.toInt();
    }
    // Leaves before the fixture starts, since the floor downloads nothing. Only the participants,
    // the page layout and "--threads" affect it.
    if (floor)
        return floorRun(participants, four ? 4 : 10, threads);
    // Stays alive until main() ends, because the run fetches its pictures from the server that the
    // fixture starts.
    BadgeFixture fixture;
    BadgeFixture::Options options;
    options.participants = participants;
    options.eventImages = header;
    if (!fixture.start(options)) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(fixture.errorString()));
        return 1;
    }
    badge::RunInputs in = fixture.inputs();
    in.timeout = 30;
    in.drawThreads = threads;
    if (fetchThreads > 0)
        in.fetchThreads = fetchThreads;
    in.freeBadge = free; // no downloads: the drawing and saving alone
    in.freeText = QStringLiteral("Participant");
    // Without "--four" the fixture's own value stays. The report prints "ten" from the flag and
    // not from the inputs, so that value has to be ten.
    if (four)
        in.nbreParPage = 4;

    // The stand-in draws its event images on first use: ask for each once
    // before timing.
    for (const badge::ImageSource *source : {&in.imageSources.header, &in.imageSources.header2,
                                             &in.imageSources.footer, &in.imageSources.footer2})
        net::HttpClient::get(source->address, {}, {});

    // Read after the warm-up requests, so their memory counts as use before the run.
    const long before = peakMiB();
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const badge::RunResult r = badge::runPrint(in);
    const double seconds = wall.elapsed() / 1000.0;
    const double cpu = bench::cpuSeconds() - cpu0;

    // Sums the PDFs that lie directly in the result folder, found by listing it and not from the
    // lists of joined files.
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(r.folder).entryInfoList({"*.pdf"}, QDir::Files))
        bytes += f.size();
    std::printf("%d participants, %s per page, fronts and backs, %d cores (%s threads)\n", participants,
                four ? "four" : "ten", QThread::idealThreadCount(),
                threads > 0 ? qPrintable(QString::number(threads)) : "all");
    std::printf("  result     : %s\n", r.ok ? "ok" : qPrintable(r.message));
    std::printf("  wall time  : %.2f s\n", seconds);
    std::printf("  CPU time   : %.2f s (%.1f cores busy on average)\n", cpu, cpu / seconds);
    std::printf("  peak memory: %ld MiB (%ld MiB before the run)\n", peakMiB(), before);
    std::printf("  sheets     : %d fronts, %d backs; %d downloads; %d + %d joined files, %.1f MiB\n",
                r.stats.frontSheets, r.stats.backSheets, r.stats.downloads, int(r.frontFiles.size()),
                int(r.backFiles.size()), bytes / 1048576.0);
    std::printf("  stock      : %d full sheets took their shared rows already encoded\n",
                r.stats.sheetsOnStock);
    // The casts give printf exactly the type that %lld reads, whatever type the counters have.
    std::printf("  phases     : event images %lld ms, fronts %lld ms, backs %lld ms, joins after the backs "
                "%lld ms\n",
                qint64(r.stats.eventImagesMs), qint64(r.stats.frontsMs), qint64(r.stats.backsMs),
                qint64(r.stats.joinWaitMs));
    // A run without downloads, as with "--free", prints 0.0 instead of dividing by zero.
    std::printf("  downloads  : %lld ms in all, %.1f ms each on average\n", qint64(r.stats.downloadMs),
                r.stats.downloads ? double(r.stats.downloadMs) / r.stats.downloads : 0.0);
    // Fronts and backs count alike, and at least 1 keeps the averages defined when a run made no
    // sheet.
    const int sheets = qMax(1, r.stats.frontSheets + r.stats.backSheets);
    std::printf("  per sheet  : pictures %.1f ms, drawing %.1f ms, encoding and writing %.1f ms (on each "
                "thread)\n",
                double(r.stats.picturesMs) / sheets, double(r.stats.drawMs) / sheets,
                double(r.stats.saveMs) / sheets);
    if (!out.isEmpty()) { // keep the joined files to look at
        // Copied before main() returns and the fixture is destroyed. trimmed() takes spaces off
        // both ends of a name, so " a.pdf" is kept as "a.pdf". QFile::copy() does not replace an
        // existing file, so the folder should not already hold files of the same names.
        QDir().mkpath(out);
        for (const QString &f : r.frontFiles + r.backFiles)
            QFile::copy(f, QDir(out).filePath(QFileInfo(f).fileName().trimmed()));
    }
    return r.ok ? 0 : 1;
}
