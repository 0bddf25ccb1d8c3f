#pragma once
// Cutting a text into lines that fit a width in pixels, shrinking the font
// until the text fits in a number of lines.
#include "modules/imaging/RasterFont.h"

#include <QStringList>

#include <optional>

namespace attestation
{

// Greedy breaking at runs of white space; a word is never split, so a word
// wider than max_width stands alone on a line wider than max_width.
QStringList compute_lines(const QString &text, const RasterFont &font, qreal max_width);

struct WrappedText {
    QStringList lines;
    RasterFont font; // the font to draw the lines in
};

// While there are more lines than nombre_max_ligne and the size is above 10,
// the size goes down by 2. With reduction_minimale, a result of 3 lines above
// the starting size - 10 is laid out again at the starting size - 12, one of
// 2 lines above the starting size - 8 at the starting size - 10. False, with
// the font's text, when a new size cannot be opened.
bool wrap_text_by_pixel_width(const QString &text, const RasterFont &font, qreal max_width,
                              std::optional<int> nombre_max_ligne, bool reduction_minimale, WrappedText *out,
                              QString *error = nullptr);

} // namespace attestation
