/*
 * Percent-encodes single texts, joins encoded pairs into a form body or query, and appends such a
 * query to an address. The address itself is not encoded again.
 */
#include "modules/net/FormEncoding.h"

namespace net
{

QByteArray percentEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Three bytes for each input byte is the worst case, so the loop need not reallocate.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // Each UTF-8 byte is written on its own: "é" is C3 A9 and becomes %C3%A9.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

QByteArray encodeFields(const std::vector<std::pair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &f : fields) {
        if (!out.isEmpty())
            out += '&';
        out += percentEncode(f.first);
        out += '=';
        out += percentEncode(f.second);
    }
    return out;
}

QString urlWithQuery(const QString &url, const std::vector<std::pair<QString, QString>> &query)
{
    if (query.empty())
        return url;
    const QString encoded = QString::fromLatin1(encodeFields(query));
    if (!url.contains(QLatin1Char('?')))
        return url + QLatin1Char('?') + encoded;
    // An address ending in "?" or "&" already has its separator; "x?a=1" needs one more "&".
    if (url.endsWith(QLatin1Char('?')) || url.endsWith(QLatin1Char('&')))
        return url + encoded;
    return url + QLatin1Char('&') + encoded;
}

} // namespace net
