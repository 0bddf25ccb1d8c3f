/*
 * Turns a stored scan position into a map address: mapAddress parses the text, passes each
 * coordinate through coordinateText and joins both in the query. A failure at any step gives
 * nothing rather than half an address.
 */
#include "screens/ACTIVITE_M/MapLink.h"

#include "modules/net/Json.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <charconv>
#include <cmath>

namespace activity
{

const char *const kMapServiceBase = "https://www.google.com";

std::optional<QString> coordinateText(const nlohmann::ordered_json &value)
{
    // Unsigned values are read apart, so one above the signed 64-bit range keeps its digits.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<std::uint64_t>())
                                          : QString::number(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        // Fixed notation can be long: 309 digits for the largest double, about 326 characters for
        // the smallest.
        char buf[400];
        // Shortest text that reads back as the same value, without exponent.
        const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
        if (r.ec != std::errc())
            return std::nullopt;
        return QString::fromLatin1(buf, int(r.ptr - buf));
    }
    if (value.is_string()) {
        // "5.30" passes and keeps its zero; "5.", ".5" and "1e3" do not.
        static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        const QString text = QString::fromStdString(value.get<std::string>());
        if (plain.match(text).hasMatch())
            return text;
    }
    return std::nullopt;
}

std::optional<QUrl> mapAddress(const QString &base, const nlohmann::ordered_json &location)
{
    // get_ref throws on a value of another type, so is_string is tested first.
    if (!location.is_string() || location.get_ref<const std::string &>().empty())
        return std::nullopt;
    const std::string &text = location.get_ref<const std::string &>();
    const net::JsonParse read = net::parseJsonObject(text.data(), text.size());
    if (!read.ok())
        return std::nullopt;
    const nlohmann::ordered_json &parsed = read.value;
    const auto lat = parsed.find("latitude");
    const auto lng = parsed.find("longitude");
    if (lat == parsed.end() || lng == parsed.end() || lat->is_null() || lng->is_null())
        return std::nullopt;
    const std::optional<QString> latText = coordinateText(*lat);
    const std::optional<QString> lngText = coordinateText(*lng);
    if (!latText || !lngText)
        return std::nullopt;
    QUrl url(base + QStringLiteral("/maps"));
    if (!url.isValid())
        return std::nullopt;
    QUrlQuery query;
    // {"latitude":5.3,"longitude":-4} gives q=5.3,-4.
    query.addQueryItem(QStringLiteral("q"), *latText + QLatin1Char(',') + *lngText);
    url.setQuery(query);
    return url;
}

} // namespace activity
