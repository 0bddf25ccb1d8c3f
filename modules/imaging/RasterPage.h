#pragma once
// A raster page and its drawing context: texts placed by the top of the
// font's ascent, opaque and alpha-composited pastes, filled ellipses and rectangles. Coordinates
// are pixels of the page, origin at the top-left corner, y downwards.
// A page may be drawn on any thread; one page is drawn by one thread.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

class RasterFont;

class RasterPage
{
public:
    // The page keeps the image's alpha channel when it has one (as ARGB32),
    // otherwise it is RGB32.
    explicit RasterPage(const QImage &image);
    // Takes the image's pixels when it is RGB32 or ARGB32 and not shared, so
    // that a buffer handed back by image() can be drawn on again with no copy.
    explicit RasterPage(QImage &&image);
    ~RasterPage();
    RasterPage(const RasterPage &) = delete;
    RasterPage &operator=(const RasterPage &) = delete;

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Left end at x, top of the font's ascent at y. A text that holds line
    // breaks is drawn as multilineText() with a spacing of 4 pixels.
    void text(qreal x, qreal y, const QString &text, const RasterFont &font, const QColor &color);
    // One line per "\n"; each line is linePitch() below the previous one.
    void multilineText(qreal x, qreal y, const QString &text, const RasterFont &font, const QColor &color,
                       int spacing = 4);
    static int linePitch(const RasterFont &font, int spacing);

    // Opaque paste: the image's pixels, converted to the page's mode, replace
    // the page's within its rectangle (no blending; on a page without alpha
    // the image's transparency is dropped, on a page with alpha it is copied).
    void paste(const QImage &image, int x, int y);
    // Stretched to exactly w x h first (proportions not kept).
    void paste(const QImage &image, int x, int y, int w, int h);
    // Paste composited by the image's alpha ("source over"): a transparent
    // pixel leaves the page's, a half-transparent one mixes with it, an
    // opaque one replaces it. An image without alpha pastes as paste() does.
    // Used for logos and signatures drawn over a picture.
    void pasteOver(const QImage &image, int x, int y);
    // Stretched to exactly w x h first (proportions not kept).
    void pasteOver(const QImage &image, int x, int y, int w, int h);

    // Filled, no outline, inside the box from (x0, y0) to (x1, y1).
    void ellipse(const QRectF &box, const QColor &fill);
    void rectangle(const QRectF &box, const QColor &outline, int lineWidth = 1,
                   const QColor &fill = QColor());

    // Ends the drawing context and hands the page over.
    QImage image();

private:
    QPainter &painter();

    QImage m_image;
    QPainter m_painter;
};
