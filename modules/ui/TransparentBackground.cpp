/*
 * Works on a converted copy, so the caller's image keeps its pixels; a null image gives a null
 * pixmap.
 */
#include "modules/ui/TransparentBackground.h"

QPixmap rendre_fond_blanc_transparent(const QImage &image, int tolerance)
{
    if (image.isNull())
        return QPixmap();
    // Straight (not premultiplied) alpha, so the colour values survive alpha 0.
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    // With the default 25 the threshold is 230: (230, 240, 255) becomes transparent, while (229,
    // 255, 255) stays.
    const int threshold = 255 - tolerance;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            if (qRed(p) >= threshold && qGreen(p) >= threshold && qBlue(p) >= threshold)
                line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), 0);
        }
    }
    return QPixmap::fromImage(img);
}
