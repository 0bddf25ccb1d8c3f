// Files generated beside the program, and how the program finds them.
#include "modules/HomeItem/HomeItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// These tests need the resource files in place beside the test program, because HomeItem looks
// them up from the application folder. lookup() settles how paths are formed, and the others open
// the files found that way. Some checks leave Qt and start the command-line programs "file" and
// "unzip", which must be installed: a program that cannot start makes waitForFinished() return
// false and fails the test.
class tst_ressources : public QObject
{
    Q_OBJECT

    static QString path(const QString &relative) { return HomeItem::_ressources_intern_path_(relative); }

private Q_SLOTS:
    // Expected paths are built from the application folder and cleaned, then compared with forward
    // slashes, so the same text holds on each system.
    void lookup()
    {
        const QString bin = QCoreApplication::applicationDirPath();
        QCOMPARE(QDir::fromNativeSeparators(path("ressources/images/zyv_logo.png")),
                 QDir::cleanPath(bin + "/ressources/images/zyv_logo.png"));
        // Windows-style and ".." steps are folded.
        QCOMPARE(QDir::fromNativeSeparators(path("ressources\\Template\\..\\icons\\icon.ico")),
                 QDir::cleanPath(bin + "/ressources/icons/icon.ico"));
        // A missing file still gets its path.
        QVERIFY(path("ressources/none.png").endsWith(QDir::toNativeSeparators("ressources/none.png")));

        // An empty folder plays the program folder, so the result does not depend on how the real
        // one is laid out.
        QTemporaryDir program;
        QCOMPARE(QDir::fromNativeSeparators(HomeItem::resourcePathIn(program.path(), "ressources/a.png")),
                 program.path() + "/ressources/a.png");
        // The same call now answers with a path under _internal. Since a.png exists in neither
        // place, the presence of the folder decides, not that of the file, and the folder is
        // looked for again on each call.
        QVERIFY(QDir(program.path()).mkdir("_internal"));
        QCOMPARE(QDir::fromNativeSeparators(HomeItem::resourcePathIn(program.path(), "ressources/a.png")),
                 program.path() + "/_internal/ressources/a.png");
    }

    // Gives 18 rows: four single pictures, eight badge10p templates numbered 0 to 7 and six
    // badge4p templates numbered 0 to 5. The sizes are exact pixels, so a picture generated at
    // another size fails.
    void images_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("logo") << "images/zyv_logo.png" << QSize(512, 512);
        QTest::newRow("badge photo") << "images/PhotoID.png" << QSize(400, 400);
        QTest::newRow("table photo") << "images/default_user_photo.png" << QSize(128, 128);
        QTest::newRow("location") << "images/default_location.png" << QSize(64, 64);
        for (int i = 0; i <= 7; ++i)
            QTest::addRow("badge10p%d", i) << QString("Template/badge10p%1.jpg").arg(i) << QSize(1654, 2340);
        for (int i = 0; i <= 5; ++i)
            QTest::addRow("badge4p%d", i) << QString("Template/badge4p%1.jpg").arg(i) << QSize(4956, 7009);
    }

    void images()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QImageReader reader(path("ressources/" + file));
        // QImageReader takes the size from the file without decoding the whole picture, which
        // keeps the 4956 by 7009 templates cheap to check.
        QCOMPARE(reader.size(), size);
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        // Checked apart from Qt as well.
        QProcess identify;
        // With -b the program prints its description without the file name, so digits in the name
        // cannot be mistaken for the size.
        identify.start("file", {"-b", path("ressources/" + file)});
        QVERIFY(identify.waitForFinished());
        const QString description = QString::fromUtf8(identify.readAllStandardOutput());
        // Both spellings are accepted because "file" writes the size with blanks for PNG, as in
        // "512 x 512", and without them for JPEG, as in "1654x2340".
        QVERIFY2(description.contains(QString("%1 x %2").arg(size.width()).arg(size.height())) ||
                     description.contains(QString("%1x%2").arg(size.width()).arg(size.height())),
                 qPrintable(description));
    }

    void frontAndBackTemplatesDiffer()
    {
        QImage back(path("ressources/Template/badge10p0.jpg"));
        QImage front(path("ressources/Template/badge10p1.jpg"));
        // Has to come before the comparison: a picture that failed to load differs from one that
        // loaded, and the test would pass for the wrong reason.
        QVERIFY(!back.isNull() && !front.isNull());
        QVERIFY(back != front);
    }

    void windowIcon()
    {
        // The format is named, so the file has to be readable as an ICO and not merely as some
        // picture with that extension.
        QImageReader reader(path("ressources/icons/icon.ico"), "ico");
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        QCOMPARE(reader.imageCount(), 4);
        QList<int> widths;
        for (int i = 0; i < reader.imageCount(); ++i) {
            // An ICO holds several pictures. Each is selected and fully decoded, so one damaged
            // entry fails even when the others are fine.
            QVERIFY(reader.jumpToImage(i));
            const QImage img = reader.read();
            QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
            widths << img.width();
        }
        // Sorted because the order of the pictures inside the file does not matter, only that
        // these four widths are there.
        std::sort(widths.begin(), widths.end());
        QCOMPARE(widths, (QList<int>{16, 32, 48, 256}));
    }

    void attestationListModel()
    {
        // Read back with unzip: one sheet, the header row in shared strings.
        const QString file = path("ressources/document/certificat-liste.xlsx");
        QVERIFY(QFile::exists(file));
        QProcess unzip;
        // The -Z1 option lists the entry names alone, one per line, which is what the split below
        // relies on.
        unzip.start("unzip", {"-Z1", file});
        QVERIFY(unzip.waitForFinished());
        const QStringList entries =
            QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Anchored at both ends, so that sheet1.xml counts but a relations file such as
        // xl/worksheets/_rels/sheet1.xml.rels does not.
        QCOMPARE(entries.filter(QRegularExpression("^xl/worksheets/sheet\\d+\\.xml$")).size(), 1);
        // The -p option writes the entry to standard output, so nothing is unpacked on disk. The
        // process object can be started again because the previous run has finished.
        unzip.start("unzip", {"-p", file, "xl/sharedStrings.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        QStringList found;
        // Matches text elements without attributes. A header stored with one, such as a
        // space-preserving mark, would be missing from the list and fail the comparison.
        QRegularExpressionMatchIterator it = QRegularExpression("<t>([^<]*)</t>").globalMatch(strings);
        while (it.hasNext())
            found << it.next().captured(1);
        QCOMPARE(found, (QStringList{"lastname", "firstname", "custtype", "custid", "country", "structure",
                                     "comment", "titre_communication"}));
        unzip.start("unzip", {"-p", file, "xl/worksheets/sheet1.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
        // Eight headings fill the columns A to H, so A1 and H1 are the two ends of the header row.
        QVERIFY(sheet.contains("r=\"A1\"") && sheet.contains("r=\"H1\""));
        QVERIFY(!sheet.contains("r=\"A2\"")); // header only
    }
};

// Images are read through QImageReader and QImage, which work without a GUI application.
QTEST_GUILESS_MAIN(tst_ressources)
#include "tst_ressources.moc"
