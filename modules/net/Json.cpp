#include "modules/net/Json.h"

namespace net
{

JsonParse parseJson(const QByteArray &text)
{
    JsonParse result;
    try {
        result.value = Json::parse(text.constBegin(), text.constEnd());
        result.status = JsonParse::Ok;
    } catch (const Json::exception &e) {
        result.status = JsonParse::NotJson;
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

JsonParse parseJsonObject(const QByteArray &text)
{
    JsonParse result = parseJson(text);
    if (result.ok() && !result.value.is_object()) {
        result.status = JsonParse::NotObject;
        result.error = QStringLiteral("the answer is JSON but not an object (%1)")
                           .arg(QString::fromUtf8(result.value.type_name()));
    }
    return result;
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
    return it == obj.end() ? absent : isTrue(*it);
}

} // namespace net
