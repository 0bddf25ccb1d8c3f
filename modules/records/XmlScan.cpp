/*
 * Splits an XML part, read in chunks from a byte source, into start tags, end tags and text
 * without holding the whole part. The caller pulls tokens with next(), which hands markup to
 * readTag() or readSpecial() and asks more() for bytes when a token is cut off by the buffer's
 * end. Text and attributes are kept as offsets into m_buffer and decoded on request, so they must
 * be fetched before the following next(). The first failure sticks: from then on next() returns
 * Invalid. Document types are refused, so the sole entities are the five predefined ones and
 * character references.
 */
#include "modules/records/XmlScan.h"

#include <cstdint>
#include <cstring>

namespace records::xml
{

namespace
{

// Extra results that readTag() and readSpecial() return cast to Token. next() handles both itself,
// so its callers do not meet them.
enum { kNeedMore = 100, kSkip = 101 };

// Character classes, looked up once per byte on the hot paths.
enum : unsigned char { kSpace = 1, kNameEnd = 2, kPlain = 4 };
// One byte can be in several classes: a tab is kSpace, kNameEnd and kPlain at once. Carriage
// return is left out of kPlain because decode() has to turn it into a line feed, and bytes from
// 0x80 up have no class, so decode() checks them as UTF-8.
struct Classes {
    unsigned char of[256] = {};
    constexpr Classes()
    {
        for (const char c : {' ', '\t', '\n', '\r'})
            of[static_cast<unsigned char>(c)] |= kSpace | kNameEnd;
        for (const char c : {'>', '/', '='})
            of[static_cast<unsigned char>(c)] |= kNameEnd;
        // Text copied as it stands: printable ASCII but '&', plus tab and line feed.
        for (int c = 0x20; c < 0x80; ++c)
            of[c] |= c == '&' ? 0 : kPlain;
        of[static_cast<unsigned char>('\t')] |= kPlain;
        of[static_cast<unsigned char>('\n')] |= kPlain;
    }
};
constexpr Classes kClasses;

inline bool is(char c, unsigned char cls)
{
    return kClasses.of[static_cast<unsigned char>(c)] & cls;
}

inline bool isSpace(char c)
{
    return is(c, kSpace);
}

// The character range of XML 1.0. The gaps leave out the surrogates U+D800 to U+DFFF as well as
// U+FFFE and U+FFFF.
bool isXmlChar(char32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Drops a namespace prefix: "x:row" gives "row". The prefix is not resolved to its namespace.
std::string_view localPart(std::string_view qname)
{
    const auto colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Decodes one character reference or predefined entity at s[i] == '&'.
bool decodeEntity(std::string_view s, std::size_t *i, std::string *out)
{
    const auto semi = s.find(';', *i + 1);
    // Bounds the distance from '&' to ';', which leaves room for "&#x10FFFF;" (distance 9) and a
    // few leading zeros. A stray '&' far from the next ';' fails here.
    if (semi == std::string_view::npos || semi - *i > 12)
        return false;
    const std::string_view name = s.substr(*i + 1, semi - *i - 1);
    *i = semi + 1;
    if (name == "lt")
        out->push_back('<');
    else if (name == "gt")
        out->push_back('>');
    else if (name == "amp")
        out->push_back('&');
    else if (name == "quot")
        out->push_back('"');
    else if (name == "apos")
        out->push_back('\'');
    else if (name.size() > 1 && name[0] == '#') {
        // A lowercase 'x' alone marks hexadecimal, as XML requires; in "&#X41;" the 'X' is then
        // refused as a digit.
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return false;
        char32_t cp = 0;
        for (const char c : digits) {
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                return false;
            // "&#x41;" goes 4, then 4 x 16 + 1 = 65, the letter A. The range test after each digit
            // keeps cp from overflowing: the largest value reached is 0x10FFFF x 16 + 15, which
            // fits 32 bits.
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
            if (cp > 0x10FFFF)
                return false;
        }
        // A reference cannot bring in a character that XML forbids in plain form: "&#0;" and
        // "&#xFFFE;" fail.
        if (!isXmlChar(cp))
            return false;
        appendUtf8(out, cp);
    } else {
        return false; // no other entity exists without a DTD
    }
    return true;
}

// Appends the characters of raw XML text; false on a character XML forbids,
// text that is not UTF-8 or a bad entity.
bool decode(std::string_view s, bool entities, std::string *out)
{
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Plain printable ASCII in runs.
        std::size_t j = i;
        while (j < n && is(s[j], kPlain))
            ++j;
        out->append(s.data() + i, j - i);
        i = j;
        if (i >= n)
            break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '&') {
            // In a CDATA section '&' is an ordinary character, so "&lt;" stays four characters
            // there.
            if (!entities) {
                out->push_back('&');
                ++i;
            } else if (!decodeEntity(s, &i, out)) {
                return false;
            }
        } else if (c == '\r') { // end-of-line handling: CR LF and lone CR read as LF
            out->push_back('\n');
            // The two bytes of a CR LF pair cannot be split between two calls, since next() holds
            // a text back until its end is in the buffer. A carriage return written as "&#13;"
            // goes through decodeEntity() and is kept.
            i += (i + 1 < n && s[i + 1] == '\n') ? 2 : 1;
        } else if (c < 0x80) {
            return false; // a control character
        } else {
            int len;
            char32_t cp;
            if ((c & 0xE0) == 0xC0) {
                len = 2;
                cp = c & 0x1F;
            } else if ((c & 0xF0) == 0xE0) {
                len = 3;
                cp = c & 0x0F;
            } else if ((c & 0xF8) == 0xF0) {
                len = 4;
                cp = c & 0x07;
            } else {
                // A continuation byte with no lead byte before it, or a byte from 0xF8 up, cannot
                // start a character.
                return false;
            }
            if (i + static_cast<std::size_t>(len) > n)
                return false;
            for (int k = 1; k < len; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
                if ((cc & 0xC0) != 0x80)
                    return false;
                // Each continuation byte adds six bits: C3 A9 gives 3, then 3 x 64 + 0x29 = 0xE9.
                cp = (cp << 6) | (cc & 0x3F);
            }
            // The minimum refuses overlong forms: C0 AF would decode to 0x2F, below 0x80. Encoded
            // surrogates such as ED A0 80 (U+D800) are stopped by isXmlChar().
            const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
            if (cp < minimum || !isXmlChar(cp))
                return false;
            out->append(s.data() + i, static_cast<std::size_t>(len));
            i += static_cast<std::size_t>(len);
        }
    }
    return true;
}

} // namespace

// Writes one to four bytes by the size of cp: U+20AC becomes E2 82 AC. Nothing is validated here;
// decodeEntity() checks the code point first.
void appendUtf8(std::string *out, char32_t cp)
{
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t codePoints(std::string_view text)
{
    // Every byte but the continuation bytes (10xxxxxx) starts a character;
    // counted eight bytes at a time.
    std::size_t continuation = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        // A continuation byte has bit 7 set and bit 6 clear. The shift brings each byte's bit 6
        // under its bit 7, and the mask drops the bits that cross into the next byte, so the
        // popcount is the number of such bytes whatever the byte order.
        continuation += static_cast<std::size_t>(__builtin_popcountll(w & ~(w << 1) & 0x8080808080808080ull));
    }
    for (; i < text.size(); ++i)
        continuation += (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    // The bytes C3 A9 give 2 - 1 = 1 character. The result is exact for valid UTF-8; malformed
    // input is not detected.
    return text.size() - continuation;
}

// Hands over all the bytes in the first call. Later calls, and a first call with no bytes, return
// false, which more() takes as the end of the part.
bool BytesSource::append(std::string &buffer)
{
    if (m_done)
        return false;
    m_done = true;
    buffer.append(m_bytes.data(), m_bytes.size());
    return !m_bytes.empty();
}

// Keeps the first message, since later failures tend to follow from it, and returns Invalid so
// that a caller can write "return fail(...)".
Scanner::Token Scanner::fail(const QString &text)
{
    if (!m_failed) {
        m_failed = true;
        m_error = text;
    }
    return Invalid;
}

// Reads more bytes behind what is left of the buffer; false at the end of the
// part or on failure.
bool Scanner::more()
{
    if (m_sourceDone || m_failed)
        return false;
    // Moves the unread bytes to the front, which invalidates every offset into the buffer. next()
    // is the one caller, and it then starts the current token again from m_pos.
    if (m_pos > 0) {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    // What is left is a single unfinished token, so this bounds the memory one tag, comment or
    // text can take. It is tested before reading, so the buffer can pass the limit by one read.
    if (m_buffer.size() > kMaxToken) {
        fail(QStringLiteral("élément XML de plus de %1 octets").arg(kMaxToken));
        return false;
    }
    const std::size_t before = m_buffer.size();
    // A source may return true without having added a byte, hence the loop until the buffer grows.
    while (m_buffer.size() == before) {
        if (!m_source.append(m_buffer)) {
            // False from the source means either its end or a failure; its error text tells them
            // apart. Bytes added by that last call still count.
            m_sourceDone = true;
            if (!m_source.error().isEmpty())
                fail(m_source.error());
            return !m_failed && m_buffer.size() > before;
        }
    }
    // The start of the part: a UTF-8 byte-order mark is skipped, any other encoding refused.
    if (!m_started) {
        m_started = true;
        const auto *b = reinterpret_cast<const unsigned char *>(m_buffer.data());
        const std::size_t n = m_buffer.size();
        if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
            m_pos = 3;
        else if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) || b[0] == 0))
            return fail(QStringLiteral("encodage autre que UTF-8")), false;
    }
    return true;
}

Scanner::Token Scanner::next()
{
    if (m_failed)
        return Invalid;
    // "<c/>" gives two tokens, StartElement and then this EndElement, so callers treat it like
    // "<c></c>". m_stack is left alone, because readTag() pushed nothing.
    if (m_pendingEnd) { // an empty element is never pushed
        m_pendingEnd = false;
        m_attrs.clear();
        return EndElement;
    }
    for (;;) {
        if (m_pos >= m_buffer.size()) {
            if (more())
                continue;
            if (m_failed)
                return Invalid;
            if (!m_stack.empty())
                return fail(QStringLiteral("XML tronqué"));
            if (!m_rootSeen)
                return fail(QStringLiteral("aucun élément XML"));
            return EndDocument;
        }
        if (m_buffer[m_pos] != '<') {
            const std::size_t size = m_buffer.size();
            const void *lt = std::memchr(m_buffer.data() + m_pos, '<', size - m_pos);
            std::size_t end =
                lt ? static_cast<std::size_t>(static_cast<const char *>(lt) - m_buffer.data()) : size;
            // A text is returned once its end is known, so it is not cut where a read happened to
            // stop. A comment or CDATA section still divides it: "a<!--x-->b" gives two Characters
            // tokens.
            if (!lt && !m_sourceDone) {
                if (more())
                    continue;
                if (m_failed)
                    return Invalid;
                // more() may have moved the unread bytes to the front, so the end computed above
                // no longer holds.
                end = m_buffer.size();
            }
            m_textBegin = m_pos;
            m_textLength = end - m_pos;
            m_textIsCdata = false;
            m_pos = end;
            // Around the root element XML allows white space alone; it is checked and dropped
            // without a token.
            if (m_stack.empty()) {
                for (std::size_t k = m_textBegin; k < end; ++k)
                    if (!isSpace(m_buffer[k]))
                        return fail(QStringLiteral("texte hors de l'élément racine"));
                continue;
            }
            return Characters;
        }
        const int t = m_buffer.size() - m_pos < 2 ? kNeedMore
                      : m_buffer[m_pos + 1] == '?' || m_buffer[m_pos + 1] == '!'
                          ? static_cast<int>(readSpecial())
                          : static_cast<int>(readTag());
        if (t == kNeedMore) {
            // m_pos still points at the '<', so the next turn reads the tag again from its start
            // with more bytes behind it.
            if (more())
                continue;
            return m_failed ? Invalid : fail(QStringLiteral("XML tronqué"));
        }
        if (t == kSkip)
            continue;
        return static_cast<Token>(t);
    }
}

// Processing instructions, comments, CDATA sections and declarations.
Scanner::Token Scanner::readSpecial()
{
    const std::string_view rest(m_buffer.data() + m_pos, m_buffer.size() - m_pos);
    if (rest[1] == '?') {
        const auto end = rest.find("?>", 2);
        if (end == std::string_view::npos)
            return static_cast<Token>(kNeedMore);
        const std::string_view pi = rest.substr(2, end - 2);
        // Matches the XML declaration but not other instructions such as "xml-stylesheet", which
        // are skipped unread. A declaration without an encoding is accepted, UTF-8 being the
        // default.
        if (pi.substr(0, 4) == "xml " || pi.substr(0, 4) == "xml\t" || pi.substr(0, 4) == "xml\n" ||
            pi.substr(0, 4) == "xml\r") {
            const auto enc = pi.find("encoding");
            if (enc != std::string_view::npos) {
                const auto q = pi.find_first_of("\"'", enc);
                const auto q2 = q == std::string_view::npos ? q : pi.find(pi[q], q + 1);
                std::string value(q2 == std::string_view::npos ? std::string_view()
                                                               : pi.substr(q + 1, q2 - q - 1));
                // Encoding names ignore case, so "utf-8" passes. If a quote is missing the value
                // stays empty and is refused below.
                for (char &c : value)
                    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
                if (value != "UTF-8" && value != "UTF8")
                    return fail(QStringLiteral("encodage autre que UTF-8"));
            }
        }
        m_pos += end + 2;
        return static_cast<Token>(kSkip);
    }
    // Nine bytes is the length of both "<![CDATA[" and "<!DOCTYPE". Judging fewer could take a
    // construct cut by a read for an invalid tag.
    if (rest.size() < 9 && !m_sourceDone)
        return static_cast<Token>(kNeedMore);
    if (rest.substr(0, 4) == "<!--") {
        const auto end = rest.find("-->", 4);
        if (end == std::string_view::npos)
            return static_cast<Token>(kNeedMore);
        m_pos += end + 3;
        return static_cast<Token>(kSkip);
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
        const auto end = rest.find("]]>", 9);
        if (end == std::string_view::npos)
            return static_cast<Token>(kNeedMore);
        if (m_stack.empty())
            return fail(QStringLiteral("texte hors de l'élément racine"));
        // For "<![CDATA[ab]]>" end is 11: the text starts at 9, has 11 - 9 = 2 bytes, and m_pos
        // advances by 14.
        m_textBegin = m_pos + 9;
        m_textLength = end - 9;
        m_textIsCdata = true;
        m_pos += end + 3;
        return Characters;
    }
    // Without a document type no entity can be declared, which rules out entities that expand into
    // huge texts or name outside files.
    if (rest.substr(0, 9) == "<!DOCTYPE")
        return fail(QStringLiteral("déclaration de type de document (entités XML) refusée"));
    return fail(QStringLiteral("balise XML invalide"));
}

Scanner::Token Scanner::readTag()
{
    const char *b = m_buffer.data();
    const std::size_t n = m_buffer.size();
    std::size_t i = m_pos + 1;
    const bool closing = b[i] == '/';
    if (closing)
        ++i;
    const std::size_t nameBegin = i;
    while (i < n && !is(b[i], kNameEnd))
        ++i;
    // The name may continue in bytes not read yet, so it is not judged until a delimiter follows
    // it.
    if (i >= n)
        return static_cast<Token>(kNeedMore);
    const std::size_t nameLength = i - nameBegin;
    if (nameLength == 0)
        return fail(QStringLiteral("balise XML sans nom"));
    if (nameLength > kMaxName) // the open elements' names are kept
        return fail(QStringLiteral("nom d'élément XML de plus de %1 octets").arg(kMaxName));
    const std::string_view qname(b + nameBegin, nameLength);

    if (closing) {
        while (i < n && isSpace(b[i]))
            ++i;
        if (i >= n)
            return static_cast<Token>(kNeedMore);
        if (b[i] != '>')
            return fail(QStringLiteral("balise XML invalide"));
        // m_stackNames holds the open names end to end and m_stack the start of each. With
        // <row><c> open they are "rowc" and {0, 3}, so the innermost name has 4 - 3 = 1 byte.
        // Names are compared with their prefixes.
        const std::size_t open = m_stack.empty() ? 0 : m_stackNames.size() - m_stack.back();
        bool matches = !m_stack.empty() && open == qname.size();
        for (std::size_t k = 0; matches && k < open; ++k)
            matches = m_stackNames[m_stack.back() + k] == qname[k];
        if (!matches)
            return fail(QStringLiteral("balise fermante inattendue </%1>")
                            .arg(QString::fromUtf8(qname.data(), static_cast<int>(qname.size()))));
        m_name = localPart(qname);
        m_pos = i + 1;
        m_stackNames.resize(m_stack.back());
        m_stack.pop_back();
        m_attrs.clear();
        return EndElement;
    }

    // Also drops the attributes gathered by an earlier attempt at this tag that ran out of bytes.
    m_attrs.clear();
    bool selfClosing = false;
    for (;;) {
        const std::size_t beforeSpace = i;
        while (i < n && isSpace(b[i]))
            ++i;
        if (i >= n)
            return static_cast<Token>(kNeedMore);
        if (b[i] == '>') {
            ++i;
            break;
        }
        if (b[i] == '/') {
            if (i + 1 >= n)
                return static_cast<Token>(kNeedMore);
            if (b[i + 1] != '>')
                return fail(QStringLiteral("balise XML invalide"));
            selfClosing = true;
            i += 2;
            break;
        }
        // Attributes need white space before them: a="1"b="2" is refused.
        if (i == beforeSpace)
            return fail(QStringLiteral("attribut XML invalide"));
        const std::size_t attrBegin = i;
        while (i < n && !is(b[i], kNameEnd))
            ++i;
        const std::size_t attrLength = i - attrBegin;
        while (i < n && isSpace(b[i]))
            ++i;
        if (i >= n)
            return static_cast<Token>(kNeedMore);
        if (attrLength == 0 || b[i] != '=')
            return fail(QStringLiteral("attribut XML invalide"));
        ++i;
        while (i < n && isSpace(b[i]))
            ++i;
        if (i >= n)
            return static_cast<Token>(kNeedMore);
        const char quote = b[i];
        if (quote != '"' && quote != '\'')
            return fail(QStringLiteral("attribut XML invalide"));
        std::size_t valueEnd = i + 1; // values are short: a plain loop beats a call
        // Only the matching quote ends a value, so a '>' inside it does not close the tag.
        while (valueEnd < n && b[valueEnd] != quote)
            ++valueEnd;
        if (valueEnd >= n)
            return static_cast<Token>(kNeedMore);
        const std::string_view attrName(b + attrBegin, attrLength);
        // Stored without quotes and undecoded. For <c r="A1"> at offset 0 the name is at 3 with
        // length 1 and the value at 6 with length 2.
        m_attrs.push_back(
            {attrBegin, attrLength, i + 1, valueEnd - i - 1, attrName.find(':') != std::string_view::npos});
        i = valueEnd + 1;
    }

    if (m_stack.empty() && m_rootSeen)
        return fail(QStringLiteral("plusieurs éléments racine"));
    // Reached once the whole tag is in the buffer, so a tag that had to be read again counts once.
    // Exactly m_maxElements elements pass; m_limitHit marks this failure as a limit rather than
    // broken XML.
    if (++m_elements > m_maxElements) {
        m_limitHit = true;
        return fail(QStringLiteral("plus de %1 éléments XML").arg(m_maxElements));
    }
    // Together with kMaxName this bounds m_stackNames. An empty element is refused at this depth
    // too, though it would not be pushed.
    if (static_cast<int>(m_stack.size()) >= kMaxDepth)
        return fail(QStringLiteral("XML imbriqué sur plus de %1 niveaux").arg(kMaxDepth));
    m_rootSeen = true;
    if (!selfClosing) {
        m_stack.push_back(m_stackNames.size());
        m_stackNames.append(qname);
    }
    m_name = localPart(qname);
    m_pos = i;
    m_pendingEnd = selfClosing;
    return StartElement;
}

// Finds an attribute of the current start tag and replaces *value with its decoded text.
// `prefixed` separates "id" from "r:id"; which prefix it is does not matter. False means absent,
// with *value untouched, or badly encoded, which also fails the scanner.
bool Scanner::attribute(std::string_view localName, std::string *value, bool prefixed)
{
    for (const Attr &a : m_attrs) {
        if (a.prefixed != prefixed || localPart(view(a.nameBegin, a.nameLength)) != localName)
            continue;
        value->clear();
        if (!decode(view(a.valueBegin, a.valueLength), true, value)) {
            fail(QStringLiteral("valeur d'attribut XML invalide"));
            return false;
        }
        return true;
    }
    return false;
}

// Gives the value without copying or decoding it, so entities remain as written; it suits values
// known to hold none. An absent attribute and an empty one both give an empty view. The view
// points into m_buffer and must be used before the following next().
std::string_view Scanner::rawAttribute(std::string_view localName) const
{
    for (const Attr &a : m_attrs)
        if (a.nameLength == localName.size() && m_buffer[a.nameBegin] == localName[0] && !a.prefixed &&
            view(a.nameBegin, a.nameLength) == localName)
            return view(a.valueBegin, a.valueLength);
    return std::string_view();
}

// Adds to *out instead of replacing it, so an element's text can be gathered over several
// Characters tokens. On failure *out may already hold part of the text.
bool Scanner::appendText(std::string *out)
{
    if (m_failed)
        return false;
    if (!decode(view(m_textBegin, m_textLength), !m_textIsCdata, out)) {
        fail(QStringLiteral("caractère interdit ou texte non UTF-8"));
        return false;
    }
    return true;
}

// Call it while the start tag is the current token. If depth() is 3 then, the end of a child
// returns it to 3 and the element's own end takes it to 2, which stops the loop. Skipped text is
// not decoded, so forbidden characters in it go unnoticed, but skipped elements still count
// towards m_maxElements.
bool Scanner::skipElement()
{
    const int start = depth();
    for (;;) {
        const Token t = next();
        if (t == Invalid || t == EndDocument)
            return false;
        if (t == EndElement && depth() < start)
            return true;
    }
}

} // namespace records::xml
