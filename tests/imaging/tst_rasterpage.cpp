/*
 * Checks text, pictures and shapes drawn on page images, down to exact pixels where the result can
 * be known. Most tests draw on a RasterPage over a plain or patterned background, take its image,
 * and compare it with set colours, with the bounds of the ink, or with a second drawing made
 * another way. Two larger drawings are also replayed through drawInBands, whose bands, put
 * together again, must equal the page drawn whole. The test fonts are installed before the tests
 * run, since the drawings open them by file name. The order of drawing calls matters, as later
 * ones cover earlier ones.
 */
#include "../pdf/PdfProbe.h"
#include "common/testsupport.h"

#include "modules/imaging/PageBands.h"
#include "modules/imaging/RasterFont.h"
#include "modules/imaging/RasterPage.h"
#include "modules/imaging/TextRules.h"

#include <QGlyphRun>
#include <QPainter>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <cstring>

namespace
{

// White here is opaque, also in formats with alpha, and the blending tests count on that.
QImage whitePage(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(w, h, format);
    img.fill(Qt::white);
    return img;
}

// All three channels must be dark, so purple (102, 0, 102) counts as ink while pure red and the
// pale edges of antialiased glyphs do not.
bool inked(QRgb p)
{
    return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
}

// Bounding box of the dark pixels.
QRect inkBox(const QImage &img)
{
    // The box starts null, and joining a null rectangle with another gives the other, so the first
    // dark pixel sets it. A page without ink returns a null box.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (inked(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Bounding box of the pixels that are not white.
QRect drawnBox(const QImage &img)
{
    // The test is for exact white, so the faintest antialiased edge widens this box, which inkBox
    // would ignore.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The part of a page that is not white, cut out.
QImage drawnPart(const QImage &img)
{
    // Cutting away the margins lets two drawings be compared by what they show, wherever they
    // stand on their pages. A blank page gives a null image, which callers must check for.
    const QRect box = drawnBox(img);
    return box.isEmpty() ? QImage() : img.copy(box);
}

bool coloured(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // The spread between the strongest and weakest channel tells colour from grey: (200,
            // 150, 40) has 160, any grey has 0. The first such pixel settles it.
            if (qMax(qMax(qRed(p), qGreen(p)), qBlue(p)) - qMin(qMin(qRed(p), qGreen(p)), qBlue(p)) > 80)
                return true;
        }
    return false;
}

// A badge-like drawing touching every operation, for the thread test.
QImage drawSample(const QImage &photo)
{
    QString error;
    // The fonts are opened inside the function and not passed in, so each thread that draws the
    // sample works with fonts of its own.
    const RasterFont name = RasterFont::open("arial.ttf", 25, &error);
    const RasterFont number = RasterFont::open("arialbd.ttf", 120, &error);
    RasterPage page(whitePage(660, 425));
    page.paste(photo, 10, 180, 220, 230);
    page.text(240, 220, imaging::upperCased("Kouassi Émile"), name, QColor(102, 0, 102));
    page.ellipse(QRectF(QPointF(140, 240), QPointF(520, 350)), QColor(100, 0, 100));
    // textLength returns no value for a text with line breaks. This one has none, so it can be
    // dereferenced, and the width centres the number on the 660-pixel page.
    const qreal w = *number.textLength("42");
    page.text((660 - w) / 2, 230, "42", number, Qt::white);
    page.multilineText(440, 300, "Conception\nligne 2\nligne 3", name, Qt::black, 5);
    return page.image();
}

// A QR-like pattern of 29 x 29 black and white modules.
QImage qrPattern()
{
    QImage qr(29, 29, QImage::Format_RGB32);
    // Two modules in every run of five along a row are black. Row 0 starts with remainders 0, 2,
    // 4, 1, 3, that is black, white, white, black, white.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x)
            qr.setPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return qr;
}

// Every drawing operation, with texts, pictures and shapes straddling many
// rows, in an order where later ones cover earlier ones.
void drawEverything(RasterPage &page)
{
    const RasterFont small = RasterFont::open("arial.ttf", 18);
    const RasterFont big = RasterFont::open("arialbd.ttf", 400);
    QImage photo(97, 131, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 2, y, 255 - x));
    QImage logo(60, 60, QImage::Format_ARGB32);
    logo.fill(QColor(0, 120, 0, 140));
    // The same half-transparent logo with its colours stored multiplied by alpha, so that paste
    // also meets this format.
    const QImage premultiplied = logo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage qr = qrPattern();

    page.paste(photo, 20, 30);
    page.paste(photo, 300, 90, 220, 230); // smooth stretch
    page.paste(premultiplied, 500, 10);
    // 240 pixels over 29 modules is about 8.28, so modules are 8 or 9 pixels wide. A band has to
    // pick the same source row as the whole page does, or the edges move.
    page.pasteSharp(qr, 40, 200, 240, 240);
    page.pasteSharp(qr.convertToFormat(QImage::Format_Mono), 580, 500, 100,
                    100); // as a one-bit file gives it
    page.text(30, 150, QStringLiteral("ÉLÈVE Ågé"), small, QColor(102, 0, 102));
    page.multilineText(320, 360, QStringLiteral("Conception\nTel: 1\nInfo: w"), small, Qt::black, 5);
    page.text(60, 420, QStringLiteral("42"), big, QColor(200, 0, 0));
    // The same large text again, off the pixel grid: its fill is not the first one moved.
    page.text(380.5, 450.25, QStringLiteral("42"), big, QColor(0, 0, 160));
    page.ellipse(QRectF(QPointF(100, 610), QPointF(600, 780)), QColor(100, 0, 100));
    page.text(250, 630, QStringLiteral("7"), big, Qt::white);
    // Glyphs of other fonts, large and small: a picture, an ideograph, a star.
    page.text(120, 170, QStringLiteral("王小明 ★ 😀 محمد"), small, Qt::black);
    page.text(20, 470, QStringLiteral("王😀"), big, QColor(0, 90, 0));
    page.rectangle(QRectF(10, 5, 680, 880), Qt::black, 3);
    page.pasteOver(logo, 200, 700);
    // On the 700 x 900 page of the band test, the last 10 columns and 30 rows of this picture fall
    // outside.
    page.pasteOver(logo, 620, 840, 90, 90); // partly off the page
}

// A sheet of a run: calls the same on every sheet (shared) around and
// among calls of its own, some crossing the same rows.
void drawSheetOfARun(RasterPage &page)
{
    const RasterFont small = RasterFont::open("arial.ttf", 18);
    const RasterFont big = RasterFont::open("arialbd.ttf", 200);
    QImage header(640, 120, QImage::Format_RGB32);
    for (int y = 0; y < header.height(); ++y)
        for (int x = 0; x < header.width(); ++x)
            header.setPixel(x, y, qRgb(x / 3, 255 - y, 90));
    const QImage qr = qrPattern();
    {
        // Calls made while this object lives are marked as shared. The braces matter: they end the
        // marking before the sheet's own calls begin.
        const RasterPage::Shared shared(page);
        page.paste(header, 30, 20);
        page.text(40, 150, QStringLiteral("ÉVÉNEMENT 2026"), small, Qt::black);
    }
    page.pasteSharp(qr, 40, 300, 240, 240);
    page.text(330, 330, QStringLiteral("Awa"), big, QColor(102, 0, 102));
    {
        const RasterPage::Shared shared(page);
        page.multilineText(320, 480, QStringLiteral("Conception\nTel: 1\nInfo: w"), small, Qt::black, 5);
        page.ellipse(QRectF(QPointF(100, 700), QPointF(600, 820)), QColor(100, 0, 100));
        // The sides of this frame run from row 5 to row 885, so the bands holding the sheet's own
        // calls also need shared calls drawn in them.
        page.rectangle(QRectF(10, 5, 680, 880), Qt::black, 3);
    }
    page.text(250, 690, QStringLiteral("7"), small, Qt::white);
}

QImage background(int w, int h, QImage::Format format)
{
    QImage img(w, h, format);
    // Red falls by one every four rows and blue grows by one every three columns, so rows put back
    // at the wrong height no longer match. With the sizes used here the values stay between 0 and
    // 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(255 - y / 4, 230, x / 3, 255));
    return img;
}

} // namespace

class tst_rasterpage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_fonts;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fonts.isValid());
        // This comes first because the tests open fonts by bare file name. If it fails, Qt Test
        // skips the test functions.
        probe::installTestFonts(m_fonts);
    }

    void textRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accents kept") << "élève à l'école" << 100 << "ÉLÈVE À L'ÉCOLE";
        QTest::newRow("sharp s doubles") << "Straße" << 100 << "STRASSE";
        // The order of the two steps shows here: upper case first gives SSAB, cut to SS. Cutting
        // first would leave two letters that grow to SSA.
        QTest::newRow("cut after doubling") << "ßab" << 2 << "SS";
        QTest::newRow("first name 26")
            << "Marie-Madeleine Bernadette Joséphine" << 26 << "MARIE-MADELEINE BERNADETTE";
        // The cut counts characters and may fall inside a word.
        QTest::newRow("domain 24") << "Sciences et techniques de la communication" << 24
                                   << "SCIENCES ET TECHNIQUES D";
        QTest::newRow("trailing blank kept")
            << "République centrafricaine du Nord" << 26 << "RÉPUBLIQUE CENTRAFRICAINE ";
        QTest::newRow("shorter text whole") << "Paul" << 26 << "PAUL";
        // The emoji takes two UTF-16 units, so the expected text has two characters but a QString
        // size of 3.
        QTest::newRow("astral counts as one")
            << QString::fromUtf8("a\U0001F600bc") << 2 << QString::fromUtf8("A\U0001F600");
        QTest::newRow("never half a pair")
            << QString::fromUtf8("\U0001F600\U0001F600") << 1 << QString::fromUtf8("\U0001F600");
    }

    void textRules()
    {
        QFETCH(QString, text);
        QFETCH(int, cut);
        QFETCH(QString, expected);
        // Upper case comes before the cut, so the limit applies to the text as it will be drawn.
        QCOMPARE(imaging::firstCharacters(imaging::upperCased(text), cut), expected);
    }

    void fontsAndMeasures()
    {
        QString error;
        // The name is in capitals here and in small letters in the other tests; both must open the
        // font.
        const RasterFont font = RasterFont::open("ARIAL.TTF", 100, &error);
        QVERIFY2(font.isValid(), qPrintable(error));
        QCOMPARE(font.pixelSize(), 100);
        // Liberation Sans: ascent 1854/2048 em, in whole pixels.
        QVERIFY2(qAbs(font.ascent() - 90.5) <= 0.5, qPrintable(QString::number(font.ascent())));
        const qreal h = *font.textLength("H");
        QVERIFY(h > 60 && h < 80);
        // Three equal letters measure exactly three times one, so advances are added up without
        // rounding each to a whole pixel.
        QVERIFY(qAbs(*font.textLength("HHH") - 3 * h) < 1e-6);
        QVERIFY(*font.textLength("il") != qRound(*font.textLength("il")) ||
                *font.textLength("i") != qRound(*font.textLength("i"))); // fractional advances
        // A text with a line break has no single length and gives no value, whereas the empty text
        // has one, zero. Callers that dereference the result must pass one line.
        QVERIFY(!font.textLength("deux\nlignes"));
        QCOMPARE(*font.textLength(""), 0.0);
        const RasterFont smaller = font.withSize(50);
        // Rounding to 1/64 pixel is off by at most 0.008. Doubling the smaller measure doubles its
        // error, which together with the error of h stays well under 0.05.
        QVERIFY(qAbs(*smaller.textLength("H") * 2 - h) < 0.05); // 1/64 pixel steps

        // A font that cannot be opened is reported by an invalid object and a message, here for a
        // missing file and below for one that holds plain text.
        QVERIFY(!RasterFont::open("absente.ttf", 20, &error).isValid());
        QVERIFY(testsupport::neutral(error));
        QFile junk(m_fonts.filePath("junk.ttf"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("pas une police");
        junk.close();
        QVERIFY(!RasterFont::open("junk.ttf", 20, &error).isValid());
        QVERIFY(error.contains("junk.ttf"));
    }

    // A file at a size opened again on a thread is the font already open,
    // its glyphs drawn; another thread gets its own, never a shared one.
    void fontsKeptPerThread()
    {
        const RasterFont first = RasterFont::open("arial.ttf", 37);
        const RasterFont again = RasterFont::open("arial.ttf", 37);
        QVERIFY(first.isValid());
        QVERIFY(first.rawFont() == again.rawFont());
        QVERIFY(!(first.rawFont() == RasterFont::open("arial.ttf", 38).rawFont()));
        // Going to another size and back must find the font already open at 37, not load a second
        // one.
        QVERIFY(first.withSize(36).withSize(37).rawFont() == first.rawFont());
        // It starts as true so that a thread which never does its work fails the test. A font that
        // does not open there counts as a failure too.
        bool shared = true;
        QThread *other = QThread::create([&] {
            const RasterFont there = RasterFont::open("arial.ttf", 37);
            shared = !there.isValid() || there.rawFont() == first.rawFont();
        });
        other->start();
        // Waiting for the thread also makes its write to shared visible before the value is read
        // below.
        QVERIFY(other->wait(10000));
        delete other;
        QVERIFY(!shared);
    }

    void textPlacedByAscentTop()
    {
        const RasterFont font = RasterFont::open("arial.ttf", 100);
        RasterPage page(whitePage(400, 300));
        page.text(50, 40, "H", font, Qt::black);
        const QRect ink = inkBox(page.image());
        // The y given to text is the top of the ascent, not the baseline. The baseline is at y
        // plus ascent, near row 130 here, and capitals rise from it by the cap height.
        const qreal capTop = 40 + font.ascent() - font.capHeight();
        QVERIFY2(qAbs(ink.top() - capTop) <= 1.5, qPrintable(QString("%1 vs %2").arg(ink.top()).arg(capTop)));
        // QRect's bottom is the last row inside the box, so one is added to get the edge that
        // stands on the baseline.
        QVERIFY2(qAbs(ink.bottom() + 1 - (40 + font.ascent())) <= 1.5, "baseline");
        QVERIFY(ink.left() >= 50 && ink.left() < 50 + 15); // side bearing only
        QVERIFY(ink.right() < 50 + *font.textLength("H"));

        // Lines of a multi-line text stand one pitch apart.
        RasterPage two(whitePage(400, 400));
        two.multilineText(50, 40, "H\nH", font, Qt::black, 5);
        const QImage img = two.image();
        // The pitch is the rounded ascent plus the gap, so it does not depend on the letters in a
        // line. Descenders are not counted in it.
        const int pitch = RasterPage::linePitch(font, 5);
        QCOMPARE(pitch, qRound(font.ascent()) + 5);
        // The first cut ends five rows below the first baseline and so holds the first H alone.
        QCOMPARE(inkBox(img.copy(0, 0, 400, 40 + pitch)).top(), ink.top());
        // The second cut starts at the first baseline, just under the first H, so its topmost ink
        // belongs to the second line. Adding the start of the cut turns the result back into a
        // page row.
        QCOMPARE(inkBox(img.copy(0, 40 + pitch - 5, 400, 200)).top() + 40 + pitch - 5, ink.top() + pitch);

        // Colour is the one asked for.
        RasterPage red(whitePage(200, 200));
        red.text(20, 20, "I", RasterFont::open("arialbd.ttf", 120), QColor(255, 0, 0));
        const QImage r = red.image();
        // The point is 20 pixels into the letter and 30 above the baseline, inside the stem, where
        // antialiasing does not thin the colour. The factor 1.2 scales the ascent from size 100 to
        // size 120.
        QCOMPARE(r.pixel(20 + 20, 20 + qRound(font.ascent() * 1.2) - 30), qRgb(255, 0, 0));
    }

    // Names in other scripts than the font's: each character is drawn with a
    // glyph of its own, never the font's missing-glyph box, emoji in colour,
    // and the text's measure is the width actually drawn.
    void everyScriptDrawnWithItsGlyphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inColour");
        QTest::newRow("stars") << QStringLiteral("STAR★ ÉTOILE ☆") << false;
        // The last emoji is a hand followed by a skin tone, two code points that are also drawn
        // one at a time in the test.
        QTest::newRow("emoji") << QStringLiteral("SMILE😀 Emoji 👍🏽") << true;
        QTest::newRow("chinese") << QStringLiteral("王小明 北京 中国") << false;
        // The first character lies outside the basic plane and takes a surrogate pair, the second
        // does not.
        QTest::newRow("past U+FFFF") << QStringLiteral("𠀋吉") << false;
        QTest::newRow("arabic") << QStringLiteral("محمد علي 12") << false;
        QTest::newRow("hebrew") << QStringLiteral("דוד כהן") << false;
        QTest::newRow("devanagari") << QStringLiteral("राम शर्मा") << false;
        QTest::newRow("mixed") << QStringLiteral("Léa 李 ★ مريم") << false;
    }
    void everyScriptDrawnWithItsGlyphs()
    {
        QFETCH(QString, text);
        QFETCH(bool, inColour);
        const RasterFont font = RasterFont::open("arial.ttf", 60);
        QVERIFY(font.isValid());
        // The font's missing-glyph box, as the page would draw it.
        QImage box = whitePage(200, 200);
        {
            QGlyphRun run;
            run.setRawFont(font.rawFont());
            // Glyph 0 is by convention the one a font shows for characters it lacks.
            run.setGlyphIndexes({0});
            run.setPositions({QPointF(0, 0)});
            QPainter p(&box);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            // The same origin as text at (20, 20) below, so that both boxes would fall on the
            // pixel grid alike and could be compared exactly.
            p.drawGlyphRun(QPointF(20, 20 + font.ascent()), run);
        }
        box = drawnPart(box);
        // Without ink in the reference box, the comparisons below would prove nothing.
        QVERIFY(!box.isNull());
        // A high surrogate opens a pair, so the step is two units there. Splitting the pair would
        // ask for half a character.
        for (int i = 0; i < text.size(); i += text.at(i).isHighSurrogate() ? 2 : 1) {
            const QString c = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
            // A blank leaves no ink, and the check for a drawn glyph would fail on it.
            if (c == QLatin1String(" "))
                continue;
            RasterPage page(whitePage(200, 200));
            page.text(20, 20, c, font, Qt::black);
            const QImage drawn = drawnPart(page.image());
            QVERIFY2(!drawn.isNull(), qPrintable(c));
            // Both drawings were cut to their ink, so a missing-glyph box would be equal pixel for
            // pixel.
            QVERIFY2(drawn != box, qPrintable(c + QStringLiteral(" is the missing-glyph box")));
        }
        RasterPage page(whitePage(1400, 200));
        page.text(20, 20, text, font, Qt::black);
        const QImage img = page.image();
        QCOMPARE(coloured(img), inColour);
        const QRect ink = drawnBox(img);
        const qreal width = *font.textLength(text);
        // The text starts at column 20. With a measure of 500 the last ink must lie between
        // columns 500 and 523: a little overhang is allowed, and more room for the blank side of
        // the last glyph.
        QVERIFY2(
            ink.right() <= 20 + width + 3 && ink.right() >= 20 + width - 20,
            qPrintable(
                QStringLiteral("%1 drawn to %2, measured %3").arg(text).arg(ink.right()).arg(20 + width)));
    }

    // A text the font draws alone is drawn glyph by glyph at the font's
    // kerned advances, as pages have always been drawn.
    void textOfTheFontAloneDrawnAsBefore()
    {
        for (const char *file : {"arial.ttf", "arialbd.ttf"}) {
            for (int size : {25, 120}) {
                const RasterFont font = RasterFont::open(QString::fromLatin1(file), size);
                // The text mixes pairs that are usually kerned, such as AV, with accents, curly
                // quotes and a ligature that is a single character.
                const QString text = QStringLiteral("AVATAR Kouassi Émile Œ “42” ﬁn");
                RasterPage page(whitePage(2400, 300));
                page.text(10.25, 20.5, text, font, QColor(102, 0, 102));
                QImage expected = whitePage(2400, 300);
                {
                    const QRawFont &raw = font.rawFont();
                    // This maps characters to glyphs without shaping, so the reference is built
                    // from the font alone.
                    const QVector<quint32> glyphs = raw.glyphIndexesForString(text);
                    QVector<QPointF> positions;
                    qreal pen = 0;
                    for (const QPointF &a : raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances)) {
                        // Each glyph stands where the pen is before its own advance is added. The
                        // sums are not rounded, so glyphs may start between pixels.
                        positions << QPointF(pen, 0);
                        pen += a.x();
                    }
                    QGlyphRun run;
                    run.setRawFont(raw);
                    run.setGlyphIndexes(glyphs);
                    run.setPositions(positions);
                    QPainter p(&expected);
                    // The images are compared exactly, so these hints have to give the same
                    // antialiasing as the page's own drawing.
                    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                     QPainter::SmoothPixmapTransform);
                    p.setPen(QColor(102, 0, 102));
                    // A glyph run is placed by its baseline, so the ascent is added to the top
                    // that was given to the page. Both coordinates are off the pixel grid on
                    // purpose of the exact comparison.
                    p.drawGlyphRun(QPointF(10.25, 20.5 + font.ascent()), run);
                }
                QVERIFY2(page.image() == expected, file);
            }
        }
    }

    void opaquePaste()
    {
        QImage seeThrough(20, 10, QImage::Format_ARGB32);
        seeThrough.fill(QColor(255, 0, 0, 60));
        RasterPage page(whitePage(100, 100));
        // At 20 x 10 pixels the picture covers columns 10 to 29 and rows 10 to 19, and the checks
        // read both sides of those edges.
        page.paste(seeThrough, 10, 10);
        QImage img = page.image();
        QCOMPARE(img.pixel(10, 10), qRgb(255, 0, 0)); // replaced, not blended with white
        QCOMPARE(img.pixel(29, 19), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(30, 10), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(9, 10), qRgb(255, 255, 255));

        // Stretched to the size asked, proportions not kept.
        QImage halves(2, 1, QImage::Format_RGB32);
        halves.setPixel(0, 0, qRgb(0, 0, 255));
        halves.setPixel(1, 0, qRgb(0, 255, 0));
        RasterPage stretched(whitePage(200, 100));
        // Two pixels become 80 x 40, covering columns 50 to 129 and rows 20 to 59. The checks for
        // pure colour stay away from the seam at column 90, where smooth scaling mixes the two.
        stretched.paste(halves, 50, 20, 80, 40);
        img = stretched.image();
        QCOMPARE(img.pixel(55, 40), qRgb(0, 0, 255));
        QCOMPARE(img.pixel(125, 40), qRgb(0, 255, 0));
        // The seam has the same colour in its first and last row, so the white page is not blended
        // in at the top or bottom edge.
        QCOMPARE(img.pixel(90, 59), img.pixel(90, 20));
        QCOMPARE(img.pixel(90, 60), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(130, 40), qRgb(255, 255, 255));

        // On a page with alpha, the image's alpha replaces the page's too.
        QImage clear(10, 10, QImage::Format_ARGB32);
        // The picture is fully transparent, and pasting it must leave alpha 0 on the page where
        // blending would have changed nothing.
        clear.fill(QColor(0, 0, 255, 0));
        RasterPage rgba(whitePage(50, 50, QImage::Format_ARGB32));
        rgba.paste(clear, 5, 5);
        img = rgba.image();
        QCOMPARE(qAlpha(img.pixel(5, 5)), 0);
        QCOMPARE(qAlpha(img.pixel(20, 20)), 255);

        // Partly off the page: the visible part only, no crash.
        RasterPage edge(whitePage(50, 50));
        // Of the 20 x 10 picture, columns 0 to 14 and rows 45 to 49 lie on the page.
        edge.paste(seeThrough, -5, 45, 20, 10);
        img = edge.image();
        QCOMPARE(img.pixel(0, 49), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(14, 45), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(15, 45), qRgb(255, 255, 255));
    }

    // Composited by alpha: what shows through is the page's, mixed in the
    // image's proportion; the opaque paste of the same image covers it.
    void pasteOverBlendsByAlpha_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QImage::Format>("pageFormat");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("clear on RGB") << 0 << QImage::Format_RGB32 << qRgb(255, 255, 255);
        // With alpha 128, green is 255 x (255 - 128) / 255 = 127. Red stays 255 because page and
        // picture both have it in full.
        QTest::newRow("half on RGB") << 128 << QImage::Format_RGB32 << qRgb(255, 127, 127);
        QTest::newRow("opaque on RGB") << 255 << QImage::Format_RGB32 << qRgb(255, 0, 0);
        QTest::newRow("half on ARGB") << 128 << QImage::Format_ARGB32 << qRgb(255, 127, 127);
    }
    void pasteOverBlendsByAlpha()
    {
        QFETCH(int, alpha);
        QFETCH(QImage::Format, pageFormat);
        QFETCH(QRgb, expected);
        QImage red(20, 10, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0, alpha));
        RasterPage page(whitePage(60, 40, pageFormat));
        page.pasteOver(red, 10, 10);
        const QImage img = page.image();
        // One step of difference is allowed for rounding, which may vary with the page format.
        auto near = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 &&
                   qAbs(qBlue(a) - qBlue(b)) <= 1;
        };
        for (const QPoint &inside : {QPoint(10, 10), QPoint(29, 19), QPoint(20, 15)})
            QVERIFY2(near(img.pixel(inside), expected), qPrintable(QString::number(img.pixel(inside), 16)));
        QCOMPARE(qAlpha(img.pixel(20, 15)), 255); // the white page stays opaque
        // Setting the alpha bits leaves just the colours to compare.
        for (const QPoint &outside : {QPoint(9, 10), QPoint(30, 19), QPoint(10, 20)})
            QCOMPARE(img.pixel(outside) | 0xff000000, qRgb(255, 255, 255));
    }

    void pasteOverStretchesAndClips()
    {
        // A mask: left half opaque blue, right half fully transparent.
        QImage mask(2, 1, QImage::Format_ARGB32);
        mask.setPixel(0, 0, qRgba(0, 0, 255, 255));
        // The hidden colour is green, so a stretch that let it leak through the transparent half
        // would tint the white page.
        mask.setPixel(1, 0, qRgba(0, 255, 0, 0));
        RasterPage page(whitePage(200, 100));
        page.pasteOver(mask, 50, 20, 80, 40);
        QImage img = page.image();
        QCOMPARE(img.pixel(55, 40), qRgb(0, 0, 255));
        QCOMPARE(img.pixel(125, 40), qRgb(255, 255, 255)); // the page shows through
        QCOMPARE(img.pixel(55, 60), qRgb(255, 255, 255));

        // On a transparent page the result keeps the image's coverage.
        QImage half(10, 10, QImage::Format_ARGB32);
        half.fill(QColor(0, 0, 0, 128));
        QImage clearPage(30, 30, QImage::Format_ARGB32);
        clearPage.fill(Qt::transparent);
        RasterPage glass(clearPage);
        // Shifted by -5 on both axes, the 10 x 10 picture covers columns and rows 0 to 4.
        glass.pasteOver(half, -5, -5); // partly off the page
        img = glass.image();
        // Over a clear page nothing adds to the picture's alpha, so 128 stays 128, unlike on the
        // opaque pages above.
        QVERIFY(qAbs(qAlpha(img.pixel(0, 0)) - 128) <= 1);
        QVERIFY(qAbs(qAlpha(img.pixel(4, 4)) - 128) <= 1);
        QCOMPARE(qAlpha(img.pixel(5, 5)), 0);
    }

    void ellipseAndRectangle()
    {
        RasterPage page(whitePage(700, 400));
        // The two points are opposite corners of the box: the centre is (330, 295) and the half
        // axes are 190 and 55. The checks lie just inside the axis ends and just inside the box
        // corners, which the curve does not reach.
        page.ellipse(QRectF(QPointF(140, 240), QPointF(520, 350)), QColor(100, 0, 100));
        page.rectangle(QRectF(10, 10, 100, 50), Qt::black, 1);
        const QImage img = page.image();
        const QRgb purple = qRgb(100, 0, 100), white = qRgb(255, 255, 255);
        QCOMPARE(img.pixel(330, 295), purple); // centre
        QCOMPARE(img.pixel(145, 295), purple); // near the left end of the axis
        QCOMPARE(img.pixel(330, 243), purple); // near the top of the axis
        QCOMPARE(img.pixel(142, 242), white);  // box corner stays clear
        QCOMPARE(img.pixel(518, 348), white);
        QCOMPARE(img.pixel(130, 295), white);
        QCOMPARE(img.pixel(10, 30), qRgb(0, 0, 0)); // outline
        QCOMPARE(img.pixel(60, 30), white);         // not filled
    }

    // A page drawn band by band, each band holding only its rows, is the page
    // drawn whole, pixel for pixel, whatever the band's height.
    void bandsMatchTheWholePage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QImage::Format>("format");
        // The heights cover the limits: a band per row, heights that do not divide 900 (7 and 128
        // both leave a last band of 4 rows), one exact band, and one larger than the page.
        QTest::newRow("one row") << 1 << QImage::Format_RGB32;
        QTest::newRow("7 rows") << 7 << QImage::Format_RGB32;
        QTest::newRow("128 rows") << 128 << QImage::Format_RGB32;
        QTest::newRow("the whole page") << 900 << QImage::Format_RGB32;
        QTest::newRow("more than the page") << 5000 << QImage::Format_RGB32;
        QTest::newRow("33 rows, with alpha") << 33 << QImage::Format_ARGB32;
    }
    void bandsMatchTheWholePage()
    {
        QFETCH(int, rows);
        QFETCH(QImage::Format, format);
        const QImage sheet = background(700, 900, format);
        RasterPage whole(sheet);
        drawEverything(whole);
        const QImage expected = whole.image();

        QImage banded(sheet.size(), sheet.format());
        // Rows that no band delivers would stay black and differ from the expected page.
        banded.fill(Qt::black);
        int next = 0;
        QImage buffer;
        // The first function draws the page, the second receives each band with the number of rows
        // that count in it. The sink is not told the position, so next keeps it, relying on bands
        // that come from top to bottom.
        const bool done = imaging::drawInBands(
            sheet, rows, &buffer,
            [](RasterPage &page) {
                drawEverything(page);
                return true;
            },
            [&](const QImage &band, int count) {
                // Only count rows are copied, since the last band can be shorter than the others.
                // Sheet and band have the same width and format, hence the same row length.
                for (int y = 0; y < count; ++y)
                    std::memcpy(banded.scanLine(next + y), band.constScanLine(y),
                                size_t(band.bytesPerLine()));
                next += count;
                return true;
            });
        QVERIFY(done);
        QCOMPARE(next, sheet.height());
        QCOMPARE(banded.format(), expected.format());
        // Pixels of 32 bits leave no padding at the end of a row, so comparing the raw bytes
        // compares pixels alone.
        for (int y = 0; y < expected.height(); ++y)
            QVERIFY2(std::memcmp(banded.constScanLine(y), expected.constScanLine(y),
                                 size_t(expected.bytesPerLine())) == 0,
                     qPrintable(QStringLiteral("row %1 differs").arg(y)));
        QVERIFY(sheet == background(700, 900, format)); // the background is only read
    }

    // With a plan, only the bands that the page's own calls reach are made;
    // the others, taken from the shared calls drawn alone on the same
    // background, complete the page drawn whole, pixel for pixel.
    void sharedRowsCompleteTheOwnBands()
    {
        const QImage sheet = background(700, 905, QImage::Format_RGB32);
        RasterPage whole(sheet);
        drawSheetOfARun(whole);
        const QImage expected = whole.image();

        const auto drawing = [](RasterPage &page) {
            drawSheetOfARun(page);
            return true;
        };
        // The stock is the background with the shared calls alone. The empty plan passed below
        // lets all bands be made, so every row of it gets filled.
        QImage stock(sheet.size(), sheet.format()), buffer;
        int next = 0;
        QVERIFY(imaging::drawInBands(
            sheet, 16, &buffer, drawing,
            [&](const QImage &band, int count) {
                for (int y = 0; y < count; ++y)
                    std::memcpy(stock.scanLine(next + y), band.constScanLine(y), size_t(band.bytesPerLine()));
                next += count;
                return true;
            },
            {}, imaging::BandCalls::SharedOnly));
        QCOMPARE(next, sheet.height());

        std::vector<bool> own;
        // The page starts as a copy of the stock, and its own bands then replace theirs. A band
        // wrongly left out of the plan would keep stock rows and fail the comparison.
        QImage page = stock;
        std::vector<int> owned;
        QVERIFY(imaging::drawInBands(
            sheet, 16, &buffer, drawing,
            [&](const QImage &band, int count) {
                // The bands come top to bottom, the own ones only.
                const int k = owned.empty() ? -1 : owned.back();
                size_t at = size_t(k + 1);
                while (at < own.size() && !own[at])
                    ++at;
                // A band beyond those flagged in the plan is refused, which makes drawInBands
                // fail.
                if (at >= own.size())
                    return false;
                owned.push_back(int(at));
                // Band at begins at row at x 16. The last band may hold fewer rows, so count
                // limits the copy.
                for (int y = 0; y < count; ++y)
                    std::memcpy(page.scanLine(int(at) * 16 + y), band.constScanLine(y),
                                size_t(band.bytesPerLine()));
                return true;
            },
            [&](const std::vector<bool> &bands) {
                // The plan arrives before the first band, with one flag per band, and returning
                // true lets the page go on.
                own = bands;
                return true;
            }));
        QCOMPARE(int(own.size()), 57); // 905 rows: 56 bands of 16 and one of 9
        QCOMPARE(int(owned.size()), int(std::count(own.begin(), own.end(), true)));
        // The QR pattern alone, rows 300 to 539, reaches bands 18 to 33, which is 16 of them. The
        // upper limit shows that a good part of the page is really left to the stock.
        QVERIFY2(owned.size() > 10 && owned.size() < 45, qPrintable(QString::number(owned.size())));
        QVERIFY(!own[0] && !own[56]); // the header's rows and the bottom are shared
        for (int y = 0; y < expected.height(); ++y)
            QVERIFY2(std::memcmp(page.constScanLine(y), expected.constScanLine(y),
                                 size_t(expected.bytesPerLine())) == 0,
                     qPrintable(QStringLiteral("row %1 differs").arg(y)));

        // A plan that refuses stops the page before any band.
        int made = 0;
        // The sink would accept all it gets, so the false result can come from the plan alone.
        QVERIFY(!imaging::drawInBands(
            sheet, 16, &buffer, drawing, [&](const QImage &, int) { return ++made > 0; },
            [](const std::vector<bool> &) { return false; }));
        QCOMPARE(made, 0);
    }

    // The drawing is made once for the whole page; a failing drawing makes
    // no band, a failing sink ends the page at its band.
    void bandsStopAtAFailure()
    {
        const QImage sheet = background(50, 100, QImage::Format_RGB32);
        QImage buffer;
        int drawn = 0, taken = 0;
        // The counters are raised inside conditions that hold, so both functions succeed while
        // counting. 100 rows in bands of 10 make ten calls of the sink, but the drawing is asked
        // for once.
        QVERIFY(imaging::drawInBands(
            sheet, 10, &buffer, [&](RasterPage &) { return ++drawn > 0; },
            [&](const QImage &, int) { return ++taken > 0; }));
        QCOMPARE(drawn, 1);
        QCOMPARE(taken, 10);
        drawn = taken = 0;
        // The raised counter is never below zero, so this drawing reports failure and the sink
        // must not be called.
        QVERIFY(!imaging::drawInBands(
            sheet, 10, &buffer, [&](RasterPage &) { return ++drawn < 0; },
            [&](const QImage &, int) { return ++taken > 0; }));
        QCOMPARE(taken, 0);
        // The counter is still 0 here. The sink accepts two bands and refuses the third, and no
        // fourth may follow.
        QVERIFY(!imaging::drawInBands(
            sheet, 10, &buffer, [&](RasterPage &) { return true; },
            [&](const QImage &, int) { return ++taken < 3; }));
        QCOMPARE(taken, 3);
    }

    // The sharp stretch maps pixels as the toolkit's fast scaling does.
    void sharpPasteIsFastScaling_data()
    {
        QTest::addColumn<QSize>("size");
        // From a 290-pixel source, the sizes cover enlarging, shrinking, and a different factor on
        // each axis.
        QTest::newRow("QR to 1100") << QSize(1100, 1100);
        QTest::newRow("QR to 240") << QSize(240, 240);
        QTest::newRow("not square") << QSize(301, 77);
    }
    void sharpPasteIsFastScaling()
    {
        QFETCH(QSize, size);
        QImage qr(290, 290, QImage::Format_RGB32);
        // Neighbouring columns differ by 13 in red and neighbouring rows by 29 in green, modulo
        // 256, so picking the wrong source pixel shows.
        for (int y = 0; y < qr.height(); ++y)
            for (int x = 0; x < qr.width(); ++x)
                qr.setPixel(x, y, qRgb((x * 13) % 256, (y * 29) % 256, (x * y) % 256));
        RasterPage sharp(whitePage(1200, 1200)), fast(whitePage(1200, 1200));
        // Five rows fall above the page. Clipping them must not change which source row the
        // remaining ones are taken from.
        sharp.pasteSharp(qr, 37, -5, size.width(), size.height());
        fast.paste(qr.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation), 37, -5);
        QVERIFY(sharp.image() == fast.image());
    }

    void drawsFromManyThreads()
    {
        QImage photo(40, 40, QImage::Format_RGB32);
        photo.fill(QColor(20, 120, 200));
        const QImage reference = drawSample(photo);
        // A blank reference would equal blank results from the threads, so it has to show some ink
        // first.
        QVERIFY(inkBox(reference).isValid());
        QThreadPool pool;
        // 64 drawings on at most 8 threads make threads draw more than once, so fonts kept from an
        // earlier drawing are used again.
        pool.setMaxThreadCount(8);
        QList<QFuture<QImage>> results;
        for (int i = 0; i < 64; ++i)
            results << QtConcurrent::run(&pool, [photo] { return drawSample(photo); });
        // result() waits for its drawing to finish, and each one must equal the reference exactly.
        for (QFuture<QImage> &result : results)
            QVERIFY(result.result() == reference);
    }
};

// Fonts and text need a GUI application object, which this macro creates and the guiless one does
// not.
QTEST_MAIN(tst_rasterpage)
#include "tst_rasterpage.moc"
