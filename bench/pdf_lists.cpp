// One-page list documents written through PdfCanvas, the way a run that
// writes one list per group does: fonts declared, a header, a twelve-row
// table, the document saved. Reports the time per document on one thread and
// on several threads at once.
//   bench_pdf_lists [documents=200] [threads=8]
#include "bench_common.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/pdf/PdfCanvas.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <cstdio>

namespace
{

// Builds a canvas of its own for each call, so jobs on several threads share no document. Returns
// false at the first font that cannot be added or when the save fails, with error handed to the
// canvas for the reason. The number n appears only in the heading.
bool writeList(const QString &path, int n, QString *error)
{
    PdfCanvas pdf(PdfCanvas::Orientation::Landscape);
    if (!pdf.addFont("Arial", "", "arial.ttf", error) || !pdf.addFont("Arial", "B", "arialbd.ttf", error))
        return false;
    pdf.addPage();
    pdf.setFont("Arial", "B", 15);
    pdf.cell(0, 8, QString("Liste du groupe %1 — Forum de Lomé").arg(n), QString(), 1, 'C');
    pdf.setFont("Arial", "", 11);
    // Six widths for the six values of a row, 275 in total; a column added to one list must be
    // added to the other.
    const QVector<qreal> widths{15, 65, 70, 50, 50, 25};
    for (int row = 0; row < 12; ++row)
        HomeItem::draw_row(pdf,
                           {row + 1, QString("NOM-%1 Élise Marie-Thérèse").arg(row),
                            QString("personne%1@example.org").arg(row), "Togo, Lomé", "VISITEUR",
                            QString::number(1000 + row)},
                           widths, 8);
    return pdf.output(path, error);
}

// Queues one job per document on a pool of its own and returns the wall time of the whole batch in
// milliseconds; callers divide by the number of documents.
double run(int documents, int threads, const QString &dir, int *failures)
{
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    // Atomic because jobs on different threads may add to it at the same time.
    std::atomic<int> failed{0};
    QElapsedTimer timer;
    timer.start();
    QList<QFuture<void>> jobs;
    for (int i = 0; i < documents; ++i)
        jobs << QtConcurrent::run(&pool, [=, &failed] {
            QString error;
            // The thread count is part of the name, so the one-thread and eight-thread runs write
            // different files: liste-1-0.pdf and liste-8-0.pdf.
            if (!writeList(QString("%1/liste-%2-%3.pdf").arg(dir).arg(threads).arg(i), i, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                ++failed;
            }
        });
    // The jobs hold a reference to the local counter, so they must be finished before it is read
    // and before the function returns.
    for (QFuture<void> &job : jobs)
        job.waitForFinished();
    *failures = failed;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int documents = argc > 1 ? QString(argv[1]).toInt() : 200;
    const int threads = argc > 2 ? QString(argv[2]).toInt() : 8;
    QTemporaryDir dir;
    int failures = 0;
    run(4, 1, dir.path(), &failures); // warm-up: fonts found, caches filled
    // Read after the warm-up, so the difference taken below covers only the one-thread run.
    const double cpu = bench::cpuSeconds();
    const double one = run(documents, 1, dir.path(), &failures);
    const double cpuMs = (bench::cpuSeconds() - cpu) * 1000;
    std::printf("%d one-page lists, 1 thread : %.2f ms per document (CPU %.2f ms), failures %d\n", documents,
                one / documents, cpuMs / documents, failures);
    // Kept apart from failures because run assigns its counter instead of adding to it; the exit
    // status needs both.
    int failuresN = 0;
    const double many = run(documents, threads, dir.path(), &failuresN);
    std::printf("%d one-page lists, %d threads: %.2f ms per document (wall), failures %d, peak %ld MiB\n",
                documents, threads, many / documents, failuresN, bench::peakKiB() / 1024);
    return failures + failuresN == 0 ? 0 : 1;
}
