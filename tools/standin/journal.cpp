/*
 * Takes apart the encoded texts of a request and keeps the list of journal entries. The parsers
 * work on raw bytes and preserve order and duplicates, so a result shows what was sent. Journal
 * guards its list and the entries' content with one mutex: add hands back a shared entry, update
 * changes it in place later, and dump shows its current state. An entry still held by a caller
 * outlives clear, but updates to it no longer reach the dump.
 */
#include "journal.h"

#include <cctype>

namespace standin
{

namespace
{

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values other than EOF, hence the cast for bytes above
    // 127.
    for (auto &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Value of a parameter (name="x" or name=x) in a header such as Content-Disposition.
bool headerParameter(const std::string &header, const std::string &name, std::string &value)
{
    // The text before the first semicolon, such as form-data, is skipped. Keys are lowered before
    // the comparison, so name must be given in lower case; value is left alone when nothing
    // matches.
    size_t pos = 0;
    while (pos < header.size()) {
        size_t semi = header.find(';', pos);
        if (semi == std::string::npos)
            return false;
        pos = semi + 1;
        while (pos < header.size() && header[pos] == ' ')
            ++pos;
        size_t eq = header.find('=', pos);
        if (eq == std::string::npos)
            return false;
        std::string key = lower(header.substr(pos, eq - pos));
        size_t v = eq + 1;
        std::string val;
        if (v < header.size() && header[v] == '"') {
            ++v;
            // Inside quotes a semicolon belongs to the value and a backslash makes the next
            // character literal: name="a;b" gives a;b.
            while (v < header.size() && header[v] != '"') {
                if (header[v] == '\\' && v + 1 < header.size())
                    ++v;
                val += header[v++];
            }
            // Steps over the closing quote. If the quote was never closed, v ends past the header
            // and the outer loop stops.
            ++v;
        } else {
            while (v < header.size() && header[v] != ';')
                val += header[v++];
        }
        if (key == name) {
            value = val;
            return true;
        }
        pos = v;
    }
    return false;
}

} // namespace

std::string percentDecode(const std::string &text, bool plusIsBlank)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only a percent sign followed by two hex digits is decoded; "%4" and "%zz" stay as they
        // are. "%41" gives 4 * 16 + 1 = 65, the letter A.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        // Only a plus written as such becomes a blank, since "%2B" was already turned into a plus
        // above.
        out += (plusIsBlank && c == '+') ? ' ' : c;
    }
    return out;
}

Pairs parseUrlEncoded(const std::string &text)
{
    Pairs pairs;
    size_t pos = 0;
    while (pos <= text.size() && !text.empty()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string::npos)
            amp = text.size();
        // Splitting comes before decoding, so an encoded & or = stays inside its name or value.
        // Only the first = separates: "k=a=b" gives k and "a=b". Empty items are dropped, so
        // "a=1&&b" gives two pairs, the second with an empty value.
        std::string item = text.substr(pos, amp - pos);
        if (!item.empty()) {
            size_t eq = item.find('=');
            if (eq == std::string::npos)
                pairs.emplace_back(percentDecode(item, true), std::string());
            else
                pairs.emplace_back(percentDecode(item.substr(0, eq), true),
                                   percentDecode(item.substr(eq + 1), true));
        }
        pos = amp + 1;
    }
    return pairs;
}

std::string multipartBoundary(const std::string &contentType)
{
    // The type is compared without regard to case, but the boundary is taken from the original
    // text because its case counts.
    if (lower(contentType).rfind("multipart/form-data", 0) != 0)
        return {};
    std::string boundary;
    headerParameter(contentType, "boundary", boundary);
    return boundary;
}

// At the top of each round pos stands just after a delimiter, where "--" ends the body and a line
// break opens a part. True is returned only once the closing delimiter is reached; on false, parts
// read before the break remain in the vector.
bool parseMultipart(const std::string &body, const std::string &boundary, std::vector<Part> &parts)
{
    const std::string delimiter = "--" + boundary;
    size_t pos = body.find(delimiter);
    if (pos == std::string::npos)
        return false;
    pos += delimiter.size();
    for (;;) {
        if (body.compare(pos, 2, "--") == 0)
            return true; // closing delimiter
        if (body.compare(pos, 2, "\r\n") != 0)
            return false;
        pos += 2;
        size_t headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string::npos)
            return false;
        Part part;
        std::string headers = body.substr(pos, headersEnd - pos);
        size_t lineStart = 0;
        while (lineStart <= headers.size()) {
            size_t lineEnd = headers.find("\r\n", lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = headers.size();
            std::string line = headers.substr(lineStart, lineEnd - lineStart);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                const size_t value = line.find_first_not_of(' ', colon + 1);
                part.headers.emplace_back(line.substr(0, colon),
                                          value == std::string::npos ? std::string() : line.substr(value));
            }
            if (colon != std::string::npos && lower(line.substr(0, colon)) == "content-disposition") {
                std::string value = line.substr(colon + 1);
                headerParameter(value, "name", part.name);
                // Records that the parameter was there at all, which tells a file field with an
                // empty file name from a plain field.
                part.hasFilename = headerParameter(value, "filename", part.filename);
            }
            lineStart = lineEnd + 2;
        }
        size_t contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is searched for with
        // it and left out of the content.
        size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string::npos)
            return false;
        part.content = body.substr(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        pos = next + 2 + delimiter.size();
    }
}

Journal::Entry Journal::add(nlohmann::ordered_json entry)
{
    // The entry is allocated before the lock is taken, so other threads wait only for the push.
    auto shared = std::make_shared<nlohmann::ordered_json>(std::move(entry));
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(shared);
    return shared;
}

// The change runs with the mutex held, so it must not call back into the journal: std::mutex
// cannot be locked twice by one thread.
void Journal::update(const Entry &entry, const std::function<void(nlohmann::ordered_json &)> &change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    change(*entry);
}

// Entries are copied under the lock, in the order they were added, so a running update is never
// seen half done. An empty journal gives "[]".
std::string Journal::dump()
{
    std::lock_guard<std::mutex> lock(mutex_);
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const auto &e : entries_)
        all.push_back(*e);
    // Bytes that are not UTF-8 are shown replaced rather than failing the dump.
    return all.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Journal::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

} // namespace standin
