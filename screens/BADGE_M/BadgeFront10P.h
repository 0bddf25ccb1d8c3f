#pragma once
// The ten-per-page badge front: 660 x 425 pixels from its slot origin; a top
// band (the event's header image, or the event block), a middle band (the
// participant block, or a free text and a number in an ellipse) and, for free
// badges, the event's footer image.
#include "screens/BADGE_M/BadgeFront.h"

#include "modules/imaging/RasterFont.h"

namespace badge
{

class Front10P : public FrontDrawer
{
public:
    // Opens the fonts; false with a French text when one cannot be opened.
    bool open(QString *error);

    QSize photoSize() const override { return QSize(220, 230); }
    QSize logoSize() const override { return QSize(120, 120); }
    bool draw(RasterPage &page, QPoint origin, const Face &face, const DrawContext &context,
              QString *error) override;

    // Left end of a text centred in a band of `band` pixels starting at `left`
    // (exact division; a wider text starts left of the band).
    static qreal centred(qreal left, qreal band, qreal width) { return left + (band - width) / 2; }
    // Left end of the participant type: (400 - w) / 2 cut toward zero.
    static int typeOffset(qreal width) { return int((400 - width) / 2); }

private:
    void eventBlock(RasterPage &page, int x, int y, const DrawContext &context);
    void participantBlock(RasterPage &page, int x, int y, const Face &face);
    void freeBlock(RasterPage &page, int x, int y, const Face &face, const DrawContext &context);

    RasterFont m_arial24, m_arial30, m_arial18, m_arial20, m_arial25, m_alger30, m_alger60, m_arialbd120;
    ScaledOnce m_header, m_footer, m_logo;
};

} // namespace badge
