/*
 * Builds the ordered list of font files to try for one code point. Pictographs past U+FFFF get a
 * short list of their own and leave early; other characters get the fonts of their script first,
 * then symbol and general fonts. A bold request puts the bold file before the regular one, which
 * stays in the list as the next choice. Two separate predicates tell which characters take no
 * glyph of their own or merge with the emoji before them.
 */
#include "modules/pdf/FontFallback.h"

#include <QChar>

namespace pdf
{

namespace
{

// Scripts with a Noto file "NotoSans<name>-Regular.ttf" (and "-Bold.ttf").
struct ScriptFont {
    QChar::Script script;
    const char *noto;
    const char *windows; // a Windows font holding the script, or nullptr
};

// Scripts without a row, such as Latin, Greek or the common symbols, simply go on to the general
// fonts.
const ScriptFont kScripts[] = {
    {QChar::Script_Arabic, "Arabic", "segoeui.ttf"},
    {QChar::Script_Hebrew, "Hebrew", "segoeui.ttf"},
    {QChar::Script_Armenian, "Armenian", "segoeui.ttf"},
    {QChar::Script_Georgian, "Georgian", "segoeui.ttf"},
    {QChar::Script_Syriac, "Syriac", "estre.ttf"},
    {QChar::Script_Thaana, "Thaana", "mvboli.ttf"},
    {QChar::Script_Devanagari, "Devanagari", "Nirmala.ttf"},
    {QChar::Script_Bengali, "Bengali", "Nirmala.ttf"},
    {QChar::Script_Gurmukhi, "Gurmukhi", "Nirmala.ttf"},
    {QChar::Script_Gujarati, "Gujarati", "Nirmala.ttf"},
    {QChar::Script_Oriya, "Oriya", "Nirmala.ttf"},
    {QChar::Script_Tamil, "Tamil", "Nirmala.ttf"},
    {QChar::Script_Telugu, "Telugu", "Nirmala.ttf"},
    {QChar::Script_Kannada, "Kannada", "Nirmala.ttf"},
    {QChar::Script_Malayalam, "Malayalam", "Nirmala.ttf"},
    {QChar::Script_Sinhala, "Sinhala", "Nirmala.ttf"},
    {QChar::Script_Thai, "Thai", "LeelawUI.ttf"},
    {QChar::Script_Lao, "Lao", "LeelawUI.ttf"},
    {QChar::Script_Khmer, "Khmer", "LeelawUI.ttf"},
    {QChar::Script_Myanmar, "Myanmar", "mmrtext.ttf"},
    {QChar::Script_Ethiopic, "Ethiopic", "ebrima.ttf"},
    {QChar::Script_Tifinagh, "Tifinagh", "ebrima.ttf"},
    {QChar::Script_Nko, "NKo", "ebrima.ttf"},
    {QChar::Script_Vai, "Vai", "ebrima.ttf"},
    {QChar::Script_Adlam, "Adlam", "ebrima.ttf"},
    {QChar::Script_Osmanya, "Osmanya", "ebrima.ttf"},
    {QChar::Script_Bamum, "Bamum", nullptr},
    {QChar::Script_BassaVah, "BassaVah", nullptr},
    {QChar::Script_MendeKikakui, "MendeKikakui", nullptr},
    {QChar::Script_Coptic, "Coptic", "seguisym.ttf"},
    {QChar::Script_Cherokee, "Cherokee", "gadugi.ttf"},
    {QChar::Script_CanadianAboriginal, "CanadianAboriginal", "gadugi.ttf"},
    {QChar::Script_Mongolian, "Mongolian", "monbaiti.ttf"},
    {QChar::Script_Yi, "Yi", "msyi.ttf"},
    {QChar::Script_Javanese, "Javanese", "javatext.ttf"},
    {QChar::Script_Balinese, "Balinese", nullptr},
    {QChar::Script_Sundanese, "Sundanese", nullptr},
    {QChar::Script_Tagalog, "Tagalog", nullptr},
    {QChar::Script_Runic, "Runic", "seguisym.ttf"},
    {QChar::Script_Ogham, "Ogham", "seguisym.ttf"},
};

// Asked twice for each character with opposite outcomes, so the CJK fonts enter the list once:
// early for these scripts, last for the others.
bool isCjk(QChar::Script script)
{
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Hangul ||
           script == QChar::Script_Bopomofo;
}

// Wider than the emoji proper: U+2600 to U+27BF takes in plain symbols such as the check mark
// U+2713.
bool isEmoji(uint c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0x2B50 || c == 0x2B55 ||
           c == 0x2B1B || c == 0x2B1C || c == 0x231A || c == 0x231B || c == 0x23F0 || c == 0x23F3;
}

// An empty `boldName` means that there is no bold file. With bold set, malgun gives
// "malgunbd.ttf", then "malgun.ttf".
void add(QStringList &out, bool bold, const QString &regular, const QString &boldName)
{
    if (bold && !boldName.isEmpty())
        out << boldName;
    out << regular;
}

void addNoto(QStringList &out, bool bold, const QString &name)
{
    add(out, bold, QStringLiteral("NotoSans%1-Regular.ttf").arg(name),
        QStringLiteral("NotoSans%1-Bold.ttf").arg(name));
}

// Five names for a regular request, nine for a bold one, as the last font has no bold file here.
void addCjk(QStringList &out, bool bold)
{
    add(out, bold, QStringLiteral("NotoSansCJK-Regular.ttc"), QStringLiteral("NotoSansCJK-Bold.ttc"));
    add(out, bold, QStringLiteral("msyh.ttc"), QStringLiteral("msyhbd.ttc"));
    add(out, bold, QStringLiteral("YuGothR.ttc"), QStringLiteral("YuGothB.ttc"));
    add(out, bold, QStringLiteral("malgun.ttf"), QStringLiteral("malgunbd.ttf"));
    out << QStringLiteral("simsun.ttc");
}

} // namespace

// The last range lies past U+FFFF, as do those of extendsEmoji(), so callers must pass whole code
// points and not surrogate halves.
bool isInvisibleFormat(uint c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool extendsEmoji(uint c)
{
    return (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

QStringList fallbackFontFiles(uint ucs4, bool bold)
{
    QStringList out;
    const QChar::Script script = QChar::script(ucs4);
    // Pictographs first as pictures (the colour font), then as outlines.
    if (ucs4 > 0xFFFF && isEmoji(ucs4)) {
        out << QStringLiteral("NotoColorEmoji.ttf") << QStringLiteral("seguiemj.ttf");
        add(out, bold, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf"));
        out << QStringLiteral("NotoSansSymbols2-Regular.ttf") << QStringLiteral("seguisym.ttf");
        return out;
    }
    for (const ScriptFont &s : kScripts) {
        if (s.script != script)
            continue;
        addNoto(out, bold, QString::fromLatin1(s.noto));
        if (s.windows)
            out << QString::fromLatin1(s.windows);
    }
    if (isCjk(script))
        addCjk(out, bold);
    // Symbols and whatever the script's own fonts lack.
    add(out, bold, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("DejaVuSans-Bold.ttf"));
    out << QStringLiteral("NotoSansSymbols-Regular.ttf") << QStringLiteral("NotoSansSymbols2-Regular.ttf")
        << QStringLiteral("NotoSansMath-Regular.ttf");
    // With an empty name the pattern gives the general "NotoSans-Regular.ttf".
    addNoto(out, bold, QString());
    add(out, bold, QStringLiteral("seguisym.ttf"), QString());
    // A name may come twice: an Arabic letter already has segoeui.ttf from its row in the table.
    // The earlier place is the one that sets its rank.
    add(out, bold, QStringLiteral("segoeui.ttf"), QStringLiteral("segoeuib.ttf"));
    out << QStringLiteral("arialuni.ttf");
    if (isEmoji(ucs4))
        out << QStringLiteral("seguiemj.ttf") << QStringLiteral("NotoColorEmoji.ttf");
    if (!isCjk(script))
        addCjk(out, bold);
    return out;
}

} // namespace pdf
