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
// Sheets of a run that are mostly alike are encoded against rows made once:
//
//     JpegRows stock; // the part every sheet shares, encoded once
//     stock.start(size, 94, 100); stock.write(...); stock.finish();
//     jpeg.start(&file, stock, drawn);   // drawn[k]: row of blocks k is the sheet's own
//     for (each own row of blocks, top to bottom) jpeg.write(band, 0, rows);
//     jpeg.finish();
//
// The rows of blocks are 16 pixel rows; each is coded on its own (a
// restart marker ends it), so a row taken from the stock is the same
// bytes the sheet would have had there. Only the markers differ from a
// picture encoded in one go: the pixels are the same.
//
// One writer belongs to one thread at a time; a finished stock may be read
// by many.
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class QImage;

namespace imaging
{

class JpegRows
{
public:
    static constexpr int kBlockRows = 16; // pixel rows in a row of blocks (4:2:0)

    JpegRows();
    ~JpegRows();
    JpegRows(const JpegRows &) = delete;
    JpegRows &operator=(const JpegRows &) = delete;

    // As JpegRowWriter's start, write and finish, into memory.
    bool start(const QSize &size, int quality, qreal dpi, QString *error = nullptr);
    bool write(const QImage &band, int from, int rows, QString *error = nullptr);
    bool finish(QString *error = nullptr);

    // Once finished.
    bool isReady() const;
    QSize size() const;
    int quality() const;
    qreal dpi() const;
    int blockRows() const; // rows of blocks of the picture
    qint64 encodedBytes() const;

private:
    friend class JpegRowWriter;
    struct Impl;
    std::unique_ptr<Impl> d;
};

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
    // Begins a picture of the stock's size, quality and resolution whose
    // rows of blocks are the stock's, save those `drawn` marks (one flag
    // per row of blocks, top to bottom): only their rows are written. The
    // stock is read until finish().
    bool start(QIODevice *device, const JpegRows &stock, const std::vector<bool> &drawn,
               QString *error = nullptr);
    // The next `rows` rows of the picture: the rows of `band` from `from` on
    // (RGB32, or ARGB32 taken as opaque: its alpha is ignored). The band is
    // as wide as the picture.
    bool write(const QImage &band, int from, int rows, QString *error = nullptr);
    // Ends the picture once every row is written.
    bool finish(QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace imaging
