#pragma once
// Text form of a JSON value as tables, files and messages show it.
#include <nlohmann/json.hpp>

#include <string>

namespace records
{

// The text form of a value, wherever one is shown, written or compared:
// texts as they are; integral numbers without ".0" (12.0 reads "12"); other
// numbers in plain decimal form with a full stop and no exponent, as few
// digits as give the value back; null as empty text; true/false; objects and
// arrays as compact JSON.
std::string jsonText(const nlohmann::ordered_json &value);
// jsonText of obj[key]; the empty text when obj is not an object or lacks the key.
std::string jsonText(const nlohmann::ordered_json &obj, const char *key);
std::string numberText(double value);

} // namespace records
