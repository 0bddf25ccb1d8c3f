/*
 * Checks how a list of PDF files is cut into lots and each lot joined into one file. pdf::lots()
 * only divides the list; pdf::joinInLots() asks a callback for the target paths, writes one file
 * for each lot and removes the sources once all lots have succeeded. The main cases use seven
 * one-page sources in lots of three, which gives lots of 3, 3 and 1. Because each source page
 * carries its number, the text of a joined file shows which sources went in and in what order.
 */
#include "PdfProbe.h"

#include "modules/pdf/PdfCanvas.h"
#include "modules/pdf/PdfLots.h"

#include <QtTest>

namespace
{

// Counts from 1, so lot k, counted from 0, belongs to the file numbered k + 1.
QStringList numbered(const QDir &dir, const QString &stem, int count)
{
    QStringList out;
    for (int k = 1; k <= count; ++k)
        out << dir.filePath(QStringLiteral("%1%2.pdf").arg(stem).arg(k));
    return out;
}

} // namespace

class tst_pdflots : public QObject
{
    Q_OBJECT
    QTemporaryDir m_fonts;

    // One-page sources "page-1.pdf" ... reading "source <n>".
    static QStringList makeSources(const QDir &dir, int count)
    {
        QStringList out;
        for (int i = 1; i <= count; ++i) {
            PdfCanvas pdf;
            pdf.addFont("Arial", "", "arial.ttf");
            pdf.setFont("Arial", "", 12);
            pdf.addPage();
            pdf.cell(0, 10, QString("source %1").arg(i));
            const QString path = dir.filePath(QString("page-%1.pdf").arg(i));
            // An empty list reports the failure, and the size check in the calling test catches
            // it.
            if (!pdf.output(path))
                return {};
            out << path;
        }
        return out;
    }

    // Returns the names of the files that are still on disk, in the order given. An empty result
    // means that all were removed.
    static QStringList existing(const QStringList &paths)
    {
        QStringList out;
        for (const QString &p : paths)
            if (QFileInfo::exists(p))
                out << QFileInfo(p).fileName();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fonts.isValid());
        probe::installTestFonts(m_fonts);
    }

    void cutsIntoLots_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lotSize");
        QTest::addColumn<QList<int>>("sizes");
        // No sources give no lots at all, rather than one empty lot.
        QTest::newRow("none") << 0 << 25 << QList<int>{};
        QTest::newRow("one short lot") << 3 << 25 << QList<int>{3};
        QTest::newRow("exact") << 50 << 25 << QList<int>{25, 25};
        // 51 sources in lots of 50 leave a last lot with a single source.
        QTest::newRow("one past") << 51 << 50 << QList<int>{50, 1};
        // A lot size below one counts as one, so two sources become two lots.
        QTest::newRow("size below one") << 2 << 0 << QList<int>{1, 1};
    }
    void cutsIntoLots()
    {
        QFETCH(int, count);
        QFETCH(int, lotSize);
        QFETCH(QList<int>, sizes);
        QStringList paths;
        // Plain numbers serve as paths, since lots() divides the list without needing the files.
        for (int i = 0; i < count; ++i)
            paths << QString::number(i);
        const auto parts = pdf::lots(paths, lotSize);
        QList<int> got;
        QStringList joined;
        for (const QStringList &lot : parts) {
            got << lot.size();
            joined << lot;
        }
        QCOMPARE(got, sizes);
        QCOMPARE(joined, paths); // in order, none lost
    }

    void joinsEveryLotThenRemovesTheSources()
    {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        const QStringList sources = makeSources(dir, 7);
        QCOMPARE(sources.size(), 7);
        int asked = 0;
        // The callback receives the number of lots, 3 for seven sources, and returns one target
        // path for each. The captured variable records what it was asked for.
        const pdf::LotJoin join = pdf::joinInLots(sources, 3, [&](int count) {
            asked = count;
            return numbered(dir, "joined-", count);
        });
        QVERIFY2(join.ok(), qPrintable(join.detail));
        QCOMPARE(asked, 3);
        QCOMPARE(join.written, numbered(dir, "joined-", 3));
        QCOMPARE(existing(sources), QStringList());
        // Lot k holds sources 3k+1 ... in order.
        const QList<QList<int>> content{{1, 2, 3}, {4, 5, 6}, {7}};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(probe::pages(join.written[k]), content[k].size());
            const QString text = probe::text(join.written[k]);
            int at = -1;
            // Checks order as well as presence: in the second lot "source 4" must come before
            // "source 5", and that before "source 6".
            for (int n : content[k]) {
                const int next = text.indexOf(QString("source %1").arg(n));
                QVERIFY2(next > at, qPrintable(text));
                at = next;
            }
        }

        // Sources kept when asked to.
        const QStringList again = makeSources(dir, 2);
        // The last argument, false, turns the removal off. Two sources in lots of 50 make a single
        // lot of two pages.
        const pdf::LotJoin kept = pdf::joinInLots(
            again, 50, [&](int count) { return numbered(dir, "kept-", count); }, false);
        QVERIFY(kept.ok());
        QCOMPARE(existing(again).size(), 2);
        QCOMPARE(probe::pages(kept.written.value(0)), 2);
    }

    // A failing lot, the last or one in the middle, leaves every source in
    // place: none is removed before all lots are written.
    void failedLotKeepsEverySource_data()
    {
        QTest::addColumn<QString>("fault");
        // Counted from 0, so 2 is the third and last lot.
        QTest::addColumn<int>("badLot");
        QTest::newRow("damaged source in the last lot") << "source" << 2;
        QTest::newRow("last lot's target cannot be written") << "target" << 2;
        QTest::newRow("damaged source in the first lot") << "source" << 0;
    }
    void failedLotKeepsEverySource()
    {
        QFETCH(QString, fault);
        QFETCH(int, badLot);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        const QStringList sources = makeSources(dir, 7);
        const QStringList targets = numbered(dir, "joined-", 3);
        if (fault == "source") {
            // The first source of the bad lot: index 6, the only one in the last lot, or index 0
            // in the first. The file is overwritten but still exists, so it counts among the seven
            // sources at the end.
            QFile f(sources[3 * badLot]);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("%PDF-1.4 damaged");
        } else {
            // The folder always blocks the third target, so a "target" row must have 2 as its bad
            // lot.
            QVERIFY(dir.mkdir("joined-3.pdf")); // a folder where the file should go
        }
        // The count is ignored because three targets were already prepared for the three lots.
        const pdf::LotJoin join = pdf::joinInLots(sources, 3, [&](int) { return targets; });
        QCOMPARE(join.failure, pdf::LotJoin::Failure::Join);
        QCOMPARE(join.path, targets[badLot]);
        QVERIFY(!join.detail.isEmpty());
        QCOMPARE(existing(sources).size(), 7);
        QVERIFY(!join.written.contains(targets[badLot]));
        // When the first lot fails, the second and third are still written, so a failure does not
        // stop the lots after it.
        QCOMPARE(join.written.size(), 2); // the other lots are written and stay
        for (const QString &written : join.written)
            QVERIFY(probe::pages(written) >= 1);
    }
};

QTEST_MAIN(tst_pdflots)
#include "tst_pdflots.moc"
