#pragma once
// Text the PDF writer leaves out of a file's text layer, or names wrongly,
// so that search, copy and text extraction find what was written:
// - characters past U+FFFF (emoji, historic and mathematical letters) are
//   drawn but get no Unicode value: they are added as invisible text over
//   their glyphs;
// - a glyph that stands for several characters (an ideograph and its
//   radical) is named by one of them wherever it is used: each use of it is
//   given the text it stood for there (marked content with /ActualText).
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

// A use of a glyph whose font names it `name` (one UTF-16 unit), standing
// for `text`.
struct GlyphText {
    uint name = 0;
    QString text;
};

// Rewrites the PDF at `from` into `to` (whole or not at all; `to` may be
// `from`), with the texts added and, page by page, the uses of glyphs named
// one of `misnamed` given their own text: `uses[page]` in the order they are
// drawn. False with a neutral error text on failure.
bool mendTextLayer(const QString &from, const QString &to, const QVector<HiddenText> &texts,
                   const QSet<uint> &misnamed, const QVector<QVector<GlyphText>> &uses,
                   QString *error = nullptr);

} // namespace pdf
