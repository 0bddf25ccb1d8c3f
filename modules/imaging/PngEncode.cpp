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

inline uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uchar(a);
    return uchar(pb <= pc ? b : c);
}

// Filters `row` (with `prev` above it, zeros for the first row) into
// `out`: a filter byte, then the filtered bytes, by the minimum sum of
// absolute values, as signed bytes.
void filterRow(const uchar *row, const uchar *prev, int n, uchar *out, std::vector<uchar> *scratch)
{
    constexpr int bpp = 4;
    uchar *cand[5];
    for (int f = 0; f < 5; ++f)
        cand[f] = scratch[f].data();
    unsigned long sums[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const int x = row[i];
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = prev[i];
        const int c = i >= bpp ? prev[i - bpp] : 0;
        const uchar v[5] = {uchar(x), uchar(x - a), uchar(x - b), uchar(x - ((a + b) >> 1)),
                            uchar(x - paeth(a, b, c))};
        for (int f = 0; f < 5; ++f) {
            cand[f][i] = v[f];
            sums[f] += v[f] < 128 ? v[f] : 256 - v[f];
        }
    }
    int best = 0;
    for (int f = 1; f < 5; ++f)
        if (sums[f] < sums[best])
            best = f;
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
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width(), h = rgba.height();
    const int n = w * 4;

    std::vector<uchar> raw(size_t(n + 1) * size_t(h));
    std::vector<uchar> zeros(size_t(n), 0);
    std::vector<uchar> scratch[5];
    for (auto &s : scratch)
        s.resize(size_t(n));
    for (int y = 0; y < h; ++y)
        filterRow(rgba.constScanLine(y), y ? rgba.constScanLine(y - 1) : zeros.data(), n,
                  raw.data() + size_t(y) * size_t(n + 1), scratch);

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
