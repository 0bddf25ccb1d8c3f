/*
 * Decodes images from disk or memory through QImageReader, and writes a raster page out as a PDF.
 * Both readers overwrite the caller's image and take a null result as failure. savePagePdf
 * flattens the page first, then gives writePdfFile one callback for the page setup and one for the
 * drawing.
 */
#include "modules/imaging/ImageFiles.h"

#include "modules/pdf/PdfFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>

namespace imaging
{

bool loadImage(const QString &path, QImage *image, QString *error)
{
    QImageReader reader(path);
    *image = reader.read();
    if (image->isNull()) {
        if (error)
            *error = QStringLiteral("Image illisible : %1 (%2)").arg(path, reader.errorString());
        return false;
    }
    return true;
}

bool decodeImage(const QByteArray &bytes, QImage *image, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The data is set first because QBuffer ignores setData once open.
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    *image = reader.read();
    if (image->isNull()) {
        if (error)
            *error = QStringLiteral("La réponse n'est pas une image lisible (%1)").arg(reader.errorString());
        return false;
    }
    return true;
}

QImage resized(const QImage &image, int w, int h)
{
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool savePagePdf(const QImage &page, const QString &path, qreal dpi, QString *error)
{
    auto failWith = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Also keeps the divisions by dpi below away from zero.
    if (page.isNull() || dpi <= 0)
        return failWith(QStringLiteral("Page vide : %1").arg(path));

    // Opaque RGB: the PDF writer then stores the page as one JPEG image
    // with no soft mask, which keeps the sheets small and quick to write.
    QImage opaque;
    if (page.hasAlphaChannel()) {
        opaque = QImage(page.size(), QImage::Format_RGB32);
        // A QImage made from a size starts with uninitialised pixels.
        opaque.fill(Qt::white);
        QPainter p(&opaque);
        p.drawImage(0, 0, page);
    } else {
        opaque = page.convertToFormat(QImage::Format_RGB32);
    }

    // A point is 1/72 inch: 2480 pixels at 300 dpi give 595.2 points.
    const QSizeF points(page.width() * 72.0 / dpi, page.height() * 72.0 / dpi);
    return writePdfFile(
        path,
        [&](QPdfWriter &writer) {
            // ExactMatch keeps Qt from snapping to a standard size that is merely close.
            writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
            writer.setResolution(qRound(dpi));
        },
        [&](QPainter &p, QPdfWriter &writer) {
            // Filling the writer's own width and height absorbs the rounding of dpi and page size.
            p.drawImage(QRectF(0, 0, writer.width(), writer.height()), opaque);
        },
        error);
}

} // namespace imaging
