#pragma once
// A one-page PDF file holding one picture that fills the page, stored as
// JPEG: the picture is encoded straight into the file, with no copy of the
// page and no intermediate document. Written whole or not at all.
#include <QString>

class QImage;

namespace pdf
{

// The page measures the picture's size at `dpi`; an alpha channel is
// dropped (the page is opaque). False with a neutral reason in *error.
bool writeJpegPagePdf(const QImage &picture, const QString &path, qreal dpi, int quality = 94,
                      QString *error = nullptr);

} // namespace pdf
