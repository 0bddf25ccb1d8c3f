/*
 * Reads QR codes in two separate ways. decodeQr() hands an in-memory picture to the zbar library
 * as 8-bit grey pixels and returns a list, empty when nothing is found. decodeQrFile() runs the
 * zbarimg program on a file and takes its standard output as the code.
 */
#include "QrDecode.h"

#include <QProcess>

#include <zbar.h>

#include <cstring>
#include <memory>

using namespace zbar;

namespace testsupport
{

QList<QByteArray> decodeQr(const QImage &image)
{
    QList<QByteArray> out;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width();
    const int h = gray.height();
    // zbar wants tightly packed rows.
    QByteArray pixels(w * h, '\0');
    // QImage pads scan lines to a multiple of four bytes: a picture 21 pixels wide has 24-byte
    // lines, of which 21 are copied, so row y starts at y * 21.
    for (int y = 0; y < h; ++y)
        memcpy(pixels.data() + y * w, gray.constScanLine(y), static_cast<size_t>(w));

    std::unique_ptr<zbar_image_scanner_t, decltype(&zbar_image_scanner_destroy)> scanner(
        zbar_image_scanner_create(), &zbar_image_scanner_destroy);
    // ZBAR_NONE addresses all symbologies, so this must come before QR is enabled.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    std::unique_ptr<zbar_image_t, decltype(&zbar_image_destroy)> img(zbar_image_create(),
                                                                     &zbar_image_destroy);
    zbar_image_set_format(img.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img.get(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    // With no cleanup handler zbar doesn't free the pixels; they stay owned by the array, which
    // must outlive the scan.
    zbar_image_set_data(img.get(), pixels.constData(), static_cast<unsigned long>(pixels.size()), nullptr);
    if (zbar_scan_image(scanner.get(), img.get()) <= 0)
        return out;
    for (const zbar_symbol_t *s = zbar_image_first_symbol(img.get()); s; s = zbar_symbol_next(s))
        out << QByteArray(zbar_symbol_get_data(s), static_cast<int>(zbar_symbol_get_data_length(s)));
    return out;
}

bool decodeQrFile(const QString &path, QByteArray *code, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                        QStringLiteral("-Sbinary"), QStringLiteral("-Sqrcode.enable"), path});
    // Also fails when zbarimg can't be started; code is then left unchanged.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("zbarimg: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    *code = p.readAllStandardOutput();
    return true;
}

} // namespace testsupport
