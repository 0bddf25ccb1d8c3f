#pragma once
// Text the PDF writer leaves out of a file's text layer, or names wrongly:
// characters past U+FFFF (emoji, historic and mathematical letters) are
// drawn but get no Unicode value, and a glyph that stands for several
// characters is named by one of them wherever it is used. They are added as
// invisible text over their glyphs, so that search, copy and text extraction
// find what was written.
#include <QPointF>
#include <QSet>
#include <QString>
#include <QVector>

namespace pdf
{

struct HiddenText {
    int page = 0; // from 0
    QString text;
    QPointF baseline; // left end, mm from the page's top-left corner
    qreal width = 0;  // mm
    qreal size = 0;   // font size, mm
};

// Rewrites the PDF at `from` with the texts added into `to` (whole or not at
// all; `to` may be `from`). The fonts' own names for their glyphs that are
// among `unnamed` (one UTF-16 unit each) are dropped first: the texts stand
// for those glyphs. False with a neutral error text on failure.
bool addHiddenText(const QString &from, const QString &to, const QVector<HiddenText> &texts,
                   const QSet<uint> &unnamed, QString *error = nullptr);

} // namespace pdf
