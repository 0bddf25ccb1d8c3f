#pragma once
// A TrueType font file opened at a size in pixels (the em size), for text on
// raster pages. Widths are the unhinted advances, fractional, as drawn.
// A font belongs to the thread that opened it: open one per drawing thread
// (the file itself is read once per process; a file at a size is opened
// once per thread, and opened again it is the same font, glyphs drawn).
#include <QRawFont>
#include <QString>

#include <optional>

class RasterFont
{
public:
    RasterFont() = default;

    // fileName: a Windows font file name ("arialbd.ttf"), found through the
    // platform's font lookup, or the path of a font file.
    static RasterFont open(const QString &fileName, int pixelSize, QString *error = nullptr);
    // The same file at another size.
    RasterFont withSize(int pixelSize, QString *error = nullptr) const;

    bool isValid() const { return m_raw.isValid(); }
    QString filePath() const { return m_path; }
    int pixelSize() const { return m_pixelSize; }
    qreal ascent() const { return m_raw.ascent(); }
    qreal descent() const { return m_raw.descent(); }
    qreal capHeight() const { return m_raw.capHeight(); }

    // Advance width of a one-line text in pixels; none for a text that holds
    // a line break, which has no single width.
    std::optional<qreal> textLength(const QString &text) const;

    const QRawFont &rawFont() const { return m_raw; }

private:
    QString m_path;
    int m_pixelSize = 0;
    QRawFont m_raw;
};
