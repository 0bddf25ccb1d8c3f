#include "modules/imaging/ScaledDecode.h"
#include "modules/imaging/JpegErrors.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace imaging
{

namespace
{

// Decodes a JPEG of exactly `size` pixels into `image`, made here as RGB32.
// Kept apart so that a jump out of the library lands where nothing of ours
// is being built.
bool decodeJpegRows(jpeg_decompress_struct &cinfo, JpegErrors &errors, const QByteArray &bytes,
                    const QSize &size, QImage *image)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    if (int(cinfo.image_width) != size.width() || int(cinfo.image_height) != size.height() ||
        (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB))
        return false;
    cinfo.out_color_space = kRgb32ColorSpace;
    jpeg_start_decompress(&cinfo);
    *image = QImage(size, QImage::Format_RGB32);
    if (image->isNull())
        return false;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// A JPEG file already at the size asked (a sheet template) decoded straight
// into 32-bit rows: the toolkit's reader decodes into 24-bit rows and
// converts them, a second pass over a large sheet. The same pixels: the
// library's default decoding, as the reader asks for it. False when the file
// is not such a JPEG (the reader then does the work).
bool loadJpegAtSize(const QString &path, const QSize &size, QImage *image)
{
    QFile file(path);
    if (!size.isValid() || size.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(2);
    if (bytes != QByteArray("\xFF\xD8", 2))
        return false;
    const QByteArray all = bytes + file.readAll();
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = useJpegErrors(errors);
    jpeg_create_decompress(&cinfo);
    QImage decoded;
    const bool ok = decodeJpegRows(cinfo, errors, all, size, &decoded);
    jpeg_destroy_decompress(&cinfo);
    if (ok)
        *image = decoded;
    return ok;
}

bool readScaled(QImageReader &reader, const QSize &size, QImage *image, QString *error, const QString &what)
{
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    *image = reader.read();
    if (!image->isNull() && size.isValid() && !size.isEmpty() && image->size() != size)
        *image = image->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image->isNull()) {
        if (error)
            *error = what + QStringLiteral(" (") + reader.errorString() + QLatin1Char(')');
        return false;
    }
    return true;
}

} // namespace

bool decodeImageScaled(const QByteArray &bytes, const QSize &size, QImage *image, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readScaled(reader, size, image, error, QStringLiteral("La réponse n'est pas une image lisible"));
}

bool loadImageScaled(const QString &path, const QSize &size, QImage *image, QString *error)
{
    if (loadJpegAtSize(path, size, image))
        return true;
    QImageReader reader(path);
    return readScaled(reader, size, image, error, QStringLiteral("Image illisible : ") + path);
}

} // namespace imaging
