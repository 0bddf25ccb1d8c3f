/*
 * Checks that a label scales its picture to fit without distorting it, and that near-white pixels
 * of an image can be made transparent. The label cases compare what is displayed before and after
 * resizes, since a rescale must start from the kept original and not from the last scaled copy.
 * The whitening cases pass an image through rendre_fond_blanc_transparent and read single pixels
 * back; the screenshot joins the two halves.
 */
#include <QPainter>
#include <QtTest>

#include "modules/ui/AspectRatioLabel.h"
#include "modules/ui/TransparentBackground.h"
#include "screenshot.h"

namespace
{
// A 100 x 50 logo with fine detail, so that a degraded copy shows.
QPixmap logo()
{
    // Stripes are one pixel wide with a one-pixel gap, each starting one row lower than the last
    // down to row 24, then again from row 0; scaling twice would smear this detail.
    QImage img(100, 50, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    for (int x = 0; x < 100; x += 2) {
        p.setBrush(QColor::fromHsv((x * 7) % 360, 255, 200));
        p.drawRect(x, (x / 2) % 25, 1, 25);
    }
    p.end();
    return QPixmap::fromImage(img);
}

QImage shown(const AspectRatioLabel &label)
{
    return label.pixmap(Qt::ReturnByValue).toImage();
}
} // namespace

class tst_aspectratiolabel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scalesKeepingProportions_data()
    {
        QTest::addColumn<QSize>("label");
        QTest::addColumn<QSize>("picture");
        // The smaller of the two ratios wins: for 300 x 60 they are 3 and 1.2, so the 100 x 50
        // logo becomes 120 x 60.
        QTest::newRow("440x440") << QSize(440, 440) << QSize(440, 220);
        QTest::newRow("480x480") << QSize(480, 480) << QSize(480, 240);
        QTest::newRow("wide label") << QSize(300, 60) << QSize(120, 60);
        QTest::newRow("smaller") << QSize(50, 50) << QSize(50, 25);
    }
    void scalesKeepingProportions()
    {
        QFETCH(QSize, label);
        QFETCH(QSize, picture);
        AspectRatioLabel l;
        QCOMPARE(l.alignment(), Qt::AlignCenter);
        l.resize(label);
        l.setPixmap(logo());
        QCOMPARE(l.pixmap(Qt::ReturnByValue).size(), picture);
        QCOMPARE(l.originalPixmap().size(), QSize(100, 50));
    }

    void resizeRescalesFromTheOriginal()
    {
        AspectRatioLabel l;
        l.resize(440, 440);
        l.setPixmap(logo());
        const QImage first = shown(l);
        // A hidden label would get no resize event until shown, so the resizes below would go
        // unnoticed.
        l.show();
        l.resize(40, 40);
        QCoreApplication::processEvents();
        QCOMPARE(l.pixmap(Qt::ReturnByValue).size(), QSize(40, 20));
        l.resize(440, 440);
        QCoreApplication::processEvents();
        QCOMPARE(shown(l), first); // as sharp as the first time
    }

    void nothingGivenOrNullKeepsWhatIsShown()
    {
        AspectRatioLabel l;
        l.show();
        l.resize(200, 200); // before any picture: nothing happens
        QCoreApplication::processEvents();
        QVERIFY(l.pixmap(Qt::ReturnByValue).isNull());

        l.setPixmap(logo());
        const QImage before = shown(l);
        l.setPixmap(QPixmap());
        QCOMPARE(shown(l), before);
        l.resize(300, 300); // later resizes leave it unscaled
        QCoreApplication::processEvents();
        QCOMPARE(shown(l), before);
        // Still the size fitted to the 200 x 200 label; a rescale would have given 300 x 150.
        QCOMPARE(l.pixmap(Qt::ReturnByValue).size(), QSize(200, 100));
    }

    void whiteningThreshold_data()
    {
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("alpha");
        // A pixel is cleared when red, green and blue all reach 255 - tolerance: 230 passes at 25,
        // while 229 in a single channel keeps the pixel.
        QTest::newRow("white") << 25 << QColor(255, 255, 255) << 0;
        QTest::newRow("230 boundary") << 25 << QColor(230, 230, 230) << 0;
        QTest::newRow("229 red kept") << 25 << QColor(229, 255, 255) << 255;
        QTest::newRow("229 blue kept") << 25 << QColor(255, 255, 229) << 255;
        QTest::newRow("black kept") << 25 << QColor(0, 0, 0) << 255;
        QTest::newRow("half-transparent kept") << 25 << QColor(10, 20, 30, 128) << 128;
        QTest::newRow("tolerance 0, 254 kept") << 0 << QColor(254, 255, 255) << 255;
        QTest::newRow("tolerance 0, white") << 0 << QColor(255, 255, 255) << 0;
        QTest::newRow("tolerance 100, 155") << 100 << QColor(155, 155, 155) << 0;
    }
    void whiteningThreshold()
    {
        QFETCH(int, tolerance);
        QFETCH(QColor, colour);
        QFETCH(int, alpha);
        QImage img(3, 2, QImage::Format_RGB888); // decoded logos come in any format
        img.fill(Qt::black);
        // Converted before the test pixel is set, because RGB888 could not hold its alpha of 128.
        QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        argb.setPixelColor(1, 1, colour);
        const QPixmap result = rendre_fond_blanc_transparent(argb, tolerance);
        QCOMPARE(result.size(), QSize(3, 2));
        const QImage out = result.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(out.pixel(1, 1)), alpha);
        QCOMPARE(qAlpha(out.pixel(0, 0)), 255);
        // Pixmaps may store premultiplied colours, which are lost at alpha 0 and rounded at 128,
        // so only opaque pixels are compared exactly.
        if (alpha == 255)
            QCOMPARE(out.pixelColor(1, 1), colour);
    }

    void whiteningOpaqueInputAndEmpty()
    {
        // RGB32 carries no alpha, so the result must gain a channel; 240 is cleared by the default
        // tolerance.
        QImage img(2, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, qRgb(240, 240, 240));
        img.setPixel(1, 0, qRgb(20, 40, 60));
        const QImage out =
            rendre_fond_blanc_transparent(img).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
        QCOMPARE(out.pixel(1, 0), qRgba(20, 40, 60, 255));
        QVERIFY(rendre_fond_blanc_transparent(QImage()).isNull());
    }

    void screenshot()
    {
        QWidget host;
        // The tint shows through wherever white was removed; the stripes, at most 200 in any
        // channel, stay.
        host.setStyleSheet(QStringLiteral("background: rgb(200, 220, 240);"));
        host.resize(460, 460);
        auto *l = new AspectRatioLabel(&host);
        l->setGeometry(10, 10, 440, 440);
        QImage img = logo().toImage();
        l->setPixmap(rendre_fond_blanc_transparent(img));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!saveScreenshot(&host, QStringLiteral("aspect_ratio_label")).isEmpty());
    }
};

QTEST_MAIN(tst_aspectratiolabel)
#include "tst_aspectratiolabel.moc"
