#pragma once
// The map address of a scan's recorded position: the map service's base,
// "/maps?q=", the latitude, "," and the longitude.
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace activity
{

// The public map service whose search takes "/maps?q=".
extern const char *const kMapServiceBase;

// A coordinate as the address writes it: a JSON number in plain shortest
// decimal (never with an exponent), or a text of the form -?digits[.digits]
// as given. Anything else (true, "+5.3", "NaN", "5.3&q=x", an object) gives
// nothing.
std::optional<QString> coordinateText(const nlohmann::ordered_json &value);

// The address for a `location` value as stored: a text holding a JSON
// object with `latitude` and `longitude`. Nothing for an empty or non-text
// value, a text that is not JSON, JSON that is not an object, a missing or
// null member, or a member that coordinateText refuses.
std::optional<QUrl> mapAddress(const QString &base, const nlohmann::ordered_json &location);

} // namespace activity
