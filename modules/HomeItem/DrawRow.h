#pragma once
// One table row of wrapped cells in a PDF list: every cell framed to the
// height of the tallest one, the row moved whole to a new page when it would
// reach into the bottom margin.
#include <QStringList>
#include <QVariantList>
#include <QVector>

class PdfCanvas;

namespace HomeItemOps
{

// Values and widths (mm) are taken pairwise; extra entries of the longer list
// are ignored. aligns: one of "L", "C", "R", "J" per cell, empty for
// justified cells (then only cells that have an alignment are drawn).
// Leaves the position at the row's left edge, right under it.
void draw_row(PdfCanvas &pdf, const QVariantList &data, const QVector<qreal> &col_widths,
              qreal line_height = 6, const QStringList &aligns = QStringList(), bool fill = false);

} // namespace HomeItemOps
