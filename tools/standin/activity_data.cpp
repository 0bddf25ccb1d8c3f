/*
 * Fills the activity list of the fixtures with scan records and sorts it newest first. Elements of
 * activity.json are either finished records, copied as they are, or generator objects, which are
 * expanded into many records. The generator draws on the events, participants, gates and options
 * already held in the fixtures, so those must be loaded beforehand. Its random choices all come
 * from one seeded sequence, so the same input gives the same records on each run.
 */
#include "activity_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{

// A linear congruential generator whose unsigned state wraps at 64 bits. The shift keeps the upper
// 31 bits, as the low bits of such a generator have short cycles. Adding, removing or moving a
// draw changes what later records contain.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 2862933555777941757ULL + 3037000493ULL) {}
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    // Gives 0 to n - 1. For n of 0 it returns 0 without advancing the state, which is no valid
    // index, so callers make sure a list has an element before using the result.
    size_t pick(size_t n) { return n ? next() % n : 0; }
};

struct Place {
    const char *city;
    double latitude, longitude;
};
// The first entry is also the fallback for an event whose city matches none of these names
// exactly.
const Place kPlaces[] = {{"Ouagadougou", 12.3714, -1.5197},
                         {"Dakar", 14.7167, -17.4677},
                         {"Abidjan", 5.3600, -4.0083},
                         {"Lomé", 6.1375, 1.2123},
                         {"Paris", 48.8566, 2.3522}};
const char *const kAgents[] = {"agent.accueil", "agent.salleA", "agent.salleB", "agent.resto", "superviseur"};

bool leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// "YYYY-MM-DD" plus `days`; a date that does not read gives 2025-01-01 plus days.
std::string add_days(const std::string &date, int days)
{
    int y = 2025, m = 1, d = 1;
    // The month check keeps the lookup in len within bounds. Text after the day is ignored, so a
    // date followed by a time still reads.
    if (std::sscanf(date.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        y = 2025, m = 1, d = 1;
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Steps one day at a time, carrying into month and year: 2025-12-31 plus 1 makes the day 32,
    // then month 13, and ends as 2026-01-01.
    for (int i = 0; i < days; ++i) {
        const int last = len[m - 1] + (m == 2 && leap(y) ? 1 : 0);
        if (++d > last) {
            d = 1;
            if (++m > 12)
                m = 1, ++y;
        }
    }
    char b[48];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
    return b;
}

std::string coordinate(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", v);
    std::string s = b;
    // Trailing zeros go first, then a bare point: 5.360000 becomes 5.36 and 10.000000 becomes 10.
    // The point stops the loop before it reaches zeros of the whole part.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

} // namespace

std::vector<ojson> generate_activity(const ojson &spec, const Fixtures &fixtures, long long firstId)
{
    const long long count = json_int(spec.value("generate", ojson(0)), -1);
    if (count < 0 || count > 500000)
        throw std::runtime_error("activity.json: \"generate\" must be a whole number from 0 to 500000");
    std::string event = spec.contains("event") ? json_text(spec["event"]) : std::string();
    if (event.empty())
        event = fixtures.events.empty() ? std::string("EVT")
                                        : json_text(fixtures.events.front().value("event", ojson()));
    ojson eventRecord = ojson::object();
    // There is no break, so the last event with this name wins. Without a match the record stays
    // an empty object and the lookups below use their defaults, such as 2025-11-20 for the first
    // day.
    for (const auto &e : fixtures.events)
        if (json_text(e.value("event", ojson())) == event)
            eventRecord = e;
    const long long days = std::max(1LL, json_int(spec.value("days", ojson(3)), 3));
    Rng rng(static_cast<uint64_t>(json_int(spec.value("seed", ojson(1)), 1)));

    // These pointers refer into fixtures.participants, which must not change while records are
    // being made.
    std::vector<const ojson *> people;
    for (const auto &p : fixtures.participants)
        if (json_text(p.value("event", ojson())) == event)
            people.push_back(&p);
    // Few enough people that most of them are scanned several times.
    const size_t pool = std::max<size_t>(1, std::min(people.size(), static_cast<size_t>(count / 4 + 1)));
    // Collects the values of one key for this event, leaving out deleted rows. The result holds at
    // least one string, empty if need be, so that indexing it with pick stays in range.
    auto names = [&](const std::vector<ojson> &list, const char *key) {
        std::vector<std::string> out;
        for (const auto &r : list)
            if (json_text(r.value("event", ojson())) == event &&
                json_int(r.value("isdeleted", ojson(0)), 0) == 0)
                out.push_back(json_text(r.value(key, ojson())));
        if (out.empty())
            out.push_back(std::string());
        return out;
    };
    const std::vector<std::string> gates = names(fixtures.gates, "gate");
    const std::vector<std::string> options = names(fixtures.option1, "option1");
    Place place = kPlaces[0];
    for (const Place &p : kPlaces)
        if (json_text(eventRecord.value("city", ojson())) == p.city)
            place = p;
    const std::string firstDay = json_text(eventRecord.value("eventdate", ojson("2025-11-20")));

    std::vector<ojson> out;
    out.reserve(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        // Only the first pool people are drawn: a count of 100 uses at most 26 of them. Without
        // participants the person fields become empty strings.
        const ojson *person = people.empty() ? nullptr : people[rng.pick(pool)];
        auto field = [&](const char *key) { return person ? person->value(key, ojson("")) : ojson(""); };
        const int day = static_cast<int>(rng.pick(static_cast<size_t>(days)));
        // Times run from 07:30:00, which is 27000 seconds, up to 27000 + 39599 = 66599, or
        // 18:29:59.
        const int seconds = 7 * 3600 + 1800 + static_cast<int>(rng.pick(11 * 3600));
        char time[48];
        std::snprintf(time, sizeof time, " %02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        std::string location;
        // In every 20 records, two have an empty location (i of 4 and 14), one has an empty object
        // (9) and 17 have coordinates.
        if (i % 10 == 4) {
            location = "";
        } else if (i % 20 == 9) {
            location = "{}";
        } else {
            // The draw of 0 to 2000 becomes an offset of -0.01 to 0.01 degrees around the city.
            const double dlat = (static_cast<int>(rng.pick(2001)) - 1000) / 100000.0;
            const double dlng = (static_cast<int>(rng.pick(2001)) - 1000) / 100000.0;
            location = "{\"latitude\": " + coordinate(place.latitude + dlat) +
                       ", \"longitude\": " + coordinate(place.longitude + dlng) + "}";
        }
        ojson r = ojson::object();
        r["activityid"] = firstId + i;
        r["event"] = event;
        r["eventid"] = eventRecord.value("eventid", ojson(0));
        r["custid"] = field("custid");
        r["firstname"] = field("firstname");
        r["lastname"] = field("lastname");
        r["email"] = field("email");
        r["country"] = field("country");
        r["city"] = field("city");
        r["custtype"] = field("custtype");
        r["custphoto"] = field("custphoto");
        r["gate"] = gates[rng.pick(gates.size())];
        r["option1"] = options[rng.pick(options.size())];
        r["date_scan"] = add_days(firstDay, day) + time;
        r["scanby"] = kAgents[rng.pick(sizeof kAgents / sizeof kAgents[0])];
        r["location"] = location;
        r["isdeleted"] = 0;
        if (i % 25 == 13)
            r["usertoken"] = "tok-scan-" + std::to_string(rng.next()); // never to be shown
        out.push_back(std::move(r));
    }
    return out;
}

// An empty folder name or a file that cannot be opened leaves the fixtures untouched, while a
// malformed file throws with its path in the message.
void load_activity(const std::string &dataDir, Fixtures &fixtures)
{
    if (dataDir.empty())
        return;
    const std::string path = dataDir + "/activity.json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::stringstream buf;
    buf << in.rdbuf();
    ojson j;
    try {
        j = ojson::parse(buf.str());
    } catch (const std::exception &e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    // A lone object is wrapped in an array so that one loop handles both forms.
    const ojson list = j.is_array() ? j : ojson::array({j});
    for (const auto &item : list) {
        if (!item.is_object())
            throw std::runtime_error("activity.json: every element must be a record or a generator");
        if (item.contains("generate")) {
            // The default first id follows the number of records held so far: with 10 loaded,
            // generated ids start at 11.
            const long long first = json_int(item.value("first_activityid", ojson()),
                                             static_cast<long long>(fixtures.activity.size()) + 1);
            for (auto &r : generate_activity(item, fixtures, first))
                fixtures.activity.push_back(std::move(r));
        } else {
            fixtures.activity.push_back(item);
        }
    }
    // Comparing text gives time order because generated dates have fixed-width fields from year
    // down to second. Records with equal times keep their order.
    std::stable_sort(fixtures.activity.begin(), fixtures.activity.end(), [](const ojson &a, const ojson &b) {
        return json_text(a.value("date_scan", ojson())) > json_text(b.value("date_scan", ojson()));
    });
}
