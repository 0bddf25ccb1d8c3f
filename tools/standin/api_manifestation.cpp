// Submissions of the public events. "submissions_read_all" answers the
// event's records with its own option lists (`db_options`) and the general
// ones (`default_options`) to a signed-in user who may see the event; the
// other actions answer a plain envelope; an unknown `raison` answers
// `action` false.
#include "api_manifestation.h"

#include "api_service.h"
#include "fixtures.h"

#include <httplib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace
{

using httplib::Request;
using httplib::Response;

const std::string kApi = "/php-rest-api/api/";

// What one event code maps to in submissions.json, with generator entries already expanded into
// records.
struct EventSubmissions {
    std::vector<ojson> records;
    ojson db_options;      // sent as written, any JSON value
    ojson default_options; // idem
    // Documents under /ressources/manifestation/<event>/document/<name>:
    // every name is served except those marked absent, padded to a size.
    std::set<std::string> absentDocuments;
    // Default size for the event's documents; an entry in documentSizes for the same name takes
    // precedence. 0 means no padding.
    long long documentSize = 0;
    std::map<std::string, long long> documentSizes; // by doc_resume, from generators
};

using SubmissionData = std::map<std::string, EventSubmissions>;

void send_json(Response &res, int status, const ojson &body)
{
    res.status = status;
    // Invalid UTF-8 is replaced instead of making dump throw, and accented letters are sent as
    // UTF-8 rather than as escapes.
    res.set_content(body.dump(-1, ' ', false, ojson::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

ojson envelope(bool action, const std::string &message)
{
    ojson o = ojson::object();
    o["action"] = action;
    o["message"] = message;
    // The body starts as an empty array, so plain answers have the same shape as read_all, which
    // appends its records to it.
    o["body"] = ojson::array();
    return o;
}

std::string param(const Request &req, const char *key)
{
    // An absent parameter reads as an empty string, so callers cannot tell the two apart.
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

// --- generator -----------------------------------------------------------------

struct Rng {
    uint64_t state;
    // The added 7 gives seed 0 a non-zero state; a xorshift generator at zero would return zero
    // forever.
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ULL + 7) {}
    uint32_t next()
    {
        // One xorshift step; the result is taken from bits 16 to 47 of the 64-bit state. The
        // sequence is fully determined by the seed.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    // The array length is deduced, so a pool can grow without other edits, but a new length
    // changes which entries a given seed selects.
    template <size_t N> const char *pick(const char *const (&pool)[N]) { return pool[next() % N]; }
};

const char *const kPrenoms[] = {"Aminata", "Jérôme",  "Éloïse",  "François", "Noëlle", "Adama",   "Hélène",
                                "Loïc",    "Gaëlle",  "Cécile",  "Benoît",   "Maëlys", "Awa",     "Moussa",
                                "Fatou",   "Ibrahim", "Aïssata", "Léa",      "Théo",   "Raphaël", "Inès",
                                "Kévin",   "Chloé",   "Mamadou", "Salif",    "Bintou", "Josée",   "Ousmane"};
const char *const kNoms[] = {"Dupont",   "Lefèvre",  "Côté",    "Ouédraogo",    "Kaboré",   "Traoré",
                             "Béranger", "Da Silva", "N'Diaye", "Zongo",        "Sawadogo", "Diallo",
                             "Compaoré", "Kéita",    "Nikiéma", "Ilboudo",      "Ouattara", "Koné",
                             "Moreau",   "Laurent",  "Bationo", "Tiendrébéogo", "Somé",     "Yaméogo"};
const char *const kPays[] = {"Burkina Faso", "Sénégal", "Côte d'Ivoire", "Mali",   "Niger",
                             "Togo",         "Bénin",   "France",        "Canada", "Belgique"};
const char *const kSujets[] = {"l'irrigation goutte-à-goutte", "la télémédecine rurale",
                               "les mini-réseaux solaires",    "la fortification du mil",
                               "l'apprentissage automatique",  "la cartographie participative",
                               "les paiements mobiles",        "la gestion des déchets plastiques",
                               "la vaccination de routine",    "les semences améliorées de niébé"};
const char *const kObjets[] = {"les rendements agricoles", "l'accès aux soins",
                               "la sécurité alimentaire",  "l'inclusion financière",
                               "la qualité de l'eau",      "la scolarisation des filles",
                               "la résilience climatique", "l'emploi des jeunes"};
const char *const kLieux[] = {"au Sahel",
                              "en zone périurbaine",
                              "dans la région du Centre-Nord",
                              "en Afrique de l'Ouest",
                              "dans les Hauts-Bassins",
                              "en milieu rural"};
// These are printf formats and must hold exactly three %s, filled with subject, object and place
// in that order. A literal percent sign would have to be doubled.
const char *const kFormes[] = {"Effets de %s sur %s %s", "Apport de %s pour %s %s",
                               "%s et %s %s : une étude de cas", "Évaluation de %s face à %s %s"};
// The empty text is listed twice, so about two records in five carry no decision.
const char *const kDecisions[] = {"", "", "Accepté", "Refusé", "En révision"};

std::string format3(const char *form, const std::string &a, const std::string &b, const std::string &c)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, form, a.c_str(), b.c_str(), c.c_str());
    std::string s = buf;
    // The third form opens with the subject, which starts with a lower-case article: "la
    // télémédecine rurale et ..." becomes "La télémédecine rurale et ...". The other forms already
    // begin with a capital.
    if (!s.empty() && s[0] == 'l')
        s[0] = 'L';
    return s;
}

std::string hex(Rng &rng, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += digits[rng.next() % 16];
    return s;
}

// A code as the service stores it: a number in some records, a text of
// digits in others.
ojson code(long long value, bool asText)
{
    return asText ? ojson(std::to_string(value)) : ojson(value);
}

std::string ascii_lower(std::string s)
{
    // Accented letters take several bytes in UTF-8, so they are replaced as strings before the
    // bytewise tolower below. "N'Diaye" gives "ndiaye", "Da Silva" gives "da-silva" and "Éloïse"
    // gives "eloise". An accent missing from this table would stay in the generated e-mail
    // address, so extend it along with the name pools.
    static const std::pair<const char *, const char *> folds[] = {
        {"é", "e"}, {"è", "e"}, {"ë", "e"}, {"ê", "e"}, {"É", "e"}, {"ï", "i"},
        {"î", "i"}, {"ô", "o"}, {"ç", "c"}, {"à", "a"}, {"'", ""},  {" ", "-"}};
    for (const auto &f : folds)
        for (size_t p = s.find(f.first); p != std::string::npos; p = s.find(f.first, p))
            s.replace(p, std::string(f.first).size(), f.second);
    for (auto &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// {"generate": N, "seed": S, "first_id": K, "event": "CODE"}: N submissions
// numbered from K, the last tenth without submissionref.
std::vector<ojson> generate_submissions(const ojson &spec, const std::string &event)
{
    const long long n = json_int(spec.value("generate", ojson(0)), 0);
    const long long first = json_int(spec.value("first_id", ojson(1)), 1);
    // One generator serves the whole batch, so adding, removing or moving a draw shifts the values
    // that follow it, for the same seed. Tests or fixtures that rely on particular generated
    // values would change with it.
    Rng rng(static_cast<uint64_t>(json_int(spec.value("seed", ojson(1)), 1)));
    // An "event" in the generator entry changes the prefix of the references; the records still
    // belong to the event under which the entry is listed.
    const std::string code_event = spec.value("event", event);
    std::vector<ojson> out;
    for (long long k = 0; k < n; ++k) {
        const long long id = first + k;
        const std::string prenom = rng.pick(kPrenoms);
        const std::string nom = rng.pick(kNoms);
        const std::string sujet = rng.pick(kSujets);
        const std::string objet = rng.pick(kObjets);
        const std::string lieu = rng.pick(kLieux);
        const std::string titre = format3(rng.pick(kFormes), sujet, objet, lieu);
        const std::string resume = "Contexte : " + titre + ".\nMéthodes : enquête auprès de " +
                                   std::to_string(40 + rng.next() % 400) + " ménages et entretiens.\n" +
                                   "Résultats : une amélioration de " + std::to_string(5 + rng.next() % 40) +
                                   " % est observée.\nConclusion : les effets de " + sujet +
                                   " méritent un suivi sur plusieurs saisons.";
        char ref[64];
        // The number is padded to at least four digits: id 7 of event "ABC" gives "ABC-S0007",
        // while id 12345 gives "ABC-S12345".
        std::snprintf(ref, sizeof ref, "%s-S%04lld", code_event.c_str(), id);
        char date[32];
        // Months run from 6 to 9 with k, days from 1 to 28 so that the date exists in any month,
        // hours from 8 to 17 and minutes from 0 to 59.
        std::snprintf(date, sizeof date, "2025-%02d-%02d %02d:%02d:00", 6 + static_cast<int>(k % 4),
                      1 + static_cast<int>(rng.next() % 28), 8 + static_cast<int>(rng.next() % 10),
                      static_cast<int>(rng.next() % 60));
        // Records at odd positions store most codes as text and those at even positions as
        // numbers. sexe and discipline do the opposite, so both kinds occur within a single
        // record.
        const bool asText = k % 2 == 1;
        // The records at k = 5, 22, 39 and so on get 99 instead of a value from 1 to 3. No draw is
        // made for them, so their later values come one step earlier in the sequence.
        const long long revue = k % 17 == 5 ? 99 : 1 + static_cast<long long>(rng.next() % 3);

        ojson r = ojson::object();
        auto common = [&](ojson &o) {
            o["nom"] = nom;
            o["prenom"] = prenom;
            o["email"] = ascii_lower(prenom) + "." + ascii_lower(nom) + "@exemple.test";
            o["phone"] = "+226 7" + std::to_string(rng.next() % 10) + " " +
                         std::to_string(10 + rng.next() % 90) + " " + std::to_string(10 + rng.next() % 90) +
                         " " + std::to_string(10 + rng.next() % 90);
            o["country"] = rng.pick(kPays);
        };
        auto codes = [&](ojson &o) {
            o["civilite"] = code(1 + rng.next() % 4, asText);
            o["sexe"] = code(1 + rng.next() % 2, !asText);
            o["grade"] = code(1 + rng.next() % 4, asText);
            o["age"] = code(1 + rng.next() % 4, asText);
            // At k = 3, 14, 25 and so on the code is the text "03", whose leading zero is lost if
            // a reader converts it to a number and back.
            o["type_s"] = k % 11 == 3 ? ojson("03") : code(1 + rng.next() % 3, asText);
            o["revue"] = code(revue, asText);
            o["discipline"] = code(1 + rng.next() % 5, !asText);
            o["eventsoustheme"] = code(1 + rng.next() % 5, asText);
        };
        auto texts = [&](ojson &o) {
            o["titre_s"] = titre;
            o["resume_s"] = resume;
            o["doc_resume"] = "resume_" + std::to_string(id) + ".pdf";
            // One record in four, starting with the first, names a second document; the others
            // carry an empty text, so the key is present either way.
            o["doc_resume2"] = k % 4 == 0 ? "annexe_" + std::to_string(id) + ".docx" : "";
        };
        auto service = [&](ojson &o) {
            o["photo"] = "photo_" + std::to_string(id) + ".jpg";
            // Random hex digits behind a bcrypt-style prefix; they are not the hash of any
            // password. The token below is random as well.
            o["password"] = "$2y$10$" + hex(rng, 40);
            o["token"] = hex(rng, 32);
            o["decision_finale"] = rng.pick(kDecisions);
            o["motif_supp"] = "";
            o["dateupdate"] = date;
            o["dateadd"] = date;
            o["isdeleted"] = 0;
        };
        r["ID"] = id;
        // The key stays present with an empty text. For n = 25, n / 10 is 2, so k = 23 and 24 have
        // no reference; below ten records the division gives 0 and each one has its reference.
        r["submissionref"] = k >= n - n / 10 ? std::string() : std::string(ref);
        // Three key orders, as the service's records come.
        switch (k % 3) {
        case 0:
            // The comma operator runs the groups from left to right. common, codes and service
            // draw from rng, so the order here decides the values as well as the position of the
            // keys.
            common(r), codes(r), texts(r), service(r);
            break;
        case 1:
            texts(r), common(r), service(r), codes(r);
            break;
        default:
            codes(r), service(r), common(r), texts(r);
            break;
        }
        out.push_back(std::move(r));
    }
    return out;
}

SubmissionData load_submissions(const std::string &dataDir)
{
    SubmissionData data;
    // No directory, or no file that can be opened, means no submissions and is not an error. A
    // file that opens but has the wrong content throws instead.
    if (dataDir.empty())
        return data;
    const std::string path = dataDir + "/submissions.json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return data;
    std::stringstream buf;
    buf << in.rdbuf();
    ojson doc;
    try {
        // The parser's message does not name the file, so the error is rethrown with the path in
        // front.
        doc = ojson::parse(buf.str());
    } catch (const std::exception &e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    if (!doc.is_object())
        throw std::runtime_error(path + ": an object by event code is expected");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const ojson &ev = it.value();
        if (!ev.is_object())
            throw std::runtime_error(path + ": " + it.key() + " must be an object");
        EventSubmissions s;
        const ojson list = ev.value("submissions", ojson::array());
        if (!list.is_array())
            throw std::runtime_error(path + ": " + it.key() + ".submissions must be an array");
        for (const ojson &r : list) {
            // An object with a "generate" key is expanded in place, so generated and literal
            // records keep the order of the file.
            if (r.is_object() && r.contains("generate")) {
                const long long size = json_int(r.value("doc_size", ojson(0)), 0);
                for (auto &g : generate_submissions(r, it.key())) {
                    // The size is recorded by document name, not by record. If two generators of
                    // one event produce the same ids, the later positive doc_size wins for the
                    // names they share.
                    if (size > 0)
                        s.documentSizes[json_text(g.value("doc_resume", ojson()))] = size;
                    s.records.push_back(std::move(g));
                }
            } else {
                // Literal entries are kept as they are, even when they are not objects;
                // serve_document checks for that before reading their fields.
                s.records.push_back(r);
            }
        }
        s.db_options = ev.value("db_options", ojson::object());
        s.default_options = ev.value("default_options", ojson::object());
        // Entries that are not texts are skipped without an error.
        for (const ojson &name : ev.value("absent_documents", ojson::array()))
            if (name.is_string())
                s.absentDocuments.insert(name.get<std::string>());
        s.documentSize = json_int(ev.value("document_size", ojson(0)), 0);
        data[it.key()] = std::move(s);
    }
    return data;
}

// --- endpoints -------------------------------------------------------------------

const char *const kPlainActions[] = {
    "manifestation_submission_detail", "manifestation_submission_download", "manifestation_notification_send",
    "manifestation_email_bulk",        "manifestation_statistics_read",     "manifestation_export",
    "manifestation_country_read",      "manifestation_axis_read",           "manifestation_type_read",
    "manifestation_status_read",       "manifestation_status_update",       "manifestation_submission_delete",
    "manifestation_submission_search"};

void read_all(Service &s, const SubmissionData &data, const Request &req, Response &res)
{
    const int u = s.bearer_user(req);
    if (u < 0)
        return send_json(res, 401,
                         envelope(false, "Non autorisé : jeton utilisateur absent, invalide ou révoqué"));
    const ojson &user = s.fixtures().users[static_cast<size_t>(u)];
    const std::string code = param(req, "event");
    const ojson *event = s.event(code);
    // An unknown event and a forbidden one get the same answer, so the reply does not reveal which
    // codes exist.
    if (!event || !s.user_may_see_event(user, code))
        return send_json(res, 403, envelope(false, "Accès refusé à cet événement"));
    const std::string eventid = param(req, "eventid");
    // eventid is optional, but when given it must match the event named by the code.
    if (!eventid.empty() && eventid != json_text(event->value("eventid", ojson())))
        return send_json(res, 403, envelope(false, "Accès refusé : identifiant d'un autre événement"));

    ojson out = envelope(true, "Aucune soumission pour cet événement");
    // Set before the lookup so that both keys are present, as empty objects, for an event without
    // an entry in the submissions.
    out["db_options"] = ojson::object();
    out["default_options"] = ojson::object();
    const auto it = data.find(code);
    if (it != data.end()) {
        for (const ojson &r : it->second.records)
            out["body"].push_back(r);
        out["db_options"] = it->second.db_options;
        out["default_options"] = it->second.default_options;
        // The message is replaced only when there are records, so an entry that holds just option
        // lists keeps the "Aucune soumission" text.
        if (!out["body"].empty())
            out["message"] = std::to_string(out["body"].size()) + " soumissions lues";
    }
    send_json(res, 200, out);
}

// A one-page PDF that names the submission, padded with a comment stream
// up to `size` bytes when asked.
std::string document_pdf(const std::string &label, long long size)
{
    std::string text;
    for (unsigned char c : label) {
        if (c == '(' || c == ')' || c == '\\')
            text += '\\';
        text += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    const std::string content = "BT /F1 14 Tf 60 760 Td (" + text + ") Tj ET\n";
    // The position in this list fixes the object number, starting at 1, and references such as "5
    // 0 R" rely on it. Insert new objects at the end or renumber the references.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    const long long base = 600; // about the size without padding
    // The padding becomes a sixth object that no other object refers to, so it adds bytes without
    // changing the page. A size of 10000 adds 9400 characters; 600 or less adds none. The total
    // comes close to the requested size but not exactly to it.
    if (size > base)
        objects.push_back("<< /Length " + std::to_string(size - base) + " >>\nstream\n" +
                          std::string(static_cast<size_t>(size - base), 'x') + "\nendstream");
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset must be taken before the object is appended, since the cross-reference table
        // points at its first byte.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The count includes entry 0, the head of the free list, hence the + 1 here and in the
    // trailer's /Size.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[24];
        // The format requires entries of exactly 20 bytes: 10 digits, a space, 5 digits, a space,
        // the letter, a space and the newline. Readers compute positions from that width, so the
        // space before the newline matters.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void serve_document(const SubmissionData &data, const std::string &event, const std::string &name,
                    Response &res)
{
    const auto it = data.find(event);
    // A 404 comes from an event without an entry or a name marked absent. Any other name is
    // served, even if no record mentions it, under the plain label below.
    if (it == data.end() || it->second.absentDocuments.count(name)) {
        res.status = 404;
        res.set_content("Document introuvable", "text/plain; charset=utf-8");
        return;
    }
    std::string label = "Document " + name;
    // The first record whose doc_resume matches supplies the label. The is_object test comes first
    // because value() throws on anything else. The number is read from "ID", or from "id" when
    // that key is missing.
    for (const ojson &r : it->second.records)
        if (r.is_object() && json_text(r.value("doc_resume", ojson())) == name) {
            label = "Soumission " + json_text(r.value("ID", r.value("id", ojson()))) + " : " +
                    json_text(r.value("titre_s", ojson()));
            break;
        }
    const auto sized = it->second.documentSizes.find(name);
    // A size recorded for this name by a generator wins over the event's document_size.
    const long long size = sized != it->second.documentSizes.end() ? sized->second : it->second.documentSize;
    res.status = 200;
    res.set_content(document_pdf(label, size), "application/pdf");
}

} // namespace

void register_manifestation_routes(httplib::Server &server, Service &service, const std::string &dataDir)
{
    // Static so that the handlers can use it without a capture. After loading they only read it,
    // so requests on several threads need no lock.
    static std::shared_ptr<SubmissionData> data;
    try {
        data = std::make_shared<SubmissionData>(load_submissions(dataDir));
    } catch (const std::exception &e) {
        // Malformed data ends the process at startup, with the reason on stderr, instead of
        // leaving a server that answers with part of the records.
        std::fprintf(stderr, "standin: données illisibles : %s\n", e.what());
        std::exit(2);
    }
    Service *s = &service;
    // Wraps a handler so that an exception, such as a JSON field of an unexpected type, becomes a
    // 500 in the usual envelope. The returned function holds its own copy of the handler, since f
    // is gone once guarded returns.
    auto guarded = [](std::function<void(const Request &, Response &)> f) {
        return [f](const Request &req, Response &res) {
            try {
                f(req, res);
            } catch (const std::exception &) {
                send_json(res, 500, envelope(false, "Erreur interne du service"));
            }
        };
    };
    server.Post(kApi + "api_manifestation.php", guarded([s](const Request &req, Response &res) {
                    const std::string raison = param(req, "raison");
                    if (raison == "submissions_read_all")
                        return read_all(*s, *data, req, res);
                    // The name is matched before the token is checked, so an unknown raison gets
                    // its answer even without a token, while a known one without a valid token
                    // gets 401.
                    for (const char *known : kPlainActions)
                        if (raison == known) {
                            if (s->bearer_user(req) < 0)
                                return send_json(res, 401, envelope(false, "Non autorisé"));
                            return send_json(res, 200, envelope(true, "Action reçue"));
                        }
                    send_json(res, 200, envelope(false, "Raison inconnue"));
                }));
    // The first group, the event code, stops at a slash; the second takes the rest of the path, so
    // a document name may contain slashes.
    server.Get(R"(/ressources/manifestation/([^/]+)/document/(.+))",
               guarded([](const Request &req, Response &res) {
                   serve_document(*data, req.matches[1].str(), req.matches[2].str(), res);
               }));
    server.Post(kApi + "manifestation.php", guarded([s](const Request &req, Response &res) {
                    // This address answers a single action, and as above an unknown raison is
                    // reported before the token is looked at.
                    if (param(req, "raison") != "manifestation_file_read")
                        return send_json(res, 200, envelope(false, "Raison inconnue"));
                    if (s->bearer_user(req) < 0)
                        return send_json(res, 401, envelope(false, "Non autorisé"));
                    send_json(res, 200, envelope(true, "Action reçue"));
                }));
}
