#pragma once
// Decoding straight to a given size: JPEG pictures are then scaled while
// they are decoded, which is much quicker than decoding at full size and
// stretching afterwards. The result is exactly the size asked for.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace imaging
{

// Anything that is not an image (an error page) fails.
bool decodeImageScaled(const QByteArray &bytes, const QSize &size, QImage *image, QString *error = nullptr);
// A large JPEG file stored at the size asked (a sheet template) is decoded
// in strips on the shared pool's threads unless `inStrips` is false (the
// other threads are busy anyway): the same pixels either way.
bool loadImageScaled(const QString &path, const QSize &size, QImage *image, QString *error = nullptr,
                     bool inStrips = true);

} // namespace imaging
