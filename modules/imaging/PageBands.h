#pragma once
// A large page drawn and handed on a band of rows at a time, so that it is
// never held whole. The drawing is made once, on a page that records its
// calls (in page coordinates; see RasterPage); then each band starts as the
// background's rows, save where an opaque paste covers them, the calls that
// reach it are made on it, and it goes to its sink, top to bottom.
//
//     QImage buffer; // kept by the thread from one page to the next
//     imaging::drawInBands(sheetTemplate, 128, &buffer,
//                          [&](RasterPage &page) { ... draw the whole page ...; return true; },
//                          [&](const QImage &band, int rows) { return writer.write(band, 0, rows); });
//
// The background is only read, so one may be shared by many threads.
//
// Most of a sheet of a run is often the same on every sheet: the template
// and the calls made under RasterPage::Shared. With a plan, the bands that
// only such calls reach are not made: the plan is told which they are
// before the first band, so that the sink takes them elsewhere (as rows
// encoded once from a page drawn with the shared calls alone, BandCalls::
// SharedOnly).
#include <QImage>

#include <functional>
#include <vector>

class RasterPage;

namespace imaging
{

using BandDrawing = std::function<bool(RasterPage &page)>;
using BandSink = std::function<bool(const QImage &band, int rows)>;
// Told, once the calls are made and before any band, whether each band
// (top to bottom) is reached by a call that is not shared: only those are
// made and given to the sink. False stops the page.
using BandPlan = std::function<bool(const std::vector<bool> &own)>;
enum class BandCalls { All, SharedOnly };

// `background`: RGB32 or ARGB32 (another format is converted first, whole).
// `buffer` holds the band; it is made again only when its size or format
// does not fit. The images given to the drawing calls are kept until the
// last band. False when the drawing fails (no band is made) or as soon as
// the plan or the sink fails (the bands after it are not made).
bool drawInBands(const QImage &background, int bandRows, QImage *buffer, const BandDrawing &drawing,
                 const BandSink &sink, const BandPlan &plan = {}, BandCalls calls = BandCalls::All);

} // namespace imaging
