#include "modules/imaging/JpegRowWriter.h"
#include "modules/imaging/JpegErrors.h"

#include <QIODevice>
#include <QImage>

#include <cstring>
#include <utility>
#include <vector>

#include <jerror.h>

namespace imaging
{

namespace
{

constexpr size_t kOutputBuffer = 256 * 1024;
// A picture split into rows of blocks has at most this many blocks in a
// row between two restart markers.
constexpr int kMaxRestartInterval = 65535;

// Compressed bytes go to a device through a buffer, or stay in the buffer,
// which grows (no device).
struct Destination {
    jpeg_destination_mgr pub;
    QIODevice *device = nullptr;
    std::vector<JOCTET> buffer;
    bool failed = false;

    // Kept in memory: the bytes written so far.
    size_t kept() const { return buffer.size() - pub.free_in_buffer; }
    // Kept in memory: forgets the first `n` bytes.
    void drop(size_t n)
    {
        const size_t rest = kept() - n;
        std::memmove(buffer.data(), buffer.data() + n, rest);
        pub.next_output_byte = buffer.data() + rest;
        pub.free_in_buffer = buffer.size() - rest;
    }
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
    if (!dest->device) { // the whole buffer is written: twice as much room
        const size_t written = dest->buffer.size();
        dest->buffer.resize(written * 2);
        dest->pub.next_output_byte = dest->buffer.data() + written;
        dest->pub.free_in_buffer = dest->buffer.size() - written;
        return TRUE;
    }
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
    if (!dest->device)
        return;
    const qint64 n = qint64(dest->buffer.size() - dest->pub.free_in_buffer);
    if (n > 0 && dest->device->write(reinterpret_cast<const char *>(dest->buffer.data()), n) != n) {
        dest->failed = true;
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

// One libjpeg compressor, its errors and its output.
struct Encoder {
    jpeg_compress_struct cinfo{};
    JpegErrors err{};
    Destination dest;
    bool created = false;
    int width = 0, height = 0;
    QString reason;

    explicit Encoder(QIODevice *device)
    {
        cinfo.err = useJpegErrors(err);
        dest.pub.init_destination = initDestination;
        dest.pub.empty_output_buffer = emptyBuffer;
        dest.pub.term_destination = termDestination;
        dest.device = device;
        dest.buffer.resize(kOutputBuffer);
    }
    ~Encoder()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    // Each call into the library is made here, so that a jump lands where no
    // object of ours is being built.
    bool begin(QSize size, int quality, qreal dpi, bool restartEachRow)
    {
        width = size.width();
        height = size.height();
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
        jpeg_set_quality(&cinfo, qBound(0, quality, 100), TRUE);
        if (restartEachRow)
            cinfo.restart_in_rows = 1;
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

    int rowsWritten() const { return created ? int(cinfo.next_scanline) : 0; }

    bool write(const QImage &band, int from, int count)
    {
        const bool usable =
            (band.format() == QImage::Format_RGB32 || band.format() == QImage::Format_ARGB32) &&
            band.width() == width && from >= 0 && count >= 0 && from + count <= band.height() &&
            rowsWritten() + count <= height;
        if (!usable) {
            reason = QStringLiteral("bande d'image JPEG invalide");
            return false;
        }
        std::vector<JSAMPROW> pointers(static_cast<size_t>(count));
        for (int y = 0; y < count; ++y)
            pointers[size_t(y)] = const_cast<JSAMPROW>(band.constScanLine(from + y));
        return rows(pointers.data(), count);
    }

    bool finish()
    {
        if (rowsWritten() != height) {
            reason = QStringLiteral("image JPEG incomplète");
            return false;
        }
        return end();
    }

    QString failure()
    {
        if (reason.isEmpty())
            reason = dest.failed ? dest.device->errorString() : QString::fromLocal8Bit(err.message);
        return reason;
    }
};

bool failed(const QString &reason, QString *error)
{
    if (error)
        *error = reason;
    return false;
}

int blockRowsOf(int height)
{
    return (height + JpegRows::kBlockRows - 1) / JpegRows::kBlockRows;
}

// Where the coded data of a picture libjpeg wrote begins: past its scan
// header. 0 when the headers are not whole.
size_t codedDataStart(const JOCTET *data, size_t size)
{
    size_t at = 2; // past the start of image
    while (at + 4 <= size && data[at] == 0xFF) {
        const JOCTET marker = data[at + 1];
        const size_t length = (size_t(data[at + 2]) << 8) | data[at + 3];
        if (marker == 0xDA)
            return at + 2 + length <= size ? at + 2 + length : 0;
        at += 2 + length;
    }
    return 0;
}

// Cuts coded data at its restart markers and at its end, as it comes.
struct Segments {
    bool begun = false; // the headers are passed
    size_t pos = 0;     // next byte to look at
    size_t start = 0;   // of the segment being read
    bool ended = false;
    bool broken = false; // a marker that coded data does not hold

    // The next whole segment, [from, to); the marker after it is passed.
    bool next(const JOCTET *data, size_t size, size_t *from, size_t *to)
    {
        while (!ended && !broken && pos + 1 < size) {
            const void *ff = std::memchr(data + pos, 0xFF, size - pos - 1);
            if (!ff) {
                pos = size - 1;
                return false;
            }
            pos = size_t(static_cast<const JOCTET *>(ff) - data);
            const JOCTET marker = data[pos + 1];
            if (marker == 0x00) { // a stuffed 0xFF byte
                pos += 2;
                continue;
            }
            if ((marker < 0xD0 || marker > 0xD7) && marker != 0xD9) {
                broken = true;
                return false;
            }
            *from = start;
            *to = pos;
            ended = marker == 0xD9;
            pos += 2;
            start = pos;
            return true;
        }
        return false;
    }
};

} // namespace

struct JpegRows::Impl {
    std::unique_ptr<Encoder> encoder; // while the picture is being encoded
    std::vector<JOCTET> data;
    size_t header = 0;                               // bytes up to the coded data
    std::vector<std::pair<size_t, size_t>> segments; // of each row of blocks
    QSize size;
    int quality = 0;
    qreal dpi = 0;
    bool ready = false;
};

JpegRows::JpegRows() : d(new Impl) {}

JpegRows::~JpegRows() = default;

bool JpegRows::start(const QSize &size, int quality, qreal dpi, QString *error)
{
    if (d->encoder || d->ready || size.isEmpty() ||
        (size.width() + kBlockRows - 1) / kBlockRows > kMaxRestartInterval)
        return failed(QStringLiteral("image JPEG impossible à commencer"), error);
    d->size = size;
    d->quality = qBound(0, quality, 100);
    d->dpi = dpi;
    d->encoder = std::make_unique<Encoder>(nullptr);
    if (!d->encoder->begin(size, d->quality, dpi, true)) {
        const QString reason = d->encoder->failure();
        d->encoder.reset();
        return failed(reason, error);
    }
    return true;
}

bool JpegRows::write(const QImage &band, int from, int rows, QString *error)
{
    if (!d->encoder)
        return failed(QStringLiteral("image JPEG non commencée"), error);
    return d->encoder->write(band, from, rows) || failed(d->encoder->failure(), error);
}

bool JpegRows::finish(QString *error)
{
    if (!d->encoder)
        return failed(QStringLiteral("image JPEG non commencée"), error);
    std::unique_ptr<Encoder> encoder = std::move(d->encoder);
    if (!encoder->finish())
        return failed(encoder->failure(), error);
    d->data = std::move(encoder->dest.buffer);
    d->data.resize(d->data.size() - encoder->dest.pub.free_in_buffer);
    d->data.shrink_to_fit();
    encoder.reset();
    d->header = codedDataStart(d->data.data(), d->data.size());
    Segments cut;
    cut.pos = cut.start = d->header;
    cut.begun = true;
    size_t from = 0, to = 0;
    while (d->header && cut.next(d->data.data(), d->data.size(), &from, &to))
        d->segments.emplace_back(from, to - from);
    if (!d->header || !cut.ended || int(d->segments.size()) != blockRowsOf(d->size.height())) {
        d->data.clear();
        d->segments.clear();
        return failed(QStringLiteral("découpage de l'image JPEG inattendu"), error);
    }
    d->ready = true;
    return true;
}

bool JpegRows::isReady() const
{
    return d->ready;
}

QSize JpegRows::size() const
{
    return d->size;
}

int JpegRows::quality() const
{
    return d->quality;
}

qreal JpegRows::dpi() const
{
    return d->dpi;
}

int JpegRows::blockRows() const
{
    return int(d->segments.size());
}

qint64 JpegRows::encodedBytes() const
{
    return qint64(d->data.size());
}

struct JpegRowWriter::Impl {
    std::unique_ptr<Encoder> encoder; // of the rows written (none when all are the stock's)
    QIODevice *device = nullptr;
    bool started = false;
    QString reason;

    // Against a stock: the rows of blocks put on the device so far, and the
    // segments of the encoder's output (kept in memory) not yet put there.
    const JpegRows::Impl *stock = nullptr;
    std::vector<bool> drawn;
    int next = 0;
    Segments own;

    bool put(const void *bytes, size_t n)
    {
        if (device->write(static_cast<const char *>(bytes), qint64(n)) == qint64(n))
            return true;
        reason = device->errorString();
        return false;
    }

    // Puts on the device every row of blocks that can go now, in order.
    bool drain()
    {
        const int count = int(drawn.size());
        while (next < count) {
            if (!drawn[size_t(next)]) {
                const auto &[from, length] = stock->segments[size_t(next)];
                if (!put(stock->data.data() + from, length))
                    return false;
            } else {
                size_t from = 0, to = 0;
                Destination &out = encoder->dest;
                if (!own.begun) { // the headers come with the first rows
                    own.pos = own.start = codedDataStart(out.buffer.data(), out.kept());
                    own.begun = own.pos > 0;
                    if (!own.begun)
                        break;
                }
                if (!own.next(out.buffer.data(), out.kept(), &from, &to))
                    break;
                if (!put(out.buffer.data() + from, to - from))
                    return false;
            }
            if (next + 1 < count) {
                const JOCTET marker[2] = {0xFF, JOCTET(0xD0 + next % 8)};
                if (!put(marker, 2))
                    return false;
            }
            ++next;
        }
        if (own.broken) {
            reason = QStringLiteral("découpage de l'image JPEG inattendu");
            return false;
        }
        // What was put on the device is forgotten.
        if (encoder && own.begun && own.start > kOutputBuffer) {
            const size_t gone = own.start;
            encoder->dest.drop(gone);
            own.pos -= gone;
            own.start = 0;
        }
        return true;
    }

    bool fail(QString *error)
    {
        if (reason.isEmpty() && encoder)
            reason = encoder->failure();
        started = false;
        return failed(reason, error);
    }
};

JpegRowWriter::JpegRowWriter() : d(new Impl) {}

JpegRowWriter::~JpegRowWriter() = default;

bool JpegRowWriter::start(QIODevice *device, const QSize &size, int quality, qreal dpi, QString *error)
{
    if (d->started || d->encoder || !device || size.isEmpty()) {
        d->reason = QStringLiteral("image JPEG impossible à commencer");
        return d->fail(error);
    }
    d->device = device;
    d->encoder = std::make_unique<Encoder>(device);
    if (!d->encoder->begin(size, quality, dpi, false))
        return d->fail(error);
    d->started = true;
    return true;
}

bool JpegRowWriter::start(QIODevice *device, const JpegRows &stock, const std::vector<bool> &drawn,
                          QString *error)
{
    const JpegRows::Impl &s = *stock.d;
    if (d->started || d->encoder || !device || !s.ready || int(drawn.size()) != int(s.segments.size())) {
        d->reason = QStringLiteral("image JPEG impossible à commencer");
        return d->fail(error);
    }
    d->device = device;
    d->stock = &s;
    d->drawn = drawn;
    // The rows drawn make a picture of their own, their rows of blocks in
    // the same order; the last one may be the sheet's last, shorter one.
    int rows = 0;
    for (size_t k = 0; k < drawn.size(); ++k)
        if (drawn[k])
            rows += qMin(JpegRows::kBlockRows, s.size.height() - int(k) * JpegRows::kBlockRows);
    if (rows > 0) {
        d->encoder = std::make_unique<Encoder>(nullptr);
        if (!d->encoder->begin(QSize(s.size.width(), rows), s.quality, s.dpi, true))
            return d->fail(error);
    }
    if (!d->put(s.data.data(), s.header) || !d->drain())
        return d->fail(error);
    d->started = true;
    return true;
}

bool JpegRowWriter::write(const QImage &band, int from, int rows, QString *error)
{
    if (!d->started)
        return d->fail(error);
    if (!d->encoder) {
        d->reason = QStringLiteral("bande d'image JPEG invalide");
        return d->fail(error);
    }
    if (!d->encoder->write(band, from, rows) || (d->stock && !d->drain()))
        return d->fail(error);
    return true;
}

bool JpegRowWriter::finish(QString *error)
{
    if (!d->started)
        return d->fail(error);
    if (d->encoder && !d->encoder->finish())
        return d->fail(error);
    if (d->stock) {
        if (!d->drain())
            return d->fail(error);
        const JOCTET end[2] = {0xFF, 0xD9};
        if (d->next != int(d->drawn.size()) || (d->encoder && !d->own.ended)) {
            d->reason = QStringLiteral("image JPEG incomplète");
            return d->fail(error);
        }
        if (!d->put(end, 2))
            return d->fail(error);
    }
    d->started = false;
    return true;
}

} // namespace imaging
