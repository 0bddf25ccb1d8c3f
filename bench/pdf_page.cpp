// Draws and saves badge sheets as one-page PDFs, the way a print run does:
// template opened and stretched per sheet, ten badges of texts, photo and
// ellipse each, then the sheet saved at 100 pixels per inch. Reports the wall
// time on one thread and on all cores, and the peak memory.
//   bench_pdf_page [pages=60] [--four]   (--four: four-per-page sheets)
#include "bench_common.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/RasterFont.h"
#include "modules/imaging/RasterPage.h"
#include "modules/imaging/TextRules.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdio>

namespace
{

// Describes one sheet layout in pixels; drawSheet takes the number of badges per sheet from the
// length of places.
struct Format {
    QSize sheet;
    // Top left corner of each badge on the sheet.
    QVector<QPoint> places;
    qreal scale; // badge drawing scale relative to the ten-per-page badge
};

// Paints a gradient with 40 small blocks, so the JPEG is not one flat colour. The blocks stay
// inside the picture: the last one starts at 39 * 31 = 1209 and ends at 1234, under the width of
// 1240.
QString makeTemplate(const QTemporaryDir &dir)
{
    // A smaller picture than the sheet, as the shipped templates are.
    QImage img(1240, 1754, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1240, 1754);
    g.setColorAt(0, QColor(230, 240, 255));
    g.setColorAt(1, QColor(255, 245, 220));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect(i * 31, (i * 97) % 1700, 25, 40), QColor(180, 200, 230));
    // The painter is closed before the image is saved, so nothing is still drawing on it.
    p.end();
    const QString path = dir.filePath("badge10p1.jpg");
    img.save(path, "JPEG", 90);
    return path;
}

// Draws one complete sheet from its own copy of the template and its own fonts, so sheets can be
// drawn on several threads. Gives up with false when the template, a font or the final save fails,
// and passes error on to the step concerned.
bool drawSheet(const Format &format, const QString &templatePath, const QImage &photo, int sheetNo,
               const QString &out, QString *error)
{
    QImage tmpl;
    if (!imaging::loadImage(templatePath, &tmpl, error))
        return false;
    RasterPage page(imaging::resized(tmpl, format.sheet.width(), format.sheet.height()));
    // Offsets and font sizes below are written for the ten-per-page badge and multiplied by k: the
    // 30 pixel font becomes 90 on the four-per-page sheet.
    const qreal k = format.scale;
    const RasterFont type = RasterFont::open("ALGER.TTF", int(30 * k), error);
    const RasterFont name = RasterFont::open("arial.ttf", int(25 * k), error);
    const RasterFont small = RasterFont::open("arial.ttf", int(18 * k), error);
    const RasterFont number = RasterFont::open("arialbd.ttf", int(120 * k), error);
    // Checked before any drawing, since the text width below is dereferenced without a test of its
    // own.
    if (!type.isValid() || !name.isValid() || !small.isValid() || !number.isValid())
        return false;
    for (int slot = 0; slot < format.places.size(); ++slot) {
        const int x = format.places[slot].x(), y = format.places[slot].y();
        // Numbers run on from sheet to sheet: with ten places, the first badge of sheetNo 2 is 2 *
        // 10 + 0 + 1 = 21.
        const int n = sheetNo * format.places.size() + slot + 1;
        page.paste(photo, x + int(10 * k), y + int(180 * k), int(220 * k), int(230 * k));
        // Upper-cased before it is cut, because some letters grow in upper case (ß becomes SS) and
        // the limit must apply to the text as drawn.
        const QString custType = imaging::firstCharacters(imaging::upperCased("Participant"), 24);
        const qreal w = *type.textLength(custType);
        // Centres the text in a band 400 * k wide that starts 240 * k from the badge's edge. At
        // scale 1, a text of 200 pixels is moved by (400 - 200) / 2 = 100 and starts at x + 340. A
        // text wider than the band gets a negative shift and starts to its left.
        page.text(x + 240 * k + int((400 * k - w) / 2), y + 170 * k, custType, type, QColor(255, 0, 0));
        const QColor purple(102, 0, 102);
        page.text(x + 240 * k, y + 220 * k, imaging::firstCharacters(imaging::upperCased("Kouassi"), 26),
                  name, purple);
        page.text(x + 240 * k, y + 260 * k,
                  imaging::firstCharacters(imaging::upperCased("Marie-Madeleine Joséphine"), 26), name,
                  purple);
        page.text(x + 240 * k, y + 300 * k, "Mle : " + QString::number(100000 + n), name, purple);
        page.text(x + 240 * k, y + 340 * k, "SCIENCES ET TECHNIQUES D", name, purple);
        page.text(x + 240 * k, y + 380 * k, "CÔTE D'IVOIRE", name, purple);
        page.text(x + 580 * k, y + 390 * k, "# " + QString::number(n), small, purple);
        // Given by two opposite corners, 380 by 110 at scale 1. It is drawn after the texts and
        // lies over some of them, so its alpha of 40 out of 255 lets them show through.
        page.ellipse(QRectF(QPointF(x + 140 * k, y + 240 * k), QPointF(x + 520 * k, y + 350 * k)),
                     QColor(100, 0, 100, 40));
    }
    return imaging::savePagePdf(page.image(), out, 100, error);
}

// Runs one drawSheet job per page on a pool limited to the given threads and returns the wall time
// in seconds.
double run(const Format &format, const QString &tmpl, const QImage &photo, int pages, const QString &dir,
           int threads, int *failures)
{
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    QElapsedTimer timer;
    timer.start();
    QList<QFuture<bool>> jobs;
    for (int i = 0; i < pages; ++i) {
        // The name depends only on the page, so a second run over the same folder replaces the
        // files of the first.
        const QString out = QString("%1/ badge-r-%2.pdf").arg(dir).arg(i + 1);
        // Captured by value: each job keeps its own handles to the template path and photo, and Qt
        // shares the pixel data between the copies.
        jobs << QtConcurrent::run(&pool, [=] {
            QString error;
            const bool ok = drawSheet(format, tmpl, photo, i, out, &error);
            if (!ok)
                std::fprintf(stderr, "%s\n", qPrintable(error));
            return ok;
        });
    }
    *failures = 0;
    // result() blocks until its job is done, so this loop is also the wait that must come before
    // the timer is read.
    for (QFuture<bool> &job : jobs)
        *failures += job.result() ? 0 : 1;
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int pages = 60;
    bool four = false;
    // A positive number sets the pages and the last one given wins; other arguments, 0 and
    // negative numbers included, leave the value as it was.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--four")
            four = true;
        else if (arg.toInt() > 0)
            pages = arg.toInt();
    }
    Format format;
    if (four) {
        // Both sides of this sheet are about three times those of the other (4956 against 1654),
        // which the scale of 3.0 follows.
        format = {QSize(4956, 7009), {{0, 0}, {2445, 0}, {0, 3477}, {2445, 3477}}, 3.0};
    } else {
        format = {QSize(1654, 2340),
                  {{108, 36},
                   {883, 36},
                   {108, 494},
                   {883, 494},
                   {108, 958},
                   {883, 958},
                   {108, 1419},
                   {883, 1419},
                   {108, 1881},
                   {883, 1881}},
                  1.0};
    }
    QTemporaryDir dir;
    const QString tmpl = makeTemplate(dir);
    QImage photo(400, 420, QImage::Format_RGB32);
    photo.fill(QColor(90, 120, 160));

    const int cores = QThread::idealThreadCount();
    std::printf("%d sheets of %dx%d pixels (%d badges each), saved as PDF at 100 ppi\n", pages,
                format.sheet.width(), format.sheet.height(), int(format.places.size()));
    int failures = 0;
    // The one-thread run goes first because the peak is a high-water mark of the process: measured
    // later, it would include the memory of the parallel run.
    const double one = run(format, tmpl, photo, pages, dir.path(), 1, &failures);
    std::printf("  1 thread  : %.2f s (%.1f ms per sheet), peak memory %ld MiB, failures %d\n", one,
                one * 1000 / pages, bench::peakKiB() / 1024, failures);
    const double all = run(format, tmpl, photo, pages, dir.path(), cores, &failures);
    std::printf("  %d threads: %.2f s, peak memory %ld MiB, failures %d\n", cores, all,
                bench::peakKiB() / 1024, failures);
    // Both runs wrote the same file names, so the folder holds the files of one run and the sum
    // needs no halving.
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(dir.path()).entryInfoList({"*.pdf"}, QDir::Files))
        bytes += f.size();
    std::printf("  %.1f MiB of PDF per run\n", bytes / 1048576.0);
    return failures == 0 ? 0 : 1;
}
