/*
 * Draws a table row in two passes: the first wraps the texts to find the tallest cell, the second
 * frames and prints the cells side by side at that height. The page break is decided in between.
 */
#include "modules/HomeItem/HomeItem.h"

#include "modules/pdf/PdfCanvas.h"

#include <algorithm>

void HomeItem::draw_row(PdfCanvas &pdf, const QVariantList &data, const QVector<qreal> &col_widths,
                        qreal line_height, const QStringList &aligns, bool fill)
{
    const int pairs = std::min(data.size(), col_widths.size());

    int lines = 1;
    // Cells of 1, 3 and 2 lines at a line height of 6 make a row 18 high.
    for (int i = 0; i < pairs; ++i)
        lines = std::max(lines, int(pdf.multiCellLines(col_widths[i], data[i].toString()).size()));
    const qreal rowHeight = lines * line_height;

    // A row that ends exactly on the usable bottom stays on the page.
    if (pdf.y() + rowHeight > pdf.pageHeight() - pdf.bottomMargin() + 1e-9)
        pdf.addPage();

    // Read after the possible page break, so that the row starts on the new page.
    const qreal startX = pdf.x();
    const qreal startY = pdf.y();
    const int cells = aligns.isEmpty() ? pairs : std::min(pairs, int(aligns.size()));
    for (int i = 0; i < cells; ++i) {
        const qreal x = pdf.x();
        const qreal y = pdf.y();
        const qreal w = col_widths[i];
        const QChar align = aligns.isEmpty() || aligns[i].isEmpty() ? QLatin1Char('J') : aligns[i].at(0);
        pdf.rect(x, y, w, rowHeight);
        pdf.multiCell(w, line_height, data[i].toString(), QString(), align, fill);
        // Back to the top of the row, at the next cell's left edge, wherever multiCell left the
        // position.
        pdf.setXY(x + w, y);
    }
    pdf.setXY(startX, startY + rowHeight);
}
