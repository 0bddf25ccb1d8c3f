#include "modules/pdf/PdfCanvas.h"

#include "modules/pdf/FontFallback.h"
#include "modules/pdf/PdfFile.h"
#include "modules/pdf/PdfTextLayer.h"
#include "modules/platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

namespace
{

// Device resolution of the rendering pass: 1/10 point, fine enough that
// rounding never shows.
constexpr qreal kDpi = 720.0;
constexpr qreal kDotsPerMm = kDpi / 25.4;
// Widths are read once per character at this em size, unhinted, so that
// they are the font's design advances.
constexpr qreal kMetricsPx = 1000.0;
// Lengths are sums of advances; a fit that is exact on paper must not fail on
// the last bit of a double.
constexpr qreal kEpsilon = 1e-9;

int codePointLength(const QString &s, int i)
{
    return (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

uint codePointAt(const QString &s, int i)
{
    if (codePointLength(s, i) == 2)
        return QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
    return s.at(i).unicode();
}

// The family under which Qt knows a font file. The application font database
// is process-wide, so each file is registered once. The caller holds
// platform::fontLoadMutex().
QString registeredFamily(const QString &path, QString *error)
{
    static QHash<QString, QString> families;
    auto it = families.constFind(path);
    if (it != families.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) {
        if (error)
            *error = QStringLiteral("Police illisible : %1").arg(path);
        return QString();
    }
    families.insert(path, names.first());
    return names.first();
}

} // namespace

struct PdfCanvas::Font {
    QString path;
    QRawFont metrics;
    QFont qfont;
    bool bold = false;
    // Colour glyphs only (no outlines): the PDF writer draws nothing of
    // them, so they are painted as a picture.
    bool picture = false;
    // Filled on demand, per character: the advance of the glyph drawn for
    // it, this font's own or its fallback's, and that fallback (null when
    // the font has the glyph or no installed font has it).
    QHash<uint, qreal> widthPerEm;
    QHash<uint, std::shared_ptr<Font>> fallback;
};

PdfCanvas::PdfCanvas(Orientation orientation, QPageSize::PageSizeId format)
    : m_format(format), m_orientation(orientation)
{
    const QSizeF size = QPageSize(format).size(QPageSize::Millimeter);
    const bool landscape = orientation == Orientation::Landscape;
    m_pageW = landscape ? size.height() : size.width();
    m_pageH = landscape ? size.width() : size.height();
    m_x = m_left;
    m_y = m_top;
}

PdfCanvas::~PdfCanvas() = default;

std::shared_ptr<PdfCanvas::Font> PdfCanvas::threadFont(const QString &path, QString *error)
{
    // A font engine belongs to the thread that made it: each thread keeps its
    // own fonts, loaded on first use and kept for every later document, so a
    // thread that writes many documents reads and parses each file once.
    thread_local QHash<QString, std::shared_ptr<Font>> fonts;
    auto it = fonts.constFind(path);
    if (it != fonts.constEnd())
        return *it;
    auto font = std::make_shared<Font>();
    font->path = path;
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QMutexLocker lock(&platform::fontLoadMutex());
    if (!bytes.isEmpty())
        font->metrics.loadFromData(bytes, kMetricsPx, QFont::PreferNoHinting);
    if (!font->metrics.isValid()) {
        if (error)
            *error = QStringLiteral("Police illisible : %1").arg(path);
        return nullptr;
    }
    const QString qtFamily = registeredFamily(path, error);
    lock.unlock();
    if (qtFamily.isEmpty())
        return nullptr;
    font->qfont = QFont(qtFamily);
    font->qfont.setStyleName(font->metrics.styleName());
    font->qfont.setWeight(font->metrics.weight());
    font->qfont.setStyle(font->metrics.style());
    // Text is placed from our own measures: no kerning, no hinting, no
    // substitution from other fonts.
    font->qfont.setKerning(false);
    font->qfont.setHintingPreference(QFont::PreferNoHinting);
    font->qfont.setStyleStrategy(QFont::NoFontMerging);
    font->bold = font->metrics.weight() >= QFont::DemiBold;
    font->picture = font->metrics.fontTable("glyf").isEmpty() && font->metrics.fontTable("CFF ").isEmpty() &&
                    !(font->metrics.fontTable("CBDT").isEmpty() && font->metrics.fontTable("sbix").isEmpty());
    fonts.insert(path, font);
    return font;
}

bool PdfCanvas::addFont(const QString &family, const QString &style, const QString &fileName, QString *error)
{
    QString path;
    if (!platform::findFontFile(fileName, &path)) {
        if (error)
            *error = QStringLiteral("Police introuvable sur cet ordinateur : %1").arg(fileName);
        return false;
    }
    std::shared_ptr<Font> font = threadFont(path, error);
    if (!font)
        return false;
    m_fonts.insert(family.toLower() + style.toUpper(), font);
    return true;
}

bool PdfCanvas::setFont(const QString &family, const QString &style, qreal sizePt)
{
    const QString key = family.toLower() + style.toUpper();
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

PdfCanvas::Font *PdfCanvas::currentFont() const
{
    auto it = m_fonts.constFind(m_fontKey);
    return it == m_fonts.constEnd() ? nullptr : it->get();
}

qreal PdfCanvas::fontSize() const
{
    return m_sizePt * 25.4 / 72.0;
}

const PdfCanvas::Font &PdfCanvas::glyphFont(const Font &font, uint ucs4)
{
    if (pdf::isInvisibleFormat(ucs4) || font.metrics.supportsCharacter(ucs4))
        return font;
    auto &cache = const_cast<Font &>(font).fallback;
    auto it = cache.constFind(ucs4);
    if (it == cache.constEnd()) {
        // Glyph by glyph, the first installed font that has it: the
        // picture of an emoji, a symbol, a font of the character's script.
        thread_local QSet<QString> unreadable; // never read again by this thread
        std::shared_ptr<Font> chosen;
        for (const QString &name : pdf::fallbackFontFiles(ucs4, font.bold)) {
            const QString path = platform::findFallbackFontFile(name);
            if (path.isEmpty() || path == font.path || unreadable.contains(path))
                continue;
            std::shared_ptr<Font> candidate = threadFont(path, nullptr);
            if (!candidate)
                unreadable.insert(path);
            if (candidate && candidate->metrics.supportsCharacter(ucs4)) {
                chosen = std::move(candidate);
                break;
            }
        }
        it = cache.insert(ucs4, chosen);
    }
    return *it ? **it : font; // no font has it: the font's own empty box
}

qreal PdfCanvas::emWidth(const Font &font, uint ucs4)
{
    auto &cache = const_cast<Font &>(font).widthPerEm;
    auto it = cache.constFind(ucs4);
    if (it != cache.constEnd())
        return *it;
    qreal advance = 0;
    if (!pdf::isInvisibleFormat(ucs4) && !pdf::extendsEmoji(ucs4)) {
        const Font &glyphs = glyphFont(font, ucs4);
        const QVector<quint32> indexes = glyphs.metrics.glyphIndexesForString(QString::fromUcs4(&ucs4, 1));
        for (const QPointF &a : glyphs.metrics.advancesForGlyphIndexes(indexes))
            advance += a.x();
    }
    cache.insert(ucs4, advance / kMetricsPx);
    return advance / kMetricsPx;
}

qreal PdfCanvas::emAdvance(const Font &font, const QString &text, int i)
{
    const uint c = codePointAt(text, i);
    // An emoji joined to the one before is drawn as one picture with it.
    if (i > 0 && text.at(i - 1).unicode() == 0x200D && glyphFont(font, c).picture)
        return 0;
    return emWidth(font, c);
}

QVector<PdfCanvas::Run> PdfCanvas::runs(const Font &font, const QString &text)
{
    const auto neutral = [](uint c) {
        const QChar::Script script = QChar::script(c);
        return script == QChar::Script_Common || script == QChar::Script_Inherited;
    };
    QVector<Run> out;
    for (int i = 0; i < text.size(); i += codePointLength(text, i)) {
        const uint c = codePointAt(text, i);
        const Font *glyphs = &glyphFont(font, c);
        if (!out.isEmpty()) {
            Run &last = out.last();
            // Joiners, selectors, skin tones and marks stay with the glyph
            // they belong to, when its font can take them.
            const bool attached =
                pdf::isInvisibleFormat(c) || pdf::extendsEmoji(c) ||
                (QChar::category(c) <= QChar::Mark_Enclosing && last.font->metrics.supportsCharacter(c));
            if (attached || last.font == glyphs) {
                last.length = i + codePointLength(text, i) - last.from;
                continue;
            }
            // Blanks, digits and signs between two stretches of one script
            // font stay in its run, so that a right-to-left name is ordered
            // and spaced as a whole.
            if (last.font != &font && !last.font->picture && neutral(c)) {
                int j = i;
                while (j < text.size() && neutral(codePointAt(text, j)) &&
                       last.font->metrics.supportsCharacter(codePointAt(text, j)))
                    j += codePointLength(text, j);
                if (j > i && j < text.size() && &glyphFont(font, codePointAt(text, j)) == last.font) {
                    last.length = j - last.from;
                    i = j - codePointLength(text, j - 1);
                    continue;
                }
            }
        }
        out.append({glyphs, i, codePointLength(text, i)});
    }
    return out;
}

qreal PdfCanvas::shapedEmWidth(const Font &font, const QString &text)
{
    QFont f = font.qfont;
    f.setPixelSize(int(kMetricsPx));
    return QFontMetricsF(f).horizontalAdvance(text) / kMetricsPx;
}

QVector<int> PdfCanvas::visualOrder(const QString &text, const QVector<Run> &runs)
{
    // Each run's direction is that of its first strong character; blanks
    // and numbers between two right-to-left runs go with them. As a
    // left-to-right line lays them out, each stretch of right-to-left runs
    // is then reversed (inside a run, the text engine orders the glyphs).
    enum Direction { Left, Right, Neutral };
    QVector<Direction> dirs;
    for (const Run &run : runs) {
        Direction d = Neutral;
        for (int i = run.from; i < run.from + run.length && d == Neutral; i += codePointLength(text, i)) {
            const QChar::Direction bidi = QChar::direction(codePointAt(text, i));
            if (bidi == QChar::DirL)
                d = Left;
            else if (bidi == QChar::DirR || bidi == QChar::DirAL)
                d = Right;
        }
        dirs << d;
    }
    for (int i = 0; i < dirs.size(); ++i) {
        if (dirs[i] != Neutral)
            continue;
        int before = i - 1, after = i + 1;
        while (before >= 0 && dirs[before] == Neutral)
            --before;
        while (after < dirs.size() && dirs[after] == Neutral)
            ++after;
        if (before >= 0 && after < dirs.size() && dirs[before] == Right && dirs[after] == Right)
            dirs[i] = Right;
    }
    QVector<int> order;
    for (int i = 0; i < runs.size(); ++i)
        order << i;
    for (int i = 0; i < order.size();) {
        int end = i;
        while (end < order.size() && dirs[end] == Right)
            ++end;
        std::reverse(order.begin() + i, order.begin() + end);
        i = end > i ? end : i + 1;
    }
    return order;
}

qreal PdfCanvas::textWidth(const QString &text) const
{
    const Font *font = currentFont();
    if (!font)
        return 0;
    qreal w = 0;
    for (int i = 0; i < text.size(); i += codePointLength(text, i))
        w += emAdvance(*font, text, i) * fontSize();
    return w;
}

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
    m_x = x >= 0 ? x : m_pageW + x;
}

void PdfCanvas::setY(qreal y)
{
    m_x = m_left;
    m_y = y >= 0 ? y : m_pageH + y;
}

void PdfCanvas::setXY(qreal x, qreal y)
{
    setY(y);
    setX(x);
}

void PdfCanvas::ln(qreal h)
{
    m_x = m_left;
    m_y += h < 0 ? m_lastH : h;
}

void PdfCanvas::addPage()
{
    if (m_closed)
        return;
    const QString family = m_family, style = m_style;
    const qreal size = m_sizePt, width = m_lineWidth;
    const QColor draw = m_drawColor, fillC = m_fillColor, text = m_textColor;
    auto restore = [&] {
        if (!family.isEmpty())
            setFont(family, style, size);
        m_lineWidth = width;
        m_drawColor = draw;
        m_fillColor = fillC;
        m_textColor = text;
    };
    if (!m_pages.isEmpty()) {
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
    if (m_autoBreak && !m_inHeader && !m_inFooter && m_y + h > m_pageH - m_bottom + kEpsilon) {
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
    breakPageIfNeeded(h);
    if (w == 0)
        w = m_pageW - m_right - m_x;
    const bool frame = border == QLatin1String("1");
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
            qreal dx = m_cellMargin;
            const QChar a = align.toUpper();
            if (a == QLatin1Char('R'))
                dx = w - m_cellMargin - textWidth(text);
            else if (a == QLatin1Char('C'))
                dx = (w - textWidth(text)) / 2;
            Op op;
            op.kind = Op::Text;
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
    if (ln > 0) {
        m_y += h;
        if (ln == 1)
            m_x = m_left;
    } else {
        m_x += w;
    }
}

QVector<PdfCanvas::Line> PdfCanvas::layout(qreal w, const QString &text, QChar align) const
{
    QVector<Line> lines;
    const Font *font = currentFont();
    if (w == 0)
        w = m_pageW - m_right - m_x;
    const qreal wmax = w - 2 * m_cellMargin;
    QString s = text;
    s.remove(QLatin1Char('\r'));
    int n = s.size();
    if (n > 0 && s.at(n - 1) == QLatin1Char('\n'))
        --n;
    const bool justify = align.toUpper() == QLatin1Char('J');
    int i = 0, j = 0, sep = -1, spaces = 0;
    qreal l = 0, lineToSep = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\n')) {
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
        l += font ? emAdvance(*font, s, i) * fontSize() : 0;
        if (l > wmax + kEpsilon) {
            if (sep == -1) {
                // A word longer than the line is cut between characters; a
                // character wider than the line still takes one line.
                if (i == j)
                    i += len;
                lines.append({s.mid(j, i - j), 0});
            } else {
                const qreal ws = (justify && spaces > 1) ? (wmax - lineToSep) / (spaces - 1) : 0;
                lines.append({s.mid(j, sep - j), ws});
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
    lines.append({s.mid(j, i - j), 0});
    return lines;
}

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
    const QChar cellAlign = align.toUpper() == QLatin1Char('J') ? QLatin1Char('L') : align;
    for (int k = 0; k < lines.size(); ++k) {
        QString b = sides;
        if (k == 0)
            b += top;
        if (k == lines.size() - 1)
            b += bottom;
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
    op.pen = (s.isEmpty() || s.contains(QLatin1Char('D'))) ? m_drawColor : QColor();
    op.brush = s.contains(QLatin1Char('F')) ? m_fillColor : QColor();
    op.lineWidth = m_lineWidth;
    record(op);
}

void PdfCanvas::line(qreal x1, qreal y1, qreal x2, qreal y2)
{
    Op op;
    op.kind = Op::Line;
    op.box = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    op.pen = m_drawColor;
    op.lineWidth = m_lineWidth;
    record(op);
}

bool PdfCanvas::image(const QString &file, qreal x, qreal y, qreal w, qreal h, QString *error)
{
    QImageReader reader(file);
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
    const qreal ascent = font.metrics.ascent() / kMetricsPx * sizeMm;
    const qreal descent = font.metrics.descent() / kMetricsPx * sizeMm;
    const qreal width = shapedEmWidth(font, text) * sizeMm;
    const QSize pixels(qMax(1, qRound(width * kPixelsPerMm)),
                       qMax(1, qRound((ascent + descent) * kPixelsPerMm)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QFont f = font.qfont;
        f.setPixelSize(qMax(1, qRound(sizeMm * kPixelsPerMm)));
        painter.setFont(f);
        painter.drawText(QPointF(0, ascent * kPixelsPerMm), text);
    }
    const QRectF box(baseline.x(), baseline.y() - ascent, width, ascent + descent);
    p.drawImage(
        QRectF(box.x() * dotsPerMm, box.y() * dotsPerMm, box.width() * dotsPerMm, box.height() * dotsPerMm),
        image);
}

bool PdfCanvas::output(const QString &path, QString *error)
{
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

    auto setUp = [this](QPdfWriter &writer) {
        writer.setPageSize(QPageSize(m_format));
        writer.setPageOrientation(m_orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(int(kDpi));
    };
    // Characters past U+FFFF get no Unicode value from the writer: they go
    // into the text layer in a second pass.
    QVector<pdf::HiddenText> hidden;
    bool astral = false;
    for (const QVector<Op> &page : m_pages)
        for (const Op &op : page)
            if (op.kind == Op::Text)
                for (const QChar c : op.text)
                    astral = astral || c.isHighSurrogate();

    auto paint = [this, &hidden](QPainter &p, QPdfWriter &writer) {
        const QString pageCount = QString::number(m_pages.size());
        const qreal k = kDotsPerMm;
        auto scaled = [k](const QRectF &r) {
            return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
        };
        for (int i = 0; i < m_pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            for (const Op &op : m_pages[i]) {
                switch (op.kind) {
                case Op::Text: {
                    QString text = op.text;
                    if (!m_alias.isEmpty())
                        text.replace(m_alias, pageCount);
                    const QVector<Run> parts = runs(*op.font, text);
                    if (parts.size() == 1 && parts[0].font == op.font.get()) {
                        // The usual case: the font has every glyph.
                        QFont f = op.font->qfont;
                        f.setPointSizeF(op.sizePt);
                        f.setWordSpacing(op.wordSpacing * k);
                        p.setFont(f);
                        p.setPen(op.pen);
                        p.drawText(QPointF(op.at.x() * k, op.at.y() * k), text);
                        break;
                    }
                    const qreal size = op.sizePt * 25.4 / 72.0; // mm
                    qreal x = op.at.x();
                    for (const int r : visualOrder(text, parts)) {
                        const Run &run = parts[r];
                        const QString part = text.mid(run.from, run.length);
                        // The font's own run is placed by the measures the layout
                        // used; another font's run by its shaped width, which
                        // joined letters and emoji sequences make narrower.
                        qreal width = 0;
                        if (run.font == op.font.get()) {
                            for (int i = run.from; i < run.from + run.length; i += codePointLength(text, i))
                                width += emAdvance(*op.font, text, i) * size;
                        } else {
                            width = shapedEmWidth(*run.font, part) * size;
                        }
                        width += op.wordSpacing * part.count(QLatin1Char(' '));
                        if (run.font->picture) {
                            hidden.append({i, part, QPointF(x, op.at.y()), width, size});
                        } else {
                            qreal dx = 0;
                            for (int c = run.from; c < run.from + run.length; c += codePointLength(text, c)) {
                                const qreal advance = emAdvance(*op.font, text, c) * size;
                                if (codePointLength(text, c) == 2)
                                    hidden.append(
                                        {i, text.mid(c, 2), QPointF(x + dx, op.at.y()), advance, size});
                                dx += advance;
                            }
                        }
                        if (run.font->picture) {
                            drawPicture(p, *run.font, part, QPointF(x, op.at.y()), size, k);
                        } else {
                            // A joiner or skin tone the font lacks would show as a box.
                            QString drawn;
                            for (int i = 0; i < part.size(); i += codePointLength(part, i)) {
                                const uint c = codePointAt(part, i);
                                if ((pdf::isInvisibleFormat(c) || pdf::extendsEmoji(c)) &&
                                    !run.font->metrics.supportsCharacter(c))
                                    continue;
                                drawn += part.mid(i, codePointLength(part, i));
                            }
                            QFont f = run.font->qfont;
                            f.setPointSizeF(op.sizePt);
                            f.setWordSpacing(op.wordSpacing * k);
                            p.setFont(f);
                            p.setPen(op.pen);
                            p.drawText(QPointF(x * k, op.at.y() * k), drawn);
                        }
                        x += width;
                    }
                    break;
                }
                case Op::Rect:
                case Op::Line: {
                    if (op.pen.isValid())
                        p.setPen(QPen(op.pen, op.lineWidth * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    else
                        p.setPen(Qt::NoPen);
                    if (op.kind == Op::Line) {
                        p.drawLine(QLineF(op.box.topLeft() * k, op.box.bottomRight() * k));
                    } else {
                        p.setBrush(op.brush.isValid() ? QBrush(op.brush) : QBrush(Qt::NoBrush));
                        p.drawRect(scaled(op.box));
                    }
                    break;
                }
                case Op::Image:
                    p.drawImage(scaled(op.box), op.image);
                    break;
                }
            }
        }
    };
    if (!astral)
        return writePdfFile(path, setUp, paint, error);
    QTemporaryDir staging(QDir(QDir::tempPath()).filePath(QStringLiteral("zyv-pdf-XXXXXX")));
    const QString drawn = staging.filePath(QStringLiteral("drawn.pdf"));
    if (!staging.isValid()) {
        if (error)
            *error =
                QStringLiteral("Impossible de créer un dossier temporaire : %1").arg(staging.errorString());
        return false;
    }
    return writePdfFile(drawn, setUp, paint, error) && pdf::addHiddenText(drawn, path, hidden, error);
}
