#include "modules/imaging/RasterPage.h"

#include "modules/imaging/RasterFont.h"

#include <QGlyphRun>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <vector>

namespace
{

// Above this size the toolkit draws text as filled outlines, on every band
// that the text reaches. On a banded page such a text is filled once, into
// a coverage mask laid on each band instead: the same fill, so the same
// pixels.
constexpr int kMaskedTextPixels = 64;
// Masks kept by a drawing thread for texts that come again on later pages
// (a participant type, a country, a constant line).
constexpr qint64 kKeptMaskBytes = 4 * 1024 * 1024;

// A glyph run at (x, y + ascent) as the page draws it.
QGlyphRun glyphRun(const QString &text, const RasterFont &font)
{
    const QRawFont &raw = font.rawFont();
    const QVector<quint32> glyphs = raw.glyphIndexesForString(text);
    const QVector<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QVector<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal pen = 0;
    for (const QPointF &advance : advances) {
        positions.append(QPointF(pen, 0));
        pen += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

// The coverage of a text filled at (x, y) in page pixels: an 8-bit mask and
// its top-left pixel on the page.
struct TextMask {
    QImage coverage; // Format_Alpha8; null when the text covers nothing
    QPoint at;
};

TextMask makeMask(qreal x, qreal y, const QString &text, const RasterFont &font)
{
    const QGlyphRun run = glyphRun(text, font);
    const QRawFont &raw = font.rawFont();
    const QVector<quint32> glyphs = run.glyphIndexes();
    const QVector<QPointF> positions = run.positions();
    const QPointF origin(x, y + font.ascent());
    QRectF box;
    for (int i = 0; i < glyphs.size(); ++i)
        box |= raw.boundingRect(glyphs[i]).translated(origin + positions[i]);
    TextMask mask;
    if (box.isEmpty())
        return mask;
    // Whole pixels around the outlines, with a margin for the smoothing.
    const QRect area = box.toAlignedRect().adjusted(-2, -2, 2, 2);
    mask.coverage = QImage(area.size(), QImage::Format_Alpha8);
    mask.coverage.fill(0);
    mask.at = area.topLeft();
    QPainter p(&mask.coverage);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.translate(-area.left(), -area.top()); // whole pixels: the fill meets the same pixel grid
    p.setPen(Qt::white);
    p.drawGlyphRun(origin, run);
    return mask;
}

// Masks of a drawing thread, the least recently used going first.
class MaskCache
{
public:
    TextMask get(qreal x, qreal y, const QString &text, const RasterFont &font)
    {
        // The fill depends on where the outlines fall within a pixel.
        const qreal fx = x - std::floor(x), fy = y - std::floor(y);
        const QString key = font.filePath() + QLatin1Char('\n') + QString::number(font.pixelSize()) +
                            QLatin1Char('\n') + QString::number(fx, 'g', 17) + QLatin1Char(' ') +
                            QString::number(fy, 'g', 17) + QLatin1Char('\n') + text;
        const QPoint whole(int(std::floor(x)), int(std::floor(y)));
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            m_order.splice(m_order.begin(), m_order, it.value());
            TextMask mask = it.value()->mask;
            mask.at += whole;
            return mask;
        }
        TextMask mask = makeMask(fx, fy, text, font);
        const qint64 bytes = mask.coverage.sizeInBytes();
        if (bytes <= kKeptMaskBytes / 4) {
            m_order.push_front({key, mask});
            m_index.insert(key, m_order.begin());
            m_bytes += bytes;
            while (m_bytes > kKeptMaskBytes && !m_order.empty()) {
                m_bytes -= m_order.back().mask.coverage.sizeInBytes();
                m_index.remove(m_order.back().key);
                m_order.pop_back();
            }
        }
        mask.at += whole;
        return mask;
    }

private:
    struct Entry {
        QString key;
        TextMask mask; // placed at the fractional offset only
    };
    std::list<Entry> m_order;
    QHash<QString, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
};

thread_local MaskCache t_masks;

// The page rows a drawing may change, its top and bottom as
// RasterPage::missed() takes them.
struct Reach {
    qreal top = 0, bottom = 0;
};

// A text whose ascent begins at y: accents and descenders may pass the
// ascent and descent, an em more on each side is ample.
Reach textReach(qreal y, const RasterFont &font)
{
    const qreal em = font.pixelSize();
    return {y - em, y + font.ascent() + font.descent() + em};
}

// A filled or outlined box: its antialiased edge and its outline pass it.
Reach boxReach(const QRectF &box, int lineWidth)
{
    const QRectF b = box.normalized();
    return {b.top() - lineWidth - 1, b.bottom() + lineWidth + 1};
}

// x * a / 255 for each of the four bytes of x, rounded as the toolkit does.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

} // namespace

// The calls made on a recording page, in order, and the parts of the page
// that opaque pastes cover whatever lay there before.
struct RasterPage::Recording {
    enum class Kind { Text, Paste, PasteSharp, PasteOver, Ellipse, Rectangle };
    struct Call {
        explicit Call(Kind kind) : kind(kind) {}
        Kind kind;
        QImage image;
        QRect rect; // pastes: where the image goes, at its final size
        QPointF at; // texts
        QString text;
        RasterFont font;
        // Large text on a page without alpha: filled once, when the first
        // band it reaches is drawn, and let go once the bands are past it.
        bool masked = false;
        mutable TextMask mask;
        mutable bool maskMade = false;
        QColor color, fill;
        QRectF box;
        int lineWidth = 0;
        bool shared = false;
        Reach reach; // the page rows the call may change
    };
    QSize size;
    QImage::Format format = QImage::Format_RGB32; // of the bands
    std::vector<Call> calls;
    std::vector<QRect> opaque, sharedOpaque;
    bool shared = false; // of the calls being made

    void add(Call call)
    {
        call.shared = shared;
        switch (call.kind) {
        case Kind::Text:
            call.reach = textReach(call.at.y(), call.font);
            break;
        case Kind::Paste:
        case Kind::PasteSharp:
        case Kind::PasteOver:
            call.reach = {qreal(call.rect.top()), qreal(call.rect.bottom())};
            break;
        case Kind::Ellipse:
        case Kind::Rectangle:
            call.reach = boxReach(call.box, call.lineWidth);
            break;
        }
        if (call.kind == Kind::Paste || call.kind == Kind::PasteSharp) {
            const QRect covered = call.rect & QRect(QPoint(0, 0), size);
            if (!covered.isEmpty()) {
                opaque.push_back(covered);
                if (call.shared)
                    sharedOpaque.push_back(covered);
            }
        }
        calls.push_back(std::move(call));
    }
};

RasterPage::RasterPage(const QImage &image)
{
    if (image.hasAlphaChannel())
        m_image = image.convertToFormat(QImage::Format_ARGB32);
    else
        m_image = image.convertToFormat(QImage::Format_RGB32);
    m_image.bits(); // own the pixels: the caller's image is never drawn on
}

RasterPage::RasterPage(QImage &&image)
{
    const QImage::Format wanted = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() == wanted)
        m_image = std::move(image);
    else
        m_image = image.convertToFormat(wanted);
    m_image.bits(); // detaches only when the pixels are still shared
}

RasterPage::RasterPage(QImage &&band, int top) : RasterPage(std::move(band))
{
    m_top = top;
}

RasterPage::RasterPage(const QSize &size, QImage::Format format) : m_recording(new Recording)
{
    m_recording->size = size;
    m_recording->format = format;
}

RasterPage::~RasterPage()
{
    if (m_painter.isActive())
        m_painter.end();
}

int RasterPage::width() const
{
    return m_recording ? m_recording->size.width() : m_image.width();
}

int RasterPage::height() const
{
    return m_recording ? m_recording->size.height() : m_image.height();
}

QPainter &RasterPage::painter()
{
    if (!m_painter.isActive()) {
        m_painter.begin(&m_image);
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                 QPainter::SmoothPixmapTransform);
        m_painter.translate(0, -m_top); // whole rows: the same pixels as on the whole page
    }
    return m_painter;
}

void RasterPage::text(qreal x, qreal y, const QString &text, const RasterFont &font, const QColor &color)
{
    if (text.contains(QLatin1Char('\n'))) {
        multilineText(x, y, text, font, color);
        return;
    }
    if (text.isEmpty() || !font.isValid())
        return;
    const Reach reach = textReach(y, font);
    if (missed(reach.top, reach.bottom))
        return;
    if (m_recording) {
        Recording::Call call(Recording::Kind::Text);
        call.at = QPointF(x, y);
        call.text = text;
        call.font = font;
        call.color = color;
        // Masks hold coverage only: a text with glyphs of other fonts (colour
        // pictures among them) is drawn on each band.
        call.masked = font.pixelSize() > kMaskedTextPixels && color.alpha() == 255 && font.drawsAlone(text);
        m_recording->add(std::move(call));
        return;
    }
    QPainter &p = painter();
    p.setPen(color);
    const QPointF origin(x, y + font.ascent());
    for (const RasterFont::Piece &piece : font.pieces(text)) {
        if (!piece.shaped) {
            p.drawGlyphRun(origin + QPointF(piece.x, 0), glyphRun(piece.text, font));
        } else {
            p.setFont(*piece.shaped);
            p.drawText(origin + QPointF(piece.x, 0), piece.text);
        }
    }
}

void RasterPage::layMask(const QImage &coverage, QPoint at, const QColor &color)
{
    const int left = std::max(0, at.x()), right = std::min(m_image.width(), at.x() + coverage.width());
    const int top = std::max(m_top, at.y());
    const int bottom = std::min(m_top + m_image.height(), at.y() + coverage.height());
    // As the toolkit lays an opaque colour over a pixel that its fill covers
    // in part: colour x coverage + pixel x (1 - coverage).
    const quint32 c = color.rgba();
    for (int row = top; row < bottom; ++row) {
        const uchar *a = coverage.constScanLine(row - at.y()) - at.x();
        quint32 *to = reinterpret_cast<quint32 *>(m_image.scanLine(row - m_top));
        for (int i = left; i < right; ++i) {
            if (a[i] == 255)
                to[i] = c;
            else if (a[i])
                to[i] = byteMul(c, a[i]) + byteMul(to[i], 255u - a[i]);
        }
    }
}

int RasterPage::linePitch(const RasterFont &font, int spacing)
{
    // The height of a capital set on the first line, plus the spacing.
    return qRound(font.ascent()) + spacing;
}

void RasterPage::multilineText(qreal x, qreal y, const QString &text, const RasterFont &font,
                               const QColor &color, int spacing)
{
    const int pitch = linePitch(font, spacing);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        this->text(x, y + i * pitch, lines[i], font, color);
}

void RasterPage::paste(const QImage &image, int x, int y)
{
    if (image.isNull())
        return;
    if (m_recording) {
        Recording::Call call(Recording::Kind::Paste);
        call.image = image;
        call.rect = QRect(QPoint(x, y), image.size());
        m_recording->add(std::move(call));
        return;
    }
    const int left = std::max(0, x), top = std::max(m_top, y);
    const int right = std::min(m_image.width(), x + image.width());
    const int bottom = std::min(m_top + m_image.height(), y + image.height());
    if (left >= right || top >= bottom)
        return;
    // Only the part that shows is converted. Through non-premultiplied ARGB
    // first, so that dropping the alpha keeps the stored colours rather than
    // colours darkened by it.
    QImage src = image;
    int sx = left - x, sy = top - y;
    if (src.format() != m_image.format()) {
        src = image.copy(sx, sy, right - left, bottom - top).convertToFormat(QImage::Format_ARGB32);
        if (m_image.format() != QImage::Format_ARGB32)
            src = src.convertToFormat(m_image.format());
        sx = sy = 0;
    }
    const size_t bytes = size_t(right - left) * 4;
    for (int row = top; row < bottom; ++row) {
        const uchar *from = src.constScanLine(sy + row - top) + size_t(sx) * 4;
        std::memcpy(m_image.scanLine(row - m_top) + size_t(left) * 4, from, bytes);
    }
}

void RasterPage::paste(const QImage &image, int x, int y, int w, int h)
{
    if (image.isNull() || w <= 0 || h <= 0 || missed(y, y + h))
        return;
    paste(image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), x, y);
}

void RasterPage::pasteSharp(const QImage &image, int x, int y, int w, int h)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return;
    if (m_recording) {
        Recording::Call call(Recording::Kind::PasteSharp);
        // In the bands' format once, rather than on every band it crosses.
        call.image = image;
        if (image.format() != m_recording->format) {
            call.image = image.convertToFormat(QImage::Format_ARGB32);
            if (m_recording->format != QImage::Format_ARGB32)
                call.image = call.image.convertToFormat(m_recording->format);
        }
        call.rect = QRect(x, y, w, h);
        m_recording->add(std::move(call));
        return;
    }
    const int left = std::max(0, x), top = std::max(m_top, y);
    const int right = std::min(m_image.width(), x + w);
    const int bottom = std::min(m_top + m_image.height(), y + h);
    if (left >= right || top >= bottom)
        return;
    QImage src = image;
    if (src.format() != m_image.format()) {
        src = image.convertToFormat(QImage::Format_ARGB32);
        if (m_image.format() != QImage::Format_ARGB32)
            src = src.convertToFormat(m_image.format());
    }
    // Source pixel of target pixel i: (i * step + step / 2) >> 16, step the
    // ratio in 16.16 fixed point.
    const qint64 stepX = (qint64(src.width()) << 16) / w, stepY = (qint64(src.height()) << 16) / h;
    std::vector<int> columns(size_t(right - left));
    for (int i = left; i < right; ++i)
        columns[size_t(i - left)] =
            int(std::min<qint64>(((i - x) * stepX + stepX / 2) >> 16, src.width() - 1));
    for (int row = top; row < bottom; ++row) {
        const int sy = int(std::min<qint64>(((row - y) * stepY + stepY / 2) >> 16, src.height() - 1));
        const quint32 *from = reinterpret_cast<const quint32 *>(src.constScanLine(sy));
        quint32 *to = reinterpret_cast<quint32 *>(m_image.scanLine(row - m_top)) + left;
        for (size_t i = 0; i < columns.size(); ++i)
            to[i] = from[columns[i]];
    }
}

void RasterPage::pasteOver(const QImage &image, int x, int y)
{
    if (image.isNull() || missed(y, y + image.height()))
        return;
    if (m_recording) {
        Recording::Call call(Recording::Kind::PasteOver);
        call.image = image;
        call.rect = QRect(QPoint(x, y), image.size());
        m_recording->add(std::move(call));
        return;
    }
    QPainter &p = painter();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(x, y), image);
}

void RasterPage::pasteOver(const QImage &image, int x, int y, int w, int h)
{
    if (image.isNull() || w <= 0 || h <= 0 || missed(y, y + h))
        return;
    pasteOver(image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), x, y);
}

void RasterPage::ellipse(const QRectF &box, const QColor &fill)
{
    const Reach reach = boxReach(box, 0);
    if (missed(reach.top, reach.bottom))
        return;
    if (m_recording) {
        Recording::Call call(Recording::Kind::Ellipse);
        call.box = box;
        call.fill = fill;
        m_recording->add(std::move(call));
        return;
    }
    QPainter &p = painter();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
}

void RasterPage::rectangle(const QRectF &box, const QColor &outline, int lineWidth, const QColor &fill)
{
    const Reach reach = boxReach(box, lineWidth);
    if (missed(reach.top, reach.bottom))
        return;
    if (m_recording) {
        Recording::Call call(Recording::Kind::Rectangle);
        call.box = box;
        call.color = outline;
        call.lineWidth = lineWidth;
        call.fill = fill;
        m_recording->add(std::move(call));
        return;
    }
    QPainter &p = painter();
    if (outline.isValid() && lineWidth > 0)
        p.setPen(QPen(outline, lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.setRenderHint(QPainter::Antialiasing, false); // crisp pixel edges
    p.drawRect(box);
    p.setRenderHint(QPainter::Antialiasing, true);
}

void RasterPage::setShared(bool shared)
{
    if (m_recording)
        m_recording->shared = shared;
}

const std::vector<QRect> &RasterPage::covered(bool sharedOnly) const
{
    static const std::vector<QRect> none;
    if (!m_recording)
        return none;
    return sharedOnly ? m_recording->sharedOpaque : m_recording->opaque;
}

std::vector<bool> RasterPage::ownRows(int bandRows) const
{
    const int rows = qMax(1, bandRows);
    const int height = this->height();
    std::vector<bool> own(size_t((height + rows - 1) / rows), false);
    if (!m_recording)
        return own;
    for (const Recording::Call &c : m_recording->calls) {
        if (c.shared || c.reach.bottom < 0 || c.reach.top >= height)
            continue;
        // Band k holds rows [k * rows, (k + 1) * rows): reached unless the
        // call ends above it or starts below it (as missed() has it).
        const int first = qMax(0, int(std::floor(c.reach.top)) / rows);
        const int last = qMin(int(own.size()) - 1, int(std::floor(c.reach.bottom)) / rows);
        for (int k = first; k <= last; ++k)
            own[size_t(k)] = true;
    }
    return own;
}

void RasterPage::replay(const RasterPage &recording, bool sharedOnly)
{
    if (!recording.m_recording)
        return;
    for (const Recording::Call &c : recording.m_recording->calls) {
        if (sharedOnly && !c.shared)
            continue;
        switch (c.kind) {
        case Recording::Kind::Text: {
            if (!c.masked || m_image.format() != QImage::Format_RGB32) {
                text(c.at.x(), c.at.y(), c.text, c.font, c.color);
                break;
            }
            if (missed(c.reach.top, c.reach.bottom))
                break;
            if (!c.maskMade) {
                c.mask = t_masks.get(c.at.x(), c.at.y(), c.text, c.font);
                c.maskMade = true;
            }
            if (c.mask.coverage.isNull())
                break;
            layMask(c.mask.coverage, c.mask.at, c.color);
            if (c.mask.at.y() + c.mask.coverage.height() <= m_top + height())
                c.mask = TextMask(); // the bands below are past it
            break;
        }
        case Recording::Kind::Paste:
            paste(c.image, c.rect.x(), c.rect.y());
            break;
        case Recording::Kind::PasteSharp:
            pasteSharp(c.image, c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height());
            break;
        case Recording::Kind::PasteOver:
            pasteOver(c.image, c.rect.x(), c.rect.y());
            break;
        case Recording::Kind::Ellipse:
            ellipse(c.box, c.fill);
            break;
        case Recording::Kind::Rectangle:
            rectangle(c.box, c.color, c.lineWidth, c.fill);
            break;
        }
    }
}

QImage RasterPage::image()
{
    if (m_painter.isActive())
        m_painter.end();
    return m_image;
}
