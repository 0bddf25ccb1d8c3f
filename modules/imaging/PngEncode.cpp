#include "modules/imaging/PngEncode.h"

#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#define ZYV_PNG_SSE2
#include <emmintrin.h>
#endif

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

inline uchar paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return uchar((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

constexpr int kBpp = 4;
// Rows are kept with this many zero bytes before them, so that the pixel to
// the left of the first one reads as zeros, as the filters want.
constexpr int kLead = 16;

// The four filtered forms of a row, and the cost of each of the five.
struct Filtered {
    std::vector<uchar> form[5]; // [0] unused: the row itself
    unsigned cost[5] = {};
    explicit Filtered(int n)
    {
        for (int f = 1; f < 5; ++f)
            form[f].resize(size_t(n));
    }
};

#ifdef ZYV_PNG_SSE2
// |x| of signed 16-bit lanes.
inline __m128i abs16(__m128i x)
{
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// Paeth of eight pixels' bytes at a time, in 16-bit lanes.
inline __m128i paeth8(__m128i a, __m128i b, __m128i c)
{
    const __m128i pa = abs16(_mm_sub_epi16(b, c)), pb = abs16(_mm_sub_epi16(a, c));
    const __m128i pc = abs16(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
    // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

// The cost of 16 filtered bytes, added to the running sums.
inline __m128i addCost(__m128i sums, __m128i v)
{
    const __m128i m = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
    return _mm_add_epi64(sums, _mm_sad_epu8(m, _mm_setzero_si128()));
}

inline unsigned total(__m128i sums)
{
    return unsigned(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// Filters `row` (with `prev` above it; both preceded by kLead zero bytes)
// into every form and measures each.
void filterRow(const uchar *row, const uchar *prev, int n, Filtered &out)
{
    uchar *sub = out.form[1].data(), *up = out.form[2].data(), *avg = out.form[3].data(),
          *pae = out.form[4].data();
    int i = 0;
#ifdef ZYV_PNG_SSE2
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0, s3 = s0, s4 = s0;
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i - kBpp));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(prev + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(prev + i - kBpp));
        const __m128i vSub = _mm_sub_epi8(x, a), vUp = _mm_sub_epi8(x, b);
        // Rounded-down mean: the rounded-up one less the odd bit.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        const __m128i vAvg = _mm_sub_epi8(x, mean);
        const __m128i lo =
            paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i hi =
            paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        const __m128i vPae = _mm_sub_epi8(x, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sub + i), vSub);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(up + i), vUp);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(avg + i), vAvg);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(pae + i), vPae);
        s0 = addCost(s0, x);
        s1 = addCost(s1, vSub);
        s2 = addCost(s2, vUp);
        s3 = addCost(s3, vAvg);
        s4 = addCost(s4, vPae);
    }
    out.cost[0] = total(s0);
    out.cost[1] = total(s1);
    out.cost[2] = total(s2);
    out.cost[3] = total(s3);
    out.cost[4] = total(s4);
#else
    for (int f = 0; f < 5; ++f)
        out.cost[f] = 0;
#endif
    const int from = i;
    for (; i < n; ++i) {
        const int a = row[i - kBpp], b = prev[i], c = prev[i - kBpp];
        sub[i] = uchar(row[i] - a);
        up[i] = uchar(row[i] - b);
        avg[i] = uchar(row[i] - ((a + b) >> 1));
        pae[i] = uchar(row[i] - paeth(a, b, c));
    }
    out.cost[0] += rowCost(row + from, n - from);
    for (int f = 1; f < 5; ++f)
        out.cost[f] += rowCost(out.form[f].data() + from, n - from);
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

} // namespace

QByteArray encodePng(QImage image, int compressionLevel, int dotsPerInch)
{
    if (image.isNull())
        return QByteArray();
    const int w = image.width(), h = image.height();
    const int n = w * 4;

    // Rows are brought to RGBA one at a time, after kLead zero bytes: no
    // second copy of the image.
    std::vector<uchar> raw(size_t(n + 1) * size_t(h));
    std::vector<uchar> rows[2] = {std::vector<uchar>(size_t(n + kLead), 0),
                                  std::vector<uchar>(size_t(n + kLead), 0)};
    Filtered filtered(n);
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const QImage &source = image;
    for (int y = 0; y < h; ++y) {
        const QRgb *argb = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *row = rows[y & 1].data() + kLead;
        // 0xAARRGGBB to the bytes R, G, B, A: one word at a time, which the
        // compiler turns into vector code.
        quint32 *rgba = reinterpret_cast<quint32 *>(row);
        for (int x = 0; x < w; ++x) {
            const quint32 p = argb[x];
            rgba[x] = qToLittleEndian((p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu));
        }
        uchar *prev = rows[(y + 1) & 1].data() + kLead;
        if (y == 0)
            std::memset(prev, 0, size_t(n));
        filterRow(row, prev, n, filtered);
        // Whichever filter gives the lowest cost; the first of equal ones.
        int best = 0;
        for (int f = 1; f < 5; ++f)
            if (filtered.cost[f] < filtered.cost[best])
                best = f;
        uchar *out = raw.data() + size_t(y) * size_t(n + 1);
        out[0] = uchar(best);
        std::memcpy(out + 1, best == 0 ? row : filtered.form[best].data(), size_t(n));
    }

    image = QImage(); // its rows are all in `raw` now

    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(qBound(0, compressionLevel, 12)));
    if (!compressor)
        return QByteArray();
    // Pages compress to a small part of their size: a buffer of the largest
    // possible size is made only when a smaller one was not enough.
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), raw.size());
    std::vector<uchar> deflated(std::min(bound, raw.size() / 8 + 65536));
    size_t packed =
        libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), deflated.data(), deflated.size());
    if (packed == 0 && deflated.size() < bound) {
        deflated = std::vector<uchar>(bound);
        packed = libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), deflated.data(),
                                          deflated.size());
    }
    if (packed == 0 || packed > size_t(std::numeric_limits<int>::max()))
        return QByteArray();
    const QByteArray idat =
        QByteArray::fromRawData(reinterpret_cast<const char *>(deflated.data()), int(packed));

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
