/*
 * Builds the service's data set in memory from a folder of JSON files, and makes up participants
 * where a file asks for them. load_fixtures reads the files in an order that matters: a
 * participant generator takes its default event and types from the events and custtypes already
 * held, and load_activity runs once the participants exist. An absent file is skipped, while a
 * wrong shape found by the checks here ends the load with a std::runtime_error that names the
 * file. json_text and json_int absorb loosely typed values, so a number and its text form can both
 * be used in the data.
 */
#include "fixtures.h"

#include "activity_data.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{

// Returns false for an empty dir or a file that cannot be opened, and then leaves out as it was.
// Callers that reuse one variable must therefore test the result before reading it, or they would
// see the previous file's content.
bool read_json_file(const std::string &dir, const std::string &name, ojson &out)
{
    if (dir.empty())
        return false;
    const std::string path = dir + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        out = ojson::parse(buf.str());
    } catch (const std::exception &e) {
        // The parser's message does not say which file it was reading, so the path is put in
        // front. An existing but empty file ends here too, since empty text is not valid JSON.
        throw std::runtime_error(path + ": " + e.what());
    }
    return true;
}

// Checks the whole shape up front, so that later code can look up keys in a record without testing
// its type again. The parameter what only serves to name the source in the error.
std::vector<ojson> records_of(const ojson &list, const std::string &what)
{
    if (!list.is_array())
        throw std::runtime_error(what + ": a JSON array of records is expected");
    std::vector<ojson> out;
    for (const auto &r : list) {
        if (!r.is_object())
            throw std::runtime_error(what + ": every element must be a record");
        out.push_back(r);
    }
    return out;
}

// Small deterministic generator: the same fixture always gives the same data.
struct Lcg {
    uint64_t state;
    // The seed goes through one multiply-and-add step, so neighbouring seeds do not start from
    // neighbouring states. Unsigned arithmetic wraps modulo 2^64, which the generator relies on.
    explicit Lcg(uint64_t seed) : state(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 31 bits of the state, because the low bits of such a generator repeat with
        // short periods.
        return static_cast<uint32_t>(state >> 33);
    }
    // An empty range gives 0 without a draw, which also avoids a division by zero.
    size_t pick(size_t n) { return n ? next() % n : 0; }
};

const char *const kFirstNames[] = {
    "Amélie",  "Jérôme", "Éloïse", "François", "Noël",      "Zoé",     "Hélène", "Loïc", "Gaëlle", "Cécile",
    "Benoît",  "Maëlys", "Awa",    "Moussa",   "Fatoumata", "Ibrahim", "Aïcha",  "Léa",  "Théo",   "Œlia",
    "Raphaël", "Inès",   "Kévin",  "Chloé",    "Mamadou",   "Salif",   "Bintou", "Josée"};
const char *const kLastNames[] = {"Dupont",   "Lefèvre",  "Côté",     "Müller",  "Ouédraogo", "Kaboré",
                                  "Traoré",   "Béranger", "Da Silva", "N'Diaye", "Zongo",     "Sawadogo",
                                  "Diallo",   "Ngoné",    "Garçon",   "Lætitia", "Ilboudo",   "O'Connor",
                                  "Compaoré", "Kéita",    "Noël"};
const char *const kPlain[] = {"Anne", "Paul", "Marie", "Jean",  "Alice",
                              "Omar", "Rose", "Yves",  "Lucie", "Marc"};
const char *const kPlainLast[] = {"Martin", "Bernard", "Petit", "Durand",
                                  "Leroy",  "Moreau",  "Simon", "Laurent"};
const char *const kCities[][2] = {{"Ouagadougou", "Burkina Faso"},
                                  {"Dakar", "Sénégal"},
                                  {"Abidjan", "Côte d'Ivoire"},
                                  {"Lomé", "Togo"},
                                  {"Paris", "France"},
                                  {"Montréal", "Canada"},
                                  {"Bruxelles", "Belgique"},
                                  {"Genève", "Suisse"}};
const char *const kDomaines[] = {"Informatique", "Santé publique", "Agronomie",
                                 "Droit",        "Finance",        "Énergie"};
const char *const kTitres[] = {"Participant", "Intervenant", "Modérateur", "Organisateur", "Journaliste"};
// The empty last entry is deliberate data: it yields participants whose grade is blank.
const char *const kGrades[] = {"Licence", "Master", "Doctorat", "BTS", ""};

template <size_t N> const char *pick(const char *const (&pool)[N], Lcg &rng)
{
    return pool[rng.pick(N)];
}

// Lower-case ASCII form of a name for the e-mail address.
std::string mail_part(const std::string &s)
{
    // The accented letters take several bytes in UTF-8, so they are matched as byte strings and
    // not as single characters. Of the capitals only É and Œ are listed; a letter missing from the
    // table loses its bytes in the ASCII step below.
    static const std::pair<const char *, const char *> table[] = {
        {"é", "e"}, {"è", "e"}, {"ê", "e"},  {"ë", "e"},  {"É", "e"},  {"à", "a"}, {"â", "a"},
        {"ä", "a"}, {"î", "i"}, {"ï", "i"},  {"ô", "o"},  {"ö", "o"},  {"ù", "u"}, {"û", "u"},
        {"ü", "u"}, {"ç", "c"}, {"Œ", "oe"}, {"œ", "oe"}, {"æ", "ae"}, {"ÿ", "y"}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        for (const auto &t : table) {
            const std::string from = t.first;
            if (s.compare(i, from.size(), from) == 0) {
                out += t.second;
                i += from.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        // Bytes other than ASCII letters and digits are dropped, blanks and apostrophes included:
        // "Da Silva" becomes "dasilva", "N'Diaye" becomes "ndiaye" and "Œlia" becomes "oelia".
        const unsigned char c = static_cast<unsigned char>(s[i++]);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
        else if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string two(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

} // namespace

// Floats and booleans take their JSON spelling, so true gives the text "true". Null, arrays and
// objects give an empty text, which callers treat like an absent value.
std::string json_text(const ojson &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    if (value.is_number_unsigned())
        return std::to_string(value.get<unsigned long long>());
    if (value.is_number_float() || value.is_boolean())
        return value.dump();
    return std::string();
}

// Booleans count as 1 and 0. Floats, null, arrays and objects give the fallback, even a float with
// a whole value such as 3.0.
long long json_int(const ojson &value, long long fallback)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<long long>();
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        // At most 18 characters, sign included, always fit in a long long, so std::stoll below
        // cannot overflow.
        if (s.empty() || s.size() > 18)
            return fallback;
        size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
        // A lone sign has no digits and would make std::stoll throw.
        if (i == s.size())
            return fallback;
        for (size_t k = i; k < s.size(); ++k)
            if (s[k] < '0' || s[k] > '9')
                return fallback;
        // The text is read as decimal whatever its leading zeros, so "000018" gives 18.
        return std::stoll(s);
    }
    return fallback;
}

// Each record is derived from its index i, through remainders that place the special cases, and
// from draws on one seeded generator. The remainders fix where a case appears; the draws only
// choose names, places and similar filler. The fixtures argument supplies defaults and is not
// changed, so the caller appends the result itself.
std::vector<ojson> generate_participants(const ojson &spec, const Fixtures &fixtures)
{
    // A missing key counts as 0 records, whereas a value that is no whole number becomes -1 and is
    // refused with the out-of-range ones.
    const long long count = json_int(spec.value("generate", ojson(0)), -1);
    if (count < 0 || count > 500000)
        throw std::runtime_error("participants.json: \"generate\" must be a whole number from 0 to 500000");
    std::string event = spec.contains("event") ? json_text(spec["event"]) : std::string();
    if (event.empty())
        event = fixtures.events.empty() ? std::string("EVT")
                                        : json_text(fixtures.events.front().value("event", ojson()));
    // By default the numbering goes on after the participants loaded so far: with 200 already
    // held, the block starts at 201. This works for several blocks in a row because load_fixtures
    // appends one block before expanding the next.
    const long long firstId = json_int(spec.value("first_custid", ojson()),
                                       static_cast<long long>(fixtures.participants.size()) + 1);
    std::vector<std::string> types;
    if (spec.contains("custtypes") && spec["custtypes"].is_array()) {
        for (const auto &t : spec["custtypes"])
            types.push_back(json_text(t));
    } else {
        // Without a list in the generator, the types are those of the chosen event that are not
        // marked deleted. The comparison goes through json_text, so an event code stored as a
        // number still matches its text.
        for (const auto &t : fixtures.custtypes)
            if (json_text(t.value("event", ojson())) == event &&
                json_int(t.value("isdeleted", ojson(0)), 0) == 0)
                types.push_back(json_text(t.value("custtype", ojson())));
    }
    // The list must not be empty, as its size is the divisor when a type is assigned to each
    // record.
    if (types.empty())
        types.push_back("PARTICIPANT");
    // For these options the default applies only when the key is absent; a value of another JSON
    // type makes the library throw.
    const bool mixed = spec.value("statuses", std::string("valid")) == "mixed";
    const bool variety = spec.value("variety", true);
    const bool photos = spec.value("photos", true);
    // structure, comment and titre_communication, some left empty (the attestation texts).
    const bool attestationFields = spec.value("attestation_fields", false);
    static const char *const kStructures[] = {"Université Joseph Ki-Zerbo", "Ministère de la Santé",
                                              "ONG Espérance", "Institut Pasteur de Dakar",
                                              "Société Énergie Plus"};
    static const char *const kComments[] = {"Major de promotion", "Assiduité remarquable", "Membre du jury",
                                            "Rapporteur de l'atelier"};
    static const char *const kTitles[] = {"L'intelligence artificielle en santé publique",
                                          "Énergies renouvelables : état des lieux",
                                          "Nutrition et sécurité alimentaire au Sahel"};
    Lcg rng(static_cast<uint64_t>(json_int(spec.value("seed", ojson(1)), 1)));

    std::vector<ojson> out;
    out.reserve(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        const long long id = firstId + i;
        // Either pool costs exactly one draw, so switching variety does not by itself shift the
        // draws that follow in this record.
        const std::string first = variety ? pick(kFirstNames, rng) : pick(kPlain, rng);
        const std::string last = variety ? pick(kLastNames, rng) : pick(kPlainLast, rng);
        const auto &place = kCities[rng.pick(sizeof kCities / sizeof kCities[0])];
        std::string domaine = pick(kDomaines, rng);
        std::string titre = pick(kTitres, rng);
        const std::string grade = pick(kGrades, rng);
        // The special texts replace values that were already drawn, which keeps the random
        // sequence in step. They bring accents, quotes and a line break into the data; when two
        // titre rules meet, the later one wins.
        if (variety && i % 7 == 3)
            domaine = "Santé, nutrition et hygiène";
        if (variety && i % 11 == 5)
            titre = "Dr \"honoris causa\"";
        if (variety && i % 13 == 6)
            titre = "Chef de projet\nadjoint";
        int isvalidated = 1, isdeleted = 0;
        // Out of ten records, seven stay valid and one goes to each other status: i = 17 gives k =
        // 7, hence isvalidated 0 and isdeleted 0.
        if (mixed) {
            const int k = static_cast<int>(i % 10);
            if (k == 7)
                isvalidated = 0; // Attente
            else if (k == 8)
                isvalidated = 0, isdeleted = 1; // Brouillon
            else if (k == 9)
                isdeleted = 1; // Corbeille
        }
        ojson custid = id;
        // One record in fifty carries its custid as zero-padded text and not as a JSON number.
        // With firstId 1, i = 17 gives id 18 and the text "000018".
        if (variety && i % 50 == 17) {
            char b[32];
            std::snprintf(b, sizeof b, "%06lld", id);
            custid = std::string(b);
        }
        // The id keeps addresses distinct within a block although the names repeat.
        const std::string email =
            mail_part(first) + "." + mail_part(last) + std::to_string(id) + "@exemple.org";
        char phone[32];
        std::snprintf(phone, sizeof phone, "+226 70 %02u %02u %02u", rng.next() % 100, rng.next() % 100,
                      rng.next() % 100);
        char matricule[16];
        // The remainder holds the number to five digits, so id 123456 gives M23456 and ids 100000
        // apart share a matricule.
        std::snprintf(matricule, sizeof matricule, "M%05lld", id % 100000);
        // The remainders keep every part in range, and stopping at day 28 makes the date valid in
        // any month. For i = 40 this gives month 5, day 13, at 08:40.
        const std::string dateadd =
            "2025-" + two(1 + static_cast<int>(i % 9)) + "-" + two(1 + static_cast<int>(i % 28)) + " " +
            two(8 + static_cast<int>(i % 10)) + ":" + two(static_cast<int>(i % 60)) + ":00";
        const std::string custphoto =
            (variety && i % 20 == 12) ? std::string() : event + "-P" + std::to_string(id) + ".jpg";
        // Types are dealt in turn: with three types, i = 4 takes index 1.
        const std::string type = types[static_cast<size_t>(i) % types.size()];

        ojson r = ojson::object();
        // Writes one named field into r. As ordered_json keeps keys in insertion order, the
        // sequence of calls decides the order seen in the output. A name not listed here is
        // ignored without an error.
        auto put = [&](const char *key) {
            const std::string k = key;
            if (k == "custid")
                r[k] = custid;
            else if (k == "event")
                r[k] = event;
            else if (k == "firstname")
                r[k] = first;
            else if (k == "lastname")
                r[k] = last;
            else if (k == "custtype")
                r[k] = type;
            else if (k == "matricule")
                r[k] = matricule;
            else if (k == "domaine")
                r[k] = domaine;
            else if (k == "titre")
                r[k] = titre;
            else if (k == "grade")
                r[k] = grade;
            else if (k == "city")
                r[k] = place[0];
            else if (k == "country")
                r[k] = place[1];
            else if (k == "phone")
                r[k] = phone;
            else if (k == "email") {
                r[k] = email;
                if (variety && i % 25 == 9) {
                    // Some records come with credentials the client must never show.
                    r["password"] = "secret-" + std::to_string(id);
                    // This is a draw beyond the usual ones, so adding or removing it changes the
                    // random values of all later records in the block.
                    r["usertoken"] = "tok-" + std::to_string(rng.next());
                }
            } else if (k == "custphoto") {
                // Without photos the key is absent altogether, unlike the blank custphoto that
                // some records carry.
                if (photos)
                    r[k] = custphoto;
            } else if (k == "location") {
                if (variety && i % 4 == 1)
                    r[k] = "12.3714,-1.5197";
            } else if (k == "isvalidated")
                r[k] = isvalidated;
            else if (k == "isdeleted")
                r[k] = isdeleted;
            else if (k == "dateadd")
                r[k] = dateadd;
        };
        // Each row lists the same 18 keys in another order. A row with fewer names would end in
        // null pointers, which put would try to turn into a std::string.
        static const char *const orders[3][18] = {
            {"custid", "event", "firstname", "lastname", "custtype", "matricule", "domaine", "titre", "grade",
             "city", "country", "phone", "email", "custphoto", "location", "isvalidated", "isdeleted",
             "dateadd"},
            {"custid", "lastname", "firstname", "email", "phone", "custtype", "event", "city", "country",
             "titre", "grade", "domaine", "matricule", "custphoto", "location", "isdeleted", "isvalidated",
             "dateadd"},
            {"event", "custtype", "custid", "firstname", "lastname", "grade", "titre", "domaine", "matricule",
             "country", "city", "location", "email", "phone", "custphoto", "dateadd", "isvalidated",
             "isdeleted"}};
        for (const char *key : orders[variety ? i % 3 : 0])
            put(key);
        // The three keys are always present here and blank in some records. For i = 8 the
        // structure is empty (8 % 6 = 2), the comment is entry 0 and the title entry 2.
        if (attestationFields) {
            r["structure"] = i % 6 == 2 ? "" : kStructures[i % 5];
            r["comment"] = i % 5 == 1 ? "" : kComments[i % 4];
            r["titre_communication"] = i % 4 == 3 ? "" : kTitles[i % 3];
        }
        out.push_back(std::move(r));
    }
    return out;
}

// One variable j serves all files in turn, and each part is filled only when its own read
// succeeded. Keep events and custtypes ahead of participants, and participants ahead of the
// activity.
Fixtures load_fixtures(const std::string &dataDir)
{
    Fixtures f;
    ojson j;
    if (read_json_file(dataDir, "users.json", j))
        f.users = records_of(j, "users.json");
    // Two forms are accepted: a bare array of events, or an object with "events" and "eventitems",
    // both optional.
    if (read_json_file(dataDir, "events.json", j)) {
        if (j.is_array()) {
            f.events = records_of(j, "events.json");
        } else if (j.is_object()) {
            f.events = records_of(j.value("events", ojson::array()), "events.json");
            const ojson items = j.value("eventitems", ojson::object());
            if (!items.is_object())
                throw std::runtime_error("events.json: \"eventitems\" must map event codes to file lists");
            for (auto it = items.begin(); it != items.end(); ++it) {
                if (!it.value().is_array())
                    throw std::runtime_error(
                        "events.json: \"eventitems\" must map event codes to file lists");
                // An entry is created on its first file name, so an event with an empty list gets
                // no key in eventItems.
                for (const auto &name : it.value())
                    f.eventItems[it.key()].push_back(json_text(name));
            }
        } else {
            throw std::runtime_error("events.json: an array or an object is expected");
        }
    }
    if (read_json_file(dataDir, "custtypes.json", j))
        f.custtypes = records_of(j, "custtypes.json");
    if (read_json_file(dataDir, "gates.json", j))
        f.gates = records_of(j, "gates.json");
    if (read_json_file(dataDir, "option1.json", j))
        f.option1 = records_of(j, "option1.json");
    if (read_json_file(dataDir, "certificat_settings.json", j))
        f.certificatSettings = records_of(j, "certificat_settings.json");
    if (read_json_file(dataDir, "apptokens.json", j)) {
        if (!j.is_array())
            throw std::runtime_error("apptokens.json: an array of texts is expected");
        for (const auto &t : j)
            f.apptokens.push_back(json_text(t));
    }
    if (read_json_file(dataDir, "participants.json", j)) {
        // A single object is wrapped in an array, so a file may hold just one generator or record.
        // Any other lone value is wrapped as well and then refused by the check on each element.
        const ojson list = j.is_array() ? j : ojson::array({j});
        for (const auto &item : list) {
            if (!item.is_object())
                throw std::runtime_error("participants.json: every element must be a record or a generator");
            if (item.contains("generate")) {
                for (auto &r : generate_participants(item, f))
                    f.participants.push_back(std::move(r));
            } else {
                f.participants.push_back(item);
            }
        }
    }
    load_activity(dataDir, f); // after the participants it draws on
    f.installerSize = 2400000;
    if (read_json_file(dataDir, "update.json", j)) {
        if (!j.is_object())
            throw std::runtime_error("update.json: a record is expected");
        if (j.contains("installer_size")) {
            // A text of digits is accepted too; anything that is not a whole number becomes -1 and
            // fails the range check.
            const long long size = json_int(j["installer_size"], -1);
            if (size < 1 || size > 200000000)
                throw std::runtime_error("update.json: \"installer_size\" must be from 1 to 200000000");
            f.installerSize = static_cast<size_t>(size);
            j.erase("installer_size");
        }
        f.update = j;
    }
    return f;
}
