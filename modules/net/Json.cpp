/*
 * Turns JSON text into a JsonParse in stages: a size test, a scan of the nesting, the library's
 * reader and, for the object variants, a look at the top-level type. The cheap size test comes
 * first, so it also bounds the work of the scan. A refusal comes back as a status and a message.
 * isTrue() then reads a value of any type as a yes or no.
 */
#include "modules/net/Json.h"

#include <algorithm>

namespace net
{

namespace
{

// Depth of the deepest array or object, counted on the text before the reader
// builds anything: copying, printing or walking a value is recursive, and a
// text nested a hundred thousand times deep would overflow the stack.
// Stops counting past `limit`. Exact for valid JSON, which is all that matters.
int nestingDepth(const char *text, std::size_t size, int limit)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            // An escape swallows the next character, so the quote in "a\"[" does not end the
            // string and the bracket stays uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The bracket counts itself: [[1]] gives 2, a bare number 0.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

JsonParse parseJson(const char *text, std::size_t size)
{
    // Starts as NotJson, so the early returns below set only the message.
    JsonParse result;
    if (size > kMaxJsonBytes) {
        result.error = QStringLiteral("the JSON text is longer than %1 bytes").arg(kMaxJsonBytes);
        return result;
    }
    if (nestingDepth(text, size, kMaxJsonDepth) > kMaxJsonDepth) {
        result.error = QStringLiteral("the JSON text is nested deeper than %1 levels").arg(kMaxJsonDepth);
        return result;
    }
    try {
        result.value = Json::parse(text, text + size);
        // Reached only when parse() did not throw.
        result.status = JsonParse::Ok;
    } catch (const Json::exception &e) {
        result.status = JsonParse::NotJson;
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

JsonParse parseJson(const QByteArray &text)
{
    return parseJson(text.constData(), std::size_t(text.size()));
}

JsonParse parseJsonObject(const char *text, std::size_t size)
{
    JsonParse result = parseJson(text, size);
    if (result.ok() && !result.value.is_object()) {
        result.status = JsonParse::NotObject;
        result.error = QStringLiteral("the answer is JSON but not an object (%1)")
                           .arg(QString::fromUtf8(result.value.type_name()));
    }
    return result;
}

JsonParse parseJsonObject(const QByteArray &text)
{
    return parseJsonObject(text.constData(), std::size_t(text.size()));
}

bool isTrue(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    // Only emptiness counts, so the strings "0" and "false" are true.
    case Json::value_t::string:
        return !value.get_ref<const std::string &>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        return !value.empty();
    }
    return false;
}

bool isTrue(const Json &obj, const char *key, bool absent)
{
    if (!obj.is_object())
        return absent;
    auto it = obj.find(key);
    // A key that is present with null gives false, not `absent`: {"a":null} read with absent =
    // true is false.
    return it == obj.end() ? absent : isTrue(*it);
}

} // namespace net
