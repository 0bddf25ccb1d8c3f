/*
 * Encodes bytes as a QR code, keeps its modules as a square array of flags, and draws that array
 * as a one-bit image, PNG bytes or a saved file. encode must succeed first, since it sets the
 * width and flags the drawing reads. savePng builds on pngBytes, which builds on toImage, and
 * failures come back as a message in the optional error string.
 */
#include "modules/imaging/QrImage.h"

#include "modules/records/SaveFile.h"

#include <QBuffer>
#include <QImageWriter>

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace imaging
{

bool QrImage::encode(const QByteArray &data, QrImage *code, QString *error)
{
    // Cleared first because the failure branch picks its message from errno, and a value left by
    // an earlier call would mislead it.
    errno = 0;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(data.size(), reinterpret_cast<const unsigned char *>(data.constData()), 0,
                          QR_ECLEVEL_H),
        &QRcode_free);
    if (!qr) {
        if (error) {
            *error =
                errno == ERANGE
                    ? QStringLiteral("Le texte (%1 octets) est trop long pour un code QR").arg(data.size())
                    : QStringLiteral("Impossible de créer le code QR : %1")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        }
        return false;
    }
    // Reached only on success, so a failed encode leaves *code as it was.
    code->m_version = qr->version;
    code->m_width = qr->width;
    const std::size_t n = static_cast<std::size_t>(qr->width) * static_cast<std::size_t>(qr->width);
    code->m_dark.resize(n);
    // Bit 0 of each byte tells a dark module; the other bits are the
    // encoder's bookkeeping.
    for (std::size_t i = 0; i < n; ++i)
        code->m_dark[i] = qr->data[i] & 1;
    return true;
}

QImage QrImage::toImage(int scale, int margin) const
{
    // The margin counts modules, not pixels, and lies on both sides: 21 modules, margin 4 and
    // scale 10 give 10 * (21 + 8) = 290 pixels.
    const int side = scale * (m_width + 2 * margin);
    QImage image(side, side, QImage::Format_Mono);
    if (image.isNull())
        return image;
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // A new QImage holds undefined pixels, and the loop below only sets bits for dark modules, so
    // white must be laid down first.
    image.fill(0);
    // One scan line per module row, copied down `scale` times.
    for (int y = 0; y < m_width; ++y) {
        const int top = (y + margin) * scale;
        uchar *line = image.scanLine(top);
        for (int x = 0; x < m_width; ++x) {
            if (!isDark(x, y))
                continue;
            // Format_Mono puts the leftmost pixel in the highest bit: pixel 13 is byte 1, mask
            // 0x80 >> 5 = 0x04.
            const int left = (x + margin) * scale;
            for (int px = left; px < left + scale; ++px)
                line[px >> 3] |= static_cast<uchar>(0x80 >> (px & 7));
        }
        for (int r = 1; r < scale; ++r)
            std::memcpy(image.scanLine(top + r), line, static_cast<std::size_t>(image.bytesPerLine()));
    }
    return image;
}

QByteArray QrImage::pngBytes(int scale, int margin, QString *error) const
{
    const QImage image = toImage(scale, margin);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // The null test comes first, so an image that could not be allocated never reaches the writer
    // and gets its own message below.
    if (!image.isNull() && writer.write(image))
        return bytes;
    if (error)
        *error = QStringLiteral("Impossible de dessiner le code QR : %1")
                     .arg(image.isNull() ? QStringLiteral("image trop grande") : writer.errorString());
    return QByteArray();
}

bool QrImage::savePng(const QString &path, int scale, int margin, QString *error) const
{
    const QByteArray bytes = pngBytes(scale, margin, error);
    // Empty bytes mean pngBytes has already filled in the error, and nothing is written to the
    // path.
    return !bytes.isEmpty() && records::saveBytes(path, bytes, error);
}

} // namespace imaging
