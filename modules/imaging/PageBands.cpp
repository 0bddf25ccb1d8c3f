/*
 * Builds a page picture one horizontal band at a time in a reused buffer and hands each to a sink,
 * stopping at the first failure. The drawing runs once, on a recording page; its opaque rectangles
 * tell fillRow which background pixels need not be copied, and its calls are then replayed over
 * each band. An optional plan sees, before any band, which ones hold calls of their own, and the
 * others are skipped.
 */
#include "modules/imaging/PageBands.h"

#include "modules/imaging/RasterPage.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace imaging
{

namespace
{

// Row `row` of the background into the band's row, save the columns that
// the rectangles cover on that row (opaque pastes that replace them).
void fillRow(const QImage &background, int row, uchar *to, const std::vector<QRect> &covering,
             std::vector<std::pair<int, int>> &spans)
{
    const uchar *from = background.constScanLine(row);
    spans.clear();
    for (const QRect &r : covering)
        if (r.top() <= row && row <= r.bottom())
            spans.emplace_back(r.left(), r.right() + 1);
    if (spans.empty()) {
        std::memcpy(to, from, size_t(background.width()) * 4);
        return;
    }
    std::sort(spans.begin(), spans.end());
    int x = 0;
    // Spans are half-open and sorted by left edge, and x is the first column not yet dealt with.
    // For width 10 with [2,5) and [4,7): columns 0-1 are copied, x becomes 5, the overlap copies
    // nothing, x becomes 7, then 7-9 are copied.
    for (const auto &[left, right] : spans) {
        if (left > x)
            std::memcpy(to + size_t(x) * 4, from + size_t(x) * 4, size_t(left - x) * 4);
        x = std::max(x, right);
    }
    if (x < background.width())
        std::memcpy(to + size_t(x) * 4, from + size_t(x) * 4, size_t(background.width() - x) * 4);
}

} // namespace

bool drawInBands(const QImage &background, int bandRows, QImage *buffer, const BandDrawing &drawing,
                 const BandSink &sink, const BandPlan &plan, BandCalls which)
{
    if (background.isNull())
        return false;
    // fillRow copies four bytes a pixel, so other formats are converted first; the temporary lives
    // until the inner call returns.
    if (background.format() != QImage::Format_RGB32 && background.format() != QImage::Format_ARGB32)
        return drawInBands(background.convertToFormat(background.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                                   : QImage::Format_RGB32),
                           bandRows, buffer, drawing, sink, plan, which);
    // The page's calls, made once; each band replays those that reach it.
    RasterPage calls(background.size(), background.format());
    if (!drawing(calls))
        return false;
    const bool sharedOnly = which == BandCalls::SharedOnly;
    const std::vector<QRect> &opaque = calls.covered(sharedOnly);

    const int width = background.width(), height = background.height();
    const int rows = qBound(1, bandRows, height);
    std::vector<bool> made;
    if (plan) {
        // Asked with the clamped row count, so that top / rows below indexes the same bands.
        made = calls.ownRows(rows);
        if (!plan(made))
            return false;
    }
    QImage &band = *buffer;
    if (band.width() != width || band.height() != rows || band.format() != background.format())
        band = QImage(width, rows, background.format());
    std::vector<QRect> covering;
    std::vector<std::pair<int, int>> spans;
    for (int top = 0; top < height; top += rows) {
        if (plan && !made[size_t(top / rows)])
            continue;
        // The last band may be short: height 300 in bands of 128 gives 128, 128 and 44. The buffer
        // keeps its full height, so rows from n on are stale and the sink must heed the count.
        const int n = qMin(rows, height - top);
        covering.clear();
        for (const QRect &r : opaque)
            if (r.top() < top + n && r.bottom() >= top)
                covering.push_back(r);
        for (int y = 0; y < n; ++y)
            fillRow(background, top + y, band.scanLine(y), covering, spans);
        {
            // The scope ends the page before the sink runs and before the next scanLine(), which
            // would copy the pixels if the page still shared them.
            RasterPage page(std::move(band), top);
            page.replay(calls, sharedOnly);
            band = page.image();
        }
        if (!sink(band, n))
            return false;
    }
    return true;
}

} // namespace imaging
