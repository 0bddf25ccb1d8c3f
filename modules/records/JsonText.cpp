/*
 * Turns one JSON value into the text that is shown, written or compared. jsonText picks the form
 * by the value's type and hands floating-point numbers to numberText, which prints whole numbers
 * as integers and lets the JSON library print the others. expandExponent then rewrites a possible
 * exponent as plain digits. The overload with a key looks the member up first and passes what it
 * finds to the other one.
 */
#include "modules/records/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace records
{

namespace
{

// Rewrites "1.5e-07" as "0.00000015" (and "2e+20" as "200000000000000000000").
std::string expandExponent(const std::string &s)
{
    const auto e = s.find_first_of("eE");
    if (e == std::string::npos)
        return s;
    std::string mantissa = s.substr(0, e);
    const int exponent = std::stoi(s.substr(e + 1));
    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    const auto dot = mantissa.find('.');
    std::string digits = mantissa;
    int intDigits = static_cast<int>(mantissa.size());
    if (dot != std::string::npos) {
        digits.erase(dot, 1);
        intDigits = static_cast<int>(dot);
    }
    // For "1.5e-07" digits is "15" and intDigits 1, so point is -6 and six zeros stand between
    // "0." and "15". For "2e+20" point is 21, so twenty zeros follow the "2".
    const int point = intDigits + exponent; // position of the point in digits
    std::string out;
    if (point <= 0)
        out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    else if (point >= static_cast<int>(digits.size()))
        out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    else
        out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
              digits.substr(static_cast<std::size_t>(point));
    // Strip leading zeros of the integral part, keep one.
    std::size_t lead = 0;
    while (lead + 1 < out.size() && out[lead] == '0' && out[lead + 1] != '.')
        ++lead;
    out.erase(0, lead);
    // Trailing zeros go only when there is a point, since those of a whole number such as "200"
    // carry its size.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    return sign + out;
}

} // namespace

std::string numberText(double value)
{
    // JSON has no form for these values and the library would print "null"; here they read as
    // empty.
    if (std::isnan(value) || std::isinf(value))
        return std::string();
    // Below 1e15 the cast to a 64-bit integer cannot overflow, and a double holds such whole
    // numbers exactly.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        // A whole number as an integer; -0 comes out as 0.
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, std::int64_t(value)).ptr;
        return std::string(buf, end);
    }
    // The JSON writer gives the shortest text that reads back as the same value.
    std::string s = nlohmann::ordered_json(value).dump();
    s = expandExponent(s);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0)
        s.resize(s.size() - 2);
    return s;
}

std::string jsonText(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::string:
        // Returned without the quotes and escapes that dump would add.
        return value.get_ref<const std::string &>();
    case nlohmann::ordered_json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case nlohmann::ordered_json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case nlohmann::ordered_json::value_t::number_float:
        return numberText(value.get<double>());
    case nlohmann::ordered_json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
        return std::string();
    default:
        // A text built in the program may hold bytes that are not UTF-8: replaced, not thrown.
        return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
}

std::string jsonText(const nlohmann::ordered_json &obj, const char *key)
{
    if (!obj.is_object())
        return std::string();
    auto it = obj.find(key);
    return it == obj.end() ? std::string() : jsonText(*it);
}

} // namespace records
