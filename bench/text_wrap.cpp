// Wrapping one long settings text the way a page does: description 1 in
// arial.ttf at 40 on 2100 pixels at most 3 lines (so the font shrinks down to
// 10), and the page's whole text layout with it. Prints the time of each, for
// prose and for a text of one-letter words (the longest lines in words).
//   bench_text_wrap [kilobytes=100] [repeats=3]
#include "modules/ItemAttestation/PageLayout.h"
#include "modules/ItemAttestation/TextWrap.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

using namespace attestation;

namespace
{

// Words of `shortest` to `shortest + spread - 1` letters.
QString words(int bytes, int shortest, int spread)
{
    QString text;
    text.reserve(bytes + 16);
    unsigned seed = 7;
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        const int length = shortest + int((seed >> 16) % unsigned(spread));
        for (int i = 0; i < length; ++i)
            text += QChar('a' + int((seed >> (i % 16)) % 26));
        text += QLatin1Char(' ');
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int kilobytes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    const int repeats = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    QString error;
    const RasterFont arial = RasterFont::open(QStringLiteral("arial.ttf"), 40, &error);
    if (!arial.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QList<QPair<const char *, QString>> texts{{"prose", words(kilobytes * 1000, 2, 10)},
                                                    {"one-letter words", words(kilobytes * 1000, 1, 1)}};
    for (const auto &[kind, text] : texts) {
        for (int r = 0; r < repeats; ++r) {
            QElapsedTimer timer;
            timer.start();
            WrappedText wrapped;
            if (!wrap_text_by_pixel_width(text, arial, 2100, 3, false, &wrapped, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            const qint64 wrapMs = timer.restart();

            TextBlocksInput in;
            in.y_up = 600;
            in.border_size = 150;
            in.texts = {"Attestation", text, "à l'atelier", "Dakar, le 3 mars 2026"};
            in.identity = identityText("DIOP Awa", "Sénégal");
            in.typeText = "Participant";
            TextBlocksLayout layout;
            if (!layoutTextBlocks(in, &layout, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            const qint64 pageMs = timer.elapsed();
            std::printf("%d KB of %s: wrap %lld ms (%d lines at size %d), page texts %lld ms\n", kilobytes,
                        kind, static_cast<long long>(wrapMs), int(wrapped.lines.size()),
                        wrapped.font.pixelSize(), static_cast<long long>(pageMs));
        }
    }
    return 0;
}
