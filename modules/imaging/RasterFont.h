#pragma once
// A TrueType font file opened at a size in pixels (the em size), for text on
// raster pages. Widths are the unhinted advances, fractional, as drawn.
// A font belongs to the thread that opened it: open one per drawing thread
// (the file itself is read once per process; a file at a size is opened
// once per thread, and opened again it is the same font, glyphs drawn).
// A character the font lacks is drawn with the first installed font that has
// it (a symbol, emoji or script font), by the rule the PDF lists follow, and
// measured as drawn.
#include <QFont>
#include <QRawFont>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace fonts
{
struct Face;
}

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

    // Advance width of a one-line text in pixels, as drawn; none for a text
    // that holds a line break, which has no single width.
    std::optional<qreal> textLength(const QString &text) const;

    // A stretch of a one-line text and where it starts, in pixels from the
    // text's left end. A stretch of this font's own left-to-right glyphs is
    // drawn glyph by glyph (shaped null); any other is shaped and drawn with
    // `shaped`, at this font's pixel size.
    struct Piece {
        QString text;
        qreal x = 0;
        std::optional<QFont> shaped;
    };
    // The text's pieces, left to right, and its width. The usual case, a text
    // this font draws alone, is one piece of its own at 0.
    QVector<Piece> pieces(const QString &text, qreal *width = nullptr) const;
    // Whether this font has every glyph of the text, so that it is one piece.
    bool drawsAlone(const QString &text) const;
    // Advance width of a stretch of this font's own glyphs.
    qreal ownLength(const QString &text) const;

    const QRawFont &rawFont() const { return m_raw; }

private:
    QString m_path;
    int m_pixelSize = 0;
    QRawFont m_raw;
    // Of this thread, for the glyphs the font lacks: read on first need.
    mutable std::shared_ptr<fonts::Face> m_face;
};
