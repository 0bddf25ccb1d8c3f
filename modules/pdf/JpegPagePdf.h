#pragma once
// A one-page PDF file holding one picture that fills the page, stored as
// JPEG: the picture is encoded straight into the file, with no copy of the
// page and no intermediate document. Written whole or not at all.
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QImage;

namespace imaging
{
class JpegRows;
}

namespace pdf
{

// The page measures the picture's size at `dpi`; an alpha channel is
// dropped (the page is opaque). False with a neutral reason in *error.
bool writeJpegPagePdf(const QImage &picture, const QString &path, qreal dpi, int quality = 94,
                      QString *error = nullptr);

// The same file, its picture given a band of rows at a time, top to bottom,
// so that the whole picture is never held:
//
//     pdf::JpegPagePdf sheet;
//     if (!sheet.open(path, size, 100, 94, &error)) ...
//     for (each band) if (!sheet.write(band, 0, rows, &error)) ...
//     if (!sheet.commit(&error)) ...
//
// Nothing is left at `path` unless commit() succeeds.
class JpegPagePdf
{
public:
    JpegPagePdf();
    ~JpegPagePdf();
    JpegPagePdf(const JpegPagePdf &) = delete;
    JpegPagePdf &operator=(const JpegPagePdf &) = delete;

    // Before open(): a file read again at once and then removed (a sheet
    // joined into a larger file) need not reach the disk before it is
    // read: unsynced, commit() leaves its bytes to the system's own writing.
    // Complete or absent under its name all the same.
    void setSynced(bool synced);
    bool open(const QString &path, const QSize &size, qreal dpi, int quality = 94, QString *error = nullptr);
    // A page of the stock's size, resolution and quality whose picture is
    // the stock's save the rows of blocks `drawn` marks, which alone are
    // written (see imaging::JpegRowWriter). The stock is read until commit().
    bool open(const QString &path, const imaging::JpegRows &stock, const std::vector<bool> &drawn,
              QString *error = nullptr);
    // Rows `from` to `from + rows - 1` of `band` (RGB32, or ARGB32 taken as
    // opaque), as wide as the page.
    bool write(const QImage &band, int from, int rows, QString *error = nullptr);
    // Once every row is written.
    bool commit(QString *error = nullptr);

private:
    bool begin(const QString &path, const QSize &size, qreal dpi, QString *error);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pdf
