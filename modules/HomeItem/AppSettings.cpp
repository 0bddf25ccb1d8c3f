/*
 * Looks up base addresses in the JSON settings and compares a typed administrator code with the
 * configured one.
 */
#include "modules/HomeItem/AppSettings.h"

QString AppSettings::apiPath(const std::string &key) const
{
    auto it = apipath.find(key);
    if (it == apipath.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

bool AppSettings::adminPasswordMatches(const QString &code) const
{
    // Otherwise an empty entry would match an unset code.
    if (AdminPassword.isEmpty())
        return false;
    const QByteArray a = AdminPassword.toUtf8();
    const QByteArray b = code.toUtf8();
    // Same time whatever the first differing position.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    // Positions past the end of the typed code compare with 0; differing lengths are already
    // counted in diff.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
    return diff == 0;
}
