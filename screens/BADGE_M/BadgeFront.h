#pragma once
// Drawing of one badge front in its slot; one implementation per format.
// A drawer holds its fonts, so it belongs to the thread that made it: each
// sheet being drawn makes its own.
#include "screens/BADGE_M/BadgeDrawing.h"

#include <QPoint>
#include <QSize>

#include <memory>

class RasterPage;

namespace badge
{

class FrontDrawer
{
public:
    virtual ~FrontDrawer() = default;
    // The size the participant photo is stretched to (decoded at that size).
    virtual QSize photoSize() const = 0;
    // The size the event logo is pasted at (decoded once per run at that size).
    virtual QSize logoSize() const = 0;
    // Draws into the page only; false with a French text on failure.
    virtual bool draw(RasterPage &page, QPoint origin, const Face &face, const DrawContext &context,
                      QString *error) = 0;
};

// The drawer of a format (10 or 4 per page), its fonts opened; null with a
// French text when a font cannot be opened or the format has none.
std::unique_ptr<FrontDrawer> makeFrontDrawer(int perPage, QString *error);

// The four-per-page front (defined in BadgeFront4P.cpp).
std::unique_ptr<FrontDrawer> makeFourPerPageFront(QString *error);

} // namespace badge
