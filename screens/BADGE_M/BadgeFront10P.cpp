/*
 * Draws one badge front at a pixel origin: the top band, then either the participant's photo and
 * fields or the free text with its number. The fonts must be open before draw runs, which
 * makeFrontDrawer sees to. What is the same on each badge of a run is drawn while a
 * RasterPage::Shared object lives, and what depends on the face is drawn outside it. New drawing
 * calls must keep that split.
 */
#include "screens/BADGE_M/BadgeFront10P.h"

#include "modules/imaging/RasterPage.h"
#include "modules/imaging/TextRules.h"

namespace badge
{

namespace
{
const QColor kBlack(0, 0, 0), kRed(255, 0, 0), kBlue(0, 0, 250), kPurple(102, 0, 102), kFree(100, 0, 100),
    kWhite(255, 255, 255);
} // namespace

std::unique_ptr<FrontDrawer> makeFrontDrawer(int perPage, QString *error)
{
    // Callers check the format first: each value other than 4 gets the ten-per-page drawer.
    if (perPage == 4)
        return makeFourPerPageFront(error);
    auto drawer = std::make_unique<Front10P>();
    if (!drawer->open(error))
        return nullptr;
    return drawer;
}

bool Front10P::open(QString *error)
{
    const struct {
        RasterFont *font;
        const char *file;
        int size;
    } fonts[] = {{&m_arial24, "arial.ttf", 24}, {&m_arial30, "arial.ttf", 30},
                 {&m_arial18, "arial.ttf", 18}, {&m_arial20, "arial.ttf", 20},
                 {&m_arial25, "arial.ttf", 25}, {&m_alger30, "ALGER.TTF", 30},
                 {&m_alger60, "ALGER.TTF", 60}, {&m_arialbd120, "arialbd.ttf", 120}};
    // The first failure ends the loop, and makeFrontDrawer then drops the half-opened drawer.
    for (const auto &f : fonts) {
        *f.font = RasterFont::open(QString::fromLatin1(f.file), f.size, error);
        if (!f.font->isValid())
            return false;
    }
    return true;
}

bool Front10P::draw(RasterPage &page, QPoint origin, const Face &face, const DrawContext &context,
                    QString *error)
{
    Q_UNUSED(error);
    const int x = origin.x(), y = origin.y();
    {
        // makeStock runs draw with empty faces and keeps only the calls made under this object, so
        // nothing in this scope may read the face.
        const RasterPage::Shared shared(page);
        if (!context.images.header.isNull())
            page.paste(m_header.of(context.images.header, 660, 160), x, y);
        else
            eventBlock(page, x, y, context);
    }

    if (context.freeBadge) {
        freeBlock(page, x, y, face, context);
        // The band runs from y + 355 to y + 425, the badge's lower edge. A participant's photo
        // reaches y + 410 and would overlap it.
        if (!context.images.footer.isNull()) {
            const RasterPage::Shared shared(page);
            page.paste(m_footer.of(context.images.footer, 660, 70), x, y + 355);
        }
    } else {
        participantBlock(page, x, y, face);
    }
    return true;
}

void Front10P::eventBlock(RasterPage &page, int x, int y, const DrawContext &context)
{
    const nlohmann::ordered_json &ev = context.event;
    const QString name = fieldText(ev, "eventname");
    // A text that cannot be measured counts as 0 wide and starts at the middle of the band, x +
    // 330.
    page.text(centred(x, 660, m_arial24.textLength(name).value_or(0)), y + 10, name, m_arial24, kBlack);
    if (!context.images.logo.isNull())
        page.paste(m_logo.of(context.images.logo, 120, 120), x + 10, y + 45);
    page.text(x + 140, y + 50, fieldText(ev, "event"), m_arial30, kRed);
    page.text(x + 140, y + 90, fieldText(ev, "phone") + QStringLiteral(" | ") + fieldText(ev, "email"),
              m_arial18, kBlack);
    page.text(x + 140, y + 120, fieldText(ev, "city") + QStringLiteral(", ") + fieldText(ev, "country"),
              m_arial20, kBlack);
    page.text(x + 380, y + 150, fieldText(ev, "eventdate"), m_arial24, kBlue);
}

void Front10P::participantBlock(RasterPage &page, int x, int y, const Face &face)
{
    page.paste(face.picture, x + 10, y + 180, 220, 230);
    const nlohmann::ordered_json *row = face.row;
    const QString type = upperCut(fieldText(row, "custtype"), 24);
    // A type 301 pixels wide gives 49.5, cut to 49, and starts at x + 289. One wider than 400
    // starts left of x + 240.
    page.text(x + 240 + typeOffset(m_alger30.textLength(type).value_or(0)), y + 170, type, m_alger30, kRed);
    page.text(x + 240, y + 220, upperCut(fieldText(row, "lastname"), 26), m_arial25, kPurple);
    page.text(x + 240, y + 260, upperCut(fieldText(row, "firstname"), 26), m_arial25, kPurple);
    page.text(x + 240, y + 300, QStringLiteral("Mle : ") + upperCut(fieldText(row, "matricule"), 22),
              m_arial25, kPurple);
    page.text(x + 240, y + 340, upperCut(fieldText(row, "domaine"), 24), m_arial25, kPurple);
    page.text(x + 240, y + 380, upperCut(fieldText(row, "country"), 26), m_arial25, kPurple);
    page.text(x + 580, y + 390, QStringLiteral("# ") + fieldText(row, "custid"), m_arial18, kPurple);
}

void Front10P::freeBlock(RasterPage &page, int x, int y, const Face &face, const DrawContext &context)
{
    // The field is multi-line: each line is centred on its own.
    {
        const RasterPage::Shared shared(page);
        const QStringList lines = imaging::upperCased(context.freeText).split(QLatin1Char('\n'));
        const int pitch = RasterPage::linePitch(m_alger60, 4);
        for (int k = 0; k < lines.size(); ++k) {
            const qreal w = m_alger60.textLength(lines[k]).value_or(0);
            page.text(centred(x, 660, w), y + 170 + k * pitch, lines[k], m_alger60, kFree);
        }
        // Centred on x + 330 like the 660-pixel band, so the number drawn later falls in its
        // middle.
        page.ellipse(QRectF(QPointF(x + 140, y + 240), QPointF(x + 520, y + 350)), kFree);
    }
    // Widened before adding 1 so that the largest int does not overflow. Position 0 gives badge 1.
    const QString number = QString::number(qint64(face.position) + 1);
    page.text(centred(x, 660, m_arialbd120.textLength(number).value_or(0)), y + 230, number, m_arialbd120,
              kWhite);
}

} // namespace badge
