#include "modules/net/Json.h"

#include <cmath>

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

QString jsonText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QString();
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // Whole numbers as their digits, up to where decimal notation gets
        // unwieldy; beyond, and for fractions, the shortest exact form.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 1e21)
            return d == 0 ? QStringLiteral("0") : QString::number(d, 'f', 0);
        return QString::fromStdString(value.dump());
    }
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return QString();
}

QString jsonText(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return QString();
    auto it = obj.find(key);
    return it == obj.end() ? QString() : jsonText(*it);
}

} // namespace net
