#pragma once
// The badge back, both formats: the event's second header image, the QR image
// (the participant's, or the default photo), contact lines, the number and
// the maker's credit block. Holds its fonts: one drawer per drawing thread.
#include "screens/BADGE_M/BadgeDrawing.h"

#include "modules/imaging/RasterFont.h"

#include <QPoint>
#include <QSize>

class RasterPage;

namespace badge
{

class BackDrawer
{
public:
    // Opens the fonts of the format; false with a French text on failure.
    bool open(int perPage, QString *error);

    // The size the QR image is stretched to (decoded at that size).
    QSize qrSize() const { return m_perPage == 4 ? QSize(1100, 1100) : QSize(240, 240); }
    // face.picture: the participant's QR image at any size (stretched
    // nearest-neighbour to qrSize()), or null for the default photo.
    void draw(RasterPage &page, QPoint origin, const Face &face, const DrawContext &context);

    static QString creditBlock(int perPage, const QString &phone, const QString &website);
    static QString numberText(const Face &face, bool freeBadge);

private:
    void draw10(RasterPage &page, int x, int y, const Face &face, const DrawContext &context);
    void draw4(RasterPage &page, int x, int y, const Face &face, const DrawContext &context);

    int m_perPage = 10;
    RasterFont m_contact, m_number, m_credit, m_cross;
    ScaledOnce m_header2, m_footer2, m_picture;
};

} // namespace badge
