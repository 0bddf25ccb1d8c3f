// One-page JPEG PDF files written a band of rows at a time: the picture
// inside (taken out by poppler's pdfimages) is the very JPEG the image
// writer makes at the same quality, whatever the bands; faults leave no file.
#include "PdfProbe.h"

#include "modules/imaging/JpegRowWriter.h"
#include "modules/pdf/JpegPagePdf.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

namespace
{

// Gradients, noise and sharp text: every part of the encoder has work.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, int(noise.bounded(256)));
    }
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setFont(QFont("DejaVu Sans", 30));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, "BADGE 42");
    return img;
}

QImage decoded(const QByteArray &jpeg)
{
    QImage img;
    img.loadFromData(jpeg, "JPEG");
    return img.convertToFormat(QImage::Format_RGB32);
}

// Flags of a picture's rows of blocks from a pattern, one letter a row:
// 'x' drawn, '.' taken from the stock.
std::vector<bool> flags(const QString &pattern)
{
    std::vector<bool> out;
    for (QChar c : pattern)
        out.push_back(c == 'x');
    return out;
}

// The picture as the toolkit's own image writer encodes it; empty if it
// fails.
QByteArray toolkitJpeg(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    return writer.write(picture) ? bytes : QByteArray();
}

// The page's picture as stored, taken out by an independent tool.
QByteArray storedJpeg(const QString &pdf, const QTemporaryDir &dir)
{
    int code = -1;
    probe::run("pdfimages", {"-j", pdf, dir.filePath("img")}, &code);
    QFile f(dir.filePath("img-000.jpg"));
    if (code != 0 || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

class tst_jpegpagepdf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameJpegAsTheImageWriter_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("bandRows");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("synced");
        QTest::newRow("whole picture") << QSize(301, 203) << 203 << 94 << true;
        QTest::newRow("one row at a time") << QSize(301, 203) << 1 << 94 << true;
        QTest::newRow("bands across block rows") << QSize(301, 203) << 37 << 94 << true;
        QTest::newRow("bands of block rows") << QSize(160, 96) << 16 << 94 << true;
        QTest::newRow("another quality") << QSize(120, 80) << 30 << 60 << true;
        QTest::newRow("not synced") << QSize(301, 203) << 37 << 94 << false;
    }

    void sameJpegAsTheImageWriter()
    {
        QFETCH(QSize, size);
        QFETCH(int, bandRows);
        QFETCH(int, quality);
        QFETCH(bool, synced);
        const QImage source = picture(size.width(), size.height());
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.pdf");
        pdf::JpegPagePdf file;
        file.setSynced(synced);
        QString error;
        QVERIFY2(file.open(path, size, 100, quality, &error), qPrintable(error));
        for (int top = 0; top < size.height(); top += bandRows) {
            // Each band is its own image, as a band buffer is.
            const QImage band = source.copy(0, top, size.width(), bandRows);
            QVERIFY2(file.write(band, 0, qMin(bandRows, size.height() - top), &error), qPrintable(error));
        }
        QVERIFY2(file.commit(&error), qPrintable(error));
        // The file alone, under its name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sheet.pdf"});

        int code = -1;
        const QString check = probe::run("qpdf", {"--check", path}, &code);
        QVERIFY2(code == 0, qPrintable(check));
        QCOMPARE(probe::pages(path), 1);
        // 100 pixels per inch: the page measures the picture at 72 points an inch.
        const QStringList points = probe::info(path, "Page size").split(' ');
        QVERIFY(points.size() >= 3);
        QCOMPARE(points[0].toDouble(), size.width() * 0.72);
        QCOMPARE(points[2].toDouble(), size.height() * 0.72);

        const QByteArray reference = toolkitJpeg(source, quality);
        QVERIFY(!reference.isEmpty());
        const QImage stored = decoded(storedJpeg(path, dir));
        QCOMPARE(stored.size(), size);
        QVERIFY(stored == decoded(reference)); // same tables, sampling and coefficients
    }

    // A sheet written against a stock: the rows of blocks it draws are its
    // own, the others the stock's, and the picture stored is the sheet's own
    // picture encoded in one go, pixel for pixel, wherever the drawn rows
    // lie (the last, shorter row of blocks too).
    void rowsFromAStock_data()
    {
        QTest::addColumn<QString>("pattern"); // 13 rows of blocks: 203 = 12 x 16 + 11
        QTest::newRow("nothing drawn") << ".............";
        QTest::newRow("everything drawn") << "xxxxxxxxxxxxx";
        QTest::newRow("first row") << "x............";
        QTest::newRow("the shorter last row") << "............x";
        QTest::newRow("every other row") << "x.x.x.x.x.x.x";
        QTest::newRow("a run in the middle") << "...xxxxx.....";
        QTest::newRow("runs at both ends") << "xx.........xx";
    }
    void rowsFromAStock()
    {
        QFETCH(QString, pattern);
        const QSize size(301, 203);
        const std::vector<bool> drawn = flags(pattern);
        const QImage shared = picture(size.width(), size.height());
        // The sheet: the stock's picture, another one on the rows it draws.
        QImage sheet = shared;
        const QImage other = picture(size.width(), size.height()).mirrored(true, false);
        for (int y = 0; y < size.height(); ++y)
            if (drawn[size_t(y / 16)])
                std::memcpy(sheet.scanLine(y), other.constScanLine(y), size_t(sheet.bytesPerLine()));

        imaging::JpegRows stock;
        QString error;
        QVERIFY2(stock.start(size, 94, 100, &error), qPrintable(error));
        for (int top = 0; top < size.height(); top += 16)
            QVERIFY2(stock.write(shared, top, qMin(16, size.height() - top), &error), qPrintable(error));
        QVERIFY2(stock.finish(&error), qPrintable(error));
        QCOMPARE(stock.blockRows(), 13);

        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.pdf");
        pdf::JpegPagePdf file;
        QVERIFY2(file.open(path, stock, drawn, &error), qPrintable(error));
        for (int top = 0; top < size.height(); top += 16)
            if (drawn[size_t(top / 16)]) {
                const QImage band = sheet.copy(0, top, size.width(), 16);
                QVERIFY2(file.write(band, 0, qMin(16, size.height() - top), &error), qPrintable(error));
            }
        QVERIFY2(file.commit(&error), qPrintable(error));

        int code = -1;
        const QString check = probe::run("qpdf", {"--check", path}, &code);
        QVERIFY2(code == 0, qPrintable(check));
        QCOMPARE(probe::pages(path), 1);
        const QByteArray whole = toolkitJpeg(sheet, 94);
        QVERIFY(!whole.isEmpty());
        const QImage stored = decoded(storedJpeg(path, dir));
        QCOMPARE(stored.size(), size);
        QVERIFY(stored == decoded(whole));
        // Drawn by poppler too, at the picture's own resolution, as the same
        // sheet written in one go.
        const QString plain = dir.filePath("plain.pdf");
        QVERIFY2(pdf::writeJpegPagePdf(sheet, plain, 100, 94, &error), qPrintable(error));
        auto rendered = [&](const QString &pdf, const QString &stem) {
            int exit = -1;
            probe::run("pdftoppm", {"-r", "100", "-png", pdf, dir.filePath(stem)}, &exit);
            return exit == 0 ? QImage(dir.filePath(stem + "-1.png")) : QImage();
        };
        const QImage page = rendered(path, "page");
        QCOMPARE(page.size(), size);
        QVERIFY(page == rendered(plain, "plain"));
    }

    // A stock is used as it was made: rows given that it has not, a flag
    // missing, too few rows: no file.
    void stockMisuseLeavesNoFile()
    {
        const QImage source = picture(64, 48);
        imaging::JpegRows stock;
        QString error;
        QVERIFY(stock.start(QSize(64, 48), 94, 100, &error));
        QVERIFY(stock.write(source, 0, 48, &error));
        QVERIFY(stock.finish(&error));
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.pdf");
        {
            pdf::JpegPagePdf file;
            QVERIFY(!file.open(path, stock, flags("xx"), &error)); // three rows of blocks
        }
        {
            pdf::JpegPagePdf file;
            QVERIFY(file.open(path, stock, flags("x.x"), &error));
            QVERIFY(file.write(source, 0, 16, &error));
            QVERIFY(!file.commit(&error)); // the third row is missing
        }
        {
            pdf::JpegPagePdf file;
            QVERIFY(file.open(path, stock, flags("..."), &error));
            QVERIFY(!file.write(source, 0, 16, &error)); // nothing to draw
        }
        QVERIFY(!QFile::exists(path));
        imaging::JpegRows unfinished;
        QVERIFY(unfinished.start(QSize(64, 48), 94, 100, &error));
        pdf::JpegPagePdf file;
        QVERIFY(!file.open(path, unfinished, flags("..."), &error));
        QVERIFY(!QFile::exists(path));
    }

    // A picture with transparency is laid over white, as on paper.
    void transparencyOverWhite()
    {
        QImage source(200, 150, QImage::Format_ARGB32);
        source.fill(Qt::transparent);
        QPainter(&source).fillRect(QRect(0, 0, 100, 150), QColor(0, 0, 200));
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.pdf");
        QString error;
        QVERIFY2(pdf::writeJpegPagePdf(source, path, 100, 94, &error), qPrintable(error));
        const QImage stored = decoded(storedJpeg(path, dir));
        QCOMPARE(stored.size(), source.size());
        auto near = [](QRgb p, QColor c) {
            return qAbs(qRed(p) - c.red()) < 8 && qAbs(qGreen(p) - c.green()) < 8 &&
                   qAbs(qBlue(p) - c.blue()) < 8;
        };
        QVERIFY(near(stored.pixel(50, 75), QColor(0, 0, 200)));
        QVERIFY(near(stored.pixel(150, 75), Qt::white));
        QVERIFY(near(stored.pixel(199, 149), Qt::white));
    }

    // A writer given too few or too many rows, or a band of another width,
    // or a folder that does not exist, fails and leaves nothing at the path.
    void faultsLeaveNoFile_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::newRow("synced") << true;
        QTest::newRow("not synced") << false;
    }
    void faultsLeaveNoFile()
    {
        QFETCH(bool, synced);
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.pdf");
        const QImage band = picture(64, 32);
        QString error;
        {
            pdf::JpegPagePdf file;
            file.setSynced(synced);
            QVERIFY(file.open(path, QSize(64, 48), 100, 94, &error));
            QVERIFY(file.write(band, 0, 32, &error));
            QVERIFY(!file.commit(&error)); // 16 rows missing
            QVERIFY(error.contains(path));
        }
        QVERIFY(!QFile::exists(path));
        {
            pdf::JpegPagePdf file;
            file.setSynced(synced);
            QVERIFY(file.open(path, QSize(64, 48), 100, 94, &error));
            QVERIFY(file.write(band, 0, 32, &error));
            QVERIFY(!file.write(band, 0, 32, &error)); // past the last row
            QVERIFY(!file.commit(&error));
        }
        QVERIFY(!QFile::exists(path));
        {
            pdf::JpegPagePdf file;
            file.setSynced(synced);
            QVERIFY(file.open(path, QSize(80, 32), 100, 94, &error));
            QVERIFY(!file.write(band, 0, 32, &error)); // narrower than the page
        }
        QVERIFY(!QFile::exists(path));
        {
            pdf::JpegPagePdf file;
            file.setSynced(synced);
            error.clear();
            QVERIFY(!file.open(dir.filePath("absent/sheet.pdf"), QSize(64, 32), 100, 94, &error));
            QVERIFY(error.contains("absent"));
        }
        QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(tst_jpegpagepdf)
#include "tst_jpegpagepdf.moc"
