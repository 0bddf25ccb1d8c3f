#pragma once
// A small streaming XML scanner for the parts of a workbook. It reads the
// bytes a source hands it chunk by chunk, so a part never has to sit whole in
// memory, and it refuses what a workbook has no use for and a hostile file
// could abuse: document type declarations (entity expansion), encodings other
// than UTF-8, nesting past a fixed depth and single tokens past a fixed size.
// Names are compared without their namespace prefix.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace records::xml
{

// Hands out the bytes of a part. append() adds the next chunk at the end of
// `buffer` and returns false once nothing is left or on failure (then error()
// is not empty).
class Source
{
public:
    virtual ~Source() = default;
    virtual bool append(std::string &buffer) = 0;
    virtual QString error() const { return QString(); }
};

// All the bytes at once (small parts and tests).
class BytesSource : public Source
{
public:
    explicit BytesSource(std::string_view bytes) : m_bytes(bytes) {}
    bool append(std::string &buffer) override;

private:
    std::string_view m_bytes;
    bool m_done = false;
};

class Scanner
{
public:
    enum Token { StartElement, EndElement, Characters, EndDocument, Invalid };

    static constexpr int kMaxDepth = 256;
    static constexpr std::size_t kMaxToken = 1 << 20; // one tag, text run or comment
    static constexpr std::size_t kMaxName = 1024;

    explicit Scanner(Source &source) : m_source(source) {}

    // Elements beyond this many make the part fail (limitHit() then true): a
    // part of tens of millions of tiny elements costs seconds to scan.
    void setMaxElements(std::int64_t count) { m_maxElements = count; }
    bool limitHit() const { return m_limitHit; }

    // The next token. A self-closing element gives StartElement then EndElement.
    // After Invalid, error() tells why and every later call gives Invalid again.
    Token next();

    // Of the current StartElement or EndElement: the name without its prefix.
    std::string_view name() const { return m_name; }
    // Of the current StartElement: an attribute's value, entities decoded, found
    // by its name without prefix (`prefixed` false: only an unprefixed one;
    // true: only a prefixed one). False when absent or badly encoded.
    bool attribute(std::string_view localName, std::string *value, bool prefixed = false);
    // Of the current StartElement: the raw value (entities not decoded) of an
    // unprefixed attribute; empty when absent. For values the caller parses itself.
    std::string_view rawAttribute(std::string_view localName) const;
    // Of the current Characters: appends the text, entities decoded and line
    // ends normalised. False (and Invalid from then on) when the text holds a
    // character XML forbids or is not UTF-8.
    bool appendText(std::string *out);
    // Skips to the end of the current StartElement's content.
    bool skipElement();

    // Of the current StartElement: written as <name/>, its EndElement comes next.
    bool isEmptyElement() const { return m_pendingEnd; }
    // Open elements, the current StartElement included.
    int depth() const { return static_cast<int>(m_stack.size()) + (m_pendingEnd ? 1 : 0); }
    QString error() const { return m_error; }

private:
    struct Attr {
        std::size_t nameBegin, nameLength, valueBegin, valueLength;
        bool prefixed;
    };
    Token fail(const QString &text);
    bool more();
    Token readTag();
    Token readSpecial();
    std::string_view view(std::size_t begin, std::size_t length) const
    {
        return std::string_view(m_buffer.data() + begin, length);
    }

    Source &m_source;
    std::string m_buffer;
    std::size_t m_pos = 0;
    bool m_sourceDone = false;
    bool m_started = false;
    bool m_rootSeen = false;
    bool m_failed = false;
    bool m_pendingEnd = false; // after a self-closing start
    bool m_limitHit = false;
    std::int64_t m_elements = 0;
    std::int64_t m_maxElements = INT64_MAX;
    QString m_error;

    std::string_view m_name;
    std::vector<Attr> m_attrs;
    std::size_t m_textBegin = 0, m_textLength = 0;
    bool m_textIsCdata = false;

    std::string m_stackNames; // qualified names of the open elements, one after the other
    std::vector<std::size_t> m_stack;
};

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string *out, char32_t cp);
// Number of code points in valid UTF-8 text.
std::size_t codePoints(std::string_view text);

} // namespace records::xml
