/*
 * Draws the back of one badge at a given origin on a raster page, in a large layout for four per
 * page and a small one for ten. open() must succeed before draw(), because it fixes the layout and
 * loads the fonts that the layout uses. Inside the RasterPage::Shared scopes stands only what
 * depends on the context and the layout; whatever depends on the face is drawn outside them.
 */
#include "screens/BADGE_M/BadgeBack.h"

#include "modules/imaging/RasterPage.h"

namespace badge
{

namespace
{
const QColor kBlack(0, 0, 0);
} // namespace

// Each font is opened only if the one before it is valid, so the validity of the last answers for
// the whole chain and a failed step is not followed by another that could overwrite its error. Any
// count other than 4 gets the fonts of the small layout.
bool BackDrawer::open(int perPage, QString *error)
{
    m_perPage = perPage;
    if (perPage == 4) {
        m_number = RasterFont::open(QStringLiteral("arial.ttf"), 140, error);
        m_credit = m_number.isValid() ? m_number.withSize(60, error) : RasterFont();
        m_cross =
            m_credit.isValid() ? RasterFont::open(QStringLiteral("arialbd.ttf"), 100, error) : RasterFont();
        return m_cross.isValid();
    }
    // Only this layout prints phone and email, so only here is the contact font loaded.
    m_contact = RasterFont::open(QStringLiteral("arial.ttf"), 17, error);
    m_number = m_contact.isValid() ? m_contact.withSize(30, error) : RasterFont();
    m_credit = m_number.isValid() ? m_number.withSize(15, error) : RasterFont();
    return m_credit.isValid();
}

QString BackDrawer::creditBlock(int perPage, const QString &phone, const QString &website)
{
    // Both %1 marks take the phone. The two-argument arg() replaces in a single pass, so a percent
    // mark inside the phone number is not taken for a placeholder.
    if (perPage == 4)
        return QStringLiteral("Conception: TAMVERO ZYV\nTel: %1\nWhatsApp: %1\nInfo: %2").arg(phone, website);
    return QStringLiteral("Conception: TAMVERO ZYV\nTel & Whats.: %1\nInfo: %2").arg(phone, website);
}

QString BackDrawer::numberText(const Face &face, bool freeBadge)
{
    // Position 0 prints "1", while an ordinary badge with custid 152 prints "# 152". The position
    // is widened before adding 1, so the largest int does not overflow.
    if (freeBadge)
        return QString::number(qint64(face.position) + 1);
    return QStringLiteral("# ") + fieldText(face.row, "custid");
}

void BackDrawer::draw(RasterPage &page, QPoint origin, const Face &face, const DrawContext &context)
{
    if (m_perPage == 4)
        draw4(page, origin.x(), origin.y(), face, context);
    else
        draw10(page, origin.x(), origin.y(), face, context);
}

void BackDrawer::draw10(RasterPage &page, int x, int y, const Face &face, const DrawContext &context)
{
    if (!context.images.header2.isNull()) {
        const RasterPage::Shared shared(page);
        page.paste(m_header2.of(context.images.header2, 660, 160), x, y);
    }
    if (!context.freeBadge) {
        // The QR image's modules stay sharp squares; the default photo is
        // stretched smoothly, once.
        if (face.picture.isNull())
            page.paste(m_picture.of(context.defaultPhoto, 240, 240), x + 30, y + 165);
        else
            page.pasteSharp(face.picture, x + 30, y + 165, 240, 240);
        page.text(x + 270, y + 200, QStringLiteral("Tel : ") + fieldText(face.row, "phone"), m_contact,
                  kBlack);
        page.text(x + 270, y + 230, QStringLiteral("Email : ") + fieldText(face.row, "email"), m_contact,
                  kBlack);
    }
    page.text(x + 270, y + 270, numberText(face, context.freeBadge), m_number, kBlack);
    const RasterPage::Shared shared(page);
    page.multilineText(x + 440, y + 300, creditBlock(10, context.makerPhone, context.makerWebsite), m_credit,
                       kBlack, 5);
    // The footer covers y + 355 to y + 425 and would run over the picture, which spans y + 165 to
    // y + 405. It is therefore kept to free badges, which have no picture in this layout.
    if (context.freeBadge && !context.images.footer2.isNull())
        page.paste(m_footer2.of(context.images.footer2, 660, 70), x, y + 355);
}

void BackDrawer::draw4(RasterPage &page, int x, int y, const Face &face, const DrawContext &context)
{
    {
        const RasterPage::Shared shared(page);
        if (!context.images.header2.isNull())
            page.paste(m_header2.of(context.images.header2, 2400, 1600), x + 55, y + 55);
        // Drawn after the header, whose top edge is also at y + 55; the other way round the header
        // would cover it.
        page.text(x + 1205, y + 55, QStringLiteral("X"), m_cross, kBlack);
    }
    // The same photo is drawn in the first two cases, but only on a free badge is it certain for
    // every face. Otherwise it depends on whether this face has a picture, so it stays outside the
    // shared scope.
    if (context.freeBadge) {
        const RasterPage::Shared shared(page);
        page.paste(m_picture.of(context.defaultPhoto, 1100, 1100), x + 220, y + 1750);
    } else if (face.picture.isNull()) {
        page.paste(m_picture.of(context.defaultPhoto, 1100, 1100), x + 220, y + 1750);
    } else {
        page.pasteSharp(face.picture, x + 220, y + 1750, 1100, 1100);
    }
    page.text(x + 1700, y + 1800, numberText(face, context.freeBadge), m_number, kBlack);
    // A new scope is needed because the number above belongs to one face and had to be drawn
    // between the two.
    const RasterPage::Shared shared(page);
    page.multilineText(x + 1580, y + 3050, creditBlock(4, context.makerPhone, context.makerWebsite), m_credit,
                       kBlack, 30);
}

} // namespace badge
