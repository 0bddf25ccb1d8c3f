// The four-per-page badge front: its wrapping and title rules, pixel probes
// of the drawn sheet before it is encoded, and one print run in this format
// against the stand-in, read back with qpdf and poppler.
#include "../pdf/PdfProbe.h"
#include "common/BadgeFixture.h"

#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/RasterFont.h"
#include "modules/imaging/RasterPage.h"
#include "screens/BADGE_M/BadgeFront4P.h"
#include "screens/BADGE_M/BadgePrintRun.h"
#include "screens/BADGE_M/BadgeSelection.h"
#include "screens/BADGE_M/BadgeSheetLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

using Json = nlohmann::ordered_json;
using badge::Front4P;

namespace
{

// checkRect compares these colours exactly, so each image on a sheet needs its own.
const QColor kPhoto(10, 200, 30), kLogo(200, 120, 10), kHeader(250, 200, 0), kFooter(30, 60, 200);
// kPurple and kFree are 2 levels apart, closer than any tolerance used below, so inkLines cannot
// tell them apart. The tests look for kPurple on participant badges and for kFree on free ones.
const QColor kBlack(0, 0, 0), kRed(255, 0, 0), kPurple(102, 0, 102), kFree(100, 0, 100),
    kWhite(255, 255, 255);

QImage solid(const QColor &c, int w = 64, int h = 64)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Each channel is compared by itself, limits included. The tolerance lets in the slightly blended
// pixels of a letter's edge; callers narrow it when two close colours share an area.
bool near(QRgb a, const QColor &b, int tolerance = 40)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// One band of rows holding ink of a colour, and the columns it spans.
struct Ink {
    int top = 0, bottom = 0, left = 0, right = 0;
    // The columns are inclusive, so 1 is added to reach the right edge of the last pixel: columns
    // 10 to 19 cover 10 up to 20 and have their centre at 15.
    qreal centre() const { return (left + right + 1) / 2.0; }
};

// Bands of rows of `area` holding pixels of `color`, top down; a band goes
// on over gaps of up to 15 rows (an accent above a capital).
QVector<Ink> inkLines(const QImage &img, const QRect &area, const QColor &color, int tolerance = 40)
{
    QVector<Ink> out;
    bool open = false;
    int lastInk = -1000;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int left = -1, right = -1;
        // Reading the line as QRgb is valid only for 32-bit images. The area is not clipped
        // either, so it has to lie within the image.
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(line[x], color, tolerance)) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left < 0) {
            // A blank row leaves the band open while the last ink is at most 15 rows up. With ink
            // in row 100, rows 101 to 115 may be blank and ink in row 116 still joins the band; if
            // row 116 is blank too, the next ink starts a new one.
            open = y - lastInk <= 15 && open;
            continue;
        }
        lastInk = y;
        if (!open) {
            out.append({y, y, left, right});
            open = true;
        } else {
            // Rows are read top down, so the bottom is simply the current row, while the columns
            // have to widen to take in the longest row of the line.
            Ink &ink = out.last();
            ink.bottom = y;
            ink.left = qMin(ink.left, left);
            ink.right = qMax(ink.right, right);
        }
    }
    return out;
}

QString describe(const QVector<Ink> &lines)
{
    QStringList parts;
    for (const Ink &i : lines)
        parts << QString("[rows %1-%2, cols %3-%4]").arg(i.top).arg(i.bottom).arg(i.left).arg(i.right);
    return parts.join(' ');
}

// An opaque rectangle of one colour lies exactly at [x0, x1] x [y0, y1].
void checkRect(const QImage &img, int x0, int y0, int x1, int y1, const QColor &c)
{
    // The ends are inclusive: an 850-pixel photo at 120 ends at 969. Five points inside and four
    // just outside stand for the whole rectangle, which avoids a scan of a sheet of about 35
    // million pixels. A failing QVERIFY2 returns from this helper alone, so the calling test is
    // marked failed but goes on.
    const QRgb want = c.rgb();
    for (QPoint p : {QPoint(x0, y0), QPoint(x1, y0), QPoint(x0, y1), QPoint(x1, y1),
                     QPoint((x0 + x1) / 2, (y0 + y1) / 2)})
        QVERIFY2(img.pixel(p) == want, qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
    for (QPoint p : {QPoint(x0 - 1, y0), QPoint(x1 + 1, y1), QPoint(x0, y0 - 1), QPoint(x1, y1 + 1)})
        if (img.rect().contains(p))
            QVERIFY2(img.pixel(p) != want, qPrintable(QString("outside (%1, %2)").arg(p.x()).arg(p.y())));
}

QString ressources(const QString &rel)
{
    // The path starts at the executable's folder, so the tests do not depend on the working
    // directory.
    return QDir(QCoreApplication::applicationDirPath()).filePath("ressources/" + rel);
}

// The values sit at the edges of the layout rules: a first name of 22 characters against a wrap at
// 20, a title and grade longer than the 30 characters of the title line, and a country with an
// accent above its capitals.
Json participant()
{
    return Json{
        {"custid", 123},        {"custtype", "intervenant"}, {"firstname", "Jean-Baptiste-Emmanuel"},
        {"lastname", "Dupont"}, {"titre", "Docteur"},        {"grade", "Professeur titulaire de chaire"},
        {"city", "Lyon"},       {"country", "Côte d'Ivoire"}};
}

// The event name needs two lines at 33 characters. It has no accents, which the row check in
// checkLine relies on, since an accent would lift the top of the ink above the capitals.
Json eventRecord()
{
    return Json{{"event", "EVT2025"},
                {"eventname", "Conference internationale sur la securite des acces 2025"},
                {"eventlogo", "logo.png"},
                {"phone", "+225 01 02 03 04"},
                {"email", "contact@evt2025.ci"},
                {"eventdate", "12-06-2025"},
                {"city", "Abidjan"},
                {"country", "Côte d'Ivoire"}};
}

} // namespace

// initTestCase loads the template and the fonts once. The drawing tests then go through drawSheet,
// find the text with inkLines and compare it with what the same fonts measure, so expected widths
// and rows are computed instead of stored as pixel counts.
class tst_badgefront4p : public QObject
{
    Q_OBJECT

    QImage m_template;
    RasterFont m_arial100, m_arial120, m_arial70, m_bold160, m_bold180, m_bold400;

    // Draws the faces into a fresh sheet made from the first template.
    QImage drawSheet(const QVector<QPair<QPoint, badge::Face>> &faces, const badge::DrawContext &context)
    {
        Front4P drawer;
        QString error;
        // The function returns an image, so QVERIFY, which returns nothing, cannot be used. qFatal
        // ends the whole test program with the message.
        if (!drawer.open(&error))
            qFatal("%s", qPrintable(error));
        RasterPage page(m_template);
        for (const auto &f : faces)
            if (!drawer.draw(page, f.first, f.second, context, &error))
                qFatal("%s", qPrintable(error));
        return page.image();
    }

    // A null row makes the face of a free badge, which gets no picture. Otherwise the row is kept
    // by pointer and has to live until the sheet is drawn. The photo is made at its drawn size of
    // 850 x 850.
    badge::Face face(const Json *row, int position = 0, const QColor &photo = kPhoto)
    {
        badge::Face f;
        f.position = position;
        f.row = row;
        f.picture = row ? solid(photo, 850, 850) : QImage();
        return f;
    }

    // Rows of a line's capitals: from the top of a capital to the baseline.
    static QPair<qreal, qreal> capitals(const RasterFont &font, qreal top)
    {
        // A line's top is the top of the font's ascent, not of its letters, so the baseline is top
        // + ascent and the capitals begin capHeight above it. With an ascent of 90 and capitals 70
        // high, a top of 1970 gives rows 1990 to 2060.
        return {top + font.ascent() - font.capHeight(), top + font.ascent()};
    }

    // Checks a line drawn with its top at `top`: the rows of its capitals
    // (unless `top` is negative), its left end (unless `left` is) and its
    // width as measured in the font.
    static void checkLine(const Ink &ink, const RasterFont &font, qreal top, qreal left, const QString &text)
    {
        const auto caps = capitals(font, top);
        // The row check suits only lines of plain capitals, as accents, bars and descenders reach
        // beyond them. Callers pass -1 for other lines and check those rows themselves. The 1
        // added to the bottom turns the last inked row into an edge that compares with the
        // baseline.
        if (top >= 0)
            QVERIFY2(qAbs(ink.top - caps.first) <= 3 && qAbs(ink.bottom + 1 - caps.second) <= 3,
                     qPrintable(QString("rows %1-%2, capitals %3-%4")
                                    .arg(ink.top)
                                    .arg(ink.bottom)
                                    .arg(caps.first)
                                    .arg(caps.second)));
        // Ink may begin up to 15 pixels right of the drawing position, the blank a glyph carries
        // on its left, but not before it.
        if (left >= 0)
            QVERIFY2(ink.left >= left && ink.left - left <= 15, qPrintable(QString("left %1").arg(ink.left)));
        if (!text.isEmpty()) {
            // The font measures advances, which include the blank beside the outer letters, hence
            // the slack of 25 pixels. If the text cannot be measured, -1 stands for the width and
            // the check fails, since any ink is then far too wide.
            const qreal width = font.textLength(text).value_or(-1);
            QVERIFY2(
                qAbs(ink.right + 1 - ink.left - width) <= 25,
                qPrintable(
                    QString("ink %1 px, \"%2\" %3 px").arg(ink.right + 1 - ink.left).arg(text).arg(width)));
        }
    }

private Q_SLOTS:
    // Qt Test calls this once before the other slots and skips them when it fails, so the tests
    // below may take the template and the fonts as loaded.
    void initTestCase()
    {
        QString error;
        QVERIFY2(imaging::loadImage(ressources("Template/badge4p1.jpg"), &m_template, &error),
                 qPrintable(error));
        QCOMPARE(m_template.size(), QSize(4956, 7009));
        m_arial100 = RasterFont::open("arial.ttf", 100, &error);
        m_arial120 = RasterFont::open("arial.ttf", 120, &error);
        m_arial70 = RasterFont::open("arial.ttf", 70, &error);
        m_bold160 = RasterFont::open("arialbd.ttf", 160, &error);
        m_bold180 = RasterFont::open("arialbd.ttf", 180, &error);
        m_bold400 = RasterFont::open("arialbd.ttf", 400, &error);
        QVERIFY2(m_bold400.isValid(), qPrintable(error));
    }

    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        // The first line has 32 characters; with a blank and SECURITE it would have 41, so the
        // word moves down whole.
        QTest::newRow("event name, two lines")
            << "Conference internationale sur la securite des acces 2025" << 33
            << QStringList{"CONFERENCE INTERNATIONALE SUR LA", "SECURITE DES ACCES 2025"};
        QTest::newRow("33 characters, one line")
            << "Conference internationale sur la" << 33 << QStringList{"CONFERENCE INTERNATIONALE SUR LA"};
        // The name has 22 characters. The last hyphen before the limit is a place to break, and it
        // stays at the end of the first line, 14 characters long.
        QTest::newRow("cut after a hyphen")
            << "Jean-Baptiste-Emmanuel" << 20 << QStringList{"JEAN-BAPTISTE-", "EMMANUEL"};
        QTest::newRow("blank before hyphen")
            << "Anne-Sophie Marguerite" << 20 << QStringList{"ANNE-SOPHIE", "MARGUERITE"};
        QTest::newRow("25 letters") << "Abcdefghijklmnopqrstuvwxy" << 20
                                    << QStringList{"ABCDEFGHIJKLMNOPQRST", "UVWXY"};
        // A word too long for any line is not moved to a new one first: "LI " takes 3 places, 17
        // letters fill the line up to 20 and the other 8 follow.
        QTest::newRow("long word fills the line")
            << "Li Abcdefghijklmnopqrstuvwxy" << 20 << QStringList{"LI ABCDEFGHIJKLMNOPQ", "RSTUVWXY"};
        QTest::newRow("exactly 20") << "Abcdefghij Klmnopqrs" << 20 << QStringList{"ABCDEFGHIJ KLMNOPQRS"};
        // Tab and newline each become one blank and are not merged with their neighbours, so the
        // newline and the blank after it leave two between PAUL and MARIE. Blanks at both ends go.
        QTest::newRow("white space becomes blanks")
            << "  Jean\tPaul\n Marie  " << 20 << QStringList{"JEAN PAUL  MARIE"};
        QTest::newRow("blanks at line ends dropped")
            << "Abcdefghij   Klmnopqrstuv" << 20 << QStringList{"ABCDEFGHIJ", "KLMNOPQRSTUV"};
        QTest::newRow("hyphen between digits kept")
            << "Promotion 2024-2025 ok" << 20 << QStringList{"PROMOTION 2024-2025", "OK"};
        QTest::newRow("upper-cased before counting")
            << "Straße Straße Straßen" << 20 << QStringList{"STRASSE STRASSE", "STRASSEN"};
        QTest::newRow("accents count once")
            << "Éloïse Hélène Françoise" << 20 << QStringList{"ÉLOÏSE HÉLÈNE", "FRANÇOISE"};
        // The no-break space counts as a character but gives no place to break. The joined part
        // has 17 characters, and " QRS" would make 21, so the line breaks at the ordinary blank.
        QTest::newRow("no-break space holds")
            << QString("Abcdefghij%1Klmnop Qrs").arg(QChar(0xA0)) << 20
            << QStringList{QString("ABCDEFGHIJ%1KLMNOP").arg(QChar(0xA0)), "QRS"};
        // Empty or blank text gives no line at all, not one empty line, so a caller that loops
        // over the result draws nothing.
        QTest::newRow("empty") << "" << 20 << QStringList{};
        QTest::newRow("blank only") << " \t \n " << 20 << QStringList{};
    }

    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        // The text is upper-cased before it is wrapped, so the width counts the letters that will
        // be drawn: each ß already takes two places.
        QCOMPARE(Front4P::wrapped(text.toUpper(), width), lines);
    }

    void wrappingCountsCharactersNotUnits()
    {
        // 21 letters outside the basic plane: one per character, never split.
        QString word;
        // In UTF-16 each of these letters takes two units, 42 in all. A wrap that counted units
        // would break after 10 letters, and size() would give 40 for the first line, which is why
        // the length is taken from toUcs4().
        for (int k = 0; k < 21; ++k)
            word += QString::fromUcs4(U"\U0001D400");
        const QStringList lines = Front4P::wrapped(word, 20);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].toUcs4().size(), 20);
        QCOMPARE(lines[1], QString::fromUcs4(U"\U0001D400"));
    }

    void titleLine_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("line");
        // "Docteur | " takes 10 characters and "Professeur titulaire" 20, so the cut at 30 falls
        // exactly at the end of a word.
        QTest::newRow("titre and grade, 30 characters")
            << QByteArray(R"({"titre":"Docteur","grade":"Professeur titulaire de chaire","city":"Lyon"})")
            << "Docteur | Professeur titulaire";
        // The titre alone decides: when it is empty the grade is dropped as well and the city
        // takes the line, in the case it was stored in.
        QTest::newRow("no titre: the city, not upper-cased")
            << QByteArray(R"({"titre":"","grade":"Chef","city":"Lyon"})") << "Lyon";
        QTest::newRow("both empty") << QByteArray(R"({"titre":"","grade":"","city":""})") << "";
        QTest::newRow("null titre counts as empty")
            << QByteArray(R"({"titre":null,"city":"Lyon"})") << "Lyon";
        QTest::newRow("numbers as text")
            << QByteArray(R"({"titre":"Grade","grade":3,"city":"Lyon"})") << "Grade | 3";
        // The titre is tested without trimming, so one blank still counts as a value. It is
        // followed by " | ", which puts two blanks before the bar.
        QTest::newRow("blank titre is not empty")
            << QByteArray(R"({"titre":" ","grade":"A","city":"Lyon"})") << "  | A";
    }

    void titleLine()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, line);
        const Json record = Json::parse(row.constData());
        QCOMPARE(Front4P::titleLine(&record), line);
    }

    void participantFront()
    {
        const Json row = participant();
        badge::DrawContext context;
        context.event = eventRecord();
        // The footer image is 400 x 90 and is stretched to 2400 x 550, columns 55 to 2454 and rows
        // 2930 to 3479.
        context.images.footer = solid(kFooter, 400, 90);
        const QPoint slot(2445, 3477); // the last slot: every offset is relative
        const int x = slot.x(), y = slot.y();
        const QImage sheet = drawSheet({{slot, face(&row)}}, context);

        checkRect(sheet, x + 120, y + 1970, x + 969, y + 2819, kPhoto);
        checkRect(sheet, x + 55, y + 2930, x + 2454, y + 3479, kFooter);

        // Participant type: bold red capitals centred in the 2470-pixel band.
        const QVector<Ink> type = inkLines(sheet, QRect(x, y + 1660, 2470, 260), kRed);
        QVERIFY2(type.size() == 1, qPrintable(describe(type)));
        checkLine(type[0], m_bold160, y + 1670, -1, "INTERVENANT");
        QVERIFY2(qAbs(type[0].centre() - (x + 1235)) <= 8, qPrintable(describe(type)));

        // Names, title, country: left-aligned at x + 1010, the first name over
        // two lines one line height plus 10 pixels apart.
        const QVector<Ink> text = inkLines(sheet, QRect(x + 1000, y + 1960, 1460, 950), kPurple);
        QVERIFY2(text.size() == 6, qPrintable(describe(text)));
        const int pitch = qRound(m_arial100.ascent()) + 10;
        checkLine(text[0], m_arial100, y + 1970, x + 1010, "JEAN-BAPTISTE-");
        checkLine(text[1], m_arial100, y + 1970 + pitch, x + 1010, "EMMANUEL");
        checkLine(text[2], m_arial100, y + 2220, x + 1010, "DUPONT");
        // The title line, cut at 30 characters; its bar reaches past the capitals.
        QVERIFY(text[3].top >= y + 2500 && text[3].top <= capitals(m_arial100, y + 2500).first + 3);
        checkLine(text[3], m_arial100, -1, x + 1010, "Docteur | Professeur titulaire");
        // The country, upper-cased, its accent above the capitals.
        QVERIFY(text[4].top < capitals(m_arial100, y + 2700).first - 5);
        checkLine(text[4], m_arial100, -1, x + 1010, "CÔTE D'IVOIRE");
        checkLine(text[5], m_arial70, y + 2820, x + 2000, "#123");

        // Event block: the name wrapped at 33 characters over two lines 170
        // apart, each centred by itself; the logo; the code in red.
        const QVector<Ink> name = inkLines(sheet, QRect(x, y + 100, 2470, 440), kBlack);
        QVERIFY2(name.size() == 2, qPrintable(describe(name)));
        checkLine(name[0], m_arial120, y + 120, -1, "CONFERENCE INTERNATIONALE SUR LA");
        checkLine(name[1], m_arial120, y + 290, -1, "SECURITE DES ACCES 2025");
        for (const Ink &line : name)
            QVERIFY2(qAbs(line.centre() - (x + 1235)) <= 8, qPrintable(describe(name)));
        const QVector<Ink> code = inkLines(sheet, QRect(x + 880, y + 660, 1500, 200), kRed);
        QVERIFY2(code.size() == 1 && code[0].left - (x + 900) <= 20, qPrintable(describe(code)));
        // The date's blue (0, 0, 250) and the place's (0, 0, 255) are 5 levels apart, so a
        // tolerance of 3 keeps the two lines separate where the default of 40 would mix them.
        const QVector<Ink> date = inkLines(sheet, QRect(x + 880, y + 1140, 1500, 150), QColor(0, 0, 250), 3);
        QVERIFY2(date.size() == 1, qPrintable(describe(date)));
        const QVector<Ink> place = inkLines(sheet, QRect(x + 180, y + 1340, 2200, 150), QColor(0, 0, 255), 3);
        QVERIFY2(place.size() == 1 && place[0].left - (x + 200) <= 20, qPrintable(describe(place)));
    }

    void eventLogoAndHeader()
    {
        const Json row = participant();
        badge::DrawContext context;
        context.event = eventRecord();
        context.images.logo = solid(kLogo, 120, 120); // stretched to 600 x 600
        QImage sheet = drawSheet({{QPoint(0, 0), face(&row)}}, context);
        checkRect(sheet, 200, 650, 799, 1249, kLogo);

        // With a header image the top band is that image alone.
        context.images.header = solid(kHeader, 1000, 180);
        sheet = drawSheet({{QPoint(0, 0), face(&row)}}, context);
        checkRect(sheet, 55, 55, 2454, 1654, kHeader);
        QVERIFY(inkLines(sheet, QRect(0, 0, 2470, 1660), kLogo, 10).isEmpty());
        QVERIFY(inkLines(sheet, QRect(0, 0, 2470, 1660), kBlack, 10).isEmpty());
        // No footer image: the template shows there.
        QCOMPARE(sheet.pixel(1200, 3200), m_template.pixel(1200, 3200));
    }

    void longNamesAndEmptyValues()
    {
        Json row = participant();
        // A first name of blanks wraps to no lines. With the titre and city empty and the country
        // null, the title and country lines vanish too, although the row still has a grade. That
        // leaves two lines of last name and the number.
        row["firstname"] = "  ";
        row["lastname"] = "Anticonstitutionnellement"; // 25 letters
        row["titre"] = "";
        row["city"] = "";
        row["country"] = nullptr;
        badge::DrawContext context;
        context.event = eventRecord();
        const QImage sheet = drawSheet({{QPoint(2445, 0), face(&row)}}, context);
        const int x = 2445, y = 0;
        const QVector<Ink> text = inkLines(sheet, QRect(x + 1000, y + 1960, 1460, 950), kPurple);
        QVERIFY2(text.size() == 3, qPrintable(describe(text)));
        const int pitch = qRound(m_arial100.ascent()) + 10;
        // The last name keeps its place though the first name drew nothing.
        checkLine(text[0], m_arial100, y + 2220, x + 1010, "ANTICONSTITUTIONNELL");
        checkLine(text[1], m_arial100, y + 2220 + pitch, x + 1010, "EMENT");
        checkLine(text[2], m_arial70, y + 2820, x + 2000, "#123");
    }

    void freeFront_data()
    {
        QTest::addColumn<QString>("freeText");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << "Invité" << QStringList{"INVITÉ"};
        // A newline in the free text starts a new line, and each line is upper-cased and centred
        // by itself.
        QTest::newRow("each line centred") << "Invité\nvip" << QStringList{"INVITÉ", "VIP"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void freeFront()
    {
        QFETCH(QString, freeText);
        QFETCH(QStringList, lines);
        badge::DrawContext context;
        context.event = eventRecord();
        context.freeBadge = true;
        context.freeText = freeText;
        context.images.footer = solid(kFooter);
        const int x = 0, y = 3477;
        const QImage sheet = drawSheet({{QPoint(x, y), face(nullptr, 6)}}, context);

        // No photo, no participant field.
        QCOMPARE(sheet.pixel(x + 130, y + 1980), m_template.pixel(x + 130, y + 1980));
        // The ellipse from (x + 500, y + 2100) to (x + 1900, y + 2850).
        QCOMPARE(sheet.pixel(x + 510, y + 2475), kFree.rgb());
        QCOMPARE(sheet.pixel(x + 1200, y + 2110), kFree.rgb());
        QCOMPARE(sheet.pixel(x + 1890, y + 2475), kFree.rgb());
        QVERIFY(sheet.pixel(x + 495, y + 2475) != kFree.rgb());
        QVERIFY(sheet.pixel(x + 1200, y + 2095) != kFree.rgb());
        QVERIFY(sheet.pixel(x + 1905, y + 2475) != kFree.rgb());
        // Number 7 in white, centred on the ellipse's centre x + 1200.
        const QVector<Ink> number = inkLines(sheet, QRect(x + 1000, y + 2250, 400, 450), kWhite, 10);
        QVERIFY2(number.size() == 1, qPrintable(describe(number)));
        checkLine(number[0], m_bold400, y + 2250, -1, QString());
        QVERIFY2(qAbs(number[0].centre() - (x + 1200)) <= 10, qPrintable(describe(number)));
        // Free text above the ellipse, each line centred in the 2470 band.
        const QVector<Ink> text = inkLines(sheet, QRect(x, y + 1780, 2470, 300), kFree, 10);
        QVERIFY2(text.size() == lines.size(), qPrintable(describe(text)));
        for (int k = 0; k < lines.size(); ++k) {
            QVERIFY2(qAbs(text[k].centre() - (x + 1235)) <= 10, qPrintable(describe(text)));
            QVERIFY(qAbs(text[k].right + 1 - text[k].left - m_bold180.textLength(lines[k]).value()) <= 25);
        }
        // The footer is drawn in free mode too.
        checkRect(sheet, x + 55, y + 2930, x + 2454, y + 3479, kFooter);
    }

    void fourSlots()
    {
        // The four badges of a sheet, each in its quarter.
        QVector<Json> rows(4, participant());
        const QColor photos[] = {QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200),
                                 QColor(200, 200, 30)};
        QVector<QPair<QPoint, badge::Face>> faces;
        for (int k = 0; k < 4; ++k)
            faces.append({badge::frontSlot(4, (k + 1) % 4), face(&rows[k], k, photos[k])});
        badge::DrawContext context;
        context.event = eventRecord();
        context.images.header = solid(kHeader);
        context.images.footer = solid(kFooter);
        const QImage sheet = drawSheet(faces, context);
        const QPoint origins[] = {{0, 0}, {2445, 0}, {0, 3477}, {2445, 3477}};
        for (int k = 0; k < 4; ++k) {
            const int x = origins[k].x(), y = origins[k].y();
            QCOMPARE(faces[k].first, origins[k]);
            checkRect(sheet, x + 120, y + 1970, x + 969, y + 2819, photos[k]);
            checkRect(sheet, x + 55, y + 55, x + 2454, y + 1654, kHeader);
            // The footer's last row is y + 3479, while the slot below starts at y + 3477. They
            // overlap by three rows without harm, because the lower badge draws its header only
            // from its own y + 55.
            checkRect(sheet, x + 55, y + 2930, x + 2454, y + 3479, kFooter);
            QVERIFY(!inkLines(sheet, QRect(x + 1000, y + 1960, 1460, 300), kPurple).isEmpty());
        }
    }

    void printRunFourPerPage()
    {
        BadgeFixture fixture;
        BadgeFixture::Options options;
        // Five badges at four per page need two sheets, the second holding a single badge, so both
        // a full and a partly filled sheet are checked.
        options.participants = 5;
        QVERIFY2(fixture.start(options), qPrintable(fixture.errorString()));
        badge::RunInputs run = fixture.inputs();
        run.drawThreads = 4;
        badge::SelectionInputs selection;
        selection.rowCount = 5;
        selection.printAll = true;
        badge::OptionsInputs format;
        format.format4P = true;
        // Template 2 is the front background of this run; the rendered pages are compared with the
        // same file, badge4p2.jpg, further down.
        format.templateIndex = 2;

        // As the print action hands them to the run.
        const badge::Selection chosen = badge::f_selectionCustomer(selection);
        QVERIFY(chosen.isCustomer);
        const badge::Options options4P = badge::f_parametresBadge(format);
        QVERIFY(options4P.isSelectionBadge);
        run.PrintTrancheList = chosen.PrintTrancheList;
        run.BadgeTemplateIndex = options4P.BadgeTemplateIndex;
        run.nbreParPage = options4P.nbreParPage;
        run.freeBadge = selection.freeBadge;
        const badge::RunResult result = badge::runPrint(run);
        QVERIFY2(result.ok, qPrintable(result.message));
        QCOMPARE(result.message, QString::fromUtf8(badge::text::printed));
        // Each side ends as one joined file with a page per sheet. The numbered files of the
        // single sheets must be gone from the folder afterwards.
        QCOMPARE(result.frontFiles.size(), 1);
        QCOMPARE(result.backFiles.size(), 1);
        QCOMPARE(probe::pages(result.frontFiles[0]), 2);
        QCOMPARE(probe::pages(result.backFiles[0]), 2);
        QVERIFY(QDir(fixture.badgeFolder()).entryList({" badge-r-*", " badge-v-*"}, QDir::Files).isEmpty());
        // 100 pixels per inch: 4956 x 7009 pixels are 3568.32 x 5046.48 points.
        const QStringList size = probe::info(result.frontFiles[0], "Page size").split(' ');
        QVERIFY(size.size() >= 3 && qAbs(size[0].toDouble() - 3568.32) < 1 &&
                qAbs(size[2].toDouble() - 5046.48) < 1);

        // Rendered at a tenth of the sheet's resolution.
        QTemporaryDir out;
        // The page counts 100 pixels per inch, so 10 per inch gives a tenth: 4956 x 7009 comes out
        // as 496 x 701. The tool adds the page number to the given name.
        probe::run("pdftoppm", {"-r", "10", "-png", result.frontFiles[0], out.filePath("recto")});
        probe::run("pdftoppm", {"-r", "10", "-png", result.backFiles[0], out.filePath("verso")});
        const QImage recto1(out.filePath("recto-1.png")), recto2(out.filePath("recto-2.png"));
        const QImage verso1(out.filePath("verso-1.png"));
        QCOMPARE(recto1.size(), QSize(496, 701));
        QVERIFY(!verso1.isNull() && !recto2.isNull());

        // Each badge's header image spans its slot's x + 55 to x + 2455.
        // Turned over along the long edge, the back of the badge in the left
        // column lies behind it: its header at 4956 - (2445 + 2455) = 56.
        auto spans = [](const QImage &page, int row, const QImage &blank) {
            // A row of the page is compared with the same row of the blank template, so a run is
            // whatever was drawn on top, in any colour. The tolerance of 24 absorbs small
            // differences from compression and scaling.
            QVector<QPair<int, int>> runs;
            int start = -1;
            // The loop goes one column past the end, where drawn is false, so a run that touches
            // the right edge is closed as well.
            for (int x = 0; x <= page.width(); ++x) {
                const bool drawn =
                    x < page.width() && !near(page.pixel(x, row), QColor(blank.pixel(x, row)), 24);
                if (drawn && start < 0)
                    start = x;
                if (!drawn && start >= 0) {
                    // Runs of 50 pixels or fewer are dropped as noise; a header spans about 240 at
                    // this scale.
                    if (x - start > 50)
                        runs.append({start, x - 1});
                    start = -1;
                }
            }
            return runs;
        };
        QImage frontBlank, backBlank;
        QVERIFY(imaging::loadImage(ressources("Template/badge4p2.jpg"), &frontBlank));
        QVERIFY(imaging::loadImage(ressources("Template/badge4p0.jpg"), &backBlank));
        // The templates are shrunk to the rendered size first, because spans reads both images at
        // the same coordinates.
        frontBlank = frontBlank.scaled(recto1.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        backBlank = backBlank.scaled(verso1.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const int row = 12; // y = 120 on the sheet: inside the header band of the top slots
        const auto front = spans(recto1, row, frontBlank), back = spans(verso1, row, backBlank);
        QCOMPARE(front.size(), 2);
        QCOMPARE(back.size(), 2);
        for (int k = 0; k < 2; ++k) {
            // Turning the page over maps column x to 495 - x, which swaps a run's ends and
            // reverses the order of the runs, hence back[1 - k]. A back header at 250 to 489
            // becomes 6 to 245, which lies behind the front header that starts at 5.5.
            const auto mirrored =
                qMakePair(recto1.width() - 1 - back[1 - k].second, recto1.width() - 1 - back[1 - k].first);
            // The two headers begin at sheet columns 55 and 2445 + 55 = 2500, which are 5.5 and
            // 250 at a tenth.
            QVERIFY2(qAbs(front[k].first - 5.5) <= 2 || qAbs(front[k].first - 250) <= 2,
                     qPrintable(QString::number(front[k].first)));
            QVERIFY2(qAbs(front[k].first - mirrored.first) <= 2 &&
                         qAbs(front[k].second - mirrored.second) <= 2,
                     qPrintable(QString("front %1-%2, back turned over %3-%4")
                                    .arg(front[k].first)
                                    .arg(front[k].second)
                                    .arg(mirrored.first)
                                    .arg(mirrored.second)));
        }
        // The second sheet holds one badge, in the first slot.
        QCOMPARE(spans(recto2, row, frontBlank).size(), 1);
        // Row 362 is y = 3620 on the sheet, inside the header band of the lower slots, which
        // starts at 3477 + 55 = 3532. An empty row there means the lower half holds no badge.
        QVERIFY(spans(recto2, row + 350, frontBlank).isEmpty());

        // When this variable names a folder, larger renders of both files are kept there for
        // inspection by eye; the temporary folder is deleted when the test ends.
        if (qEnvironmentVariableIsSet("ZYV_KEEP_RENDER")) {
            const QString keep = qEnvironmentVariable("ZYV_KEEP_RENDER");
            probe::run("pdftoppm", {"-r", "15", "-png", result.frontFiles[0], keep + "/recto"});
            probe::run("pdftoppm", {"-r", "15", "-png", result.backFiles[0], keep + "/verso"});
        }
    }
};

// Besides starting the tests, the macro creates the application object that applicationDirPath()
// in ressources() needs.
QTEST_MAIN(tst_badgefront4p)
#include "tst_badgefront4p.moc"
