/*
 * Tests the name lookup and drawing of icons. A name goes to a code point, then to a pixmap or
 * icon whose pixels are counted, and names that cannot be resolved must come back as a null result
 * with an error text, or as an exception from the require variants. The lookup from threads runs
 * first because Qt Test calls the slots in the order they are declared. The last slot paints a
 * strip of icons and saves a picture of it.
 */
#include <QLabel>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

#include "modules/ui/Icons.h"
#include "screenshot.h"

namespace
{
// Share of pixels drawn in the given colour (alpha aside) and of opaque ones.
int opaquePixels(const QImage &image, const QColor &colour, int *matching)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    *matching = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) == 255) {
                ++opaque;
                // QColor::rgb() has alpha 255, so whole values can be compared here, where p is
                // known to be opaque.
                if (p == colour.rgb())
                    ++*matching;
            }
        }
    return opaque;
}
} // namespace

class tst_icons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // First, so that the name table is read while several threads ask at once.
    void codePointsFromManyThreads()
    {
        // The threads only count mismatches: a QCOMPARE inside the lambda would return from the
        // lambda and not end the test.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([t, &wrong]() {
                for (int i = 0; i < 50; ++i) {
                    // Neighbouring threads ask for different names at the same step: with i = 0,
                    // thread 0 looks up qrcode and thread 1 looks up fa5s.user.
                    const bool user = (t + i) % 2;
                    const uint code =
                        Icons::codePoint(user ? QStringLiteral("fa5s.user") : QStringLiteral("qrcode"));
                    if (code != (user ? 0xf007u : 0xf029u))
                        ++wrong;
                }
            });
        // Joined before the count is read; the lambdas also hold a reference to it, and destroying
        // a joinable std::thread ends the program.
        for (auto &th : threads)
            th.join();
        QCOMPARE(wrong.load(), 0);
    }

    void namesWithOrWithoutPrefix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("code");
        QTest::newRow("fa5s.") << "fa5s.folder-open" << 0xf07cu;
        QTest::newRow("fa.") << "fa.folder-open" << 0xf07cu;
        QTest::newRow("bare") << "folder-open" << 0xf07cu;
        QTest::newRow("sign-out-alt") << "fa5s.sign-out-alt" << 0xf2f5u;
        QTest::newRow("id-badge") << "id-badge" << 0xf2c1u;
        QTest::newRow("globe-africa") << "fa5s.globe-africa" << 0xf57cu;
    }
    void namesWithOrWithoutPrefix()
    {
        QFETCH(QString, name);
        QFETCH(uint, code);
        QString error;
        QCOMPARE(Icons::codePoint(name, &error), code);
        QVERIFY(error.isEmpty());
    }

    void knownNameRendersItsGlyph()
    {
        const QColor colour(0x2E, 0x64, 0xFE);
        QString error;
        const QPixmap pm = Icons::pixmap(QStringLiteral("fa5s.user"), colour, 50, &error);
        QVERIFY2(!pm.isNull(), qPrintable(error));
        QCOMPARE(pm.size(), QSize(50, 50));
        int matching = 0;
        const int opaque = opaquePixels(pm.toImage(), colour, &matching);
        QVERIFY(opaque > 300);              // a real glyph, not a dot
        QVERIFY(opaque < 50 * 50 * 9 / 10); // on a transparent ground
        // Smoothed edge pixels are partly transparent and not counted, so the fully opaque ones
        // must have exactly the requested colour.
        QCOMPARE(matching, opaque);

        const QIcon icon = Icons::icon(QStringLiteral("users"), colour, &error);
        QVERIFY(!icon.isNull());
        const QImage at32 = icon.pixmap(32, 32).toImage();
        QVERIFY(opaquePixels(at32, colour, &matching) > 50);
        // Without a colour argument the pixmap is drawn in defaultColour().
        QVERIFY(opaquePixels(Icons::pixmap(QStringLiteral("image"), 180).toImage(), Icons::defaultColour(),
                             &matching) > 1000);
    }

    void unknownNameIsAnError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("made up") << "fa5s.not-an-icon";
        QTest::newRow("brands only") << "fa5s.github";
        QTest::newRow("empty") << "";
        QTest::newRow("prefix only") << "fa5s.";
    }
    void unknownNameIsAnError()
    {
        QFETCH(QString, name);
        QString error;
        QVERIFY(Icons::icon(name, Icons::defaultColour(), &error).isNull());
        QVERIFY(error.contains(QStringLiteral("Icône inconnue")));
        // Cleared so that the next check proves pixmap() writes the error itself.
        error.clear();
        QVERIFY(Icons::pixmap(name, Qt::red, 32, &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY_EXCEPTION_THROWN(Icons::require(name), UnknownIconError);
        QVERIFY_EXCEPTION_THROWN(Icons::requirePixmap(name, Qt::red, 16), UnknownIconError);
    }

    void screenshot()
    {
        QWidget strip;
        strip.setStyleSheet(QStringLiteral("background: white;"));
        // Eight cells of 56 pixels, each a 48 pixel label with a margin of 4 on both sides.
        strip.resize(8 * 56, 56);
        const QStringList names = {"fa5s.folder-open", "fa5s.sign-out-alt",  "fa5s.users",
                                   "fa5s.user",        "fa5s.image",         "fa5s.qrcode",
                                   "fa5s.id-badge",    "fa5s.map-marker-alt"};
        for (int i = 0; i < names.size(); ++i) {
            auto *l = new QLabel(&strip);
            l->setGeometry(i * 56 + 4, 4, 48, 48);
            // requirePixmap() throws on an unknown name, so a missing icon fails the test and does
            // not leave a blank cell.
            l->setPixmap(
                Icons::requirePixmap(names[i], i % 2 ? QColor("#2E64FE") : Icons::defaultColour(), 48));
        }
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QVERIFY(!saveScreenshot(&strip, QStringLiteral("icons")).isEmpty());
    }
};

QTEST_MAIN(tst_icons)
#include "tst_icons.moc"
