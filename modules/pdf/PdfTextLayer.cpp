// Only the std::shared_ptr interfaces of qpdf are used.
#define POINTERHOLDER_TRANSITION 4

#include "modules/pdf/PdfTextLayer.h"
#include "modules/pdf/SaveFilePipeline.h"

#include <QFile>
#include <QMap>
#include <QSaveFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <list>
#include <map>
#include <stdexcept>
#include <string>

namespace pdf
{

namespace
{

constexpr double kPointsPerMm = 72.0 / 25.4;
// One byte per glyph: codes 1 to 255 of a font, one code per text.
constexpr int kCodesPerFont = 255;

// Fixed notation with three decimals, because PDF numbers may not use an exponent.
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Two digits in angle brackets, the one-byte string operand of Tj: code 10 gives "<0A>".
std::string hexByte(int code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "<%02X>", unsigned(code) & 0xFFu);
    return buf;
}

// Each UTF-16 unit takes exactly four digits, so a character past U+FFFF comes out as its
// surrogate pair: U+1F600 gives "<D83DDE00>".
std::string utf16Hex(const QString &text)
{
    std::string out = "<";
    for (const QChar c : text) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04X", unsigned(c.unicode()));
        out += buf;
    }
    return out + ">";
}

// A font's names for its codes: pairs of hexadecimal strings, the code
// and the UTF-16 units of its text, as a ToUnicode map writes them.
using Names = std::vector<std::pair<std::string, std::string>>;

std::string toUnicodeMap(const std::string &codeSpace, const Names &names)
{
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n" +
                       codeSpace + "\nendcodespacerange\n";
    // A bfchar section may hold at most 100 entries, so 255 names are written as sections of 100,
    // 100 and 55.
    for (std::size_t from = 0; from < names.size(); from += 100) {
        const std::size_t n = std::min<std::size_t>(100, names.size() - from);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (std::size_t i = from; i < from + n; ++i)
            cmap += "<" + names[i].first + "> <" + names[i].second + ">\n";
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Reads a ToUnicode map: its code space (the two bounds, as written) and its
// names. False when it holds something else than hexadecimal codes.
bool readToUnicodeMap(const std::string &cmap, std::string *codeSpace, Names *names)
{
    // Hexadecimal strings keep their opening bracket as a mark, so that the word "endbfchar" and a
    // string of digits can't be confused when the sections are read.
    std::vector<std::string> tokens; // "<hex>" as "hex", "[", "]", words
    for (std::size_t i = 0; i < cmap.size();) {
        const char c = cmap[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '<') {
            // The "<<" of a dictionary also comes here and gives one odd token up to the next ">".
            // It does no harm outside the sections, since the loop below looks only for their
            // opening keywords.
            const std::size_t end = cmap.find('>', i);
            if (end == std::string::npos)
                return false;
            std::string hex;
            for (std::size_t k = i + 1; k < end; ++k)
                if (!std::isspace(static_cast<unsigned char>(cmap[k])))
                    hex += char(std::toupper(static_cast<unsigned char>(cmap[k])));
            tokens.push_back("<" + hex);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.emplace_back(1, c);
            ++i;
        } else {
            std::size_t end = i;
            while (end < cmap.size() && !std::isspace(static_cast<unsigned char>(cmap[end])) &&
                   std::string("<>[]").find(cmap[end]) == std::string::npos)
                ++end;
            // A stray ">" ends at its own position; taking at least one character keeps the scan
            // moving forward.
            tokens.push_back(cmap.substr(i, std::max<std::size_t>(end, i + 1) - i));
            i = std::max<std::size_t>(end, i + 1);
        }
    }
    auto hex = [&](std::size_t k) {
        return k < tokens.size() && tokens[k].size() > 0 && tokens[k][0] == '<';
    };
    // The leading "0" lets an empty string "<>" read as 0, where stoul would throw on no digits.
    auto value = [&](std::size_t k) {
        return tokens[k].size() > 9 ? ~0ul : std::stoul("0" + tokens[k].substr(1), nullptr, 16);
    };
    // Pads a computed code to the number of digits its range was written with, so that code 10 in
    // a range of four-digit codes is named "000A".
    auto width = [](unsigned long v, std::size_t digits) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*lX", int(digits), v);
        return std::string(buf);
    };
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k] == "begincodespacerange") {
            if (!hex(k + 1) || !hex(k + 2))
                return false;
            *codeSpace = "<" + tokens[k + 1].substr(1) + "> <" + tokens[k + 2].substr(1) + ">";
            k += 2;
        } else if (tokens[k] == "beginbfchar") {
            // Entries are read in pairs until the closing keyword. The loop stops on that keyword,
            // and the outer loop then steps over it.
            for (++k; k < tokens.size() && tokens[k] != "endbfchar"; k += 2) {
                if (!hex(k) || !hex(k + 1))
                    return false;
                names->emplace_back(tokens[k].substr(1), tokens[k + 1].substr(1));
            }
        } else if (tokens[k] == "beginbfrange") {
            for (++k; k < tokens.size() && tokens[k] != "endbfrange";) {
                if (!hex(k) || !hex(k + 1))
                    return false;
                const std::size_t digits = tokens[k].size() - 1;
                const unsigned long lo = value(k), hi = value(k + 1);
                // Refuses a reversed range and one of more than 65536 codes, which bounds the
                // names a single entry can produce.
                if (hi < lo || hi - lo > 0xFFFF)
                    return false;
                k += 2;
                if (k < tokens.size() && tokens[k] == "[") {
                    // In the array form each element names the next code: <0010> <0012> [<0041>
                    // <0061> <0391>] gives 0010, 0011 and 0012 those three texts.
                    unsigned long code = lo;
                    for (++k; k < tokens.size() && tokens[k] != "]"; ++k, ++code) {
                        if (!hex(k))
                            return false;
                        names->emplace_back(width(code, digits), tokens[k].substr(1));
                    }
                    ++k;
                } else if (hex(k)) {
                    // The last UTF-16 unit counts up with the code.
                    const std::string first = tokens[k].substr(1);
                    if (first.size() < 4)
                        return false;
                    // Only the last four digits count up and what precedes them is kept. <0005>
                    // <0007> <0041> names the codes 0041, 0042 and 0043; a target of <D83DDE00>
                    // keeps D83D and counts from DE00.
                    const std::string head = first.substr(0, first.size() - 4);
                    const unsigned long unit = std::stoul(first.substr(first.size() - 4), nullptr, 16);
                    for (unsigned long code = lo; code <= hi; ++code)
                        names->emplace_back(width(code, digits), head + width(unit + code - lo, 4));
                    ++k;
                } else {
                    return false;
                }
            }
        }
    }
    return !codeSpace->empty();
}

// The names a font's ToUnicode map gives its codes, those of one UTF-16
// unit only.
std::map<unsigned long, uint> fontNames(QPDFObjectHandle font)
{
    // A font without a ToUnicode stream, or with a map that can't be read, gives an empty result,
    // so its glyphs are later shown as they were.
    std::map<unsigned long, uint> out;
    QPDFObjectHandle map = font.isDictionary() ? font.getKey("/ToUnicode") : QPDFObjectHandle::newNull();
    if (!map.isStream())
        return out;
    const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
    std::string codeSpace;
    Names names;
    if (!readToUnicodeMap(std::string(reinterpret_cast<const char *>(data->getBuffer()), data->getSize()),
                          &codeSpace, &names))
        return out;
    // Eight digits is what fits in 32 bits for a code, and four digits make one UTF-16 unit. Names
    // of several units are left out because misnamed glyphs are identified by a single unit. If a
    // code is named twice, the later name wins.
    for (const auto &name : names)
        if (name.first.size() <= 8 && name.second.size() == 4)
            out[std::stoul(name.first, nullptr, 16)] = uint(std::stoul(name.second, nullptr, 16));
    return out;
}

// Wraps each shown glyph that its font misnames in a marked-content span
// whose /ActualText is the text it stood for, the next one of that name in
// the page's uses. The writer shows glyphs by two-byte codes of Type0 fonts.
class ActualTextFilter : public QPDFObjectHandle::TokenFilter
{
public:
    ActualTextFilter(QPDFObjectHandle fonts, const QSet<uint> &misnamed, const QVector<GlyphText> &uses)
        : m_fonts(fonts), m_misnamed(misnamed), m_uses(uses.begin(), uses.end())
    {
    }

    void handleToken(QPDFTokenizer::Token const &token) override
    {
        // In a content stream the operands come before their operator, so all tokens are held back
        // until a word arrives and tells what they are for. Spaces are held with them, which keeps
        // the layout of untouched parts.
        if (token.getType() != QPDFTokenizer::tt_word) {
            m_operands.push_back(token);
            return;
        }
        // The font chosen here decides how the codes of the following Tj strings are read. The
        // operator itself is still written out below.
        if (token.getValue() == "Tf") {
            for (const auto &operand : m_operands)
                if (operand.getType() == QPDFTokenizer::tt_name)
                    m_names = namesOf(operand.getValue());
        } else if (token.getValue() == "Tj" && m_names && showMended()) {
            // The spans already written replace the held string and its operator, so both are
            // dropped; flushing them would draw the text twice.
            m_operands.clear();
            return;
        }
        flush();
        writeToken(token);
    }

    void handleEOF() override { flush(); }

private:
    // Gives null for a font that is missing or not Type0, which makes the Tj strings set in it
    // pass through unchanged. The pointer stays good while other fonts are added, because std::map
    // doesn't move its elements.
    const std::map<unsigned long, uint> *namesOf(const std::string &resource)
    {
        if (!m_fonts.isDictionary() || !m_fonts.hasKey(resource))
            return nullptr;
        QPDFObjectHandle font = m_fonts.getKey(resource);
        if (!font.getKey("/Subtype").isNameAndEquals("/Type0"))
            return nullptr;
        // The cache goes by object number, so a font listed under two resource names has its map
        // read only once.
        auto it = m_cache.find(font.getObjGen());
        if (it == m_cache.end())
            it = m_cache.emplace(font.getObjGen(), fontNames(font)).first;
        return &it->second;
    }

    // The text a glyph of that name stood for, taken from the uses; empty
    // when none is left.
    QString take(uint name)
    {
        // The first use with this name is removed as it is taken, so the next glyph of the same
        // name gets the following one. Uses of other names are skipped and stay in place; the
        // glyphs must therefore come in the order in which the uses were listed.
        for (auto it = m_uses.begin(); it != m_uses.end(); ++it) {
            if (it->name == name) {
                const QString text = it->text;
                m_uses.erase(it);
                return text;
            }
        }
        return QString();
    }

    // Shows the string of the pending Tj glyph by glyph, each misnamed one
    // in its span; false (nothing written) when none of them is misnamed.
    bool showMended()
    {
        const QPDFTokenizer::Token *shown = nullptr;
        for (const auto &operand : m_operands)
            if (operand.getType() == QPDFTokenizer::tt_string)
                shown = &operand;
        // Codes are two bytes each, so a string of odd length can't be cut into glyphs and is left
        // alone.
        if (!shown || shown->getValue().size() % 2 != 0)
            return false;
        const std::string &bytes = shown->getValue();
        std::vector<std::pair<std::string, QString>> glyphs; // code in hex, its text if misnamed
        bool mended = false;
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            // High byte first: the bytes 01 and 2A make code 012A, the form in which the font's
            // map lists it.
            const unsigned long code = (unsigned long)(static_cast<unsigned char>(bytes[i])) << 8 |
                                       static_cast<unsigned char>(bytes[i + 1]);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04lX", code);
            QString text;
            const auto name = m_names->find(code);
            if (name != m_names->end() && m_misnamed.contains(name->second))
                text = take(name->second);
            // A misnamed glyph for which no use is left has an empty text and counts as one to
            // show plainly.
            mended = mended || !text.isEmpty();
            glyphs.emplace_back(hex, text);
        }
        if (!mended)
            return false;
        std::string out;
        // One string becomes several Tj operators without moving anything, since each Tj leaves
        // the text position after its glyph. The text loses its "<" so that the byte order mark
        // FEFF can go in front: U+2F00 for code 0012 gives "/Span <</ActualText <FEFF2F00>>> BDC
        // <0012> Tj EMC".
        for (const auto &glyph : glyphs) {
            if (glyph.second.isEmpty())
                out += "<" + glyph.first + "> Tj\n";
            else
                out += "/Span <</ActualText <FEFF" + utf16Hex(glyph.second).substr(1) + ">> BDC <" +
                       glyph.first + "> Tj EMC\n";
        }
        write(out);
        return true;
    }

    void flush()
    {
        for (const auto &operand : m_operands)
            writeToken(operand);
        m_operands.clear();
    }

    QPDFObjectHandle m_fonts;
    // Refers to the caller's set, which must outlive the writing of the document, as that is when
    // the filter runs.
    const QSet<uint> &m_misnamed;
    // A private copy, used up glyph by glyph; a list allows removal from the middle.
    std::list<GlyphText> m_uses;
    std::vector<QPDFTokenizer::Token> m_operands;
    // Null until a Type0 font has been selected.
    const std::map<unsigned long, uint> *m_names = nullptr;
    std::map<QPDFObjGen, std::map<unsigned long, uint>> m_cache;
};

// A font of empty glyphs whose codes stand for the given texts: each glyph
// is as wide as its text is drawn (in thousandths of the size it is set at).
QPDFObjectHandle hiddenFont(QPDF &pdf, const QVector<const HiddenText *> &texts)
{
    // Takes at most 255 texts, since text i gets the one-byte code i + 1. The brackets are cut off
    // here because toUnicodeMap puts its own around each name.
    Names names;
    for (int i = 0; i < texts.size(); ++i) {
        const std::string code = hexByte(i + 1), text = utf16Hex(texts[i]->text);
        names.emplace_back(code.substr(1, code.size() - 2), text.substr(1, text.size() - 2));
    }
    const std::string cmap = toUnicodeMap("<00> <FF>", names);

    std::string widths, differences;
    for (const HiddenText *t : texts) {
        // A text 6 mm wide at a size of 4 mm gets the width 1500. A size of zero gives width 0
        // instead of a division by zero.
        widths += number(t->size > 0 ? t->width / t->size * 1000.0 : 0) + " ";
        // All codes share the single glyph "/g": only their widths and Unicode texts differ.
        differences += "/g ";
    }
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0] /FontMatrix [0.001 0 0 0.001 0 0]"
        " /Resources << >> /FirstChar 1 /LastChar " +
        std::to_string(texts.size()) + " /Widths [" + widths +
        "] /Encoding << /Type /Encoding /Differences [1 " + differences + "] >> >>");
    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    procs.replaceKey("/g",
                     pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, std::string("0 0 d0\n"))));
    font.replaceKey("/CharProcs", procs);
    font.replaceKey("/ToUnicode", pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, cmap)));
    return pdf.makeIndirectObject(font);
}

} // namespace

// Loads the source, attaches filters to the pages that have uses, adds the hidden texts as extra
// content streams, and writes the result through a save file. Changes are made in memory first;
// the filters do their work only while the writer reads the page contents.
bool mendTextLayer(const QString &from, const QString &to, const QVector<HiddenText> &texts,
                   const QSet<uint> &misnamed, const QVector<QVector<GlyphText>> &uses, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Holds pointers into `texts`, so that list must stay unchanged until the pages are built.
    QMap<int, QVector<const HiddenText *>> byPage;
    for (const HiddenText &t : texts)
        byPage[t.page] << &t;

    // Data goes to a temporary file that replaces the target on commit, which is what lets source
    // and target be the same file.
    QSaveFile file(to);
    try {
        QPDF pdf;
#ifdef Q_OS_WIN
        const QByteArray name = from.toUtf8(); // qpdf widens UTF-8 names itself
#else
        const QByteArray name = QFile::encodeName(from);
#endif
        pdf.processFile(name.constData());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        // The list of uses may be shorter than the document; pages past its end get no filter.
        for (std::size_t i = 0; i < pages.size() && int(i) < uses.size(); ++i) {
            if (uses[int(i)].isEmpty())
                continue;
            QPDFObjectHandle resources = pages[i].getAttribute("/Resources", false);
            pages[i].addContentTokenFilter(std::make_shared<ActualTextFilter>(
                resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull(), misnamed,
                uses[int(i)]));
        }
        for (auto it = byPage.constBegin(); it != byPage.constEnd(); ++it) {
            if (it.key() < 0 || std::size_t(it.key()) >= pages.size())
                continue;
            QPDFPageObjectHelper &page = pages[std::size_t(it.key())];
            const double height = page.getMediaBox().getArrayItem(3).getNumericValue();
            // Asks for a copy of the page's own when the resources are inherited or shared,
            // because they may be changed below. The filter above only reads them and needs no
            // copy.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            if (!resources.getKey("/Font").isDictionary())
                resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
            QPDFObjectHandle fonts = resources.getKey("/Font");
            // Invisible (render mode 3), in the page's own space: the
            // writer's drawing is closed in q ... Q first.
            std::string content = "Q\n";
            const QVector<const HiddenText *> &onPage = it.value();
            // With 300 texts on a page, the first 255 go to /ZyvHidden1 and the other 45 to
            // /ZyvHidden2, where the codes start again from 1.
            for (int first = 0; first < onPage.size(); first += kCodesPerFont) {
                const QVector<const HiddenText *> group = onPage.mid(first, kCodesPerFont);
                const std::string fontName = "/ZyvHidden" + std::to_string(first / kCodesPerFont + 1);
                fonts.replaceKey(fontName, hiddenFont(pdf, group));
                for (int i = 0; i < group.size(); ++i) {
                    // The baseline is measured down from the top while PDF counts up from the
                    // bottom. On a page 841.89 points high, a baseline at 10 mm, or 28.346 points,
                    // lands at 813.544.
                    const HiddenText &t = *group[i];
                    content += "BT 3 Tr " + fontName + " " + number(t.size * kPointsPerMm) + " Tf 1 0 0 1 " +
                               number(t.baseline.x() * kPointsPerMm) + " " +
                               number(height - t.baseline.y() * kPointsPerMm) + " Tm " + hexByte(i + 1) +
                               " Tj ET\n";
                }
            }
            // This "q" goes before the existing content and pairs with the "Q" that opens the
            // added stream, so any scaling or shift the page leaves in force is undone before the
            // hidden text is placed.
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, std::string("q\n")), true);
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, content), false);
        }
        if (!file.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(to, file.errorString()));
        SaveFilePipeline pipeline(file, "text layer");
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&pipeline);
        writer.setStaticID(false);
        writer.write();
    } catch (const std::exception &e) {
        file.cancelWriting();
        return fail(QStringLiteral("Impossible de compléter le texte du document PDF %1 : %2")
                        .arg(to, QString::fromLocal8Bit(e.what())));
    }
    // The commit comes after the try block, where the QPDF object has been destroyed and the
    // source closed. Windows would otherwise refuse to replace that file when source and target
    // are the same.
    if (!file.commit())
        return fail(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(to, file.errorString()));
    return true;
}

} // namespace pdf
