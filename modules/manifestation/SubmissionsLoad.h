#pragma once
// What one read of all submissions brings to the screen. The reply is
// checked whole before the screen changes anything, so that the table and
// the actions never work on two different loads.
#include <QString>
#include <nlohmann/json.hpp>

namespace manifestation
{

struct SubmissionsLoad {
    enum Kind {
        Records, // records and option sets to take
        Nothing, // a failed read or no record: `message` goes to the trace only
        Invalid, // a reply that cannot be read: `message` describes it
    };
    Kind kind = Invalid;
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    // Maps with their digit keys converted (default first, then db).
    nlohmann::ordered_json db_options = nlohmann::ordered_json::object();
    nlohmann::ordered_json default_options = nlohmann::ordered_json::object();
    QString message;
};

// Records: `action` true and a `body` that is a non-empty list of objects,
// with option sets that are maps, or absent, null, false, 0 or empty (taken
// as empty maps). Nothing: `action` false, or a `body` empty or null, with
// the reply's `message` as text. Invalid: anything else (not an object, a
// key missing, another `body`, an option set of another kind).
SubmissionsLoad readSubmissionsReply(const nlohmann::ordered_json &reply);

} // namespace manifestation
