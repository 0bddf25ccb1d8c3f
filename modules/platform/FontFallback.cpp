/*
 * Picks, for each character, a font that has a glyph for it, and cuts text into stretches that one
 * font can draw. glyphFace asks the page's face first, then loads the files named by
 * fallbackFontFiles through threadFace until one supports the character, and remembers the answer
 * in the face. runs builds on glyphFace to cut the text; visualOrder then arranges those runs for
 * a left-to-right line, and drawnText drops what a run's face would show as a box. Faces are
 * cached per thread, while loading and registration with Qt's font database are serialised by
 * platform::fontLoadMutex.
 */
#include "modules/platform/FontFallback.h"

#include "modules/platform/Folders.h"

#include <QChar>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace fonts
{

namespace
{

// Scripts with a Noto file "NotoSans<name>-Regular.ttf" (and "-Bold.ttf").
struct ScriptFont {
    QChar::Script script;
    const char *noto;
    const char *windows; // a Windows font holding the script, or nullptr
};

// fallbackFontFiles reads this table row by row and takes every row whose script matches, so the
// order of rows matters only between rows of one script. The Han, kana, Hangul and Bopomofo
// scripts have no row here because addCjk supplies their files.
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

// Decides when addCjk runs in fallbackFontFiles: right after the script table for these scripts,
// at the very end for others, so its files are listed once either way.
bool isCjk(QChar::Script script)
{
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Hangul ||
           script == QChar::Script_Bopomofo;
}

// The ranges also hold plain text signs, such as the check mark U+2713. fallbackFontFiles
// therefore puts colour fonts first only for matches above 0xFFFF, and near the end of the list
// for the others.
bool isEmoji(uint c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0x2B50 || c == 0x2B55 ||
           c == 0x2B1B || c == 0x2B1C || c == 0x231A || c == 0x231B || c == 0x23F0 || c == 0x23F3;
}

// The regular file follows the bold one even when bold is asked for, so a character is still found
// when the bold file is not installed or lacks it. An empty boldName means there is no bold file
// to offer.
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

void addCjk(QStringList &out, bool bold)
{
    add(out, bold, QStringLiteral("NotoSansCJK-Regular.ttc"), QStringLiteral("NotoSansCJK-Bold.ttc"));
    add(out, bold, QStringLiteral("msyh.ttc"), QStringLiteral("msyhbd.ttc"));
    add(out, bold, QStringLiteral("YuGothR.ttc"), QStringLiteral("YuGothB.ttc"));
    add(out, bold, QStringLiteral("malgun.ttf"), QStringLiteral("malgunbd.ttf"));
    // Offered without a bold file, whatever weight is asked for.
    out << QStringLiteral("simsun.ttc");
}

// The family under which the toolkit knows a font file. The application font
// database is process-wide, so each file is registered once. The caller
// holds platform::fontLoadMutex().
QString registeredFamily(const QString &path, QString *error)
{
    // Shared by every thread, which is why the caller must hold the mutex for both the lookup and
    // the insertion. Only successes are stored, so a file that failed is tried again at the next
    // call.
    static QHash<QString, QString> families;
    auto it = families.constFind(path);
    if (it != families.constEnd())
        return *it;
    const int id = QFontDatabase::addApplicationFont(path);
    // addApplicationFont returns -1 on failure; asking for families is then skipped and the empty
    // list leads to the error below.
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) {
        if (error)
            *error = QStringLiteral("Police illisible : %1").arg(path);
        return QString();
    }
    // A collection file (.ttc) can bring several families; the first one stands for the whole
    // file.
    families.insert(path, names.first());
    return names.first();
}

} // namespace

// Needs 0 <= i < s.size(). A lone surrogate counts as one unit, so a loop that advances by this
// length always moves forward and never steps past the end of the text.
int codePointLength(const QString &s, int i)
{
    return (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

uint codePointAt(const QString &s, int i)
{
    if (codePointLength(s, i) == 2)
        return QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
    // For a lone surrogate this is the surrogate's own value, not a replacement character.
    return s.at(i).unicode();
}

bool isInvisibleFormat(uint c)
{
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool extendsEmoji(uint c)
{
    return (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// For a bold U+05D0 (Hebrew) the list starts NotoSansHebrew-Bold.ttf, NotoSansHebrew-Regular.ttf,
// segoeui.ttf, DejaVuSans-Bold.ttf, DejaVuSans.ttf, then goes on to the symbol and general fonts.
// Names may occur twice, as segoeui.ttf does here, which costs little because threadFace keeps
// loaded faces.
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
    addNoto(out, bold, QString());
    add(out, bold, QStringLiteral("seguisym.ttf"), QString());
    add(out, bold, QStringLiteral("segoeui.ttf"), QStringLiteral("segoeuib.ttf"));
    out << QStringLiteral("arialuni.ttf");
    if (isEmoji(ucs4))
        out << QStringLiteral("seguiemj.ttf") << QStringLiteral("NotoColorEmoji.ttf");
    // Last resort for the other scripts: the CJK files are large, and each one tried is read whole
    // into memory by threadFace.
    if (!isCjk(script))
        addCjk(out, bold);
    return out;
}

std::shared_ptr<Face> threadFace(const QString &path, QString *error)
{
    // A font engine belongs to the thread that made it: each thread keeps its
    // own faces, loaded on first use and kept for every later page, so a
    // thread that draws many pages reads and parses each file once.
    thread_local QHash<QString, std::shared_ptr<Face>> faces;
    auto it = faces.constFind(path);
    if (it != faces.constEnd())
        return *it;
    auto face = std::make_shared<Face>();
    face->path = path;
    // The file is read before the mutex is taken, so threads wait for each other only while Qt
    // parses and registers fonts, not during disk reads.
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QMutexLocker lock(&platform::fontLoadMutex());
    if (!bytes.isEmpty())
        face->metrics.loadFromData(bytes, kMetricsPx, QFont::PreferNoHinting);
    // Reached with an untouched, invalid QRawFont when the file could not be opened or was empty,
    // so one test covers unreadable and unparsable files alike. Failures are not cached here;
    // glyphFace keeps its own set of them.
    if (!face->metrics.isValid()) {
        if (error)
            *error = QStringLiteral("Police illisible : %1").arg(path);
        return nullptr;
    }
    const QString qtFamily = registeredFamily(path, error);
    lock.unlock();
    if (qtFamily.isEmpty())
        return nullptr;
    face->qfont = QFont(qtFamily);
    // The family name alone could select another member of the family, so style name, weight and
    // slant are copied from the file that was actually loaded.
    face->qfont.setStyleName(face->metrics.styleName());
    face->qfont.setWeight(face->metrics.weight());
    face->qfont.setStyle(face->metrics.style());
    face->qfont.setKerning(false);
    face->qfont.setHintingPreference(QFont::PreferNoHinting);
    face->qfont.setStyleStrategy(QFont::NoFontMerging);
    face->bold = face->metrics.weight() >= QFont::DemiBold;
    // True when the file has neither outline table ("glyf" or "CFF ") but has at least one bitmap
    // colour table ("CBDT" or "sbix"). A font holding both outlines and colour bitmaps is not a
    // picture font. The trailing space in "CFF " is part of the tag, as table tags have four
    // characters.
    face->picture = face->metrics.fontTable("glyf").isEmpty() && face->metrics.fontTable("CFF ").isEmpty() &&
                    !(face->metrics.fontTable("CBDT").isEmpty() && face->metrics.fontTable("sbix").isEmpty());
    faces.insert(path, face);
    return face;
}

const Face &glyphFace(const Face &face, uint ucs4)
{
    // Invisible characters stop here even when the face lacks them, so no font is searched or
    // loaded just for a joiner.
    if (isInvisibleFormat(ucs4) || face.metrics.supportsCharacter(ucs4))
        return face;
    // The cache is filled through a const reference, so the Face must not be a const object, and
    // it must not be used by two threads at once since nothing locks it.
    auto &cache = const_cast<Face &>(face).fallback;
    auto it = cache.constFind(ucs4);
    if (it == cache.constEnd()) {
        thread_local QSet<QString> unreadable; // never read again by this thread
        std::shared_ptr<Face> chosen;
        for (const QString &name : fallbackFontFiles(ucs4, face.bold)) {
            const QString path = platform::findFallbackFontFile(name);
            // The page's own file is skipped because it was already found to lack the character.
            if (path.isEmpty() || path == face.path || unreadable.contains(path))
                continue;
            std::shared_ptr<Face> candidate = threadFace(path, nullptr);
            if (!candidate)
                unreadable.insert(path);
            if (candidate && candidate->metrics.supportsCharacter(ucs4)) {
                chosen = std::move(candidate);
                break;
            }
        }
        // A null entry is stored too when no font has the character, so the whole list of files is
        // walked once per face and character, not at each occurrence.
        it = cache.insert(ucs4, chosen);
    }
    return *it ? **it : face;
}

// The runs hold plain pointers: `face` must outlive them, and fallback faces stay alive through
// the thread's cache. Runs are contiguous and cover the text from start to end; an empty text
// gives none.
QVector<Run> runs(const Face &face, const QString &text)
{
    const auto neutral = [](uint c) {
        const QChar::Script script = QChar::script(c);
        return script == QChar::Script_Common || script == QChar::Script_Inherited;
    };
    QVector<Run> out;
    for (int i = 0; i < text.size(); i += codePointLength(text, i)) {
        const uint c = codePointAt(text, i);
        const Face *glyphs = &glyphFace(face, c);
        if (!out.isEmpty()) {
            Run &last = out.last();
            // The general categories for marks come first in QChar's enumeration, so `<=
            // Mark_Enclosing` means any of the three kinds of mark. A mark joins the run only if
            // that run's face has it; otherwise it gets the face that does.
            const bool attached =
                isInvisibleFormat(c) || extendsEmoji(c) ||
                (QChar::category(c) <= QChar::Mark_Enclosing && last.face->metrics.supportsCharacter(c));
            if (attached || last.face == glyphs) {
                last.length = i + codePointLength(text, i) - last.from;
                continue;
            }
            // So that a right-to-left name is ordered and spaced as a whole.
            if (last.face != &face && !last.face->picture && neutral(c)) {
                // Looks ahead over neutral characters the fallback face can draw. With two Hebrew
                // words of two letters and a page face lacking Hebrew, the blank at 2 gives j = 3;
                // the letter there uses the same fallback, so the run grows to length 3 and the
                // second word then joins it.
                int j = i;
                while (j < text.size() && neutral(codePointAt(text, j)) &&
                       last.face->metrics.supportsCharacter(codePointAt(text, j)))
                    j += codePointLength(text, j);
                // Without a following character of the same fallback face, the neutrals go back to
                // the page's own face, as trailing blanks do.
                if (j > i && j < text.size() && &glyphFace(face, codePointAt(text, j)) == last.face) {
                    last.length = j - last.from;
                    // Lands on the last unit before j, so that the loop's own step brings i
                    // exactly to j.
                    i = j - codePointLength(text, j - 1);
                    continue;
                }
            }
        }
        out.append({glyphs, i, codePointLength(text, i)});
    }
    return out;
}

QVector<int> visualOrder(const QString &text, const QVector<Run> &runs)
{
    // Each run's direction is that of its first strong character; blanks
    // and numbers between two right-to-left runs go with them.
    enum Direction { Left, Right, Neutral };
    QVector<Direction> dirs;
    for (const Run &run : runs) {
        Direction d = Neutral;
        for (int i = run.from; i < run.from + run.length && d == Neutral; i += codePointLength(text, i)) {
            const QChar::Direction bidi = QChar::direction(codePointAt(text, i));
            if (bidi == QChar::DirL)
                d = Left;
            else if (bidi == QChar::DirR || bidi == QChar::DirAL)
                d = Right;
        }
        dirs << d;
    }
    for (int i = 0; i < dirs.size(); ++i) {
        if (dirs[i] != Neutral)
            continue;
        // Neutral runs at either end of the text lack a neighbour on one side and stay neutral.
        int before = i - 1, after = i + 1;
        while (before >= 0 && dirs[before] == Neutral)
            --before;
        while (after < dirs.size() && dirs[after] == Neutral)
            ++after;
        if (before >= 0 && after < dirs.size() && dirs[before] == Right && dirs[after] == Right)
            dirs[i] = Right;
    }
    QVector<int> order;
    for (int i = 0; i < runs.size(); ++i)
        order << i;
    // Reverses each unbroken series of Right runs and leaves the rest in place. Directions Left,
    // Right, Neutral, Right first become Left, Right, Right, Right, and the order is then 0, 3, 2,
    // 1.
    for (int i = 0; i < order.size();) {
        int end = i;
        while (end < order.size() && dirs[end] == Right)
            ++end;
        std::reverse(order.begin() + i, order.begin() + end);
        // When no Right run starts at i, end equals i, and the step of one keeps the loop moving.
        i = end > i ? end : i + 1;
    }
    return order;
}

QString drawnText(const Face &face, const QString &run)
{
    QString drawn;
    for (int i = 0; i < run.size(); i += codePointLength(run, i)) {
        const uint c = codePointAt(run, i);
        if ((isInvisibleFormat(c) || extendsEmoji(c)) && !face.metrics.supportsCharacter(c))
            continue;
        drawn += run.mid(i, codePointLength(run, i));
    }
    return drawn;
}

qreal shapedEmWidth(const Face &face, const QString &text)
{
    QFont f = face.qfont;
    // The same size as the face's metrics, so dividing by kMetricsPx gives a width per em: an
    // advance of 1530 pixels returns 1.53.
    f.setPixelSize(int(kMetricsPx));
    return QFontMetricsF(f).horizontalAdvance(text) / kMetricsPx;
}

} // namespace fonts
