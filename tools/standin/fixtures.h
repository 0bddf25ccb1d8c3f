#pragma once
// The service's data as read from a data folder (format in README.md).
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

using ojson = nlohmann::ordered_json;

struct Fixtures {
    std::vector<ojson> users;  // records, with the private keys password, usertoken, events
    std::vector<ojson> events; // event records as the event reads answer them
    // Event files drawn on demand, by event code (file names under the event's folder).
    std::map<std::string, std::vector<std::string>> eventItems;
    std::vector<ojson> custtypes;
    std::vector<ojson> gates;
    std::vector<ojson> option1;
    std::vector<ojson> participants; // in list order, generated blocks expanded in place
    // Certificate settings rows: eventid, certificattype and the four JSON-text fields.
    std::vector<ojson> certificatSettings;
    std::vector<std::string> apptokens;
    std::vector<ojson> activity;    // gate scans, most recent first
    ojson update = ojson::object(); // answer of the update check, without the digest
    size_t installerSize = 0;
};

// Reads every known file of the folder; a missing file leaves its part empty.
// Throws std::runtime_error naming the file on a file that cannot be read.
Fixtures load_fixtures(const std::string &dataDir);

// Expands one generator object of participants.json (see README.md).
std::vector<ojson> generate_participants(const ojson &spec, const Fixtures &fixtures);

// Text of a JSON value as the service compares it: strings as they are,
// numbers in decimal, anything else empty.
std::string json_text(const ojson &value);

// Whole number held by a JSON number or a text of digits; fallback otherwise.
long long json_int(const ojson &value, long long fallback);
