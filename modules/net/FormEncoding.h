#pragma once
// Strict percent-encoding of form fields and query parameters, in UTF-8:
// only A-Z a-z 0-9 - . _ ~ stay as they are; "+", "&", "=", "#", blanks and
// every non-ASCII character are encoded, so the service reads back exactly
// what was typed.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace net
{

QByteArray percentEncode(const QString &text);
// "k1=v1&k2=v2", in the given order.
QByteArray encodeFields(const std::vector<std::pair<QString, QString>> &fields);
// The address with the parameters appended after "?" (or "&" when it already has a query).
QString urlWithQuery(const QString &url, const std::vector<std::pair<QString, QString>> &query);

} // namespace net
