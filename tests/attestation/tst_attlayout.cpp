// Text wrapping by pixel width and the places of the page's texts: the six
// text blocks with their shift, and the signatory block. Widths are measured
// with the real fonts found through the platform's font lookup.
#include "common/Sanitizers.h"
#include "common/testsupport.h"
#include "modules/ItemAttestation/PageLayout.h"
#include "modules/ItemAttestation/TextWrap.h"

#include <QtTest>

using testsupport::neutral;

using namespace attestation;

namespace
{

// Opens a font by file name and pixel size. A font that cannot be opened ends the whole test
// program through qFatal, so callers go on without a validity check of their own.
RasterFont font(const char *file, int size)
{
    QString error;
    const RasterFont f = RasterFont::open(QString::fromLatin1(file), size, &error);
    if (!f.isValid())
        qFatal("%s", qPrintable(error));
    return f;
}

// Lets the data functions set limits exactly on, or halfway between, measured widths, so that the
// cases do not rest on fixed pixel counts.
qreal width(const char *file, int size, const QString &text)
{
    return *font(file, size).textLength(text);
}

// Twelve equal words: n per line at a size means ceil(12 / n) lines.
const QString kTwelve = QStringLiteral("mot mot mot mot mot mot mot mot mot mot mot mot");
QString words(int n)
{
    return QStringList(QVector<QString>(n, QStringLiteral("mot")).toList()).join(' ');
}

// The greedy breaker measured the plain way: every candidate line measured
// whole. The breaker must give the same lines.
QStringList measuredLines(const QString &text, const RasterFont &f, qreal maxWidth)
{
    QStringList lines;
    QString current;
    // A run of blanks, tabs and line breaks is one gap, and skipping empty parts drops the gaps at
    // both ends. A text of blanks gives no words, hence no lines.
    for (const QString &word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
        const QString candidate = current.isEmpty() ? word : current + ' ' + word;
        // A line of exactly maxWidth still fits; a strict comparison would break it one word
        // early.
        if (*f.textLength(candidate) <= maxWidth) {
            current = candidate;
        } else {
            // The first word may already be too wide; without this test an empty line would be
            // stored ahead of it.
            if (!current.isEmpty())
                lines << current;
            // The word opens the next line without being measured alone, so one wider than
            // maxWidth is kept whole.
            current = word;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

// Finds the first line with exactly this text, since a block's index shifts with the number of
// lines above it. The pointer leads into l.lines and holds as long as that list is left alone;
// nullptr means no such line.
const PlacedLine *lineOf(const TextBlocksLayout &l, const QString &text)
{
    for (const PlacedLine &p : l.lines)
        if (p.text == text)
            return &p;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot with a _data twin runs once
// per row of that table. The tests go from the bare line breaker (compute_lines) through the
// shrinking around it (wrap_text_by_pixel_width) to the places of the text blocks, and end with
// the signatory boxes, images and texts. They compare numbers and draw no page.
class TestAttestationLayout : public QObject
{
    Q_OBJECT

private slots:
    void breaking()
    {
        const RasterFont f = font("arial.ttf", 40);
        // Equal width stays on the line; a hair less breaks it.
        const qreal ab = *f.textLength("alpha beta");
        QCOMPARE(compute_lines("alpha beta gamma", f, ab), (QStringList{"alpha beta", "gamma"}));
        QCOMPARE(compute_lines("alpha beta", f, ab - 0.01), (QStringList{"alpha", "beta"}));
        // Tabs, line breaks and runs of blanks are word gaps.
        QCOMPARE(compute_lines("  alpha\t\tbeta \n gamma  ", f, 5000), (QStringList{"alpha beta gamma"}));
        // A word wider than the width stands alone, uncut.
        QCOMPARE(compute_lines("a Anticonstitutionnellement b", f, 100),
                 (QStringList{"a", "Anticonstitutionnellement", "b"}));
        QCOMPARE(compute_lines(" \t\n", f, 100), QStringList());
    }

    void breakingAgreesWithWholeLineMeasure_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::addColumn<uint>("seed");
        // Kerned pairs inside and across words, accents, a letter with a
        // combining accent, a ligature, characters outside the basic plane.
        for (const char *file : {"arial.ttf", "comicz.ttf", "ariali.ttf", "BRUSHSCI.TTF"})
            for (int size : {10, 38, 50})
                for (uint seed : {1u, 2u, 3u})
                    QTest::addRow("%s %d #%u", file, size, seed) << QString::fromLatin1(file) << size << seed;
    }
    // Compares the breaker with measuredLines on 20 random texts per row. Both have to agree line
    // for line, also where kerning makes a joined line's width differ from the sum of its words.
    // The fixed seed lets a failing row be repeated.
    void breakingAgreesWithWholeLineMeasure()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(uint, seed);
        const QStringList pool{
            "AVATAR", "Tout", "WAVE", "Yvette", "To", "Ta.", "LT", "œuvre", "Ÿ", "e\u0301t\u00e9",
            "ﬁn",     "😀",    "𝄞clé", "l'AV",   "V",  "A",   "«",  "»",     "—", "Wa,",
            "Ty",     "P.",   "ÀÉÎ",  "mot",    "x"};
        const QStringList gaps{" ", " ", " ", "  ", "\t", "\n", " \r\n "};
        QRandomGenerator random(seed);
        const RasterFont f = font(qPrintable(file), size);
        for (int round = 0; round < 20; ++round) {
            // About half of the texts start with a gap, and all end with one. bounded() excludes
            // its limit, so count runs from 1 to 60.
            QString text = random.bounded(2) ? gaps[random.bounded(gaps.size())] : QString();
            const int count = 1 + random.bounded(60);
            for (int w = 0; w < count; ++w)
                text += pool[random.bounded(pool.size())] + gaps[random.bounded(gaps.size())];
            const QStringList words = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            // A random width, and widths equal to a run of words (equal fits).
            QList<qreal> widths{qreal(20 + random.bounded(1500))};
            // Adds up to three limits, measured from words 0 to 2, 3 to 5 and 6 to 8. The loop
            // stops earlier when fewer than three words are left: 7 words give two limits, as 6 +
            // 2 is not below 7.
            for (int first = 0; first + 2 < words.size() && widths.size() < 4; first += 3)
                widths << *f.textLength(words.mid(first, 3).join(' '));
            for (const qreal width : widths)
                QCOMPARE(compute_lines(text, f, width), measuredLines(text, f, width));
        }
    }

    // Guards the running time of the breaker alone and inside a page layout. The bound of 30
    // seconds is far above the expected time, so it catches growth with the square of the length
    // rather than a slow machine.
    void breakingTimeGrowsWithTheTextOnly()
    {
        // 100 KB of one-letter words on one line: measuring every candidate
        // line whole costs the square of the line's length (minutes here;
        // a tenth of a second as it should, and the same for the page below).
        const QString text = QString("a ").repeated(50000);
        const RasterFont f = font("arial.ttf", 40);
        QElapsedTimer timer;
        timer.start();
        // The huge width keeps all 50,000 words on one line of 99,999 characters, the worst case
        // for a breaker that measures whole lines.
        const QStringList lines = compute_lines(text, f, 1e9);
        const qint64 ms = timer.elapsed();
        QCOMPARE(lines, QStringList{text.trimmed()});
        QVERIFY2(testsupport::kUnderSanitizer || ms < 30000, qPrintable(QString("%1 ms").arg(ms)));
        // A 100 KB settings text on a page: shrunk to 10 in 21 layouts.
        TextBlocksInput in;
        in.y_up = 600;
        in.border_size = 150;
        in.nlines = {3, 3, 3};
        in.texts = {"Titre", QString("mot ").repeated(25000), "deux", ""};
        in.identity = "A, ";
        TextBlocksLayout l;
        timer.restart();
        QVERIFY(layoutTextBlocks(in, &l));
        QVERIFY2(testsupport::kUnderSanitizer || timer.elapsed() < 30000,
                 qPrintable(QString("%1 ms").arg(timer.elapsed())));
        // lines[0] is the heading and lines[1] the one-line identity, so lines[2] opens
        // description 1. Its size goes from 50 in steps of 2 and stops at 10, although far more
        // than the three allowed lines remain.
        QCOMPARE(l.lines[2].font.pixelSize(), 10);
    }

    // The size falls in steps of 2 until the line limit is met or the size is 10 or less. With the
    // reduction on, a result of two lines may then drop to 40 and one of three lines to 38; a
    // single line is left alone. The last two columns are the lines and size expected.
    void shrinking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("startSize");
        QTest::addColumn<qreal>("maxWidth");
        QTest::addColumn<int>("maxLines"); // -1: none
        QTest::addColumn<bool>("reduction");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("size");
        const char *arial = "arial.ttf";
        // 4 lines at 50 (3 words a line), 3 at 48 (4 a line).
        const qreal w4 = (width(arial, 48, words(4)) + width(arial, 50, words(4))) / 2;
        // w4 lies halfway between the widths of four words at 48 and at 50, so the fourth word
        // fits at 48 and not at 50, with some room for rounding on both sides.
        QTest::newRow("3 lines at 48") << kTwelve << 50 << w4 << 3 << false << 3 << 48;
        // 3 lines at 48 > 40: laid out again at 38 (and at 38 it needs only 2).
        QTest::newRow("then minimal reduction to 38")
            << kTwelve << 50 << w4 << 3 << true << int(compute_lines(kTwelve, font(arial, 38), w4).size())
            << 38;
        // 3 lines down to 42, 2 lines at 40; 40 is not above 42: kept.
        const qreal w6 = (width(arial, 40, words(6)) + width(arial, 42, words(6))) / 2;
        QTest::newRow("2 lines at 40, no reduction") << kTwelve << 50 << w6 << 2 << true << 2 << 40;
        QTest::newRow("empty text") << "" << 50 << 100.0 << 3 << true << 0 << 50;
        QTest::newRow("blank text") << " \t " << 50 << 100.0 << 3 << true << 0 << 50;
        QTest::newRow("one line never reduced") << "un mot" << 50 << 2000.0 << 3 << true << 1 << 50;
        // One word makes one line and meets the limit, although it is wider than 50 pixels. The
        // number of lines starts the shrinking, not a line that sticks out.
        QTest::newRow("wide word with one line allowed")
            << "Anticonstitutionnellement" << 50 << 50.0 << 1 << false << 1 << 50;
        QTest::newRow("no limit: no shrinking") << kTwelve << 50 << w4 << -1 << false << 4 << 50;
        // One line cannot meet a limit of zero, so the floor ends the steps. The size is tested
        // before a step and not clamped after it: 50 ends at 10, while 51 passes 11, still above
        // 10, and ends at 9.
        QTest::newRow("zero lines: down to 10") << "a" << 50 << 2000.0 << 0 << false << 1 << 10;
        QTest::newRow("zero lines from odd size: 9") << "a" << 51 << 2000.0 << 0 << false << 1 << 9;
        // Minimal reduction without a line limit.
        const qreal w3at50 = width(arial, 50, words(3));
        QTest::newRow("reduction of 3 lines at 50 to 38")
            << words(9) << 50 << w3at50 << -1 << true
            << int(compute_lines(words(9), font(arial, 38), w3at50).size()) << 38;
        const qreal w4at50 = width(arial, 50, words(4));
        QTest::newRow("reduction of 2 lines at 50 to 40")
            << words(8) << 50 << w4at50 << -1 << true
            << int(compute_lines(words(8), font(arial, 40), w4at50).size()) << 40;
        // 2 lines already at 42 (start 50): kept.
        const qreal w4at42 = width(arial, 42, words(4));
        QTest::newRow("2 lines at 42 kept") << words(8) << 42 << w4at42 << -1 << false << 2 << 42;
    }
    void shrinking()
    {
        QFETCH(QString, text);
        QFETCH(int, startSize);
        QFETCH(qreal, maxWidth);
        QFETCH(int, maxLines);
        QFETCH(bool, reduction);
        QFETCH(int, lines);
        QFETCH(int, size);
        const RasterFont start = font("arial.ttf", startSize);
        WrappedText out;
        QString error;
        QVERIFY2(wrap_text_by_pixel_width(text, start, maxWidth,
                                          maxLines < 0 ? std::nullopt : std::optional<int>(maxLines),
                                          reduction, &out, &error),
                 qPrintable(error));
        QCOMPARE(out.lines.size(), lines);
        QCOMPARE(out.font.pixelSize(), size);
        QCOMPARE(out.font.filePath(), start.filePath());
        // A line may exceed the limit if it holds a single word, since words are not cut.
        for (const QString &line : out.lines)
            QVERIFY(*out.font.textLength(line) <= maxWidth || !line.contains(' '));
    }

    // Two lines at 50 drop to 40 in the table above. Here the line limit has already brought the
    // size down through 48, 46 and 44 to 42, where six words fit and 12 / 6 = 2 lines, and the
    // reduction leaves that alone.
    void reductionWithStartAt42Of50()
    {
        // A 2-line result shrunk by the line limit to 42 from 50 is kept at 42.
        const char *arial = "arial.ttf";
        // 3 lines at 44, 2 at 42: 6 words a line fit at 42 only.
        const qreal w = (width(arial, 42, words(6)) + width(arial, 44, words(6))) / 2;
        WrappedText out;
        QVERIFY(wrap_text_by_pixel_width(kTwelve, font(arial, 50), w, 2, true, &out));
        QCOMPARE(out.font.pixelSize(), 42);
        QCOMPARE(out.lines.size(), 2);
    }

    // A committee or secretariat is put after "Membre du", a rapporteur or moderator before "de
    // session", and other texts stay as they are. Capitals, plurals and missing accents do not
    // matter, and blanks at the ends are kept.
    void phraseRule_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("committee, two blanks") << "  Comité d'organisation"
                                               << "Membre du   Comité d'organisation";
        QTest::newRow("comite") << "comite scientifique"
                                << "Membre du comite scientifique";
        QTest::newRow("secretariat") << "SECRÉTARIAT"
                                     << "Membre du SECRÉTARIAT";
        QTest::newRow("rapporteur") << "Rapporteur"
                                    << "Rapporteur de session";
        QTest::newRow("plural moderators") << "Modérateurs"
                                           << "Modérateurs de session";
        QTest::newRow("moderateur with trailing blank") << "moderateur "
                                                        << "moderateur  de session";
        // The text holds "comité" but does not start with it, so no second "Membre du" is put in
        // front.
        QTest::newRow("member of committee") << "Membre du comité"
                                             << "Membre du comité";
        QTest::newRow("other") << "Participant"
                               << "Participant";
        QTest::newRow("line feeds") << "Comité\nlocal"
                                    << "Membre du Comité local";
        QTest::newRow("empty") << ""
                               << "";
    }
    void phraseRule()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(typeText(source), expected);
    }

    // Name and second part are joined by a comma and a blank, and line feeds become blanks. The
    // separator stays when the second part is empty.
    void identity()
    {
        QCOMPARE(identityText("DIOP Awa", "Sénégal, ONG\nX"), QString("DIOP Awa, Sénégal, ONG X"));
        QCOMPARE(identityText("DIOP Awa", ""), QString("DIOP Awa, "));
    }

    // Seven lines are expected: the heading, two for the identity, and one each for the type text,
    // description 1, description 2 and the date.
    void workedExample()
    {
        // Identity: 2 lines at 50, then 40 by the minimal reduction, still 2.
        TextBlocksInput in;
        in.y_up = 600;
        in.border_size = 150;
        in.nlines = {3, 3, 3};
        in.texts = {"Attestation", "a participé au", "à l'atelier régional", "Dakar, le 3 mars 2026"};
        in.identity = identityText(
            "NDIAYE-FALL Marie-Christine Awa Khadija",
            "Organisation internationale pour le développement durable des territoires ruraux, Sénégal");
        in.typeText = "Participant";
        TextBlocksLayout l;
        QString error;
        QVERIFY2(layoutTextBlocks(in, &l, &error), qPrintable(error));
        QCOMPARE(l.identityLines, 2);
        std::vector<qreal> ys;
        for (const PlacedLine &p : l.lines)
            ys.push_back(p.y);
        // The heading stands at y_up = 600 and the identity starts 73 below, with 45 between its
        // lines. Description 2 stands at 600 + 520 - 75 = 1045, where 75 is bonus_pixel, and the
        // date 70 below that.
        QCOMPARE(ys, (std::vector<qreal>{600, 673, 718, 825, 940, 1045, 1115}));
        QCOMPARE(l.lines[1].font.pixelSize(), 40);
        QCOMPARE(l.lines[4].font.pixelSize(), 50);
        // Each line that a block has short of three gives 15: the two-line identity 15, the
        // one-line type text and description 1 30 each, together 75.
        QCOMPARE(l.bonus_pixel, 75);
        // Every line centred on the page in its own font.
        for (const PlacedLine &p : l.lines)
            QCOMPARE(p.x, (2400 - *p.font.textLength(p.text)) / 2);
        QVERIFY(l.lines[0].font.filePath().contains("Z003", Qt::CaseInsensitive) ||
                l.lines[0].font.filePath().contains("brush", Qt::CaseInsensitive));
    }

    // The expected bonus adds 15 * (3 - lines) for the identity, for the type block when it is on,
    // and for description 1 unless it is empty. Description 2 then stands 520 - bonus below y_up.
    // The first identity line moves up 12 per further line: 85 for one line, 85 - 36 = 49 for
    // four.
    void shifts_data()
    {
        QTest::addColumn<QString>("identity");
        QTest::addColumn<int>("identityLines"); // identity_nlines
        QTest::addColumn<QString>("description1");
        QTest::addColumn<bool>("typeBlock");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("bonus");
        QTest::addColumn<int>("description2Y"); // relative to y_up
        QTest::addColumn<int>("firstIdentityY");
        // A name of exactly 4 lines at 50 on 2100 pixels.
        QString longName = QStringLiteral("Mot");
        while (compute_lines(longName, font("comicz.ttf", 50), 2100).size() < 4)
            longName += QStringLiteral(" Mot");
        QTest::newRow("one-line blocks, no description 1") << "DIOP Awa, " << 3 << "" << true << "Participant"
                                                           << "le 3 mars" << 60 << 460 << 85;
        // With more than three lines the bonus turns negative: 15 * (3 - 4) = -15, which pushes
        // description 2 down to 535.
        QTest::newRow("four-line identity") << longName << 4 << "" << false << ""
                                            << "le 3 mars" << -15 << 535 << 49;
        // Blanks are not the same as an empty text: the block counts with zero lines and adds 45
        // to the identity's 30. In the last row the empty description 1 adds nothing.
        QTest::newRow("blank description 1 counts as no line") << "DIOP Awa, " << 3 << "   " << false << ""
                                                               << "" << 75 << 445 << 85;
        QTest::newRow("blank type text with type block") << "DIOP Awa, " << 3 << "" << true << "  "
                                                         << "" << 75 << 445 << 85;
        // The date has no part in the bonus, which stays at the identity's 30. A date of blanks
        // still makes a line; an empty one does not.
        QTest::newRow("date of blanks is drawn") << "DIOP Awa, " << 3 << "" << false << ""
                                                 << "   " << 30 << 490 << 85;
        QTest::newRow("no type block") << "DIOP Awa, " << 3 << "" << false << "Ignoré"
                                       << "" << 30 << 490 << 85;
    }
    void shifts()
    {
        QFETCH(QString, identity);
        QFETCH(int, identityLines);
        QFETCH(QString, description1);
        QFETCH(bool, typeBlock);
        QFETCH(QString, type);
        QFETCH(QString, date);
        QFETCH(int, bonus);
        QFETCH(int, description2Y);
        QFETCH(int, firstIdentityY);
        TextBlocksInput in;
        in.y_up = 500;
        in.border_size = 150;
        in.nlines = {identityLines, 3, 3};
        in.texts = {"Titre", description1, "Texte deux", date};
        in.identity = identity;
        in.withTypeBlock = typeBlock;
        in.typeText = type;
        TextBlocksLayout l;
        QString error;
        QVERIFY2(layoutTextBlocks(in, &l, &error), qPrintable(error));
        QCOMPARE(l.bonus_pixel, bonus);
        QCOMPARE(l.lines[1].y, qreal(500 + firstIdentityY));
        const PlacedLine *d2 = lineOf(l, "Texte deux");
        QVERIFY(d2);
        QCOMPARE(d2->y, qreal(500 + description2Y));
        // The date line 70 below, when there is one.
        if (date.isEmpty()) {
            QCOMPARE(l.lines.back().text, QString("Texte deux"));
        } else {
            QCOMPARE(l.lines.back().y, d2->y + 70);
            QVERIFY(l.lines.back().font.filePath().contains("Italic"));
        }
        QVERIFY(!lineOf(l, "Ignoré"));
    }

    // Description 2 has to stay on one line, so a line break in it makes the layout fail with a
    // message instead of being taken as a gap between words.
    void oneLineTextsRefuseLineBreaks()
    {
        TextBlocksInput in;
        in.texts = {"Titre", "", "deux\nlignes", ""};
        in.identity = "A, ";
        TextBlocksLayout l;
        QString error;
        QVERIFY(!layoutTextBlocks(in, &l, &error));
        QVERIFY2(neutral(error), qPrintable(error));
    }

    // The box width is (2400 - 2 * border) / count in whole pixels: 2100 / 3 = 700, and 2060 / 3 =
    // 686 at border 170. The left edges are 350 for the first box and 150 + i * box_width for
    // later ones, at both borders: 150 + 686 = 836.
    void boxes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<QList<int>>("marges");
        QTest::newRow("one, 150") << 1 << 150 << 2100 << QList<int>{350};
        QTest::newRow("two, 150") << 2 << 150 << 1050 << QList<int>{350, 1200};
        QTest::newRow("three, 150") << 3 << 150 << 700 << QList<int>{350, 850, 1550};
        QTest::newRow("three, 170") << 3 << 170 << 686 << QList<int>{350, 836, 1522};
        QTest::newRow("none") << 0 << 150 << 0 << QList<int>{};
    }
    void boxes()
    {
        QFETCH(int, count);
        QFETCH(int, border);
        QFETCH(int, boxWidth);
        QFETCH(QList<int>, marges);
        std::vector<int> chosen;
        for (int i = 0; i < count; ++i)
            chosen.push_back(5 - i);
        // The numbers run down from 5, so a box that carried its index instead of k, or a list
        // that got sorted, would show.
        const std::vector<SignatoryBox> b = signatoryBoxes(chosen, border);
        QCOMPARE(int(b.size()), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(b[size_t(i)].k, 5 - i);
            QCOMPARE(b[size_t(i)].box_width, boxWidth);
            QCOMPARE(b[size_t(i)].marge, marges[i]);
        }
    }

    // The image is scaled to 320 high at y = 600 + 650 - 30 = 1220 and centred on its box. If that
    // is too wide, half its width is cut back to the nearest page edge or midpoint between
    // centres; the height follows, and the image is centred within the 320.
    void signatureRects_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("border");
        QTest::addColumn<int>("box"); // 0-based
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("rect"); // y_up 600, bonus_pixel 30
        // Where it fits: 320 high, centred in its box (350 + (2100 - 853) / 2).
        QTest::newRow("one, 400 x 150") << 1 << 150 << 0 << QSize(400, 150) << QRect(973, 1220, 853, 320);
        QTest::newRow("one, 4:1") << 1 << 150 << 0 << QSize(400, 100) << QRect(760, 1220, 1280, 320);
        QTest::newRow("three, narrow") << 3 << 150 << 0 << QSize(200, 150) << QRect(487, 1220, 426, 320);
        // Past the page's right edge: 2000 wide around the centre 1400.
        QTest::newRow("one, 8:1") << 1 << 150 << 0 << QSize(800, 100) << QRect(400, 1255, 2000, 250);
        // Centres 875 and 1725: each has 425 on either side of its centre.
        QTest::newRow("two, first") << 2 << 150 << 0 << QSize(400, 150) << QRect(450, 1220, 850, 319);
        QTest::newRow("two, second") << 2 << 150 << 1 << QSize(400, 150) << QRect(1300, 1220, 850, 319);
        // Centres 700, 1200 and 1900: 250, 250 and 350 of room; the 4:1
        // image that the boxes alone would put at x = 60, 1280 wide.
        QTest::newRow("three, first, 4:1") << 3 << 150 << 0 << QSize(400, 100) << QRect(450, 1317, 500, 125);
        // The centre 1200 is 500 from 700 and 700 from 1900. The nearer one counts, so the width
        // is 2 * 250 = 500; the height 187.5 becomes 188, and y is 1220 + (320 - 188) / 2 = 1286.
        QTest::newRow("three, second") << 3 << 150 << 1 << QSize(400, 150) << QRect(950, 1286, 500, 188);
        QTest::newRow("three, third") << 3 << 150 << 2 << QSize(400, 150) << QRect(1550, 1248, 700, 263);
        QTest::newRow("three, border 170, first")
            << 3 << 170 << 0 << QSize(400, 150) << QRect(450, 1289, 486, 182);
        // No scale can be derived from a height of 0, so a rectangle of width 0 at the box's left
        // edge is expected.
        QTest::newRow("no height") << 1 << 150 << 0 << QSize(400, 0) << QRect(350, 1220, 0, 320);
    }
    void signatureRects()
    {
        QFETCH(int, count);
        QFETCH(int, border);
        QFETCH(int, box);
        QFETCH(QSize, image);
        QFETCH(QRect, rect);
        const std::vector<SignatoryBox> boxes = signatoryBoxes(std::vector<int>(size_t(count), 1), border);
        QCOMPARE(signatureRect(boxes, size_t(box), image, 600, 30), rect);
    }

    void signaturesNeverOverlap()
    {
        for (int count = 1; count <= 3; ++count)
            for (int border : {0, 150, 170, 333, 900})
                for (const QSize &image : {QSize(400, 150), QSize(400, 100), QSize(1000, 10), QSize(3, 1),
                                           QSize(10, 1000), QSize(1, 1)}) {
                    const std::vector<SignatoryBox> boxes =
                        signatoryBoxes(std::vector<int>(size_t(count), 1), border);
                    std::vector<QRect> rects;
                    for (size_t i = 0; i < boxes.size(); ++i)
                        rects.push_back(signatureRect(boxes, i, image, 600, 0));
                    const QString at =
                        QString("%1 x (%2) border %3").arg(count).arg(QTest::toString(image)).arg(border);
                    for (size_t i = 0; i < rects.size(); ++i) {
                        const QRect &r = rects[i];
                        // QRect::right() is left + width - 1, the last column inside, so 2399 is
                        // the largest value allowed.
                        QVERIFY2(r.left() >= 0 && r.right() < 2400, qPrintable(at));
                        // Proportions kept, to the pixel; never more than 320 high.
                        QVERIFY2(r.height() <= 320, qPrintable(at));
                        // Cross-multiplying avoids a division and leaves room for one pixel of
                        // rounding in a side. For 400 x 150 shown as 850 x 319 the difference is
                        // 127,500 - 127,600 = -100, within the bound of 400.
                        QVERIFY2(
                            qAbs(qint64(r.width()) * image.height() - qint64(r.height()) * image.width()) <=
                                qMax(image.width(), image.height()),
                            qPrintable(at));
                        // Centred on its box, to the pixel.
                        QVERIFY2(qAbs(r.left() + r.width() / 2.0 -
                                      (boxes[i].marge + boxes[i].box_width / 2.0)) <= 1,
                                 qPrintable(at));
                        for (size_t j = i + 1; j < rects.size(); ++j)
                            QVERIFY2(!r.intersects(rects[j]), qPrintable(at));
                    }
                }
    }

    // Titles are placed from y_up, names and profiles from y_down, so a shift of the titles leaves
    // the names where they are. The second signatory has no profile and gives two lines instead of
    // four.
    void signatoryTexts()
    {
        TemplateGeometry g;
        g.y_up = 600;
        g.y_down = 1470;
        g.border_size = 150;
        std::vector<Signatory> s{{2, "Le Président", "Jean DUPONT", {"Université", "Dakar"}, true},
                                 {4, "Le Secrétaire", "Awa DIOP", {}, false}};
        std::vector<PlacedLine> lines;
        QString error;
        QVERIFY2(layoutSignatoryTexts(s, g, true, 0, &lines, &error), qPrintable(error));
        QCOMPARE(lines.size(), size_t(6));
        // Worked example: title 1260, name 1371, profile 1408 and 1440.
        QCOMPARE(lines[0].y, 1260.0);
        // The name stands at y_down - 35 and rises by 32 per profile line: 1470 - 35 - 64 = 1371.
        QCOMPARE(lines[1].y, 1371.0);
        // The profile is stored from its last line upwards: "Dakar" at y_down - 30 = 1440, then
        // "Université" 32 higher.
        QCOMPARE(lines[2].text, QString("Dakar"));
        QCOMPARE(lines[2].y, 1440.0);
        QCOMPARE(lines[3].text, QString("Université"));
        QCOMPARE(lines[3].y, 1408.0);
        // No profile: the name at y_down - 35; centred in the second box (1200 + 525).
        QCOMPARE(lines[5].y, 1435.0);
        QCOMPARE(lines[5].x + *lines[5].font.textLength("Awa DIOP") / 2, 1725.0);
        QCOMPARE(lines[0].x + *lines[0].font.textLength("Le Président") / 2, 875.0);
        QVERIFY(lines[1].font.filePath().contains("Bold"));
        QCOMPARE(lines[2].font.pixelSize(), 28);
        // Without a date the titles move up by 60, the names stay.
        lines.clear();
        QVERIFY(layoutSignatoryTexts(s, g, false, 30, &lines));
        QCOMPARE(lines[0].y, 1260.0 - 60 - 30);
        QCOMPARE(lines[1].y, 1371.0);
    }
};

// QTEST_MAIN supplies main(). The .moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(TestAttestationLayout)
#include "tst_attlayout.moc"
