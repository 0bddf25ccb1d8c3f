#pragma once
// A JPEG picture encoded a band of rows at a time, straight from 32-bit
// pixel rows, so that a large sheet is never held whole: it is drawn and
// encoded band after band. Baseline JPEG, 4:2:0, the standard tables scaled
// to the quality, as the toolkit's own image writer makes them.
//
//     JpegRowWriter jpeg;
//     if (!jpeg.start(&file, size, 94, 100, &error)) ...
//     for (each band, top to bottom) jpeg.write(band, 0, rows, &error);
//     jpeg.finish(&error);
//
// One writer belongs to one thread at a time.
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;
class QImage;

namespace imaging
{

class JpegRowWriter
{
public:
    JpegRowWriter();
    ~JpegRowWriter();
    JpegRowWriter(const JpegRowWriter &) = delete;
    JpegRowWriter &operator=(const JpegRowWriter &) = delete;

    // Begins a picture of `size` on `device`, its resolution recorded as
    // `dpi`. False with the encoder's reason.
    bool start(QIODevice *device, const QSize &size, int quality, qreal dpi, QString *error = nullptr);
    // The next `rows` rows of the picture: the rows of `band` from `from` on
    // (RGB32, or ARGB32 taken as opaque: its alpha is ignored). The band is
    // as wide as the picture.
    bool write(const QImage &band, int from, int rows, QString *error = nullptr);
    // Ends the picture once every row is written.
    bool finish(QString *error = nullptr);

    int rowsWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace imaging
