/*
 * Compares a key's whole name with a short fixed list, ignoring letter case, so "Token" matches
 * while "token2", which differs in length, does not.
 */
#include "modules/records/HiddenFields.h"

#include <cctype>
#include <cstring>

namespace records
{

bool isHiddenField(const std::string &key)
{
    static const char *const kHidden[] = {"password", "token", "usertoken", "apptoken"};
    for (const char *hidden : kHidden) {
        const std::size_t n = std::strlen(hidden);
        if (key.size() != n)
            continue;
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i)
            same = std::tolower(static_cast<unsigned char>(key[i])) == hidden[i];
        if (same)
            return true;
    }
    return false;
}

} // namespace records
