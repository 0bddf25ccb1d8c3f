/*
 * Draws reports, cells, table rows, images and unusual characters with PdfCanvas, then checks the
 * result from two sides. While drawing, the tests compare the canvas's own state (page number, x
 * and y in millimetres) with positions worked out by hand. After output() they read the written
 * file back through probe, which runs tools such as pdftotext, pdffonts, pdfimages and qpdf. Qt
 * Test calls initTestCase() first, so the test fonts are in place before a test registers Arial,
 * and each _data() method feeds the test of the same name. The output files share one temporary
 * folder, so their names must differ from test to test.
 */
#include "PdfProbe.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/pdf/PdfCanvas.h"

#include <QtConcurrent>
#include <QtTest>

namespace
{

// A report with a running header and a "Page n/{nb}" footer, as the
// submissions export draws them.
class Report : public PdfCanvas
{
public:
    // The page is 297 mm wide and 210 mm high. With 10 mm at the top and 15 mm at the bottom, the
    // body must stay above 195 mm.
    Report() : PdfCanvas(Orientation::Landscape)
    {
        setMargins(10, 10, 10);
        setAutoPageBreak(true, 15);
    }
    // Counts the calls of header(), so that a test can compare it with the number of pages: a
    // header skipped or drawn twice on a page break makes the two differ.
    int headers = 0;

protected:
    void header() override
    {
        // The canvas calls this while it opens a page, so the body starts below whatever is drawn
        // here. The 5 mm cell moves to the next line and ln(10) adds the gap, which takes y from
        // 10 to 25.
        ++headers;
        setFont("Arial", "B", 15);
        cell(0, 5, QString("EN-TÊTE %1").arg(pageNo()), "", 1, 'R');
        ln(10);
    }
    void footer() override
    {
        // The same 15 mm as the bottom margin set in the constructor. Change both together, or
        // body rows and footer may overlap.
        setY(-15);
        setFont("Arial", "", 8);
        // The total is not known while a page is being drawn, so {nb} goes in as plain text and is
        // replaced by the page count later. arg() fills only %1 and leaves the braces alone.
        cell(0, 10, QString("Page %1/{nb}").arg(pageNo()), "", 0, 'C');
    }
};

// Registers the regular and the bold face. Call it before addPage() on a Report, because header()
// asks for the bold face as soon as the page opens.
bool addArial(PdfCanvas &pdf)
{
    return pdf.addFont("Arial", "", "arial.ttf") && pdf.addFont("Arial", "B", "ARIALBD.TTF");
}

} // namespace

class tst_pdfcanvas : public QObject
{
    Q_OBJECT
    QTemporaryDir m_fonts;
    // Receives the files the tests write. QTemporaryDir deletes the folder with the test object.
    QTemporaryDir m_out;

private Q_SLOTS:
    void initTestCase()
    {
        // When a check fails here, Qt Test runs none of the tests below, which could not work
        // without these folders.
        QVERIFY(m_fonts.isValid() && m_out.isValid());
        probe::installTestFonts(m_fonts);
    }

    void multiPageReport()
    {
        Report pdf;
        QVERIFY(addArial(pdf));
        pdf.addPage();
        QCOMPARE(pdf.y(), 25.0); // under the header: 10 + 5 + 10
        // header() has just chosen bold 15, so the font of the rows is set after addPage().
        pdf.setFont("Arial", "", 9);
        const QVector<qreal> widths{30, 45, 45, 100, 50};
        // Sixty rows of 6 mm need 360 mm. A page offers 195 - 25 = 170 mm, which is 28 rows, so
        // the table runs over at least three pages and passes through the automatic break twice or
        // more.
        for (int i = 1; i <= 60; ++i)
            HomeItem::draw_row(
                pdf, {QString("R%1").arg(i, 3, 10, QChar('0')), "Nom", "Prénom", "personne@example.org", i},
                widths, 6, {"C", "L", "L", "L", "C"});
        const QString file = m_out.filePath("report.pdf");
        QString error;
        QVERIFY2(pdf.output(file, &error), qPrintable(error));

        // After output() the current page is still the last one, so its number is also the page
        // count.
        const int pages = pdf.pageNo();
        QVERIFY(pages >= 3);
        QCOMPARE(pdf.headers, pages);
        QCOMPARE(probe::info(file, "Pages").toInt(), pages);
        // A4 landscape in whole points: 297 mm / 25.4 * 72 is about 842, and 210 mm gives about
        // 595.
        QVERIFY(probe::info(file, "Page size").startsWith("842 x 595"));

        const QString all = probe::text(file);
        QVERIFY(!all.contains("{nb}"));
        for (int p = 1; p <= pages; ++p) {
            // Each page is read alone, so a header or footer drawn on the wrong page is noticed.
            // With three pages, page 2 must hold "Page 2/3" and "EN-TÊTE 2".
            const QString page = probe::text(file, p);
            QVERIFY2(page.contains(QString("Page %1/%2").arg(p).arg(pages)), qPrintable(page));
            QVERIFY(page.contains(QString("EN-TÊTE %1").arg(p)));
        }
        // Rows come out in order, none lost or doubled.
        int last = -1;
        for (int i = 1; i <= 60; ++i) {
            // The labels are padded to three digits, R001 to R060, so a search for one cannot
            // match the start of another, as "R1" would match "R10".
            const int at = all.indexOf(QString("R%1").arg(i, 3, 10, QChar('0')));
            QVERIFY2(at > last, qPrintable(QString("row %1").arg(i)));
            last = at;
        }
        QVERIFY(all.contains("Prénom"));

        // Both fonts embedded.
        const QString fonts = probe::run("pdffonts", {file});
        // pdffonts prints a line of column titles and a line of dashes first; mid(2) drops both
        // and leaves one line for each font.
        const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(rows.size(), 2);
        // A line ends with the columns emb, sub and uni and then the two numbers of the object.
        // The pattern is anchored at the end because font type names can contain blanks, and it
        // demands "yes" for emb, the first of the three.
        for (const QString &row : rows)
            QVERIFY2(row.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$")) &&
                         row.split(QRegularExpression("\\s+")).contains("yes"),
                     qPrintable(fonts));
    }

    void lineSplitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitOn"); // the width is set to fit this text exactly
        QTest::addColumn<qreal>("slack");   // mm added to that width
        QTest::addColumn<QStringList>("lines");

        // Empty text still gives one line, an empty one, so a row of empty cells keeps its height.
        QTest::newRow("empty") << ""
                               << "x" << 0.0 << QStringList{""};
        // The width has room for a third word, which shows that a short text is left as one line.
        QTest::newRow("one line") << "un deux"
                                  << "un deux trois" << 0.0 << QStringList{"un deux"};
        // Text exactly as wide as the room inside the cell must not wrap. Together with the next
        // row, which takes away 0.001 mm, this pins the tolerance of the comparison: rounding may
        // not break the line, yet a real shortage must.
        QTest::newRow("exact fit") << "un deux trois"
                                   << "un deux trois" << 0.0 << QStringList{"un deux trois"};
        QTest::newRow("a hair short") << "un deux trois"
                                      << "un deux trois" << -0.001 << QStringList{"un deux", "trois"};
        // "trois quatre" is wider than "un deux" plus half a millimetre, so the last two words get
        // a line each. The blank at a break belongs to neither line.
        QTest::newRow("wraps at blanks") << "un deux trois quatre"
                                         << "un deux" << 0.5 << QStringList{"un deux", "trois", "quatre"};
        // A blank line in the middle is kept, the carriage return disappears, and the line break
        // at the very end does not open a fourth line.
        QTest::newRow("explicit breaks") << "un\n\ndeux\r\n"
                                         << "un deux" << 0.0 << QStringList{"un", "", "deux"};
        // Digits share one width, so the cuts fall at known places.
        QTest::newRow("long word cut") << "0123456789"
                                       << "0000" << 0.0 << QStringList{"0123", "4567", "89"};
        // The long word is not started in the space left after "1". It begins on a new line and is
        // then cut every four digits, as in the row above.
        QTest::newRow("long word after short") << "1 0123456789"
                                               << "0000" << 0.0 << QStringList{"1", "0123", "4567", "89"};
        // "élève" has to fit on its own measured width, so accented letters must be measured the
        // same way when splitting and in textWidth().
        QTest::newRow("accents") << "élève été"
                                 << "élève" << 0.0 << QStringList{"élève", "été"};
    }

    void lineSplitting()
    {
        QFETCH(QString, text);
        QFETCH(QString, fitOn);
        QFETCH(qreal, slack);
        QFETCH(QStringList, lines);
        PdfCanvas pdf;
        QVERIFY(addArial(pdf));
        QVERIFY(pdf.setFont("Arial", "", 11));
        // A cell keeps a margin on both sides, so the text has the width less twice cellMargin().
        // Adding the two margins back leaves exactly the measured width, plus the slack.
        const qreal w = pdf.textWidth(fitOn) + 2 * pdf.cellMargin() + slack;
        QCOMPARE(pdf.multiCellLines(w, text), lines);
        // No page was added before measuring, and multiCellLines() must not open one.
        QCOMPARE(pdf.pageNo(), 0); // measuring draws nothing
    }

    void justifiedLinesReachTheRightEdge()
    {
        PdfCanvas pdf;
        QVERIFY(addArial(pdf));
        pdf.addPage();
        pdf.setFont("Arial", "", 10);
        const QString text = "Le présent document atteste que la personne nommée ci-dessous a pris part "
                             "à toutes les séances de la manifestation organisée cette année.";
        // The lines are counted first and the same width and text are drawn afterwards, so this
        // count predicts the height: 5 mm for each line.
        const QStringList lines = pdf.multiCellLines(80, text);
        QVERIFY(lines.size() >= 3);
        pdf.setXY(20, 20);
        pdf.multiCell(80, 5, text);
        QCOMPARE(pdf.y(), 20.0 + 5 * lines.size());
        // multiCell() started at x = 20 but ends at the left margin, below the last line.
        QCOMPARE(pdf.x(), pdf.leftMargin());
        const QString file = m_out.filePath("justify.pdf");
        QVERIFY(pdf.output(file));

        // Word boxes: every line but the last ends 1 mm inside the right edge.
        const QString html = probe::run("pdftotext", {"-bbox", file, "-"});
        QRegularExpression word(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>");
        // Words of one line share their top edge. Rounding it to whole points makes one key for
        // each line, and the map keeps the largest right edge found for that key.
        QMap<int, qreal> rightEnd; // by line top, in points
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const int top = qRound(m.captured(2).toDouble());
            rightEnd[top] = std::max(rightEnd.value(top), m.captured(3).toDouble());
        }
        // Guards the grouping: if rounding had split a line over two keys or merged two lines, the
        // checks below would compare the wrong words.
        QCOMPARE(rightEnd.size(), lines.size());
        // The cell runs from 20 to 100 mm and its text stops 1 mm earlier, at 99 mm, which is
        // about 280.6 points.
        const qreal edge = (20 + 80 - 1) / 25.4 * 72;
        // QMap returns its values in key order, so they run from the top line to the bottom one
        // and the last value belongs to the last line of the paragraph.
        const QList<qreal> ends = rightEnd.values();
        for (int i = 0; i < ends.size() - 1; ++i)
            QVERIFY2(qAbs(ends[i] - edge) < 0.6,
                     qPrintable(QString("line %1 ends at %2, edge %3").arg(i).arg(ends[i]).arg(edge)));
        // The last line is not stretched, so it must stop well short of the edge.
        QVERIFY(ends.last() < edge - 5);
    }

    void cellPlacement()
    {
        PdfCanvas pdf(PdfCanvas::Orientation::Landscape);
        QVERIFY(addArial(pdf));
        pdf.setAutoPageBreak(true, 20);
        pdf.addPage();
        pdf.setFont("Arial", "B", 10);
        // Width 0 reaches to the right margin. The fifth argument says where to go next: 1 is the
        // left margin of the next line, 0 the right side of the cell, and 2 directly below the
        // cell.
        pdf.cell(0, 5, "droite", "", 1, 'R');
        QCOMPARE(pdf.x(), 10.0);
        QCOMPARE(pdf.y(), 15.0);
        pdf.cell(40, 8, "a", "1", 0, 'C');
        QCOMPARE(pdf.x(), 50.0);
        pdf.cell(40, 8, "b", "B", 2);
        // The second cell began at x = 50 and ended with 2, so x stays at 50 while y goes from 15
        // to 23.
        QCOMPARE(pdf.x(), 50.0);
        QCOMPARE(pdf.y(), 23.0);
        // Without an argument ln() goes down by the height of the last cell, here 8 mm, and back
        // to the left margin.
        pdf.ln();
        QCOMPARE(pdf.y(), 31.0);
        QCOMPARE(pdf.x(), 10.0);
        // A cell that would cross 190 mm goes to the next page, same x.
        pdf.setXY(60, 185);
        // 185 + 5 is exactly the limit of 190, which still fits. The next cell ends at 191 and has
        // to move.
        pdf.cell(20, 5, "tient");
        QCOMPARE(pdf.pageNo(), 1);
        pdf.setXY(60, 186);
        pdf.cell(20, 5, "suite");
        QCOMPARE(pdf.pageNo(), 2);
        QCOMPARE(pdf.y(), 10.0);
        // The cell kept x = 60 across the page break and then advanced by its own width of 20.
        QCOMPARE(pdf.x(), 80.0);
        const QString file = m_out.filePath("cells.pdf");
        QVERIFY(pdf.output(file));
        QVERIFY(probe::text(file, 1).contains("tient"));
        QVERIFY(probe::text(file, 2).contains("suite"));
    }

    void drawRowHeightsAndBreaks()
    {
        PdfCanvas pdf(PdfCanvas::Orientation::Landscape);
        QVERIFY(addArial(pdf));
        pdf.setAutoPageBreak(true, 20);
        pdf.addPage();
        pdf.setFont("Arial", "", 11);
        const QVector<qreal> widths{15, 65};

        pdf.setXY(10, 81);
        HomeItem::draw_row(pdf, {1, "court"}, widths, 8);
        QCOMPARE(pdf.y(), 89.0);
        QCOMPARE(pdf.x(), 10.0);
        const QString longName = "Marie-Madeleine Bernadette Joséphine de la Fontaine-Saint-Laurent";
        // The name column decides the height of the row: n lines of 8 mm. The narrow first column
        // has one line, yet the next row has to start below the taller cell.
        const int n = pdf.multiCellLines(65, longName).size();
        QVERIFY(n >= 2);
        HomeItem::draw_row(pdf, {2, longName}, widths, 8);
        QCOMPARE(pdf.y(), 89.0 + 8 * n);

        // Ends exactly on 190: stays. One more row: new page, at the top margin.
        pdf.setXY(30, 182);
        HomeItem::draw_row(pdf, {"reste", "ici"}, widths, 8);
        QCOMPARE(pdf.pageNo(), 1);
        QCOMPARE(pdf.y(), 190.0);
        // A row returns to the x where it began, 30 here, and not to the left margin.
        QCOMPARE(pdf.x(), 30.0);
        HomeItem::draw_row(pdf, {"page", "deux"}, widths, 8);
        QCOMPARE(pdf.pageNo(), 2);
        // The row did not fit after 190, so it was drawn at the top margin: 10 + 8 = 18. A row
        // that changes page starts at the left margin, which is why x is 10 and no longer 30.
        QCOMPARE(pdf.y(), 18.0);
        QCOMPARE(pdf.x(), 10.0);

        // More values than widths: the extra one is not drawn.
        HomeItem::draw_row(pdf, {"a", "b", "SURPLUS"}, widths, 8);
        // All texts empty: still one line high.
        HomeItem::draw_row(pdf, {"", ""}, widths, 8);
        // Two rows of 8 mm below 18. The surplus value adds no height, and the empty row still
        // takes its line.
        QCOMPARE(pdf.y(), 34.0);

        const QString file = m_out.filePath("rows.pdf");
        QVERIFY(pdf.output(file));
        QVERIFY(probe::text(file, 1).contains("ici"));
        QVERIFY(probe::text(file, 2).contains("deux"));
        QVERIFY(!probe::text(file).contains("SURPLUS"));
        QVERIFY(probe::text(file).contains("Joséphine"));
    }

    void failuresReachTheCaller()
    {
        QString error;
        {
            PdfCanvas pdf;
            QVERIFY(!pdf.addFont("Arial", "", "absente-xyz.ttf", &error));
            // The canvas reports the plain cause and leaves the apology to the screen that shows
            // it, so the word must not be in the message.
            QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))));
        }
        {
            PdfCanvas pdf;
            pdf.addPage();
            QVERIFY(!pdf.setFont("Arial", "", 10)); // never registered
            pdf.cell(10, 5, "texte");
            const QString file = m_out.filePath("nofont.pdf");
            // A font that could not be set spoils the document: output() refuses it and creates no
            // file, so the caller does not have to check each drawing call.
            QVERIFY(!pdf.output(file, &error));
            QVERIFY(!error.isEmpty());
            QVERIFY(!QFile::exists(file));
        }
        {
            PdfCanvas pdf;
            QVERIFY(addArial(pdf));
            QVERIFY(!pdf.image(m_out.filePath("absent.png"), 0, 0, 10, 10, &error));
            QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))));
            QVERIFY(pdf.ok()); // a missing image is the caller's choice to ignore
            // The parent folders do not exist. output() must fail, name the file in its message
            // and leave nothing at that path.
            const QString file = m_out.filePath("missing-dir/sub/out.pdf");
            QVERIFY(!pdf.output(file, &error));
            QVERIFY(error.contains("out.pdf"));
            QVERIFY(!QFile::exists(file));
        }
        // A path under a file: nothing written, nothing left beside it.
        QFile plain(m_out.filePath("plain"));
        // Opening and closing creates an empty regular file, so "plain/x.pdf" asks for a folder
        // where none can exist.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        PdfCanvas pdf;
        QVERIFY(addArial(pdf));
        QVERIFY(!pdf.output(m_out.filePath("plain/x.pdf"), &error));
        QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))));
    }

    void imagesAreDrawn()
    {
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString png = m_out.filePath("logo.png");
        QVERIFY(red.save(png));
        PdfCanvas pdf;
        QVERIFY(addArial(pdf));
        // No addPage() comes before this call, and the picture is still expected in the file.
        QVERIFY(pdf.image(png, 20, 10, 30, 30));
        const QString file = m_out.filePath("image.pdf");
        QVERIFY(pdf.output(file));
        const QString list = probe::run("pdfimages", {"-list", file});
        // pdfimages lists the stored size in pixels, 40 by 20, whatever the size of the box in
        // millimetres the image is drawn in.
        QVERIFY2(list.contains(QRegularExpression("\\b40\\s+20\\b")), qPrintable(list));
    }

    // Characters past U+FFFF (an emoji drawn as a picture, a mathematical
    // letter from an outline font) are drawn and are in the text layer, on
    // their own page and in their place.
    void charactersPastTheBmpInTheTextLayer()
    {
        Report pdf;
        QVERIFY(addArial(pdf));
        pdf.addPage();
        pdf.setFont("Arial", "", 12);
        pdf.cell(0, 10, QStringLiteral("Avant ★"), "", 1);
        pdf.addPage();
        pdf.multiCell(80, 8, QStringLiteral("Zoé 😀 et 👍🏽 puis 𝐀 fin"), "1", 'L');
        const QString file = m_out.filePath("astral.pdf");
        QString error;
        QVERIFY2(pdf.output(file, &error), qPrintable(error));

        int exitCode = -1;
        probe::run("qpdf", {"--check", file}, &exitCode);
        // qpdf returns 0 only when it finds neither errors nor warnings in the structure of the
        // file.
        QCOMPARE(exitCode, 0);
        QCOMPARE(probe::pages(file), 2);
        const QString first = probe::text(file, 1);
        QVERIFY2(first.contains(QStringLiteral("Avant ★")) && !first.contains(QStringLiteral("😀")),
                 qPrintable(first));
        const QString second = probe::text(file, 2);
        const QStringList order{QStringLiteral("Zoé"),      QStringLiteral("😀"),    QStringLiteral("et"),
                                QStringLiteral("👍🏽"), QStringLiteral("puis"), QStringLiteral("𝐀"),
                                QStringLiteral("fin")};
        // Each search starts after the previous hit, so all seven pieces must be present and in
        // the order in which they were written.
        int at = -1;
        for (const QString &word : order) {
            const int next = second.indexOf(word, at + 1);
            QVERIFY2(next > at, qPrintable(word + QStringLiteral(" out of place in: ") + second));
            at = next;
        }
        // The emoji is a picture (with its mask); the letter an outline.
        QVERIFY(probe::run("pdfimages", {"-list", file})
                    .contains(QRegularExpression("\\n\\s*2\\s+\\d+\\s+image\\s")));
        QVERIFY(probe::run("pdffonts", {file}).contains("DejaVuSans"));
    }

    // Names whose glyph also stands for another character (an ideograph and
    // its radical, a compatibility ideograph), and names past U+FFFF, come
    // back from the text layer as they were written, each on its own line,
    // the lookalikes even on one page together.
    void namesComeBackAsWritten_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("ideographs") << QStringList{QStringLiteral("王小"), QStringLiteral("李明 (Paris)"),
                                                   QStringLiteral("東京 山田太郎")};
        // U+F900 and U+F901 are the compatibility forms of U+8C48 and U+66F4. A text layer that
        // goes from glyph to character alone could return the same pair for both names.
        QTest::newRow("compatibility ideographs")
            << QStringList{QStringLiteral("\uF900\uF901 Chen"), QStringLiteral("\u8C48\u66F4")};
        QTest::newRow("radicals and their ideographs together")
            << QStringList{QStringLiteral("\u2F29\u2F08 radicaux"), QStringLiteral("小人 Zhang"),
                           QStringLiteral("\u2F29小\u2F29")};
        QTest::newRow("past U+FFFF") << QStringList{QStringLiteral("𠀋 吉田"), QStringLiteral("Léa 😀 小")};
        // Ohm sign and omega, micro sign and mu, Kelvin sign and K: normalising the text would
        // merge each pair, so the test needs them to stay apart.
        QTest::newRow("Latin with lookalikes")
            << QStringList{QStringLiteral("Ωmega \u2126 µ \u03BC K\u212A")};
    }
    void namesComeBackAsWritten()
    {
        QFETCH(QStringList, names);
        Report pdf;
        QVERIFY(addArial(pdf));
        pdf.addPage();
        pdf.setFont("Arial", "", 12);
        for (const QString &name : names)
            pdf.cell(0, 10, name, "", 1);
        // The row's tag is part of the file name, so each data row writes its own file.
        const QString file = m_out.filePath(QStringLiteral("names-%1.pdf").arg(QTest::currentDataTag()));
        QString error;
        QVERIFY2(pdf.output(file, &error), qPrintable(error));
        QCOMPARE(probe::pages(file), 1);
        // As laid out on the page, and in reading order.
        for (const QString &text : {probe::text(file, 1), probe::run("pdftotext", {file, "-"})}) {
            QStringList lines;
            // Keeps only the names: header, footer and blank lines are dropped. simplified()
            // removes the padding of the page layout, so names added to the data must use single
            // blanks and none at the ends.
            for (const QString &line : text.split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty() && !line.contains(QStringLiteral("EN-TÊTE")) &&
                    !line.contains(QLatin1String("Page 1/1")) && line.trimmed() != QLatin1String("\f"))
                    lines << line.simplified();
            QCOMPARE(lines.join(QLatin1String(" | ")), names.join(QLatin1String(" | ")));
        }
    }

    // Lists written at once on several threads, each thread also writing
    // several in a row with the fonts it keeps: every file is whole, and
    // holds its own texts only.
    void listsWrittenOnSeveralThreadsAtOnce()
    {
        constexpr int kThreads = 8, kPerThread = 4;
        QThreadPool pool;
        pool.setMaxThreadCount(kThreads);
        QList<QFuture<QString>> jobs;
        for (int t = 0; t < kThreads; ++t) {
            // The worker returns its failure as text, and an empty string for success. QVERIFY
            // cannot be used here because its bare return does not fit a function that returns a
            // QString.
            jobs << QtConcurrent::run(&pool, [this, t]() -> QString {
                for (int n = 0; n < kPerThread; ++n) {
                    Report pdf;
                    if (!addArial(pdf))
                        return "fonts";
                    pdf.addPage();
                    pdf.setFont("Arial", "", 11);
                    // Even at one line each, 30 rows of 6 mm need 180 mm and a page has 170, so
                    // each file has at least two pages and goes through a page break while other
                    // threads draw.
                    for (int row = 0; row < 30; ++row)
                        HomeItem::draw_row(pdf,
                                           {row + 1, QString("Élève T%1D%2R%3").arg(t).arg(n).arg(row),
                                            "Lomé, Togo — une adresse assez longue pour passer à la ligne"},
                                           {15, 60, 60}, 6);
                    QString error;
                    if (!pdf.output(m_out.filePath(QString("thread-%1-%2.pdf").arg(t).arg(n)), &error))
                        return error;
                }
                return QString();
            });
        }
        // result() waits for its worker, so the files are read only after the threads have
        // finished writing.
        for (QFuture<QString> &job : jobs)
            QCOMPARE(job.result(), QString());
        for (int t = 0; t < kThreads; ++t) {
            for (int n = 0; n < kPerThread; ++n) {
                const QString file = m_out.filePath(QString("thread-%1-%2.pdf").arg(t).arg(n));
                int code = -1;
                const QString check = probe::run("qpdf", {"--check", file}, &code);
                QVERIFY2(code == 0, qPrintable(file + ": " + check));
                const int pages = probe::pages(file);
                QVERIFY2(pages >= 2, qPrintable(file));
                const QString text = probe::text(file);
                const QString own = QString("Élève T%1D%2R").arg(t).arg(n);
                // The first count shows that none of the file's own 30 rows is missing. The second
                // counts rows of any thread and must give the same number, so no row came from
                // another document.
                QCOMPARE(text.count(own), 30);
                QCOMPARE(text.count("Élève T"), 30);
                // arg() replaces both %1 marks, giving for example "Page 2/2", the footer of the
                // last page.
                QVERIFY2(text.contains(QString("Page %1/%1").arg(pages)), qPrintable(text));
            }
        }
    }
};

QTEST_MAIN(tst_pdfcanvas)
#include "tst_pdfcanvas.moc"
