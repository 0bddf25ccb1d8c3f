// Decoding to a given size: exact size, any format, clear failures.
#include "modules/imaging/ScaledDecode.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

class TestScaledDecode : public QObject
{
    Q_OBJECT

private slots:
    void exactSize_data();
    void exactSize();
    void notAnImage();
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
    QVERIFY(qAbs(centre.red() - 200) < 12 && centre.green() < 60 && centre.blue() < 60);
}

void TestScaledDecode::notAnImage()
{
    QImage out;
    QString error;
    QVERIFY(!imaging::decodeImageScaled("<html>404 Not Found</html>", QSize(10, 10), &out, &error));
    QVERIFY(out.isNull());
    QVERIFY(error.startsWith(QStringLiteral("Désolé")));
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

QTEST_GUILESS_MAIN(TestScaledDecode)
#include "tst_scaleddecode.moc"
