// Sheet geometry, file numbering, text rules, and pixel probes on sheets
// drawn in memory (before any PDF encoding).
#include "modules/imaging/RasterPage.h"
#include "screens/BADGE_M/BadgeBack.h"
#include "screens/BADGE_M/BadgeFront10P.h"
#include "screens/BADGE_M/BadgeSheetLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace badge;
using Json = nlohmann::ordered_json;

namespace
{

// The colours are flat and differ from one another and from the text colours probed below, so an
// exact match tells which image a pixel came from. kPhoto is 5 levels from the date's blue (0, 0,
// 250), which is enough because count compares exactly.
const QColor kHeader(10, 200, 30), kFooter(230, 120, 10), kPhoto(0, 0, 255), kLogo(0, 180, 180),
    kDefault(200, 100, 0);

// One flat colour survives scaling unchanged, so a stretched image can still be counted pixel by
// pixel. The default 64 x 48 fits none of the places on a badge: a footer that fills 660 x 70 has
// been stretched without keeping its proportions.
QImage solid(const QColor &c, int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The tests draw on plain white instead of a template, so a pixel no drawing step touched is
// exactly white and empty areas can be checked by equality.
QImage whiteSheet(int perPage)
{
    QImage img(sheetSize(perPage), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QColor at(const QImage &img, int x, int y)
{
    return QColor(img.pixel(x, y));
}

// Pixels of a colour within a box.
int count(const QImage &img, const QRect &box, const QColor &c)
{
    // The loops include bottom() and right(), which QRect defines as top + height - 1 and left +
    // width - 1. Blended pixels at the edges of letters do not match, so text is checked with a
    // lower bound and solid images with their full area. The box must lie inside the image.
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += img.pixel(x, y) == c.rgb() ? 1 : 0;
    return n;
}

// The values exercise the text rules: a first name of 36 characters, an ß that becomes two
// letters, a null field and a custid stored as a number.
Json participant()
{
    return Json{{"event", "EVT2025"},        {"custid", 123},
                {"custtype", "intervenant"}, {"firstname", "Marie-Madeleine Bernadette Joséphine"},
                {"lastname", "Straße"},      {"matricule", nullptr},
                {"domaine", "Sciences"},     {"country", "Côte d'Ivoire"},
                {"phone", "+225 07"},        {"email", "a@b.ci"}};
}

// No header, footer or logo is set here. Each test adds the images it is about, so whatever else
// appears on the sheet comes from text, photo or fallback.
DrawContext context(bool free)
{
    DrawContext c;
    c.event =
        Json{{"event", "EVT2025"}, {"eventname", "Congrès"}, {"eventlogo", "logo.png"},  {"phone", nullptr},
             {"email", "x@y.ci"},  {"city", "Abidjan"},      {"eventdate", "12-06-2025"}};
    c.freeBadge = free;
    c.freeText = QStringLiteral("Invité");
    c.defaultPhoto = solid(kDefault);
    c.makerPhone = QStringLiteral("+33 6 00 00 00 00");
    c.makerWebsite = QStringLiteral("www.tamvero.com");
    return c;
}

} // namespace

// Qt Test runs the private slots in order and feeds each _data slot's rows to the slot of the same
// name. The tests share no fields: each drawing test opens its own drawer, draws on its own white
// sheet and then probes page.image().
class TestBadgeDraw : public QObject
{
    Q_OBJECT

private slots:
    void slotOrigins_data();
    void slotOrigins();
    void sheetPlans();
    void freeNames();
    void textRules();
    void frontHeaderAndPhoto();
    void frontEventBlockWithoutHeader();
    void frontNamesInEveryScript_data();
    void frontNamesInEveryScript();
    void freeFront();
    void backQrAndDefault();
    void backFree();
    void backFourPerPage();
};

// Positions count from 1 along the rows, odd ones on the left of a front sheet, and 0 is the last
// slot, as (index + 1) % perPage gives. Position 11 wraps round to 1. The ten-per-page rows are
// not evenly spaced (36, 494, 958, 1419, 1881), so the origins are written out rather than
// computed.
void TestBadgeDraw::slotOrigins_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("position");
    QTest::addColumn<QPoint>("front");
    QTest::addColumn<QPoint>("back");
    QTest::newRow("10: 1") << 10 << 1 << QPoint(108, 36) << QPoint(883, 36);
    QTest::newRow("10: 2") << 10 << 2 << QPoint(883, 36) << QPoint(108, 36);
    QTest::newRow("10: 3") << 10 << 3 << QPoint(108, 494) << QPoint(883, 494);
    QTest::newRow("10: 6") << 10 << 6 << QPoint(883, 958) << QPoint(108, 958);
    QTest::newRow("10: 7") << 10 << 7 << QPoint(108, 1419) << QPoint(883, 1419);
    QTest::newRow("10: 9") << 10 << 9 << QPoint(108, 1881) << QPoint(883, 1881);
    QTest::newRow("10: 0 (tenth)") << 10 << 0 << QPoint(883, 1881) << QPoint(108, 1881);
    QTest::newRow("10: 11th badge") << 10 << 11 << QPoint(108, 36) << QPoint(883, 36);
    QTest::newRow("4: 1") << 4 << 1 << QPoint(0, 0) << QPoint(2445, 0);
    QTest::newRow("4: 2") << 4 << 2 << QPoint(2445, 0) << QPoint(0, 0);
    QTest::newRow("4: 3") << 4 << 3 << QPoint(0, 3477) << QPoint(2445, 3477);
    QTest::newRow("4: 0") << 4 << 0 << QPoint(2445, 3477) << QPoint(0, 3477);
}

void TestBadgeDraw::slotOrigins()
{
    QFETCH(int, perPage);
    QFETCH(int, position);
    QFETCH(QPoint, front);
    QFETCH(QPoint, back);
    QCOMPARE(frontSlot(perPage, position), front);
    QCOMPARE(backSlot(perPage, position), back);
    // Duplex: a back lies behind its front when the sheet is turned over
    // its long edge, so its slot mirrors the front's across the sheet's
    // middle (to 3 pixels in the ten-per-page format, whose margins are 108
    // and 111 pixels).
    const int width = sheetSize(perPage).width();
    // 2511 is 4956 - 2445, the width right of the second column's origin, so the four-per-page
    // mirror is exact: 4956 - 0 - 2511 = 2445. With ten, 1654 - 108 - 660 = 886 against a back
    // slot at 883, which uses up the 3 pixels allowed.
    const int badgeWidth = perPage == 10 ? 660 : 2511;
    QVERIFY(qAbs((width - front.x() - badgeWidth) - back.x()) <= 3);
}

void TestBadgeDraw::sheetPlans()
{
    // A plan holds zero-based badge indices, one inner vector per sheet, and the indices run on
    // from sheet to sheet: the eleventh badge is index 10, alone on the second sheet. The last
    // sheet is not padded, and zero badges give no sheet rather than an empty one.
    QCOMPARE(planSheets(1, 10).sheets, (std::vector<std::vector<int>>{{0}}));
    QCOMPARE(planSheets(10, 10).sheets.size(), size_t(1));
    QCOMPARE(planSheets(10, 10).sheets[0].size(), size_t(10));
    const SheetPlan eleven = planSheets(11, 10);
    QCOMPARE(eleven.sheets.size(), size_t(2));
    QCOMPARE(eleven.sheets[1], std::vector<int>{10});
    QCOMPARE(planSheets(5, 4).sheets[1], std::vector<int>{4});
    QVERIFY(planSheets(0, 10).sheets.empty());
    QCOMPARE(sheetSize(10), QSize(1654, 2340));
    QCOMPARE(sheetSize(4), QSize(4956, 7009));
    QCOMPARE(templateRelativePath(10, 3), QStringLiteral("ressources/Template/badge10p3.jpg"));
    QCOMPARE(templateRelativePath(4, 0), QStringLiteral("ressources/Template/badge4p0.jpg"));

    QStringList paths;
    // 26 paths are one more than a lot holds, so the split must give 25 and then 1. The last path,
    // "25", shows that the order is kept and that the remainder is not lost.
    for (int i = 0; i < 26; ++i)
        paths << QString::number(i);
    const auto parts = lots(paths);
    QCOMPARE(parts.size(), size_t(2));
    QCOMPARE(parts[0].size(), 25);
    QCOMPARE(parts[1], QStringList{"25"});
}

void TestBadgeDraw::freeNames()
{
    QTemporaryDir dir;
    // The temporary QFile closes at the end of the statement and leaves an empty file behind,
    // which is enough to take number 1. The blank at the start of the name belongs to the stem.
    QFile(dir.filePath(" badge-r-1.pdf")).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir(" badge-r-3.pdf"); // a folder takes the number too
    // Asking for a name does not create the file: number 2 is offered here and again by freePaths
    // below, which then skips the folder at 3 and goes on with 4 and 5.
    QCOMPARE(firstFreePath(dir.path(), frontSheetStem), dir.filePath(" badge-r-2.pdf"));
    QCOMPARE(freePaths(dir.path(), frontSheetStem, 3),
             (QStringList{dir.filePath(" badge-r-2.pdf"), dir.filePath(" badge-r-4.pdf"),
                          dir.filePath(" badge-r-5.pdf")}));
    // Each stem is numbered by itself, so the front files present do not push this one past 1.
    QCOMPARE(firstFreePath(dir.path(), backJoinedStem), dir.filePath(" badge-verso-1.pdf"));
}

void TestBadgeDraw::textRules()
{
    // The cut counts characters and ignores words. Here 26 falls just after BERNADETTE, while 24
    // in the next case stops inside a word, at the D of "de". A blank at the cut is kept, as the
    // 26th character after CENTRAFRICAINE shows.
    QCOMPARE(upperCut("Marie-Madeleine Bernadette Joséphine", 26),
             QStringLiteral("MARIE-MADELEINE BERNADETTE"));
    QCOMPARE(upperCut("Sciences et techniques de la communication", 24),
             QStringLiteral("SCIENCES ET TECHNIQUES D"));
    QCOMPARE(upperCut("République centrafricaine du Nord", 26), QStringLiteral("RÉPUBLIQUE CENTRAFRICAINE "));
    QCOMPARE(upperCut("straße", 26), QStringLiteral("STRASSE"));
    QCOMPARE(upperCut("ßa", 1), QStringLiteral("S")); // cut after upper-casing
    // A character outside the basic plane counts as one and is never split.
    QCOMPARE(upperCut(QString::fromUtf8("a😀b"), 2), QString::fromUtf8("A😀"));
    // The expected values fit half of (400 - width), rounded toward zero: (400 - 410.5) / 2 =
    // -5.25 gives -5, and (400 - 401) / 2 = -0.5 gives 0, not -1. Text wider than 400 pixels moves
    // left instead of being clamped.
    QCOMPARE(Front10P::typeOffset(410.5), -5);
    QCOMPARE(Front10P::typeOffset(300), 50);
    QCOMPARE(Front10P::typeOffset(401), 0);
    // Centring keeps fractions and accepts text wider than its box: 108 + (660 - 700) / 2 = 88
    // starts left of the box, and 108 + (660 - 61) / 2 = 407.5 is not rounded.
    QCOMPARE(Front10P::centred(108, 660, 700), 88.0);
    QCOMPARE(Front10P::centred(108, 660, 61), 407.5);

    const Json row{{"custid", 123}, {"n", nullptr}, {"f", 12.0}};
    QCOMPARE(fieldText(row, "custid"), QStringLiteral("123"));
    // Null, a missing key and a null in place of the whole row all read as empty text, so callers
    // need no check of their own. A whole number stored as a double loses its decimals.
    QCOMPARE(fieldText(row, "n"), QString());
    QCOMPARE(fieldText(row, "missing"), QString());
    QCOMPARE(fieldText(row, "f"), QStringLiteral("12"));
    QCOMPARE(fieldText(nullptr, "custid"), QString());

    Face face;
    face.position = 4;
    // Face holds a pointer to the row, not the row itself, so the Json must outlive every use of
    // the face.
    face.row = &row;
    // A free badge shows its running number, the zero-based position plus one (4 gives 5); a
    // participant badge shows the custid and ignores the position.
    QCOMPARE(BackDrawer::numberText(face, true), QStringLiteral("5"));
    QCOMPARE(BackDrawer::numberText(face, false), QStringLiteral("# 123"));
    QCOMPARE(BackDrawer::creditBlock(10, "+1", "w.x"),
             QStringLiteral("Conception: TAMVERO ZYV\nTel & Whats.: +1\nInfo: w.x"));
    QCOMPARE(BackDrawer::creditBlock(4, "+1", "w.x"),
             QStringLiteral("Conception: TAMVERO ZYV\nTel: +1\nWhatsApp: +1\nInfo: w.x"));
}

void TestBadgeDraw::frontHeaderAndPhoto()
{
    Front10P front;
    QString error;
    QVERIFY2(front.open(&error), qPrintable(error));
    DrawContext c = context(false);
    c.images.header = solid(kHeader, 100, 30);
    c.images.footer = solid(kFooter);
    const Json row = participant();
    Face face;
    face.row = &row;
    face.picture = solid(kPhoto, 220, 230);
    RasterPage page(whiteSheet(10));
    // Slot 3 is at (108, 494), away from the sheet's edges, so the one-pixel strips probed around
    // the header stay inside the image.
    const QPoint o = frontSlot(10, 3);
    QVERIFY(front.draw(page, o, face, c, &error));
    const QImage img = page.image();
    const int x = o.x(), y = o.y();

    // The header, 660 x 160 at the slot origin, and nothing of it outside.
    QCOMPARE(count(img, QRect(x, y, 660, 160), kHeader), 660 * 160);
    QCOMPARE(count(img, QRect(x - 1, y - 1, 662, 1), kHeader), 0);
    QCOMPARE(count(img, QRect(x - 1, y, 1, 160), kHeader), 0);
    QCOMPARE(count(img, QRect(x + 660, y, 1, 160), kHeader), 0);
    QCOMPARE(count(img, QRect(x, y + 160, 660, 1), kHeader), 0);
    // The photo, 220 x 230 at (x + 10, y + 180).
    QCOMPARE(count(img, QRect(x + 10, y + 180, 220, 230), kPhoto), 220 * 230);
    QCOMPARE(count(img, QRect(x + 9, y + 180, 1, 230), kPhoto), 0);
    QCOMPARE(count(img, QRect(x + 230, y + 180, 1, 230), kPhoto), 0);
    QCOMPARE(count(img, QRect(x + 10, y + 410, 220, 1), kPhoto), 0);
    // A participant badge never shows the footer, even when the event has one.
    QCOMPARE(count(img, QRect(x, y + 355, 660, 70), kFooter), 0);
    // Participant type in red, purple texts, centred type starting right of x + 240.
    QVERIFY(count(img, QRect(x + 240, y + 170, 400, 45), QColor(255, 0, 0)) > 50);
    QVERIFY(count(img, QRect(x + 240, y + 220, 400, 190), QColor(102, 0, 102)) > 200);
    // Nothing of this badge reaches another slot.
    QCOMPARE(count(img, QRect(frontSlot(10, 4), QSize(660, 425)), Qt::white), 660 * 425);
}

void TestBadgeDraw::frontEventBlockWithoutHeader()
{
    Front10P front;
    QString error;
    QVERIFY2(front.open(&error), qPrintable(error));
    DrawContext c = context(false);
    // With no header image set, the drawer fills the top of the badge with the event's own data:
    // logo, code, date and name. The logo is supplied at its drawn size, 120 x 120.
    c.images.logo = solid(kLogo, 120, 120);
    const Json row = participant();
    Face face;
    face.row = &row;
    face.picture = solid(kPhoto);
    RasterPage page(whiteSheet(10));
    const QPoint o = frontSlot(10, 1);
    QVERIFY(front.draw(page, o, face, c, &error));
    const QImage img = page.image();
    const int x = o.x(), y = o.y();
    QCOMPARE(count(img, QRect(x + 10, y + 45, 120, 120), kLogo), 120 * 120);
    QVERIFY(count(img, QRect(x + 140, y + 50, 300, 35), QColor(255, 0, 0)) > 50);  // event code
    QVERIFY(count(img, QRect(x + 380, y + 150, 280, 30), QColor(0, 0, 250)) > 30); // date
    QVERIFY(count(img, QRect(x, y + 10, 660, 28), Qt::black) > 30);                // event name
    // A null phone draws as empty text: the line starts with the separator.
    QCOMPARE(count(img, QRect(x + 140, y + 90, 4, 20), Qt::black), 0);
}

// Two names of as many characters in one script: drawn with the glyphs of
// their characters they differ; drawn as missing-glyph boxes they would not.
void TestBadgeDraw::frontNamesInEveryScript_data()
{
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("other");
    // Here and in the emoji row the names differ in the last character alone, so a difference in
    // pixels must come from that symbol and not from the Latin letters before it.
    QTest::newRow("stars") << QStringLiteral("STAR★") << QStringLiteral("STAR☆");
    QTest::newRow("emoji") << QStringLiteral("SMILE😀") << QStringLiteral("SMILE👍");
    QTest::newRow("chinese") << QStringLiteral("王小明") << QStringLiteral("张大伟");
    QTest::newRow("arabic") << QStringLiteral("محمد") << QStringLiteral("مريم");
    QTest::newRow("devanagari") << QStringLiteral("राम") << QStringLiteral("काम");
}

void TestBadgeDraw::frontNamesInEveryScript()
{
    QFETCH(QString, one);
    QFETCH(QString, other);
    Front10P front;
    QString error;
    QVERIFY2(front.open(&error), qPrintable(error));
    const DrawContext c = context(false);
    auto drawn = [&](const QString &name) {
        Json row = participant();
        row["lastname"] = name.toStdString();
        row["country"] = name.toStdString();
        Face face;
        face.row = &row;
        face.picture = solid(kPhoto, 220, 230);
        RasterPage page(whiteSheet(10));
        const QPoint o = frontSlot(10, 0);
        // A QVERIFY cannot be used here, because it returns without a value and this lambda
        // returns an image. A null image marks the failure and the caller reports the text left in
        // error.
        if (!front.draw(page, o, face, c, &error))
            return QImage();
        // The strip runs from x + 240 to the badge's right edge at x + 660. The two drawings
        // differ in last name and country alone, so any difference inside it comes from those.
        return page.image().copy(o.x() + 240, o.y() + 215, 420, 40);
    };
    const QImage a = drawn(one), b = drawn(other);
    QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(error));
    QVERIFY(a != b);
    // If the first name drew nothing and the second did, the images would still differ; this makes
    // sure the first left ink too.
    QVERIFY(count(a, a.rect(), Qt::white) < a.width() * a.height());
}

void TestBadgeDraw::freeFront()
{
    Front10P front;
    QString error;
    QVERIFY2(front.open(&error), qPrintable(error));
    DrawContext c = context(true);
    c.images.header = solid(kHeader);
    c.images.footer = solid(kFooter);
    Face face;
    face.position = 6; // badge number 7
    RasterPage page(whiteSheet(10));
    // The slot and the position are independent: the caller chooses the place on the sheet, and
    // position 6 only sets the number shown.
    const QPoint o = frontSlot(10, 2);
    QVERIFY(front.draw(page, o, face, c, &error));
    const QImage img = page.image();
    const int x = o.x(), y = o.y();
    const QColor fill(100, 0, 100);
    // The ellipse inside its box from (x + 140, y + 240) to (x + 520, y + 350).
    QCOMPARE(at(img, x + 180, y + 295), fill);
    QCOMPARE(at(img, x + 480, y + 295), fill);
    QCOMPARE(at(img, x + 330, y + 243), fill);
    QCOMPARE(at(img, x + 142, y + 242), QColor(Qt::white)); // box corner, outside the ellipse
    QCOMPARE(count(img, QRect(x + 100, y + 240, 39, 110), fill), 0);
    // The white number, centred on x + 330.
    const int white = count(img, QRect(x + 290, y + 250, 80, 95), Qt::white);
    QVERIFY(white > 300);
    QCOMPARE(count(img, QRect(x + 200, y + 280, 60, 30), Qt::white), 0);
    // No photo; the footer 660 x 70 at (x, y + 355).
    QCOMPARE(count(img, QRect(x + 10, y + 180, 220, 50), kPhoto), 0);
    QCOMPARE(count(img, QRect(x, y + 355, 660, 70), kFooter), 660 * 70);
    QCOMPARE(count(img, QRect(x, y + 354, 660, 1), kFooter), 0);
}

void TestBadgeDraw::backQrAndDefault()
{
    BackDrawer back;
    QString error;
    QVERIFY2(back.open(10, &error), qPrintable(error));
    QCOMPARE(back.qrSize(), QSize(240, 240));
    DrawContext c = context(false);
    c.images.header2 = solid(kHeader);
    c.images.footer2 = solid(kFooter);
    const Json row = participant();
    // The QR image is solid black at exactly qrSize(), so the place it fills can be counted in
    // full.
    QImage qr(240, 240, QImage::Format_RGB32);
    qr.fill(Qt::black);
    RasterPage page(whiteSheet(10));
    Face face;
    face.row = &row;
    face.picture = qr;
    const QPoint first = backSlot(10, 1), second = backSlot(10, 2);
    back.draw(page, first, face, c);
    face.picture = QImage(); // missing QR image: the default photo
    back.draw(page, second, face, c);
    const QImage img = page.image();

    int x = first.x(), y = first.y();
    QCOMPARE(count(img, QRect(x, y, 660, 160), kHeader), 660 * 160);
    QCOMPARE(count(img, QRect(x + 30, y + 165, 240, 240), Qt::black), 240 * 240);
    QCOMPARE(count(img, QRect(x + 29, y + 165, 1, 240), Qt::black), 0);
    // Only the first 30 rows are checked on this side, because the black contact lines start at
    // the same x a little lower, from about y + 200.
    QCOMPARE(count(img, QRect(x + 270, y + 165, 1, 30), Qt::black), 0);
    QVERIFY(count(img, QRect(x + 270, y + 200, 380, 60), Qt::black) > 100); // Tel and Email lines
    QVERIFY(count(img, QRect(x + 440, y + 300, 220, 60), Qt::black) > 100); // credit block
    QCOMPARE(count(img, QRect(x, y + 355, 660, 70), kFooter), 0);           // participant: no footer

    x = second.x(), y = second.y();
    QCOMPARE(count(img, QRect(x + 30, y + 165, 240, 240), kDefault), 240 * 240);
}

void TestBadgeDraw::backFree()
{
    BackDrawer back;
    QString error;
    QVERIFY(back.open(10, &error));
    DrawContext c = context(true);
    c.images.footer2 = solid(kFooter);
    RasterPage page(whiteSheet(10));
    Face face;
    // The number runs on over the sheets of a job: index 41 prints as 42 although it sits in the
    // first slot here.
    face.position = 41;
    const QPoint o = backSlot(10, 1);
    back.draw(page, o, face, c);
    const QImage img = page.image();
    const int x = o.x(), y = o.y();
    QCOMPARE(count(img, QRect(x, y, 660, 160), kHeader), 0); // no header image given
    // A free badge with ten per page leaves the QR place empty even though the face has no picture
    // and the context has a default photo; a participant badge falls back to that photo.
    QCOMPARE(count(img, QRect(x + 30, y + 165, 240, 240), kDefault), 0);
    QCOMPARE(count(img, QRect(x + 270, y + 195, 380, 70), Qt::black), 0);  // no Tel / Email
    QVERIFY(count(img, QRect(x + 270, y + 270, 100, 40), Qt::black) > 50); // "42"
    QCOMPARE(count(img, QRect(x, y + 355, 660, 70), kFooter), 660 * 70);
}

void TestBadgeDraw::backFourPerPage()
{
    BackDrawer back;
    QString error;
    QVERIFY(back.open(4, &error));
    QCOMPARE(back.qrSize(), QSize(1100, 1100));
    DrawContext c = context(true);
    RasterPage page(whiteSheet(4));
    Face face;
    face.position = 0;
    // In this format the caller hands over the default photo as the picture. It is 64 x 48 and
    // gets stretched to the 1100 x 1100 that qrSize() reports.
    face.picture = c.defaultPhoto;
    const QPoint o = backSlot(4, 1);
    back.draw(page, o, face, c);
    const QImage img = page.image();
    const int x = o.x(), y = o.y();
    // Free badge, four per page: the default photo fills the QR place; the
    // "X" is drawn without a header image.
    QCOMPARE(count(img, QRect(x + 220, y + 1750, 1100, 1100), kDefault), 1100 * 1100);
    QVERIFY(count(img, QRect(x + 1205, y + 55, 90, 100), Qt::black) > 500);
    QVERIFY(count(img, QRect(x + 1580, y + 3050, 700, 300), Qt::black) > 1000);
}

QTEST_MAIN(TestBadgeDraw)
#include "tst_badgedraw.moc"
