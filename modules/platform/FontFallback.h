#pragma once
// The one rule by which text on every page (PDF lists, badges, attestations)
// finds a glyph its font lacks: glyph by glyph, the first installed font that
// has it (the picture of an emoji, a symbol, a font of the character's
// script), and how a text is cut into stretches drawn with one font each.
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace fonts
{

// Fonts to try, in order, for a character that a page's font lacks: a
// symbol or emoji font, or a font of the character's script. Names are font
// file names, as found in the fonts folder (the Windows one) or among the
// DejaVu and Noto files of the Linux set-up; names that no folder holds are
// skipped.
QStringList fallbackFontFiles(uint ucs4, bool bold);

// Characters drawn with no glyph of their own: joiners, variation selectors
// and other format controls. They take no width and stay with the glyph
// they belong to.
bool isInvisibleFormat(uint ucs4);

// Emoji skin-tone modifiers and tag characters: drawn as one picture with the
// emoji before them.
bool extendsEmoji(uint ucs4);

int codePointLength(const QString &text, int i); // 2 for a surrogate pair
uint codePointAt(const QString &text, int i);

// Em size at which a face's measures are read: unhinted, so that they are
// the font's design advances.
constexpr qreal kMetricsPx = 1000.0;

// A font file as pages draw text with it.
struct Face {
    QString path;
    QRawFont metrics; // at kMetricsPx
    // The toolkit's font for the file: no kerning, no hinting, no glyph
    // taken from other fonts (that is this rule's work).
    QFont qfont;
    bool bold = false;
    // Colour glyphs only (no outlines): drawn as pictures.
    bool picture = false;
    // Filled on demand, per character: the advance per em of the glyph
    // drawn for it (this face's or its fallback's), and that fallback (null
    // when the face has the glyph or no installed font has it).
    QHash<uint, qreal> widthPerEm;
    QHash<uint, std::shared_ptr<Face>> fallback;
};

// A face belongs to the thread that loaded it: each thread loads a file once
// and keeps it for every later page. Null, with a French error text, when
// the file cannot be read.
std::shared_ptr<Face> threadFace(const QString &path, QString *error = nullptr);

// The face whose glyph stands for the character: `face` itself, or the first
// installed font that has it; `face` again when none has it (its own box).
const Face &glyphFace(const Face &face, uint ucs4);

// A stretch of text drawn with one face.
struct Run {
    const Face *face;
    int from, length;
};
// The text cut where the face that draws it changes. Joiners, selectors,
// skin tones and marks stay with the glyph they belong to; blanks, digits
// and signs between two stretches of one script font stay in its run.
QVector<Run> runs(const Face &face, const QString &text);
// The runs in the order a left-to-right line lays them out, right-to-left
// stretches reversed (inside a run, the text engine orders the glyphs).
QVector<int> visualOrder(const QString &text, const QVector<Run> &runs);
// The characters of a run that its face draws: joiners and skin tones the
// face lacks are left out (they would show as boxes).
QString drawnText(const Face &face, const QString &run);
// Advance per em of a text as the text engine shapes it with the face
// (joined letters and emoji sequences are narrower than their characters).
qreal shapedEmWidth(const Face &face, const QString &text);

} // namespace fonts
