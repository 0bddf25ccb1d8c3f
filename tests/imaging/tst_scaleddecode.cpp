// Decoding to a given size: exact size, any format, clear failures.
#include "common/testsupport.h"
#include "modules/imaging/ScaledDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

// Two ways in are driven here: decodeImageScaled takes bytes in memory, loadImageScaled takes a
// path. Both return false on failure and fill the error text, and the image must then be null.
// QtTest runs a slot once per row of the slot with the same name plus _data, and QFETCH finds a
// column by its name and type, so a renamed column has to change in both.
class TestScaledDecode : public QObject
{
    Q_OBJECT

private slots:
    void exactSize_data();
    void exactSize();
    void fileAtItsSize_data();
    void fileAtItsSize();
    void sheetTemplates();
    void notAnImage();
    void jpegCutInItsHeader();
    void missingFile();
};

void TestScaledDecode::exactSize_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("jpeg down") << QByteArray("JPG") << QSize(220, 230);
    QTest::newRow("jpeg up, other ratio") << QByteArray("JPG") << QSize(1100, 300);
    QTest::newRow("png down") << QByteArray("PNG") << QSize(240, 240);
}

void TestScaledDecode::exactSize()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    // The source has a ratio of 0.8 and none of the asked sizes keeps it: 220 by 230 is about
    // 0.96, 1100 by 300 about 3.7, 240 by 240 is 1. An exact size therefore proves a stretch, not
    // a fit inside a box.
    QImage src(300, 375, QImage::Format_RGB32);
    src.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(src.save(&buffer, format.constData(), 90));
    QImage out;
    QString error;
    QVERIFY2(imaging::decodeImageScaled(bytes, size, &out, &error), qPrintable(error));
    QCOMPARE(out.size(), size);
    const QColor centre(out.pixel(size.width() / 2, size.height() / 2));
    // JPEG is lossy, so the flat colour is checked with a margin: red passes from 189 to 211,
    // green and blue below 60.
    QVERIFY(qAbs(centre.red() - 200) < 12 && centre.green() < 60 && centre.blue() < 60);
}

void TestScaledDecode::fileAtItsSize_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("asked");
    // 301 and 203 are not multiples of 8, the side of a JPEG block, so the last blocks of a line
    // and of a column are partly padding that must not reach the image.
    QTest::newRow("colour, odd size") << QImage::Format_RGB32 << QSize(301, 203) << QSize(301, 203);
    QTest::newRow("grey") << QImage::Format_Grayscale8 << QSize(64, 48) << QSize(64, 48);
    QTest::newRow("another size") << QImage::Format_RGB32 << QSize(301, 203) << QSize(150, 100);
    // Decoded in strips on several threads, the last one short.
    QTest::newRow("large, colour") << QImage::Format_RGB32 << QSize(3001, 2803) << QSize(3001, 2803);
}

// A JPEG file read at the size it is stored gives the very pixels of the
// toolkit's reader; at another size, it is still stretched to it.
void TestScaledDecode::fileAtItsSize()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, stored);
    QFETCH(QSize, asked);
    QImage src(stored, QImage::Format_RGB32);
    for (int y = 0; y < stored.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(src.scanLine(y));
        // Red grows along x, blue along y, and green wraps with their product, so a shifted line,
        // a swapped channel or a misplaced strip changes pixels and fails the comparison.
        for (int x = 0; x < stored.width(); ++x)
            line[x] = qRgb(x * 255 / stored.width(), (x * y) % 256, y * 255 / stored.height());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("template.jpg");
    QVERIFY(src.convertToFormat(format).save(path, "JPG", 90));
    QImage out;
    QString error;
    QVERIFY2(imaging::loadImageScaled(path, asked, &out, &error), qPrintable(error));
    QCOMPARE(out.size(), asked);
    QImageReader reader(path);
    reader.setScaledSize(asked);
    const QImage expected = reader.read();
    // QImage equality is false across pixel formats, so both sides go to RGB32 and the values
    // alone are compared.
    QVERIFY(out.convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32));
}

// The four-per-page sheet templates, large enough to be decoded in strips:
// the pixels of the toolkit's reader.
void TestScaledDecode::sheetTemplates()
{
    const QDir templates(QCoreApplication::applicationDirPath() + QStringLiteral("/ressources/Template"));
    const QStringList files = templates.entryList({"badge4p*.jpg"}, QDir::Files);
    // With an empty folder the loop would run zero times and the test would pass without reading a
    // template.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        const QString path = templates.filePath(name);
        QImageReader reader(path);
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
        // A smaller template would no longer exercise the strips; the cast keeps the product in 64
        // bits.
        QVERIFY(qint64(expected.width()) * expected.height() > 8'000'000);
        QImage out;
        QString error;
        QVERIFY2(imaging::loadImageScaled(path, expected.size(), &out, &error), qPrintable(error));
        // The output is compared as returned, so it must already be RGB32.
        QVERIFY2(out == expected, qPrintable(name));
    }
}

void TestScaledDecode::notAnImage()
{
    QImage out;
    QString error;
    QVERIFY(!imaging::decodeImageScaled("<html>404 Not Found</html>", QSize(10, 10), &out, &error));
    QVERIFY(out.isNull());
    QVERIFY(testsupport::neutral(error));
}

// A JPEG that ends inside its header makes the decoder give up (it jumps
// out of the library): a failure, not a crash nor an empty picture.
void TestScaledDecode::jpegCutInItsHeader()
{
    QImage src(64, 48, QImage::Format_RGB32);
    src.fill(Qt::darkCyan);
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.jpg");
    QVERIFY(src.save(path, "JPG", 90));
    QFile file(path);
    QVERIFY(file.resize(40));
    QImage out;
    QString error;
    QVERIFY(!imaging::loadImageScaled(path, src.size(), &out, &error));
    QVERIFY(out.isNull());
    QVERIFY(testsupport::neutral(error));
}

void TestScaledDecode::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("absent.jpg");
    QImage out;
    QString error;
    QVERIFY(!imaging::loadImageScaled(path, QSize(10, 10), &out, &error));
    QVERIFY(error.contains(path));
}

// No window system is needed, but an application object is: applicationDirPath depends on it.
QTEST_GUILESS_MAIN(TestScaledDecode)
#include "tst_scaleddecode.moc"
