#include "modules/imaging/ScaledDecode.h"
#include "modules/imaging/JpegErrors.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent>

#include <vector>

namespace imaging
{

namespace
{

// A JPEG of this many pixels or more is decoded in strips on several
// threads.
constexpr qint64 kStripDecodePixels = 8'000'000;
constexpr int kMaxStrips = 8;

// The JPEG's header read, from memory.
void readHeader(jpeg_decompress_struct &cinfo, const QByteArray &bytes)
{
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
}

// The decoder, its header read, started for 32-bit rows.
void startRgb32(jpeg_decompress_struct &cinfo)
{
    cinfo.out_color_space = kRgb32ColorSpace;
    jpeg_start_decompress(&cinfo);
}

// Decodes into `image` (RGB32, the JPEG's size) the rows from the one the
// decoder is at up to `end`.
void readRows(jpeg_decompress_struct &cinfo, QImage *image, int end)
{
    while (int(cinfo.output_scanline) < end) {
        JSAMPROW row = image->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
}

// Rows [first, first + count) of the JPEG decoded into the same rows of
// `image` (RGB32, the JPEG's size): the rows above are skipped, their
// coefficients read but not turned into pixels. Gives the rows a decoding
// from the top gives.
bool decodeJpegStrip(jpeg_decompress_struct &cinfo, JpegErrors &errors, const QByteArray &bytes,
                     QImage *image, int first, int count)
{
    if (setjmp(errors.jump))
        return false;
    readHeader(cinfo, bytes);
    if (int(cinfo.image_width) != image->width() || int(cinfo.image_height) != image->height())
        return false;
    startRgb32(cinfo);
    if (first > 0) {
#if defined(LIBJPEG_TURBO_VERSION_NUMBER) && LIBJPEG_TURBO_VERSION_NUMBER >= 1005000
        if (int(jpeg_skip_scanlines(&cinfo, JDIMENSION(first))) != first)
            return false;
#else
        return false; // this library cannot skip rows
#endif
    }
    readRows(cinfo, image, first + count);
    jpeg_abort_decompress(&cinfo);
    return true;
}

bool decodeStrip(const QByteArray &bytes, QImage *image, int first, int count)
{
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = useJpegErrors(errors);
    jpeg_create_decompress(&cinfo);
    const bool ok = decodeJpegStrip(cinfo, errors, bytes, image, first, count);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// A large picture in strips of whole rows of blocks, one per thread of the
// shared pool; false when any strip fails (the caller decodes it whole).
bool decodeInStrips(const QByteArray &bytes, int rowsPerBlock, QImage *image)
{
    const int height = image->height();
    const int strips =
        qBound(1, qMin(QThreadPool::globalInstance()->maxThreadCount(), kMaxStrips), height / rowsPerBlock);
    if (strips < 2)
        return false;
    const int blocks = (height + rowsPerBlock - 1) / rowsPerBlock;
    std::vector<QFuture<bool>> parts;
    for (int k = 0; k < strips; ++k) {
        const int first = blocks * k / strips * rowsPerBlock;
        const int last = qMin(height, blocks * (k + 1) / strips * rowsPerBlock);
        parts.push_back(QtConcurrent::run(
            [&bytes, image, first, last] { return decodeStrip(bytes, image, first, last - first); }));
    }
    bool ok = true;
    for (QFuture<bool> &part : parts)
        ok = part.result() && ok;
    return ok;
}

// Decodes a JPEG of exactly `size` pixels into `image`, made here as RGB32.
// Kept apart so that a jump out of the library lands where nothing of ours
// is being built.
bool decodeJpegRows(jpeg_decompress_struct &cinfo, JpegErrors &errors, const QByteArray &bytes,
                    const QSize &size, bool inStrips, QImage *image)
{
    if (setjmp(errors.jump))
        return false;
    readHeader(cinfo, bytes);
    if (int(cinfo.image_width) != size.width() || int(cinfo.image_height) != size.height() ||
        (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB))
        return false;
    *image = QImage(size, QImage::Format_RGB32);
    if (image->isNull())
        return false;
    // A large picture goes in strips when it is a plain one-scan picture;
    // this decoder, its header read, gives the strips' layout, and decodes
    // the picture itself only when a strip fails.
    if (inStrips && qint64(size.width()) * size.height() >= kStripDecodePixels && !cinfo.progressive_mode &&
        !jpeg_has_multiple_scans(&cinfo) && decodeInStrips(bytes, cinfo.max_v_samp_factor * DCTSIZE, image))
        return true;
    startRgb32(cinfo);
    readRows(cinfo, image, size.height());
    jpeg_finish_decompress(&cinfo);
    return true;
}

// A JPEG file already at the size asked (a sheet template) decoded straight
// into 32-bit rows: the toolkit's reader decodes into 24-bit rows and
// converts them, a second pass over a large sheet. The same pixels: the
// library's default decoding, as the reader asks for it. A large one is
// decoded in strips on several threads. False when the file is not such a
// JPEG (the reader then does the work).
bool loadJpegAtSize(const QString &path, const QSize &size, bool inStrips, QImage *image)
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
    const bool ok = decodeJpegRows(cinfo, errors, all, size, inStrips, &decoded);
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

bool loadImageScaled(const QString &path, const QSize &size, QImage *image, QString *error, bool inStrips)
{
    if (loadJpegAtSize(path, size, inStrips, image))
        return true;
    QImageReader reader(path);
    return readScaled(reader, size, image, error, QStringLiteral("Image illisible : ") + path);
}

} // namespace imaging
