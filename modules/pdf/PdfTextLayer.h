#pragma once
// Text the PDF writer leaves out of a file's text layer: characters past
// U+FFFF (emoji, historic and mathematical letters) are drawn but get no
// Unicode value. They are added as invisible text over their glyphs, so that
// search, copy and text extraction find them.
#include <QPointF>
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
// all; `to` may be `from`). False with a neutral error text on failure.
bool addHiddenText(const QString &from, const QString &to, const QVector<HiddenText> &texts,
                   QString *error = nullptr);

} // namespace pdf
