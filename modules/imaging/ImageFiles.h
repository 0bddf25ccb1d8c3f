#pragma once
// Reading images (JPEG, PNG, ...) with a clear failure text, and saving a
// raster page as a one-page PDF.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace imaging
{

bool loadImage(const QString &path, QImage *image, QString *error = nullptr);
// A downloaded body: anything that is not an image (an error page) fails.
bool decodeImage(const QByteArray &bytes, QImage *image, QString *error = nullptr);
// Stretched to exactly w x h, proportions not kept.
QImage resized(const QImage &image, int w, int h);

// One page of the image's size at `dpi` pixels per inch (the page measures
// width / dpi by height / dpi inches), the image filling it. Transparent
// areas come out white. Written to a temporary file renamed over `path`
// once complete. Safe on any thread. False with what failed in *error, in
// neutral words.
bool savePagePdf(const QImage &page, const QString &path, qreal dpi, QString *error = nullptr);

} // namespace imaging
