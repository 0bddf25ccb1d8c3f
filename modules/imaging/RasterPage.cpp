#include "modules/imaging/RasterPage.h"

#include "modules/imaging/RasterFont.h"

#include <QGlyphRun>

#include <algorithm>
#include <cstring>
#include <vector>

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
        QColor color, fill;
        QRectF box;
        int lineWidth = 0;
    };
    QSize size;
    std::vector<Call> calls;
    std::vector<QRect> opaque;

    void add(Call call)
    {
        if (call.kind == Kind::Paste || call.kind == Kind::PasteSharp) {
            const QRect covered = call.rect & QRect(QPoint(0, 0), size);
            if (!covered.isEmpty())
                opaque.push_back(covered);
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

RasterPage::RasterPage(const QSize &size) : m_recording(new Recording)
{
    m_recording->size = size;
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
    // Accents and descenders may pass the ascent and descent: an em more
    // on each side is ample.
    const qreal em = font.pixelSize();
    if (missed(y - em, y + font.ascent() + font.descent() + em))
        return;
    if (m_recording) {
        Recording::Call call(Recording::Kind::Text);
        call.at = QPointF(x, y);
        call.text = text;
        call.font = font;
        call.color = color;
        m_recording->add(std::move(call));
        return;
    }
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
    QPainter &p = painter();
    p.setPen(color);
    p.drawGlyphRun(QPointF(x, y + font.ascent()), run);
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
        call.image = image;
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
    const QRectF b = box.normalized();
    if (missed(b.top() - 1, b.bottom() + 1))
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
    const QRectF b = box.normalized();
    if (missed(b.top() - lineWidth - 1, b.bottom() + lineWidth + 1))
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

const std::vector<QRect> &RasterPage::covered() const
{
    static const std::vector<QRect> none;
    return m_recording ? m_recording->opaque : none;
}

void RasterPage::replay(const RasterPage &recording)
{
    if (!recording.m_recording)
        return;
    for (const Recording::Call &c : recording.m_recording->calls) {
        switch (c.kind) {
        case Recording::Kind::Text:
            text(c.at.x(), c.at.y(), c.text, c.font, c.color);
            break;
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
