/*
 * Turns the codes found in submission records into labels, using lists that map a code to its
 * label. The lists have to pass through convertOptionKeys before any lookup: lookUp reduces the
 * code with keyForm, so a list still holding the key "007" would never answer the code 7. The
 * table, the organiser's folders and the XLSX and CSV lists share that one lookup, but differ in
 * which list they ask and in how they treat a null or empty label. Pointers handed out lead into
 * the caller's JSON, which must outlive them unchanged.
 */
#include "modules/manifestation/OptionSets.h"

#include "modules/records/JsonText.h"

#include <QString>

#include <iterator>

namespace manifestation
{

namespace
{

// An empty event list name makes tableLabel go straight to the general list.
const CodedColumn kCodedColumns[] = {
    {"SEXE", "", "sexes"},
    {"CIVILITE", "", "civilites"},
    {"GRADE", "", "grades"},
    {"AGE", "", "ages"},
    {"EVENTSOUSTHEME", "liste_sousthemes", "sousthemes"},
    {"REVUE", "liste_revues", "revues"},
    {"TYPE_S", "liste_types_soumission", "types_soumission"},
    {"DISCIPLINE", "liste_disciplines", "disciplines"},
};

// Column of the XLSX and CSV lists and its general list, in their order.
const char *const kListColumns[] = {"civilite", "sexe",       "grade",         "type_s",
                                    "revue",    "discipline", "eventsoustheme"};
// Paired with kListColumns by index, so both arrays must change together: "grade" and "grades"
// both stand at index 2.
const char *const kListNames[] = {"civilites", "sexes",       "grades",    "types_soumission",
                                  "revues",    "disciplines", "sousthemes"};

// A list that is present but null or not a map is still returned, so the caller has to check its
// kind, as lookUp does.
const Json *entry(const Json &set, const std::string &name)
{
    if (!set.is_object())
        return nullptr;
    const auto it = set.find(name);
    return it == set.end() ? nullptr : &*it;
}

// A label found under the code's key form, null labels included.
const Json *lookUp(const Json *list, const Json &code)
{
    if (!list || !list->is_object())
        return nullptr;
    const std::optional<std::string> key = keyForm(code);
    if (!key)
        return nullptr;
    const auto it = list->find(*key);
    return it == list->end() ? nullptr : &*it;
}

bool isEmptyLabel(const Json &label)
{
    return label.is_null() || (label.is_string() && label.get_ref<const std::string &>().empty());
}

// The record's value as the organiser writes it, trimmed; a gap or a null
// is the empty code.
QString organiserText(const Json *value)
{
    if (!value)
        return QString();
    return QString::fromStdString(records::jsonText(*value)).trimmed();
}

} // namespace

bool isDigitsOnly(const std::string &text)
{
    if (text.empty())
        return false;
    // The bytes of a multi-byte UTF-8 character all lie outside '0' to '9', so one such character
    // is enough to refuse the text.
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string canonicalDigits(const std::string &digits)
{
    // Works on the text, so a long code cannot overflow: "0070" gives "70", and "000", with no
    // other digit to find, gives "0".
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : digits.substr(first);
}

Json convertedList(const Json &list)
{
    if (!list.is_object())
        return list;
    // {"07": "a", "x": "b", "7": "c"} becomes {"7": "c", "x": "b"}.
    Json out = Json::object();
    for (auto it = list.begin(); it != list.end(); ++it) {
        const std::string &key = it.key();
        // operator[] on a key already there keeps its place and takes the later label.
        out[isDigitsOnly(key) ? canonicalDigits(key) : key] = it.value();
    }
    return out;
}

void convertOptionKeys(Json &set)
{
    if (!set.is_object())
        return;
    // Only values are replaced while the keys of the set stay, so the iterator remains valid.
    for (auto it = set.begin(); it != set.end(); ++it)
        if (it.value().is_object())
            it.value() = convertedList(it.value());
}

std::optional<std::string> keyForm(const Json &code)
{
    if (code.is_string()) {
        const std::string &text = code.get_ref<const std::string &>();
        // The text is not trimmed here: " 7" keeps its space and does not meet the key "7".
        return isDigitsOnly(text) ? canonicalDigits(text) : text;
    }
    if (code.is_number()) {
        const std::string text = records::jsonText(code);
        return isDigitsOnly(text) ? canonicalDigits(text) : text;
    }
    return std::nullopt;
}

const CodedColumn *codedColumn(const std::string &heading)
{
    for (const CodedColumn &c : kCodedColumns)
        if (heading == c.heading)
            return &c;
    return nullptr;
}

std::string tableLabel(const CodedColumn &column, const Json &code, const Json &db_options,
                       const Json &default_options)
{
    const Json *lists[2] = {*column.eventList ? entry(db_options, column.eventList) : nullptr,
                            entry(default_options, column.generalList)};
    // A null or empty label in the event's list does not end the search; the general list is still
    // asked.
    for (const Json *list : lists) {
        const Json *label = lookUp(list, code);
        if (label && !isEmptyLabel(*label))
            return records::jsonText(*label);
    }
    return std::string();
}

bool organiserTranslates(const std::string &criterion)
{
    return criterion == "type_s" || criterion == "discipline" || criterion == "eventsoustheme";
}

std::optional<Json> organiserLabel(const std::string &criterion, const Json *value, const Json &db_options,
                                   const Json &default_options)
{
    const QString text = organiserText(value);
    const Json *list = nullptr;
    Json code;
    if (criterion == "type_s" || criterion == "discipline") {
        list = entry(default_options, criterion == "type_s" ? "types_soumission" : "disciplines");
        code = text.toStdString();
    } else if (criterion == "eventsoustheme") {
        // A whole number in decimal writing, its sign allowed; negatives match no list key.
        std::string digits = text.toStdString();
        if (!digits.empty() && digits.front() == '+')
            digits.erase(0, 1);
        // "+07" arrives as "07" and lookUp reduces it to "7"; an empty text, "-3" or "7.0" ends
        // here without a label.
        if (!isDigitsOnly(digits))
            return std::nullopt;
        list = entry(db_options, "liste_sousthemes");
        code = digits;
    } else {
        return std::nullopt;
    }
    const Json *label = lookUp(list, code);
    if (!label)
        return std::nullopt;
    // A null label is returned as a JSON null, which the caller can tell from a code that is not
    // in the list.
    return *label;
}

const std::vector<std::string> &listTranslatedColumns()
{
    static const std::vector<std::string> columns(std::begin(kListColumns), std::end(kListColumns));
    return columns;
}

const Json *listCodeTable(const std::string &column, const Json &db_options, const Json &default_options)
{
    for (std::size_t i = 0; i < sizeof kListColumns / sizeof kListColumns[0]; ++i) {
        if (column != kListColumns[i])
            continue;
        // Presence alone decides: an event list that is null or not a map is still chosen, and
        // listLabel then finds nothing in it, so the cells keep their values.
        if (const Json *own = entry(db_options, std::string("liste_") + kListNames[i]))
            return own;
        return entry(default_options, kListNames[i]);
    }
    return nullptr;
}

std::optional<Json> listLabel(const Json *codeTable, const Json &code)
{
    const Json *label = lookUp(codeTable, code);
    // Only null is refused; an empty label is returned and replaces the cell, unlike in
    // tableLabel.
    if (!label || label->is_null())
        return std::nullopt;
    return *label;
}

} // namespace manifestation
