#pragma once
// Fonts to try, in order, for a character that a page's font lacks: a
// symbol or emoji font, or a font of the character's script. Names are font
// file names, as found in the fonts folder (the Windows one) or among the
// DejaVu and Noto files of the Linux set-up; names that no folder holds are
// skipped by the caller.
#include <QStringList>

namespace pdf
{

QStringList fallbackFontFiles(uint ucs4, bool bold);

// Characters drawn with no glyph of their own: joiners, variation selectors
// and other format controls. They take no width and stay with the glyph
// they belong to.
bool isInvisibleFormat(uint ucs4);

// Emoji skin-tone modifiers and tag characters: drawn as one picture with the
// emoji before them.
bool extendsEmoji(uint ucs4);

} // namespace pdf
