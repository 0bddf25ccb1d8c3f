#pragma once
// PNG files made in memory, quickly: RGBA, 8 bits a channel, each row
// filtered with whichever of the five filters gives the smallest sum (the
// size-optimising choice), the whole image deflated at once at the given
// level, and the resolution recorded in a pHYs chunk. Safe on any thread.
#include <QByteArray>
#include <QImage>

namespace imaging
{

// Empty when the image is null or the encoder fails. An image handed over
// (std::move) is let go once its rows are filtered, before the compression.
QByteArray encodePng(QImage image, int compressionLevel = 6, int dotsPerInch = 300);

} // namespace imaging
