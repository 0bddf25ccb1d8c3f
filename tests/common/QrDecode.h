#pragma once
// Reads QR codes back with zbar, independently of the code that drew them.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace testsupport
{

// The raw bytes of every QR code zbar finds in the picture (no text
// conversion: what the code holds, byte for byte).
QList<QByteArray> decodeQr(const QImage &image);

// The raw bytes of the one QR code of an image file, read by the zbarimg
// tool; false when the tool finds nothing or fails.
bool decodeQrFile(const QString &path, QByteArray *code, QString *error = nullptr);

} // namespace testsupport
