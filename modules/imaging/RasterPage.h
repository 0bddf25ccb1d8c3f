#pragma once
// A raster page and its drawing context: texts placed by the top of the
// font's ascent, opaque and alpha-composited pastes, filled ellipses and rectangles. Coordinates
// are pixels of the page, origin at the top-left corner, y downwards.
// A page may be drawn on any thread; one page is drawn by one thread.
//
// A page may also be a band of a taller page, so that a large sheet is drawn
// a few rows at a time (see PageBands.h): the drawing calls of the page are
// made on every band, in page coordinates, and each band keeps what falls on
// its rows. The bands put together hold the same pixels as the page drawn
// whole.
#include "modules/imaging/PageBands.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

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
    // The rows of a taller page from `top` on, held by `band` (taken as by
    // the constructor above).
    RasterPage(QImage &&band, int top);
    ~RasterPage();
    RasterPage(const RasterPage &) = delete;
    RasterPage &operator=(const RasterPage &) = delete;

    int width() const;
    int height() const;               // of the band
    int top() const { return m_top; } // first page row held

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
    // Stretched to exactly w x h by nearest neighbour, each source pixel a
    // sharp block (QR codes), as QImage::scaled with Qt::FastTransformation
    // maps an RGB32 image; only the rows and columns that show are made.
    void pasteSharp(const QImage &image, int x, int y, int w, int h);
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

    // Calls made while shared draw the same thing on every page of a run
    // (the event's pictures and texts, say): a page drawn in bands may take
    // the rows that only such calls reach from a picture of them made once
    // (see PageBands.h). A page drawn whole ignores it.
    void setShared(bool shared);
    class Shared
    {
    public:
        explicit Shared(RasterPage &page) : m_page(page) { m_page.setShared(true); }
        ~Shared() { m_page.setShared(false); }
        Shared(const Shared &) = delete;
        Shared &operator=(const Shared &) = delete;

    private:
        RasterPage &m_page;
    };

    // Ends the drawing context and hands the page over.
    QImage image();

private:
    friend bool imaging::drawInBands(const QImage &, int, QImage *, const imaging::BandDrawing &,
                                     const imaging::BandSink &, const imaging::BandPlan &,
                                     imaging::BandCalls);
    struct Recording;
    // A page of that size that only records the calls made on it, to be
    // replayed on each band of that format.
    RasterPage(const QSize &size, QImage::Format format);
    // Makes the calls that `recording` recorded (its shared ones only, if
    // asked).
    void replay(const RasterPage &recording, bool sharedOnly = false);
    // Of a recording page: the rectangles that opaque pastes cover (those
    // of its shared calls only, if asked).
    const std::vector<QRect> &covered(bool sharedOnly = false) const;
    // Of a recording page: for each band of `bandRows` rows, top to bottom,
    // whether a call that is not shared reaches it.
    std::vector<bool> ownRows(int bandRows) const;
    // Lays a colour on the band through an 8-bit coverage mask whose top-left
    // pixel is at `at` on the page (RGB32 pages).
    void layMask(const QImage &coverage, QPoint at, const QColor &color);

    QPainter &painter();
    // Nothing drawn between these page rows can reach the band.
    bool missed(qreal top, qreal bottom) const { return bottom < m_top || top >= m_top + height(); }

    QImage m_image;
    int m_top = 0;
    std::unique_ptr<Recording> m_recording;
    QPainter m_painter;
};
