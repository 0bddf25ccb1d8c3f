/*
 * Looks badge fields up leniently: a null record, a non-object or an absent key gives an empty
 * text, so callers need no check.
 */
#include "screens/BADGE_M/BadgeDrawing.h"

#include "modules/imaging/TextRules.h"
#include "modules/records/JsonText.h"

namespace badge
{

QString fieldText(const nlohmann::ordered_json *record, const char *key)
{
    if (!record || !record->is_object())
        return QString();
    const auto it = record->find(key);
    if (it == record->end())
        return QString();
    return QString::fromStdString(records::jsonText(*it));
}

QString fieldText(const nlohmann::ordered_json &record, const char *key)
{
    return fieldText(&record, key);
}

QString upperCut(const QString &text, int n)
{
    // Upper-casing can lengthen a text, so the cut comes last.
    return imaging::firstCharacters(imaging::upperCased(text), n);
}

} // namespace badge
