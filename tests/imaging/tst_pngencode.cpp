// The in-memory PNG writer: every pixel comes back through an independent
// decoder (Qt's, over libpng) whatever the source format and whichever row
// filters were chosen; the header, resolution and compression level.
#include "modules/imaging/PngEncode.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

namespace
{

// Flat areas, gradients, noise and transparency: rows that favour each of
// the five filters.
QImage sample(QImage::Format format)
{
    // 301 pixels of three bytes make 903 bytes, so an RGB888 row ends with a padding byte that
    // must not reach the PNG. The width also passes 256, so the gradients wrap within a row.
    QImage image(301, 97, QImage::Format_ARGB32);
    // The fixed seed gives the same noise on every run, so a failing pixel can be found again.
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p;
            if (y < 20)
                p = qRgba(250, 244, 225, 255);
            else if (y < 45)
                p = qRgba(x % 256, (x + y) % 256, y * 3 % 256, 255);
            else if (y < 70)
                p = qRgba(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)), 255);
            else
                p = qRgba(x % 256, 40, 200, (x * 7 + y) % 256);
            image.setPixel(x, y, p);
        }
    return image.convertToFormat(format);
}

} // namespace

class TestPngEncode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32);
        QTest::newRow("ARGB32 premultiplied") << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("RGBA8888") << int(QImage::Format_RGBA8888);
        QTest::newRow("RGB888") << int(QImage::Format_RGB888);
        QTest::newRow("grayscale") << int(QImage::Format_Grayscale8);
    }
    void roundTrip()
    {
        QFETCH(int, format);
        const QImage source = sample(QImage::Format(format));
        const QByteArray png = imaging::encodePng(source, 6, 300);
        // The eight signature bytes that open a PNG file.
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QImage back;
        QVERIFY(back.loadFromData(png, "PNG"));
        QCOMPARE(back.size(), source.size());
        // The encoder writes an alpha channel even for sources without one, such as RGB888 and
        // grayscale.
        QVERIFY(back.hasAlphaChannel());
        // PNG stores pixels per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
        QCOMPARE(back.dotsPerMeterX(), 11811);
        QCOMPARE(back.dotsPerMeterY(), 11811);
        // The reference is the converted source, not the first sample: premultiplied and grayscale
        // formats have already lost detail, for example the colour of pixels with alpha 0.
        const QImage want = source.convertToFormat(QImage::Format_ARGB32);
        const QImage got = back.convertToFormat(QImage::Format_ARGB32);
        // QFAIL leaves the test, so the first differing pixel is the one reported, in hexadecimal.
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                if (got.pixel(x, y) != want.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 for %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(got.pixel(x, y), 8, 16)
                                         .arg(want.pixel(x, y), 8, 16)));
    }

    void levelAndEmpty()
    {
        const QImage source = sample(QImage::Format_ARGB32);
        // A strictly smaller result at level 9 shows that the level reaches the compressor.
        QVERIFY(imaging::encodePng(source, 1).size() > imaging::encodePng(source, 9).size());
        // A null image gives an empty array.
        QVERIFY(imaging::encodePng(QImage()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPngEncode)
#include "tst_pngencode.moc"
