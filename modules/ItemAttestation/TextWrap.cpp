#include "modules/ItemAttestation/TextWrap.h"

#include <QRegularExpression>

#include <vector>

namespace attestation
{

namespace
{

// A text with glyphs of other fonts: each candidate line measured as drawn.
QStringList linesAsDrawn(const QStringList &words, const RasterFont &font, qreal max_width)
{
    QStringList lines;
    QString line = words.first();
    for (int i = 1; i < words.size(); ++i) {
        const QString longer = line + QLatin1Char(' ') + words[i];
        if (font.textLength(longer).value_or(0) > max_width) {
            lines << line;
            line = words[i];
        } else {
            line = longer;
        }
    }
    return lines << line;
}

} // namespace

QStringList compute_lines(const QString &text, const RasterFont &font, qreal max_width)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringList();

    // The words' glyphs laid end to end, one blank between words, each looked
    // up once: a candidate line is a run of them, and its width is two prefix
    // sums apart instead of a new measure of the whole line for every word
    // (which made long texts cost the text's length times a line's).
    const QString joined = words.join(QLatin1Char(' '));
    if (!font.drawsAlone(joined))
        return linesAsDrawn(words, font, max_width);
    const QRawFont &raw = font.rawFont();
    const int n = words.size();
    // Where each word starts and ends, in characters of `joined` and in glyphs.
    std::vector<int> charFrom(static_cast<size_t>(n)), glyphFrom(charFrom), glyphTo(charFrom);
    // The font maps each code point to one glyph: a word's glyphs follow the
    // code points before it.
    int chars = 0, points = 0;
    for (int i = 0; i < n; ++i) {
        const QString &word = words[i];
        int wordPoints = word.size();
        for (int c = 0; c + 1 < word.size(); ++c)
            if (word[c].isHighSurrogate() && word[c + 1].isLowSurrogate())
                --wordPoints, ++c;
        charFrom[size_t(i)] = chars;
        glyphFrom[size_t(i)] = points;
        glyphTo[size_t(i)] = points + wordPoints;
        chars += word.size() + 1;
        points += wordPoints + 1;
    }
    QVector<quint32> glyphs = raw.glyphIndexesForString(joined);
    if (glyphs.size() != points - 1) {
        // Not one glyph per code point after all: look the words up one by one.
        glyphs.clear();
        const QVector<quint32> blank = raw.glyphIndexesForString(QStringLiteral(" "));
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                glyphs += blank;
            glyphFrom[size_t(i)] = glyphs.size();
            glyphs += raw.glyphIndexesForString(words[i]);
            glyphTo[size_t(i)] = glyphs.size();
        }
    }
    // Kerned advances include the kerning with the next glyph; a line's last
    // glyph has none, so it counts with its plain advance.
    const QVector<QPointF> kerned = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    const QVector<QPointF> plain = raw.advancesForGlyphIndexes(glyphs);
    std::vector<qreal> before(size_t(glyphs.size()) + 1, 0.0); // sum of the kerned advances before a glyph
    for (int g = 0; g < glyphs.size(); ++g)
        before[size_t(g) + 1] = before[size_t(g)] + kerned[g].x();
    auto lineText = [&](int first, int last) {
        const int from = charFrom[size_t(first)];
        return joined.mid(from, charFrom[size_t(last)] + words[last].size() - from);
    };
    auto lineWidth = [&](int first, int last) {
        const int from = glyphFrom[size_t(first)], to = glyphTo[size_t(last)];
        if (to <= from)
            return qreal(0);
        const qreal w = before[size_t(to) - 1] - before[size_t(from)] + plain[to - 1].x();
        // Advances are 1/64 pixel steps, so the sums are exact; a line within
        // a step of the width is measured whole all the same, so that "equal
        // fits" never depends on the order of the additions.
        if (qAbs(w - max_width) < 1.0 / 32)
            return font.textLength(lineText(first, last)).value_or(w);
        return w;
    };

    QStringList lines;
    int first = 0; // first word of the current line
    for (int i = 1; i < n; ++i) {
        if (lineWidth(first, i) > max_width) {
            lines << lineText(first, i - 1);
            first = i;
        }
    }
    lines << lineText(first, n - 1);
    return lines;
}

bool wrap_text_by_pixel_width(const QString &text, const RasterFont &font, qreal max_width,
                              std::optional<int> nombre_max_ligne, bool reduction_minimale, WrappedText *out,
                              QString *error)
{
    const int start = font.pixelSize();
    RasterFont current = font;
    QStringList lines = compute_lines(text, current, max_width);
    auto relayout = [&](int size) {
        RasterFont next = current.withSize(size, error);
        if (!next.isValid())
            return false;
        current = next;
        lines = compute_lines(text, current, max_width);
        return true;
    };
    if (nombre_max_ligne) {
        while (lines.size() > *nombre_max_ligne && current.pixelSize() > 10)
            if (!relayout(current.pixelSize() - 2))
                return false;
    }
    if (reduction_minimale) {
        if (lines.size() == 3 && current.pixelSize() > start - 10) {
            if (!relayout(start - 12))
                return false;
        } else if (lines.size() == 2 && current.pixelSize() > start - 8) {
            if (!relayout(start - 10))
                return false;
        }
    }
    out->lines = lines;
    out->font = current;
    return true;
}

} // namespace attestation
