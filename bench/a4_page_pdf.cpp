// Saves an A4 page of photo-like content at 300 pixels per inch as a PDF, the
// largest page the program writes, and reports the time and the file's size.
//   bench_a4_page_pdf [runs=5]
#include "bench_common.h"
#include "modules/imaging/ImageFiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QImage page(2480, 3508, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x)
            row[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255);
    }
    QTemporaryDir dir;
    const QString out = dir.filePath("a4.pdf");
    qint64 best = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!imaging::savePagePdf(page, out, 300)) {
            std::printf("the page could not be saved\n");
            return 1;
        }
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("A4 page at 300 ppi saved as PDF: best of %d runs %lld ms, %lld KiB, peak memory %ld MiB\n",
                runs, best, QFileInfo(out).size() / 1024, bench::peakKiB() / 1024);
    return 0;
}
