/*
 * Checks that picture files and raw bytes load or fail with a message, and that a page image saved
 * as PDF keeps its size, colours and resolution. The PDF tests save a page, then look at the
 * result from outside: command-line tools report its page size and images, and renderBack turns it
 * into pixels again for comparison. The tests share one temporary folder, checked before they run,
 * and write their output there under different names.
 */
#include "../pdf/PdfProbe.h"
#include "common/testsupport.h"

#include "modules/imaging/ImageFiles.h"

#include <QPainter>
#include <QtTest>

namespace
{

// Alpha is not compared. The default tolerance absorbs what JPEG compression and rasterising
// change: 200 against 192 passes, 200 against 189 does not.
bool near(QRgb a, QRgb b, int tolerance = 10)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString describe(QRgb p)
{
    return QString("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

} // namespace

class tst_imagefiles : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // With -singlefile the tool writes exactly prefix.png, with no page number added. The picture
    // is deleted once read, so a later rendering that fails gives a null image and not the
    // previous page.
    QImage renderBack(const QString &pdf, int dpi)
    {
        const QString prefix = m_dir.filePath("render");
        probe::run("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile", pdf, prefix});
        QImage img(prefix + ".png");
        QFile::remove(prefix + ".png");
        return img;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void loadsImagesOrSaysWhy()
    {
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        QVERIFY(img.save(m_dir.filePath("a.png")));
        QVERIFY(img.save(m_dir.filePath("a.jpg"), "JPEG", 95));
        QImage loaded;
        QString error;
        QVERIFY(imaging::loadImage(m_dir.filePath("a.png"), &loaded, &error));
        QCOMPARE(loaded.size(), QSize(30, 20));
        QCOMPARE(loaded.pixel(5, 5), qRgb(10, 200, 30));
        QVERIFY(imaging::loadImage(m_dir.filePath("a.jpg"), &loaded, &error));
        // JPEG is lossy, so this colour is compared within the tolerance while the PNG above must
        // match exactly.
        QVERIFY(near(loaded.pixel(5, 5), qRgb(10, 200, 30)));

        QVERIFY(!imaging::loadImage(m_dir.filePath("absent.png"), &loaded, &error));
        QVERIFY(testsupport::neutral(error) && error.contains("absent.png"));

        QFile bytes(m_dir.filePath("a.png"));
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        QVERIFY(imaging::decodeImage(bytes.readAll(), &loaded, &error));
        // The bytes themselves decide: a web page received in place of a picture has to be refused
        // with a message.
        QVERIFY(!imaging::decodeImage("<html><body>404 Not Found</body></html>", &loaded, &error));
        QVERIFY(testsupport::neutral(error));
        QVERIFY(!imaging::decodeImage(QByteArray(), &loaded, &error));

        QCOMPARE(imaging::resized(img, 7, 90).size(), QSize(7, 90));
    }

    void pageSavedAsPdf()
    {
        // A ten-per-page badge sheet at 100 pixels per inch.
        QImage sheet(1654, 2340, QImage::Format_RGB32);
        sheet.fill(QColor(250, 250, 240));
        QPainter p(&sheet);
        p.fillRect(108, 36, 660, 160, QColor(200, 30, 30));
        p.fillRect(883, 1881, 660, 425, QColor(20, 60, 200));
        p.end();
        const QString file = m_dir.filePath(" badge-r-1.pdf");
        QString error;
        QVERIFY2(imaging::savePagePdf(sheet, file, 100, &error), qPrintable(error));
        QCOMPARE(probe::info(file, "Pages"), QString("1"));
        // 16.54 x 23.40 inches.
        const QStringList size = probe::info(file, "Page size").split(' ');
        // One pixel is 72 / 100 of a point, so 1654 pixels make 1190.88 points. The tool prints
        // width, x and height, hence the height is at index 2.
        QVERIFY(qAbs(size.value(0).toDouble() - 1654 * 0.72) < 1);
        QVERIFY(qAbs(size.value(2).toDouble() - 2340 * 0.72) < 1);
        // The sheet is kept at its own resolution, as one image.
        const QString images = probe::run("pdfimages", {"-list", file});
        QVERIFY2(images.contains(QRegularExpression("\\b1654\\s+2340\\b")), qPrintable(images));

        const QImage back = renderBack(file, 100);
        QVERIFY(qAbs(back.width() - 1654) <= 1 && qAbs(back.height() - 2340) <= 1);
        QVERIFY2(near(back.pixel(400, 100), qRgb(200, 30, 30)), qPrintable(describe(back.pixel(400, 100))));
        QVERIFY(near(back.pixel(1200, 2100), qRgb(20, 60, 200)));
        QVERIFY(near(back.pixel(50, 1000), qRgb(250, 250, 240)));
        // The red area starts at column 108. A shift of three pixels to the right would uncover
        // column 110, and one to the left would colour column 105.
        QVERIFY(near(back.pixel(110, 100), qRgb(200, 30, 30))); // edges stay put
        QVERIFY(near(back.pixel(105, 100), qRgb(250, 250, 240)));
    }

    void transparentAreasComeOutWhite()
    {
        QImage page(240, 170, QImage::Format_ARGB32);
        page.fill(Qt::transparent);
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 120; ++x)
                page.setPixel(x, y, qRgba(0, 128, 0, 255));
        const QString file = m_dir.filePath("attestation.pdf");
        QVERIFY(imaging::savePagePdf(page, file, 100));
        const QImage back = renderBack(file, 100);
        QVERIFY(near(back.pixel(60, 85), qRgb(0, 128, 0)));
        // Transparent pixels are stored as zeros, so a writer that merely dropped the alpha would
        // give black here.
        QVERIFY2(near(back.pixel(180, 85), qRgb(255, 255, 255)), qPrintable(describe(back.pixel(180, 85))));
    }

    void failedSaveLeavesNothing()
    {
        QImage page(100, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        QString error;
        const QString file = m_dir.filePath("missing/folder/page.pdf");
        QVERIFY(!imaging::savePagePdf(page, file, 100, &error));
        QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))) &&
                error.contains("page.pdf"));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!imaging::savePagePdf(QImage(), m_dir.filePath("null.pdf"), 100, &error));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("null.pdf")));
    }

    void savesAnA4Page()
    {
        // A4 at 300 pixels per inch with photo-like content.
        QImage page(2480, 3508, QImage::Format_RGB32);
        for (int y = 0; y < page.height(); ++y) {
            // RGB32 holds one QRgb per pixel, so rows can be written directly, which matters for
            // 8.7 million pixels.
            QRgb *row = reinterpret_cast<QRgb *>(page.scanLine(y));
            for (int x = 0; x < page.width(); ++x)
                row[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3) & 255);
        }
        QVERIFY(imaging::savePagePdf(page, m_dir.filePath("a4.pdf"), 300));
        // 2480 pixels are 595.2 points and 3508 are 841.92. The text matches only if the page has
        // whole points.
        QCOMPARE(probe::info(m_dir.filePath("a4.pdf"), "Page size").left(9), QString("595 x 842"));
    }
};

QTEST_GUILESS_MAIN(tst_imagefiles)
#include "tst_imagefiles.moc"
