/*
 * Lays out text, boxes and pictures in millimetres and records them as a list of operations per
 * page; nothing is painted before output(), which closes the document and replays the lists
 * through QPdfWriter. The cursor, margins, colours and current font carry over from one call to
 * the next. Text is measured when it is recorded, from widths cached per font face, so line breaks
 * and alignment are settled before painting. The first drawing error is kept, and close() reports
 * it. Where the writer would name glyphs wrongly or not at all, the file goes to a temporary
 * folder first and its text layer is mended into the final path.
 */
#include "modules/pdf/PdfCanvas.h"

#include "modules/pdf/PdfFile.h"
#include "modules/pdf/PdfTextLayer.h"
#include "modules/platform/Folders.h"
#include "modules/platform/FontFallback.h"

#include <QDir>
#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>

namespace
{

// Device resolution of the rendering pass: 1/10 point, fine enough that
// rounding never shows.
constexpr qreal kDpi = 720.0;
// About 28.35 dots per millimetre; paint code multiplies recorded positions by it.
constexpr qreal kDotsPerMm = kDpi / 25.4;
using fonts::kMetricsPx;
// Lengths are sums of advances; a fit that is exact on paper must not fail on
// the last bit of a double.
constexpr qreal kEpsilon = 1e-9;

using fonts::codePointAt;
using fonts::codePointLength;

} // namespace

PdfCanvas::PdfCanvas(Orientation orientation, QPageSize::PageSizeId format)
    : m_format(format), m_orientation(orientation)
{
    // The size comes in portrait form, so landscape swaps the sides: A4 becomes 297 wide and 210
    // high.
    const QSizeF size = QPageSize(format).size(QPageSize::Millimeter);
    const bool landscape = orientation == Orientation::Landscape;
    m_pageW = landscape ? size.height() : size.width();
    m_pageH = landscape ? size.width() : size.height();
    m_x = m_left;
    m_y = m_top;
}

PdfCanvas::~PdfCanvas() = default;

bool PdfCanvas::addFont(const QString &family, const QString &style, const QString &fileName, QString *error)
{
    QString path;
    if (!platform::findFontFile(fileName, &path)) {
        if (error)
            *error = QStringLiteral("Police introuvable sur cet ordinateur : %1").arg(fileName);
        return false;
    }
    std::shared_ptr<Font> font = fonts::threadFace(path, error);
    if (!font)
        return false;
    // The key ignores case: "Arial" with "b" gives "arialB", and setFont() builds it the same way.
    // Adding a key again replaces the face for later text only, as recorded text holds its own
    // pointer.
    m_fonts.insert(family.toLower() + style.toUpper(), font);
    return true;
}

bool PdfCanvas::setFont(const QString &family, const QString &style, qreal sizePt)
{
    const QString key = family.toLower() + style.toUpper();
    // An undeclared font leaves the current one in place, but the recorded error makes close() and
    // output() fail.
    if (!m_fonts.contains(key)) {
        fail(QStringLiteral("Police non déclarée : %1 %2").arg(family, style));
        return false;
    }
    m_family = family;
    m_style = style.toUpper();
    m_fontKey = key;
    m_sizePt = sizePt;
    return true;
}

// Null until a setFont() has succeeded; the measuring code then takes widths as zero.
PdfCanvas::Font *PdfCanvas::currentFont() const
{
    auto it = m_fonts.constFind(m_fontKey);
    return it == m_fonts.constEnd() ? nullptr : it->get();
}

qreal PdfCanvas::fontSize() const
{
    // Points to millimetres: 12 pt is about 4.23 mm.
    return m_sizePt * 25.4 / 72.0;
}

// Width for a font size of 1, so a single cached value serves all sizes; callers multiply by the
// size in millimetres.
qreal PdfCanvas::emWidth(const Font &font, uint ucs4)
{
    // Only the cache changes, not what the font measures, which is why the const is cast away.
    auto &cache = const_cast<Font &>(font).widthPerEm;
    auto it = cache.constFind(ucs4);
    if (it != cache.constEnd())
        return *it;
    qreal advance = 0;
    // These characters add no width of their own, and the zero is cached like another width.
    if (!fonts::isInvisibleFormat(ucs4) && !fonts::extendsEmoji(ucs4)) {
        const Font &glyphs = fonts::glyphFace(font, ucs4);
        const QVector<quint32> indexes = glyphs.metrics.glyphIndexesForString(QString::fromUcs4(&ucs4, 1));
        for (const QPointF &a : glyphs.metrics.advancesForGlyphIndexes(indexes))
            advance += a.x();
    }
    cache.insert(ucs4, advance / kMetricsPx);
    return advance / kMetricsPx;
}

// `i` must be the start of a code point. In a sequence of two emoji joined by U+200D the first has
// its full width, the joiner and the second none.
qreal PdfCanvas::emAdvance(const Font &font, const QString &text, int i)
{
    const uint c = codePointAt(text, i);
    // An emoji joined to the one before is drawn as one picture with it.
    if (i > 0 && text.at(i - 1).unicode() == 0x200D && fonts::glyphFace(font, c).picture)
        return 0;
    return emWidth(font, c);
}

qreal PdfCanvas::textWidth(const QString &text) const
{
    const Font *font = currentFont();
    if (!font)
        return 0;
    qreal w = 0;
    // Steps by code points, so a surrogate pair is measured once.
    for (int i = 0; i < text.size(); i += codePointLength(text, i))
        w += emAdvance(*font, text, i) * fontSize();
    return w;
}

// A negative `right` copies the left margin. The cursor stays where it is until the next line or
// page.
void PdfCanvas::setMargins(qreal left, qreal top, qreal right)
{
    m_left = left;
    m_top = top;
    m_right = right < 0 ? left : right;
}

void PdfCanvas::setAutoPageBreak(bool on, qreal bottomMargin)
{
    m_autoBreak = on;
    m_bottom = bottomMargin;
}

void PdfCanvas::setX(qreal x)
{
    // Negative values count from the right edge: -20 on a page 210 wide is 190.
    m_x = x >= 0 ? x : m_pageW + x;
}

void PdfCanvas::setY(qreal y)
{
    m_x = m_left;
    m_y = y >= 0 ? y : m_pageH + y;
}

void PdfCanvas::setXY(qreal x, qreal y)
{
    // setY() moves the cursor back to the left margin, so it has to come before setX().
    setY(y);
    setX(x);
}

// A negative height means that of the last cell drawn.
void PdfCanvas::ln(qreal h)
{
    m_x = m_left;
    m_y += h < 0 ? m_lastH : h;
}

void PdfCanvas::addPage()
{
    if (m_closed)
        return;
    // header() and footer() may choose other fonts; the caller's is put back before the header and
    // again after it.
    const QString family = m_family, style = m_style;
    const qreal size = m_sizePt;
    auto restore = [&] {
        // With no font chosen yet, setFont() would record an error.
        if (!family.isEmpty())
            setFont(family, style, size);
    };
    if (!m_pages.isEmpty()) {
        // The footer belongs to the page being left, so it is drawn before the new page is
        // appended: record() adds to the last page. The flag keeps cells below the bottom margin
        // from opening yet another page.
        m_inFooter = true;
        footer();
        m_inFooter = false;
    }
    m_pages.append(QVector<Op>());
    m_x = m_left;
    m_y = m_top;
    restore();
    m_inHeader = true;
    header();
    m_inHeader = false;
    restore();
}

void PdfCanvas::breakPageIfNeeded(qreal h)
{
    if (m_pages.isEmpty()) {
        addPage();
        return;
    }
    // On a page 297 high with a bottom margin of 20, a cell of height 7 at y = 270 ends at 277 and
    // still fits; at 270.1 it moves to a new page. Headers and footers never break.
    if (m_autoBreak && !m_inHeader && !m_inFooter && m_y + h > m_pageH - m_bottom + kEpsilon) {
        // The column is kept across the break, as addPage() returns to the left margin.
        const qreal x = m_x;
        addPage();
        m_x = x;
    }
}

void PdfCanvas::record(Op op)
{
    if (m_pages.isEmpty())
        addPage();
    m_pages.last().append(std::move(op));
}

void PdfCanvas::fail(const QString &message)
{
    // Later errors are often consequences of the first, so that one is kept.
    if (m_error.isEmpty())
        m_error = message;
}

void PdfCanvas::cell(qreal w, qreal h, const QString &text, const QString &border, int ln, QChar align,
                     bool fill)
{
    drawCell(w, h, text, border, ln, align, fill, 0);
}

void PdfCanvas::drawCell(qreal w, qreal h, const QString &text, const QString &border, int ln, QChar align,
                         bool fill, qreal wordSpacing)
{
    // Comes before any position is read, since a break moves the cursor.
    breakPageIfNeeded(h);
    // Zero width means up to the right margin.
    if (w == 0)
        w = m_pageW - m_right - m_x;
    const bool frame = border == QLatin1String("1");
    // Background, then borders, then text: operations are painted in the order recorded, so the
    // text ends up on top.
    if (fill || frame) {
        Op op;
        op.kind = Op::Rect;
        op.box = QRectF(m_x, m_y, w, h);
        op.pen = frame ? m_drawColor : QColor();
        op.brush = fill ? m_fillColor : QColor();
        op.lineWidth = m_lineWidth;
        record(op);
    }
    if (!frame && !border.isEmpty()) {
        const QString b = border.toUpper();
        if (b.contains(QLatin1Char('L')))
            line(m_x, m_y, m_x, m_y + h);
        if (b.contains(QLatin1Char('T')))
            line(m_x, m_y, m_x + w, m_y);
        if (b.contains(QLatin1Char('R')))
            line(m_x + w, m_y, m_x + w, m_y + h);
        if (b.contains(QLatin1Char('B')))
            line(m_x, m_y + h, m_x + w, m_y + h);
    }
    if (!text.isEmpty()) {
        if (!currentFont()) {
            fail(QStringLiteral("Aucune police choisie pour le texte : %1").arg(text));
        } else {
            // Letters other than R and C leave the text at the left, one cell margin in. Centred,
            // a text 20 wide in a cell of 50 starts at 15.
            qreal dx = m_cellMargin;
            const QChar a = align.toUpper();
            if (a == QLatin1Char('R'))
                dx = w - m_cellMargin - textWidth(text);
            else if (a == QLatin1Char('C'))
                dx = (w - textWidth(text)) / 2;
            Op op;
            op.kind = Op::Text;
            // The baseline lies a little below the middle: in a cell 10 high with a 12 pt font, 5
            // + 1.27 = 6.27 under the top.
            op.at = QPointF(m_x + dx, m_y + 0.5 * h + 0.3 * fontSize());
            op.text = text;
            op.font = m_fonts.value(m_fontKey);
            op.sizePt = m_sizePt;
            op.wordSpacing = wordSpacing;
            op.pen = m_textColor;
            record(op);
        }
    }
    m_lastH = h;
    // 0 goes on to the right of the cell, 1 to the left margin of the next line, and a larger
    // value stays in the same column below.
    if (ln > 0) {
        m_y += h;
        if (ln == 1)
            m_x = m_left;
    } else {
        m_x += w;
    }
}

// Fills lines greedily and cuts at the last space that fits. The cuts do not depend on `align`,
// which only decides the word spacing returned with each line.
QVector<PdfCanvas::Line> PdfCanvas::layout(qreal w, const QString &text, QChar align) const
{
    QVector<Line> lines;
    const Font *font = currentFont();
    if (w == 0)
        w = m_pageW - m_right - m_x;
    const qreal wmax = w - 2 * m_cellMargin;
    QString s = text;
    s.remove(QLatin1Char('\r'));
    // One final line break is dropped: "a\n" is one line, "a\n\n" two.
    int n = s.size();
    if (n > 0 && s.at(n - 1) == QLatin1Char('\n'))
        --n;
    const bool justify = align.toUpper() == QLatin1Char('J');
    // The line runs from `j` to `i` and is `l` wide; `sep` is its last space, or -1, and
    // `lineToSep` the width before that space.
    int i = 0, j = 0, sep = -1, spaces = 0;
    qreal l = 0, lineToSep = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\n')) {
            // A line ended by a line break is not stretched.
            lines.append({s.mid(j, i - j), 0});
            ++i;
            j = i;
            sep = -1;
            l = 0;
            spaces = 0;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            sep = i;
            lineToSep = l;
            ++spaces;
        }
        const int len = codePointLength(s, i);
        // Without a font the widths are zero and only line breaks cut; drawCell() then records the
        // missing font.
        l += font ? emAdvance(*font, s, i) * fontSize() : 0;
        if (l > wmax + kEpsilon) {
            if (sep == -1) {
                // A word longer than the line is cut between characters; a
                // character wider than the line still takes one line.
                if (i == j)
                    i += len;
                lines.append({s.mid(j, i - j), 0});
            } else {
                // The space at the cut is not drawn, so it is left out of the gaps: with `wmax`
                // 50, 44 up to the cut and 4 spaces, each of the 3 gaps gains 2.
                const qreal ws = (justify && spaces > 1) ? (wmax - lineToSep) / (spaces - 1) : 0;
                lines.append({s.mid(j, sep - j), ws});
                // Goes back to just after the space; the characters passed since then are measured
                // again on the next line.
                i = sep + 1;
            }
            j = i;
            sep = -1;
            l = 0;
            spaces = 0;
        } else {
            i += len;
        }
    }
    // Added even when empty, so an empty text still gives one line. The last line keeps its
    // natural spacing.
    lines.append({s.mid(j, i - j), 0});
    return lines;
}

// Same cuts as multiCell() at the same width, so the number of lines times the line height tells
// its height beforehand.
QStringList PdfCanvas::multiCellLines(qreal w, const QString &text) const
{
    QStringList out;
    for (const Line &line : layout(w, text, QLatin1Char('L')))
        out << line.text;
    return out;
}

void PdfCanvas::multiCell(qreal w, qreal h, const QString &text, const QString &border, QChar align,
                          bool fill)
{
    if (w == 0)
        w = m_pageW - m_right - m_x;
    const QVector<Line> lines = layout(w, text, align);
    QString sides, top, bottom;
    // A full frame is split into sides, so that no rule is drawn between the lines: left and right
    // go on each line, top on the first, bottom on the last.
    if (border == QLatin1String("1")) {
        sides = QStringLiteral("LR");
        top = QStringLiteral("T");
        bottom = QStringLiteral("B");
    } else {
        const QString b = border.toUpper();
        for (QChar c : {QLatin1Char('L'), QLatin1Char('R')})
            if (b.contains(c))
                sides += c;
        if (b.contains(QLatin1Char('T')))
            top = QStringLiteral("T");
        if (b.contains(QLatin1Char('B')))
            bottom = QStringLiteral("B");
    }
    // Justified lines start at the left; the word spacing from layout() fills them.
    const QChar cellAlign = align.toUpper() == QLatin1Char('J') ? QLatin1Char('L') : align;
    for (int k = 0; k < lines.size(); ++k) {
        QString b = sides;
        if (k == 0)
            b += top;
        if (k == lines.size() - 1)
            b += bottom;
        // Each line is a cell of its own and may move to a new page by itself.
        drawCell(w, h, lines[k].text, b, 2, cellAlign, fill, lines[k].wordSpacing);
    }
    m_x = m_left;
}

void PdfCanvas::rect(qreal x, qreal y, qreal w, qreal h, const QString &style)
{
    const QString s = style.toUpper();
    Op op;
    op.kind = Op::Rect;
    op.box = QRectF(x, y, w, h);
    // An empty style or D outlines, F fills, DF does both; an invalid colour means that the part
    // is not painted. Neither the cursor nor page breaks are involved.
    op.pen = (s.isEmpty() || s.contains(QLatin1Char('D'))) ? m_drawColor : QColor();
    op.brush = s.contains(QLatin1Char('F')) ? m_fillColor : QColor();
    op.lineWidth = m_lineWidth;
    record(op);
}

void PdfCanvas::line(qreal x1, qreal y1, qreal x2, qreal y2)
{
    Op op;
    op.kind = Op::Line;
    // The rectangle merely carries the two end points; its width or height is negative for a line
    // going left or up.
    op.box = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    op.pen = m_drawColor;
    op.lineWidth = m_lineWidth;
    record(op);
}

bool PdfCanvas::image(const QString &file, qreal x, qreal y, qreal w, qreal h, QString *error)
{
    QImageReader reader(file);
    // Read at once and kept in memory, so the file need not exist any more at output().
    const QImage img = reader.read();
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("Image illisible : %1 (%2)").arg(file, reader.errorString());
        return false;
    }
    return image(img, x, y, w, h, error);
}

bool PdfCanvas::image(const QImage &img, qreal x, qreal y, qreal w, qreal h, QString *error)
{
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("Image vide.");
        return false;
    }
    Op op;
    op.kind = Op::Image;
    op.box = QRectF(x, y, w, h);
    op.image = img;
    record(op);
    return true;
}

void PdfCanvas::drawPicture(QPainter &p, const Font &font, const QString &text, const QPointF &baseline,
                            qreal sizeMm, qreal dotsPerMm)
{
    // Drawn on a raster page at about 300 dpi, then placed as an image with
    // its baseline on the line's.
    constexpr qreal kPixelsPerMm = 12;
    // The metrics are taken at kMetricsPx pixels, hence the scaling to millimetres.
    const qreal ascent = font.metrics.ascent() / kMetricsPx * sizeMm;
    const qreal descent = font.metrics.descent() / kMetricsPx * sizeMm;
    const qreal width = shapedEmWidth(font, text) * sizeMm;
    // At least one pixel each way, as a QImage without area is null and cannot be painted on.
    const QSize pixels(qMax(1, qRound(width * kPixelsPerMm)),
                       qMax(1, qRound((ascent + descent) * kPixelsPerMm)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds arbitrary pixels until it is filled.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QFont f = font.qfont;
        f.setPixelSize(qMax(1, qRound(sizeMm * kPixelsPerMm)));
        painter.setFont(f);
        painter.drawText(QPointF(0, ascent * kPixelsPerMm), text);
    }
    // The text was drawn `ascent` below the image's top, so the box starts that much above the
    // line's baseline.
    const QRectF box(baseline.x(), baseline.y() - ascent, width, ascent + descent);
    p.drawImage(
        QRectF(box.x() * dotsPerMm, box.y() * dotsPerMm, box.width() * dotsPerMm, box.height() * dotsPerMm),
        image);
}

// The text layer the writer makes names each glyph by one character: the
// lowest code point that the font maps to it. A glyph that stands for
// several characters (a radical and its ideograph, a compatibility
// ideograph) is then misnamed wherever it stands for another: each use of
// such a glyph is given the character it was drawn for. Glyphs of
// characters past U+FFFF get no name at all: their text is laid over them.
struct PdfCanvas::TextLayer {
    bool astral = false;
    QSet<uint> misnamed; // names the writer gives glyphs that stand for other characters too
    QVector<pdf::HiddenText> hidden;
    QVector<QVector<pdf::GlyphText>> uses; // per page, of the glyphs named one of `misnamed`

    // False lets output() write the final file directly in one pass.
    bool needed() const { return astral || !misnamed.isEmpty(); }
};

namespace
{

// Of a font, each character whose glyph also stands for a lower code point,
// with that code point: the writer's name for it. Blanks are left out (the
// writer names the blank after the tab, which shows the same).
const QHash<uint, uint> &writerNames(const fonts::Face &face)
{
    thread_local QHash<const fonts::Face *, QHash<uint, uint>> scanned; // faces live as long as the thread
    auto it = scanned.constFind(&face);
    if (it != scanned.constEnd())
        return *it;
    QVector<QChar> chars;
    chars.reserve(0x10000 - 0x800);
    // The whole BMP save the surrogates, 63488 characters, asked for in one call and once per face
    // and thread.
    for (uint u = 0; u < 0x10000; ++u)
        if (u < 0xD800 || u > 0xDFFF)
            chars.append(QChar(ushort(u)));
    QVector<quint32> glyphs(chars.size());
    int count = glyphs.size();
    face.metrics.glyphIndexesForChars(chars.constData(), chars.size(), glyphs.data(), &count);
    QHash<quint32, uint> lowest;
    QHash<uint, uint> names;
    // Characters come in rising order, so the first one met for a glyph is its lowest. If U+2F08
    // and U+4EBA share a glyph, the result holds U+4EBA with U+2F08 as its name. Glyph 0 is the
    // missing glyph and is shared by everything the font lacks.
    for (int i = 0; i < count && i < chars.size(); ++i) {
        if (glyphs[i] == 0 || chars[i].isSpace())
            continue;
        const uint u = chars[i].unicode();
        const auto first = lowest.constFind(glyphs[i]);
        if (first == lowest.constEnd())
            lowest.insert(glyphs[i], u);
        else if (!QChar(ushort(*first)).isSpace())
            names.insert(u, *first);
    }
    return *scanned.insert(&face, names);
}

// The writer's name for the glyph drawn for a character of the BMP. Below
// U+0100 the name is the character (a font read only for Latin text is
// never scanned).
uint writerName(const fonts::Face &face, uint ucs4)
{
    if (ucs4 < 0x100)
        return ucs4;
    // The glyph may come from a fallback face, so that face's names count. A character not in the
    // table bears its own name.
    return writerNames(fonts::glyphFace(face, ucs4)).value(ucs4, ucs4);
}

} // namespace

bool PdfCanvas::close(QString *error)
{
    // The last page's footer is drawn on the first call only; the error is reported on each.
    if (!m_closed) {
        if (m_pages.isEmpty())
            addPage();
        m_inFooter = true;
        footer();
        m_inFooter = false;
        m_closed = true;
    }
    if (!m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return false;
    }
    return true;
}

// Runs over all pages before any painting, because even the first use of a shared glyph has to be
// noted, and a later page may be what shows it to be shared.
PdfCanvas::TextLayer PdfCanvas::plannedTextLayer() const
{
    TextLayer layer;
    for (const QVector<Op> &page : m_pages) {
        for (const Op &op : page) {
            if (op.kind != Op::Text)
                continue;
            for (int i = 0; i < op.text.size(); ++i) {
                const QChar c = op.text.at(i);
                if (c.isHighSurrogate()) {
                    layer.astral = true;
                } else if (c.unicode() >= 0x100 && !c.isSurrogate()) {
                    const uint name = writerName(*op.font, c.unicode());
                    // What is kept is the name and not the character, so keepText() also finds the
                    // uses in which the name is right.
                    if (name != c.unicode())
                        layer.misnamed.insert(name);
                }
            }
        }
    }
    return layer;
}

// Notes the characters of one run as it is painted: those past U+FFFF with place and width, uses
// of ambiguous glyphs in painting order. With U+2F08 among the misnamed, both U+2F08 and U+4EBA
// are noted, each with its true character.
void PdfCanvas::keepText(TextLayer &layer, int page, const Font &font, const QString &text, int from,
                         int length, QPointF at, qreal sizeMm, qreal wordSpacing)
{
    qreal dx = 0;
    for (int c = from; c < from + length; c += codePointLength(text, c)) {
        const qreal advance = emAdvance(font, text, c) * sizeMm;
        if (codePointLength(text, c) == 2) {
            layer.hidden.append({page, text.mid(c, 2), QPointF(at.x() + dx, at.y()), advance, sizeMm});
        } else if (!layer.misnamed.isEmpty()) {
            const uint name = writerName(font, text.at(c).unicode());
            if (layer.misnamed.contains(name)) {
                // Lists are made up to this page when first needed, so pages after the last use
                // have none.
                if (layer.uses.size() <= page)
                    layer.uses.resize(page + 1);
                layer.uses[page].append({name, text.mid(c, 1)});
            }
        }
        dx += advance;
        // Follows the stretched spaces of a justified line, or hidden text after them would lie
        // too far left.
        if (text.at(c) == QLatin1Char(' '))
            dx += wordSpacing;
    }
}

void PdfCanvas::paintText(QPainter &p, const Op &op, int page, TextLayer &layer) const
{
    const qreal k = kDotsPerMm;
    QString text = op.text;
    // The number of pages is final only now. Alignment was worked out earlier, with the alias
    // itself in the text.
    if (!m_alias.isEmpty())
        text.replace(m_alias, QString::number(m_pages.size()));
    const qreal size = op.sizePt * 25.4 / 72.0; // mm
    const QVector<Run> parts = fonts::runs(*op.font, text);
    if (parts.size() == 1 && parts[0].face == op.font.get()) {
        // The usual case: the font has every glyph.
        QFont f = op.font->qfont;
        f.setPointSizeF(op.sizePt);
        f.setWordSpacing(op.wordSpacing * k);
        p.setFont(f);
        p.setPen(op.pen);
        p.drawText(QPointF(op.at.x() * k, op.at.y() * k), text);
        if (layer.needed())
            keepText(layer, page, *op.font, text, 0, text.size(), op.at, size, op.wordSpacing);
        return;
    }
    qreal x = op.at.x();
    // Runs are painted from left to right as they appear, which for right-to-left text is not
    // their order in the string.
    for (const int r : fonts::visualOrder(text, parts)) {
        const Run &run = parts[r];
        const QString part = text.mid(run.from, run.length);
        // The font's own run is placed by the measures the layout used;
        // another font's run by its shaped width, which joined letters and
        // emoji sequences make narrower.
        qreal width = 0;
        if (run.face == op.font.get()) {
            for (int i = run.from; i < run.from + run.length; i += codePointLength(text, i))
                width += emAdvance(*op.font, text, i) * size;
        } else {
            width = fonts::shapedEmWidth(*run.face, part) * size;
        }
        width += op.wordSpacing * part.count(QLatin1Char(' '));
        if (run.face->picture) {
            // A picture carries no text, so the whole run is laid over it as hidden text.
            layer.hidden.append({page, part, QPointF(x, op.at.y()), width, size});
            drawPicture(p, *run.face, part, QPointF(x, op.at.y()), size, k);
        } else {
            // Takes the original characters, whereas the string painted below comes from
            // drawnText().
            keepText(layer, page, *op.font, text, run.from, run.length, QPointF(x, op.at.y()), size,
                     op.wordSpacing);
            const QString drawn = fonts::drawnText(*run.face, part);
            QFont f = run.face->qfont;
            f.setPointSizeF(op.sizePt);
            f.setWordSpacing(op.wordSpacing * k);
            p.setFont(f);
            p.setPen(op.pen);
            p.drawText(QPointF(x * k, op.at.y() * k), drawn);
        }
        x += width;
    }
}

void PdfCanvas::paintShape(QPainter &p, const Op &op)
{
    const qreal k = kDotsPerMm;
    switch (op.kind) {
    case Op::Rect:
    case Op::Line:
        // Square caps reach half a line width past the ends, so borders drawn as separate lines
        // still close at the corners.
        if (op.pen.isValid())
            p.setPen(QPen(op.pen, op.lineWidth * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        else
            p.setPen(Qt::NoPen);
        if (op.kind == Op::Line) {
            p.drawLine(QLineF(op.box.topLeft() * k, op.box.bottomRight() * k));
        } else {
            // Set for each rectangle, as the painter would otherwise keep the brush of the one
            // before.
            p.setBrush(op.brush.isValid() ? QBrush(op.brush) : QBrush(Qt::NoBrush));
            p.drawRect(QRectF(op.box.topLeft() * k, op.box.size() * k));
        }
        break;
    case Op::Image:
        // The picture is stretched to the box; its proportions are the caller's concern.
        p.drawImage(QRectF(op.box.topLeft() * k, op.box.size() * k), op.image);
        break;
    case Op::Text:
        break;
    }
}

void PdfCanvas::paintPage(QPainter &p, int page, TextLayer &layer) const
{
    // The order of recording is the order of stacking: later operations cover earlier ones.
    for (const Op &op : m_pages[page]) {
        if (op.kind == Op::Text)
            paintText(p, op, page, layer);
        else
            paintShape(p, op);
    }
}

bool PdfCanvas::output(const QString &path, QString *error)
{
    // Closing adds the last footer, so the pages and their number no longer change below.
    if (!close(error))
        return false;
    auto setUp = [this](QPdfWriter &writer) {
        writer.setPageSize(QPageSize(m_format));
        writer.setPageOrientation(m_orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
        // Recorded positions count from the paper's edge, so the writer must add no margin. The
        // resolution makes one painter unit the dot that kDotsPerMm assumes.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(int(kDpi));
    };
    TextLayer layer = plannedTextLayer();
    // Takes the layer by reference: painting fills in the hidden text and the glyph uses.
    auto paint = [this, &layer](QPainter &p, QPdfWriter &writer) {
        for (int i = 0; i < m_pages.size(); ++i) {
            // The writer starts on its first page, so a new one is asked for only from the second
            // on.
            if (i > 0)
                writer.newPage();
            paintPage(p, i, layer);
        }
    };
    if (!layer.needed())
        return writePdfFile(path, setUp, paint, error);
    // The writer's file first, its text layer mended in a second pass.
    QTemporaryDir staging(QDir(QDir::tempPath()).filePath(QStringLiteral("zyv-pdf-XXXXXX")));
    // The folder and the draft in it are deleted when `staging` goes out of scope.
    const QString drawn = staging.filePath(QStringLiteral("drawn.pdf"));
    if (!staging.isValid()) {
        if (error)
            *error =
                QStringLiteral("Impossible de créer un dossier temporaire : %1").arg(staging.errorString());
        return false;
    }
    // The mending depends on what painting put into the layer, so it must run second, and it is
    // skipped when the first pass fails.
    return writePdfFile(drawn, setUp, paint, error) &&
           pdf::mendTextLayer(drawn, path, layer.hidden, layer.misnamed, layer.uses, error);
}
