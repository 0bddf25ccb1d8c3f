/*
 * Builds small PDF files with PdfCanvas, joins them with PdfJoiner and reads the result back
 * through probe. A joiner collects pages with append(), puts them in one file with write() and is
 * emptied by close(), after which it can be used again. The tests cover the order of the pages,
 * inputs that cannot be read and targets that cannot be written; in the failing cases the joiner
 * must name the file and keep what it already holds. initTestCase() installs the fonts that
 * makePdf() needs.
 */
#include "PdfProbe.h"

#include "modules/pdf/PdfCanvas.h"
#include "modules/pdf/PdfJoiner.h"

#include <QtTest>

class tst_pdfjoiner : public QObject
{
    Q_OBJECT
    QTemporaryDir m_fonts;
    QTemporaryDir m_dir;

    // A file of `pages` pages reading "<tag> page <n>".
    QString makePdf(const QString &tag, int pages)
    {
        PdfCanvas pdf;
        pdf.addFont("Arial", "", "arial.ttf");
        pdf.setFont("Arial", "", 12);
        for (int i = 1; i <= pages; ++i) {
            pdf.addPage();
            pdf.cell(0, 10, QString("%1 page %2").arg(tag).arg(i));
        }
        const QString path = m_dir.filePath(tag + ".pdf");
        QString error;
        // A failed write is only logged and the path is returned all the same. The test then fails
        // where it appends the file.
        if (!pdf.output(path, &error))
            qWarning() << error;
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fonts.isValid() && m_dir.isValid());
        probe::installTestFonts(m_fonts);
    }

    void joinsPagesInOrder()
    {
        const QStringList inputs{makePdf("alpha", 2), makePdf("beta", 1), makePdf("gamma", 3)};
        // The name begins with a blank, which must survive: the result is looked up under exactly
        // this path.
        const QString out = m_dir.filePath(" badge-recto-1.pdf");
        PdfJoiner joiner;
        QString error;
        for (const QString &in : inputs)
            QVERIFY2(joiner.append(in, &error), qPrintable(error));
        // 2 + 1 + 3 pages, known before anything is written.
        QCOMPARE(joiner.pageCount(), 6);
        QVERIFY2(joiner.write(out, &error), qPrintable(error));
        joiner.close();
        QCOMPARE(probe::pages(out), 6);
        const QStringList expected{"alpha page 1", "alpha page 2", "beta page 1",
                                   "gamma page 1", "gamma page 2", "gamma page 3"};
        for (int p = 1; p <= 6; ++p)
            QVERIFY(probe::text(out, p).contains(expected[p - 1]));
        int rc = -1;
        probe::run("qpdf", {"--check", out}, &rc);
        QCOMPARE(rc, 0);

        // The inputs are untouched and can be joined again after close().
        QCOMPARE(probe::pages(inputs[2]), 3);
        // close() has dropped the first six pages, so the new file holds the single page of "beta"
        // and not seven.
        QVERIFY(joiner.append(inputs[1]));
        QVERIFY(joiner.write(m_dir.filePath("again.pdf")));
        QCOMPARE(probe::pages(m_dir.filePath("again.pdf")), 1);
    }

    void badInputsAreReported_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a pdf") << QByteArray("Ceci n'est pas un PDF\n");
        // Only a marker: the test replaces it with the first half of a real file.
        QTest::newRow("truncated") << QByteArray("truncate");
    }

    void badInputsAreReported()
    {
        QFETCH(QByteArray, content);
        const QString good = makePdf("good", 2);
        const QString bad = m_dir.filePath("bad.pdf");
        // The rows share this path, so a file left by an earlier row has to go, or "missing" would
        // find one.
        QFile::remove(bad);
        if (content == "truncate") {
            QFile f(good);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Half of the file keeps the PDF heading but loses the end, where the cross-reference
            // table and trailer are. The input therefore looks like a PDF until it is read in
            // full.
            content = f.readAll().left(int(f.size() / 2));
        }
        if (!content.isEmpty()) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        PdfJoiner joiner;
        QString error;
        // A good file goes in first, so the page count at the end can show that the failed
        // append() left its two pages alone.
        QVERIFY(joiner.append(good, &error));
        QVERIFY(!joiner.append(bad, &error));
        // Neutral words: the screen that shows them adds its "Désolé ...".
        QVERIFY2(error.startsWith("Fichier PDF ") && !error.contains("Désolé"), qPrintable(error));
        QVERIFY(error.contains("bad.pdf"));
        QCOMPARE(joiner.pageCount(), 2); // the bad file added nothing
    }

    void failedWriteLeavesNoFile()
    {
        PdfJoiner joiner;
        QString error;
        QVERIFY(!joiner.write(m_dir.filePath("empty.pdf"), &error)); // nothing to join
        QVERIFY(!QFile::exists(m_dir.filePath("empty.pdf")));

        QVERIFY(joiner.append(makePdf("one", 1)));
        const QString blocked = m_dir.filePath("no-such-folder/joined.pdf");
        QVERIFY(!joiner.write(blocked, &error));
        QVERIFY(error.contains("joined.pdf"));
        QVERIFY(!QFileInfo::exists(blocked));
        // Also looks for a partly written or temporary file with a similar name in the folder
        // above the missing one.
        const QStringList left = QDir(m_dir.path()).entryList({"*joined*"}, QDir::Files);
        QVERIFY(left.isEmpty());
    }
};

QTEST_MAIN(tst_pdfjoiner)
#include "tst_pdfjoiner.moc"
