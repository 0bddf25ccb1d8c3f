#pragma once
// What the stand-in received, in arrival order, as the tests read it back:
// fields and parts in the order the client sent them, taken from the raw
// query string and body (the parsed maps of the server sort them by name).
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace standin
{

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct Part {
    std::string name;
    std::string filename; // empty for a text part
    bool hasFilename = false;
    Pairs headers; // the part's own header lines as they came, in order
    std::string content;
};

// "a=1&b=%20x+y" -> [(a, 1), (b, " x y")]; '+' stands for a blank as in any form.
Pairs parseUrlEncoded(const std::string &text);
std::string percentDecode(const std::string &text, bool plusIsBlank);

// Boundary parameter of a multipart Content-Type, or empty.
std::string multipartBoundary(const std::string &contentType);
// Parts of a multipart body in their order; false when the body is malformed.
bool parseMultipart(const std::string &body, const std::string &boundary, std::vector<Part> &parts);

class Journal
{
public:
    using Entry = std::shared_ptr<nlohmann::ordered_json>;

    // Appends a new entry at arrival; it is completed later through the pointer.
    Entry add(nlohmann::ordered_json entry);
    void update(const Entry &entry, const std::function<void(nlohmann::ordered_json &)> &change);
    std::string dump();
    void clear();

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace standin
