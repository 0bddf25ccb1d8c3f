#include "modules/imaging/PngEncode.h"

#include <libdeflate.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace imaging
{

namespace
{

void put32(QByteArray &out, quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void chunk(QByteArray &out, const char type[4], const QByteArray &data)
{
    put32(out, quint32(data.size()));
    const int start = out.size();
    out.append(type, 4);
    out.append(data);
    const quint32 crc = libdeflate_crc32(0, reinterpret_cast<const uchar *>(out.constData()) + start,
                                         size_t(data.size()) + 4);
    put32(out, crc);
}

// Sum of the filtered bytes taken as signed values, the usual measure of
// how well a row will compress.
inline unsigned rowCost(const uchar *v, int n)
{
    unsigned sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i] < 128 ? v[i] : 256 - v[i];
    return sum;
}

// Filters `row` (with `prev` above it, zeros for the first row) into
// `out`: a filter byte, then the row filtered by whichever of the five
// filters gives the lowest cost. Each filter is its own simple loop, which
// the compiler turns into vector code.
void filterRow(const uchar *row, const uchar *prev, int n, uchar *out, std::vector<uchar> *scratch)
{
    constexpr int bpp = 4;
    uchar *sub = scratch[1].data(), *up = scratch[2].data(), *avg = scratch[3].data(),
          *pae = scratch[4].data();
    for (int i = 0; i < bpp; ++i) {
        sub[i] = row[i];
        up[i] = uchar(row[i] - prev[i]);
        avg[i] = uchar(row[i] - (prev[i] >> 1));
        pae[i] = uchar(row[i] - prev[i]); // Paeth with a = c = 0 predicts b
    }
    for (int i = bpp; i < n; ++i)
        sub[i] = uchar(row[i] - row[i - bpp]);
    for (int i = bpp; i < n; ++i)
        up[i] = uchar(row[i] - prev[i]);
    for (int i = bpp; i < n; ++i)
        avg[i] = uchar(row[i] - ((int(row[i - bpp]) + int(prev[i])) >> 1));
    for (int i = bpp; i < n; ++i) {
        const int a = row[i - bpp], b = prev[i], c = prev[i - bpp];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        pae[i] = uchar(row[i] - pred);
    }
    const uchar *cand[5] = {row, sub, up, avg, pae};
    int best = 0;
    unsigned bestCost = rowCost(row, n);
    for (int f = 1; f < 5; ++f) {
        const unsigned cost = rowCost(cand[f], n);
        if (cost < bestCost) {
            bestCost = cost;
            best = f;
        }
    }
    out[0] = uchar(best);
    memcpy(out + 1, cand[best], size_t(n));
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

} // namespace

QByteArray encodePng(const QImage &image, int compressionLevel, int dotsPerInch)
{
    if (image.isNull())
        return QByteArray();
    const int w = image.width(), h = image.height();
    const int n = w * 4;

    // Rows are brought to RGBA one at a time: no second copy of the image.
    std::vector<uchar> raw(size_t(n + 1) * size_t(h));
    std::vector<uchar> rows[2] = {std::vector<uchar>(size_t(n), 0), std::vector<uchar>(size_t(n), 0)};
    const std::vector<uchar> zeros(size_t(n), 0);
    std::vector<uchar> scratch[5];
    for (auto &s : scratch)
        s.resize(size_t(n));
    const bool direct = image.format() == QImage::Format_RGBA8888;
    // ARGB32 rows are reordered on the way; other formats are brought to it first.
    const QImage source =
        direct || image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
            ? image
            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const uchar *row = source.constScanLine(y);
        if (!direct) {
            const QRgb *argb = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            uchar *out = rows[y & 1].data();
            for (int x = 0; x < w; ++x) {
                out[4 * x] = uchar(qRed(argb[x]));
                out[4 * x + 1] = uchar(qGreen(argb[x]));
                out[4 * x + 2] = uchar(qBlue(argb[x]));
                out[4 * x + 3] = uchar(qAlpha(argb[x]));
            }
            row = out;
        }
        const uchar *prev =
            y == 0 ? zeros.data() : (direct ? source.constScanLine(y - 1) : rows[(y - 1) & 1].data());
        filterRow(row, prev, n, raw.data() + size_t(y) * size_t(n + 1), scratch);
    }

    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(qBound(0, compressionLevel, 12)));
    if (!compressor)
        return QByteArray();
    QByteArray idat(int(libdeflate_zlib_compress_bound(compressor.get(), raw.size())), Qt::Uninitialized);
    const size_t packed =
        libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), idat.data(), size_t(idat.size()));
    if (packed == 0)
        return QByteArray();
    idat.truncate(int(packed));

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    put32(ihdr, quint32(w));
    put32(ihdr, quint32(h));
    ihdr.append(char(8)); // bit depth
    ihdr.append(char(6)); // RGBA
    ihdr.append(char(0)); // deflate
    ihdr.append(char(0)); // adaptive filtering
    ihdr.append(char(0)); // no interlace
    chunk(out, "IHDR", ihdr);
    QByteArray phys;
    const quint32 perMetre = quint32(std::lround(dotsPerInch / 0.0254));
    put32(phys, perMetre);
    put32(phys, perMetre);
    phys.append(char(1)); // metres
    chunk(out, "pHYs", phys);
    chunk(out, "IDAT", idat);
    chunk(out, "IEND", QByteArray());
    return out;
}

} // namespace imaging
