#include "modules/imaging/RasterPage.h"

#include "modules/imaging/RasterFont.h"

#include <QGlyphRun>

#include <algorithm>
#include <cstring>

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

RasterPage::~RasterPage()
{
    if (m_painter.isActive())
        m_painter.end();
}

QPainter &RasterPage::painter()
{
    if (!m_painter.isActive()) {
        m_painter.begin(&m_image);
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                 QPainter::SmoothPixmapTransform);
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
    // Through non-premultiplied ARGB first, so that dropping the alpha
    // keeps the stored colours rather than colours darkened by it.
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    if (m_image.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(m_image.format());
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(m_image.width(), x + src.width());
    const int bottom = std::min(m_image.height(), y + src.height());
    if (left >= right || top >= bottom)
        return;
    const size_t bytes = size_t(right - left) * 4;
    for (int row = top; row < bottom; ++row) {
        const uchar *from = src.constScanLine(row - y) + size_t(left - x) * 4;
        std::memcpy(m_image.scanLine(row) + size_t(left) * 4, from, bytes);
    }
}

void RasterPage::paste(const QImage &image, int x, int y, int w, int h)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return;
    paste(image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), x, y);
}

void RasterPage::pasteOver(const QImage &image, int x, int y)
{
    if (image.isNull())
        return;
    QPainter &p = painter();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(x, y), image);
}

void RasterPage::pasteOver(const QImage &image, int x, int y, int w, int h)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return;
    pasteOver(image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), x, y);
}

void RasterPage::ellipse(const QRectF &box, const QColor &fill)
{
    QPainter &p = painter();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
}

void RasterPage::rectangle(const QRectF &box, const QColor &outline, int lineWidth, const QColor &fill)
{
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

QImage RasterPage::image()
{
    if (m_painter.isActive())
        m_painter.end();
    return m_image;
}
