#pragma once
// A QR code (ISO/IEC 18004) of a byte string, drawn as a 1-bit picture.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace imaging
{

class QrImage
{
public:
    // Error correction level H, the smallest version that holds the data,
    // the whole data in 8-bit mode. False, with a French text, when the data
    // does not fit in any version. Safe on any thread.
    static bool encode(const QByteArray &data, QrImage *code, QString *error = nullptr);

    int version() const { return m_version; }
    // Modules per side, without the quiet zone.
    int modules() const { return m_width; }
    bool isDark(int x, int y) const { return m_dark[static_cast<std::size_t>(y * m_width + x)] != 0; }

    // Black modules on white, `scale` pixels per module, a quiet zone of
    // `margin` modules on each side: the side is scale * (modules + 2 * margin).
    QImage toImage(int scale = 20, int margin = 4) const;
    // The picture as a PNG of bit depth 1. Empty, with a French text, on failure.
    QByteArray pngBytes(int scale = 20, int margin = 4, QString *error = nullptr) const;
    // The same PNG written whole or not at all; a file of the same name is replaced.
    bool savePng(const QString &path, int scale = 20, int margin = 4, QString *error = nullptr) const;

private:
    int m_version = 0;
    int m_width = 0;
    std::vector<unsigned char> m_dark;
};

} // namespace imaging
