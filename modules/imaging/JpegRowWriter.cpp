#include "modules/imaging/JpegRowWriter.h"
#include "modules/imaging/JpegErrors.h"

#include <QIODevice>
#include <QImage>

#include <vector>

#include <jerror.h>

namespace imaging
{

namespace
{

constexpr size_t kOutputBuffer = 256 * 1024;

// Compressed bytes go to the device through a buffer.
struct Destination {
    jpeg_destination_mgr pub;
    QIODevice *device = nullptr;
    std::vector<JOCTET> buffer;
    bool failed = false;
};

void initDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<Destination *>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
}

boolean emptyBuffer(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<Destination *>(cinfo->dest);
    const qint64 n = qint64(dest->buffer.size());
    if (dest->device->write(reinterpret_cast<const char *>(dest->buffer.data()), n) != n) {
        dest->failed = true;
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
    dest->pub.next_output_byte = dest->buffer.data();
    dest->pub.free_in_buffer = dest->buffer.size();
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<Destination *>(cinfo->dest);
    const qint64 n = qint64(dest->buffer.size() - dest->pub.free_in_buffer);
    if (n > 0 && dest->device->write(reinterpret_cast<const char *>(dest->buffer.data()), n) != n) {
        dest->failed = true;
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

} // namespace

struct JpegRowWriter::Impl {
    jpeg_compress_struct cinfo{};
    JpegErrors err{};
    Destination dest;
    bool created = false;
    bool started = false;
    int width = 0, height = 0;
    QString reason;

    Impl()
    {
        cinfo.err = useJpegErrors(err);
        dest.pub.init_destination = initDestination;
        dest.pub.empty_output_buffer = emptyBuffer;
        dest.pub.term_destination = termDestination;
        dest.buffer.resize(kOutputBuffer);
    }
    ~Impl()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }

    // Each call into the library is made here, so that a jump lands where no
    // object of ours is being built.
    bool begin(int quality, qreal dpi)
    {
        if (setjmp(err.jump))
            return false;
        jpeg_create_compress(&cinfo);
        created = true;
        cinfo.dest = &dest.pub;
        cinfo.image_width = JDIMENSION(width);
        cinfo.image_height = JDIMENSION(height);
        cinfo.input_components = 4;
        cinfo.in_color_space = kRgb32ColorSpace;
        jpeg_set_defaults(&cinfo);
        cinfo.density_unit = 1; // dots per inch
        cinfo.X_density = cinfo.Y_density = UINT16(qBound(1, qRound(dpi), 65535));
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        return true;
    }

    bool rows(JSAMPARRAY pointers, int count)
    {
        if (setjmp(err.jump))
            return false;
        int done = 0;
        while (done < count)
            done += int(jpeg_write_scanlines(&cinfo, pointers + done, JDIMENSION(count - done)));
        return true;
    }

    bool end()
    {
        if (setjmp(err.jump))
            return false;
        jpeg_finish_compress(&cinfo);
        return true;
    }

    bool fail(QString *error)
    {
        if (reason.isEmpty())
            reason = dest.failed ? dest.device->errorString() : QString::fromLocal8Bit(err.message);
        if (error)
            *error = reason;
        return false;
    }
};

JpegRowWriter::JpegRowWriter() : d(new Impl) {}

JpegRowWriter::~JpegRowWriter() = default;

bool JpegRowWriter::start(QIODevice *device, const QSize &size, int quality, qreal dpi, QString *error)
{
    if (d->created || !device || size.isEmpty()) {
        d->reason = QStringLiteral("image JPEG impossible à commencer");
        return d->fail(error);
    }
    d->dest.device = device;
    d->width = size.width();
    d->height = size.height();
    if (!d->begin(qBound(0, quality, 100), dpi))
        return d->fail(error);
    d->started = true;
    return true;
}

bool JpegRowWriter::write(const QImage &band, int from, int rows, QString *error)
{
    if (!d->started)
        return d->fail(error);
    const bool usable = (band.format() == QImage::Format_RGB32 || band.format() == QImage::Format_ARGB32) &&
                        band.width() == d->width && from >= 0 && rows >= 0 && from + rows <= band.height() &&
                        rowsWritten() + rows <= d->height;
    if (!usable) {
        d->reason = QStringLiteral("bande d'image JPEG invalide");
        return d->fail(error);
    }
    std::vector<JSAMPROW> pointers(static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y)
        pointers[size_t(y)] = const_cast<JSAMPROW>(band.constScanLine(from + y));
    if (!d->rows(pointers.data(), rows))
        return d->fail(error);
    return true;
}

bool JpegRowWriter::finish(QString *error)
{
    if (!d->started || rowsWritten() != d->height) {
        d->reason = QStringLiteral("image JPEG incomplète");
        return d->fail(error);
    }
    if (!d->end())
        return d->fail(error);
    d->started = false;
    return true;
}

int JpegRowWriter::rowsWritten() const
{
    return d->created ? int(d->cinfo.next_scanline) : 0;
}

} // namespace imaging
