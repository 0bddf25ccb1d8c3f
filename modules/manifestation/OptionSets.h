#pragma once
// The option lists of the submissions read: `db_options` (the event's lists)
// and `default_options` (the general lists), each a map from a list name to
// a map from code to label.
//
// JSON object keys are always texts, so a code key made only of digits is
// held in its canonical form ("007" and "7" both become "7"); a code is then
// looked up in its key form, which brings a number and its digits, with or
// without leading zeros, to the same key.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace manifestation
{

using Json = nlohmann::ordered_json;

// Non-empty and ASCII 0-9 only ("²" and other scripts' digits do not count).
bool isDigitsOnly(const std::string &text);
// The digits without their leading zeros ("0" for all zeros); any length.
std::string canonicalDigits(const std::string &digits);

// One list with its digit keys in canonical form, in the same order; when two
// keys give the same number the pair stays at the place of the first, with
// the label of the later one. Other keys and every label stay as they are.
Json convertedList(const Json &list);
// Converts every list of the set that is a map; other entries stay as they came.
void convertOptionKeys(Json &set);

// The key form of a code: digits (a whole number, or a text of digits) in
// canonical form, any other text as it is, another number in its text form;
// nothing for null, a gap, true/false, a list or a map.
std::optional<std::string> keyForm(const Json &code);

// The eight coded columns of the table, by heading (upper case): their
// event list (empty when none) and their general list.
struct CodedColumn {
    const char *heading;
    const char *eventList;
    const char *generalList;
};
// nullptr when the heading is not a coded one.
const CodedColumn *codedColumn(const std::string &heading);

// The table's label of a code under a coded heading: the event's list, then
// the general one, each looked up in the code's key form; a list that is
// absent, null, empty or not a map counts as an empty one; a null or empty
// label counts as none. Empty when no list gives one.
std::string tableLabel(const CodedColumn &column, const Json &code, const Json &db_options,
                       const Json &default_options);

// The organiser's folder names: only the criteria "type_s" and "discipline"
// (general lists, key form) and "eventsoustheme" (the event's list, the code
// read as a whole number) are translated, the criterion compared exactly.
bool organiserTranslates(const std::string &criterion);
// The label that names the folder; nothing when the submission fails (no
// such list, a list that is not a map, a code not in it, an
// "eventsoustheme" code that is not a whole number). `value` is the record's
// value, nullptr for a gap.
std::optional<Json> organiserLabel(const std::string &criterion, const Json *value, const Json &db_options,
                                   const Json &default_options);

// The XLSX and CSV lists: the seven translated columns in their order
// ("type_s", "revue", ...), lower case.
const std::vector<std::string> &listTranslatedColumns();
// The code table of a list column, chosen once per column: the event's list
// when db_options has "liste_"+column's list (whatever it holds), else the
// general list when default_options has it; nullptr when none.
const Json *listCodeTable(const std::string &column, const Json &db_options, const Json &default_options);
// The label of a cell for that code table: found in key form with a label
// that is not null; nothing when the cell keeps its value.
std::optional<Json> listLabel(const Json *codeTable, const Json &code);

} // namespace manifestation
