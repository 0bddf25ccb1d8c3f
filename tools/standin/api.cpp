// The service's endpoints under /php-rest-api/api/ and its file areas under
// /ressources/, answered from the data folder. The data folder's format is
// described in README.md beside this file.
//
// Access: the reads of event data, participants and the uploads need
// "Authorization: Bearer <user token>" of a signed-in user who may see the
// event (uploads: SUPERADMIN or ZYV only); they answer 401 or 403 with
// {"action": false, "message": ...} otherwise. Sign-in, token checks, the
// update check, the probe and the files need no token.
#include "api.h"

#include "api_attestation.h"
#include "api_images.h"
#include "api_information.h"
#include "api_manifestation.h"
#include "api_service.h"
#include "fixtures.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

using httplib::Request;
using httplib::Response;

// Ends in a slash, so the routes below append a script name directly.
const std::string kApi = "/php-rest-api/api/";
// 32 MiB, or 33,554,432 bytes, counted by read_parts over the content of all parts together. The
// tests use "greater than", so a body of exactly this size still passes.
const size_t kMaxUpload = 32u * 1024u * 1024u;

void send_json(Response &res, int status, const ojson &body)
{
    res.status = status;
    // The replace handler turns invalid UTF-8 in the data into the replacement character. With the
    // default strict handler, dump would throw on such a string and the whole answer would be
    // lost.
    res.set_content(body.dump(-1, ' ', false, ojson::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// Builds the body only; the caller picks the status. Wrong input is mostly refused with 200 and
// "action": false, while 401, 403, 413 and 500 are kept for sign-in, access, size and internal
// failures.
ojson refusal(const std::string &message)
{
    ojson o = ojson::object();
    o["action"] = false;
    o["message"] = message;
    return o;
}

// An absent parameter and an empty one look the same to callers, so the handlers test only for
// empty.
std::string param(const Request &req, const char *key)
{
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

std::string lower(std::string s)
{
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // the bytes of accented UTF-8 letters would give where char is signed.
    for (auto &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// CRYPTO_memcmp takes the same time wherever the first difference lies. It reads a.size() bytes
// from both buffers, so the sizes must be compared first or it could read past the end of the
// shorter one.
bool same_secret(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

ojson public_user(const ojson &user)
{
    // Works on a copy, so the fixtures keep the password that later sign-ins compare against.
    // Erasing a key the user lacks does nothing.
    ojson out = user;
    for (const char *key : {"password", "usertoken", "events"})
        out.erase(key);
    return out;
}

// Any failure inside a handler becomes a 500 with a JSON body, never a crash.
httplib::Server::Handler guarded(std::function<void(const Request &, Response &)> f)
{
    // f is captured by value because the returned handler outlives this call.
    return [f](const Request &req, Response &res) {
        try {
            f(req, res);
        } catch (const std::exception &) {
            // Replaces whatever status and body f had set before it threw. The exception's text is
            // not sent to the client.
            send_json(res, 500, refusal("Erreur interne du service"));
        }
    };
}

// The signed-in user of the request, or nullptr after answering 401.
const ojson *require_user(Service &s, const Request &req, Response &res)
{
    // bearer_user gives an index into the fixtures' users, negative when the request has no valid
    // user. The pointer returned below refers to that element and is not a copy, so callers must
    // neither free nor keep it beyond the service.
    const int u = s.bearer_user(req);
    if (u < 0) {
        send_json(res, 401, refusal("Non autorisé : jeton utilisateur absent, invalide ou révoqué"));
        return nullptr;
    }
    return &s.fixtures().users[static_cast<size_t>(u)];
}

// Returns false once the 403 has been written, so a caller must then return without touching the
// response again.
bool require_event(Service &s, const ojson &user, const std::string &event, Response &res)
{
    if (s.user_may_see_event(user, event))
        return true;
    send_json(res, 403, refusal("Accès refusé à cet événement"));
    return false;
}

// Compares a 0/1 style field with the text of a request parameter; an empty parameter filters
// nothing. A record without the key counts as having `fallback`: with isvalidated falling back to
// 1, such a participant matches a wanted "1" but not "0".
bool flag_matches(const ojson &record, const char *key, long long fallback, const std::string &wanted)
{
    if (wanted.empty())
        return true;
    // The fallback -999 is meant to equal no stored flag, so text that is not a number selects
    // nothing instead of being read as 0.
    const long long w = json_int(ojson(wanted), -999);
    return json_int(record.value(key, ojson(fallback)), fallback) == w;
}

std::string content_type_of(const std::string &name)
{
    // The last dot decides and case is ignored, so "plan.v2.PDF" gives "pdf". A name without a dot
    // leaves ext empty and ends at the generic binary type.
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "pdf")
        return "application/pdf";
    if (ext == "json")
        return "application/json";
    if (ext == "xlsx")
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return "application/octet-stream";
}

// --- sign-in, tokens, update ---------------------------------------------

void api_user(Service &s, const Request &req, Response &res)
{
    if (param(req, "raison") != "user_login")
        return send_json(res, 200, refusal("Raison inconnue"));
    if (param(req, "apptoken").empty())
        return send_json(res, 200, refusal("App token manquant"));
    // The user name is compared without regard to case, the password exactly.
    const std::string username = lower(param(req, "username"));
    const std::string password = param(req, "password");
    const auto &users = s.fixtures().users;
    for (size_t i = 0; i < users.size(); ++i) {
        const std::string known = json_text(users[i].value("password", ojson()));
        // An empty user name or a user without a stored password is skipped before any comparison,
        // so an empty password in the request can never match an account that has none.
        if (username.empty() || lower(json_text(users[i].value("username", ojson()))) != username ||
            known.empty() || !same_secret(known, password))
            continue;
        // Tested after the password, so the "disabled" message is given only to someone who
        // supplied the right one. It also ends the search: later users with the same name and
        // password are not tried.
        if (json_int(users[i].value("isdeleted", ojson(0)), 0) != 0)
            return send_json(res, 200, refusal("Compte désactivé"));
        ojson out = ojson::object();
        out["action"] = true;
        out["message"] = "Connexion réussie";
        out["user"] = public_user(users[i]);
        // The new token travels beside the user object, not inside it; public_user has removed any
        // "usertoken" stored in the data.
        out["usertoken"] = s.sign_in(i);
        return send_json(res, 200, out);
    }
    send_json(res, 200, refusal("Nom d'utilisateur ou mot de passe incorrect"));
}

void user_auth(Service &s, const Request &req, Response &res)
{
    const std::string raison = param(req, "raison");
    // Here the token is a form parameter, unlike the data reads, which take it from the
    // Authorization header through bearer_user.
    const std::string token = param(req, "token");
    if (raison == "check") {
        const int u = s.token_user(token);
        if (u < 0 || param(req, "apptoken").empty())
            return send_json(res, 200, refusal("Session expirée, veuillez vous reconnecter"));
        ojson out = ojson::object();
        out["action"] = true;
        out["message"] = "Session valide";
        out["user"] = public_user(s.fixtures().users[static_cast<size_t>(u)]);
        return send_json(res, 200, out);
    }
    if (raison == "revoke") {
        // revoke reports whether it found the token; false becomes a refusal, so a client can tell
        // an unknown token from a session it has just ended.
        if (!s.revoke(token))
            return send_json(res, 200, refusal("Jeton inconnu"));
        ojson out = ojson::object();
        out["action"] = true;
        out["message"] = "Session révoquée";
        return send_json(res, 200, out);
    }
    send_json(res, 200, refusal("Raison inconnue"));
}

void app_auth(Service &s, const Request &req, Response &res)
{
    const std::string raison = param(req, "raison");
    if (raison == "check") {
        if (!s.app_token_known(param(req, "token")))
            return send_json(res, 200, refusal("App token invalide"));
        ojson out = ojson::object();
        out["action"] = true;
        out["message"] = "App token valide";
        return send_json(res, 200, out);
    }
    if (raison == "create") {
        const std::string uuid = param(req, "installationuuid");
        // The limit is in bytes: 64 is accepted, 65 refused.
        if (uuid.empty() || uuid.size() > 64)
            return send_json(res, 200, refusal("Identifiant d'installation manquant ou invalide"));
        ojson out = ojson::object();
        out["action"] = true;
        out["message"] = "App token créé";
        out["token"] = s.create_app_token();
        return send_json(res, 200, out);
    }
    send_json(res, 200, refusal("Raison inconnue"));
}

void check_app_update(Service &s, const Request &, Response &res)
{
    // A copy, because the fields added below must not end up in the shared fixtures.
    ojson out = s.fixtures().update;
    // Without update data the service answers with this fixed reply, which announces neither a
    // mandatory update nor maintenance.
    if (out.empty()) {
        out["action"] = true;
        out["message"] = "Version à jour";
        out["deskversion"] = "1.46.0.0";
        out["deskversioncode"] = 46;
        out["isMandatoryUpdate"] = false;
        out["isMaintenance"] = false;
        out["message_maintenance"] = "";
        out["isMandatoryMaintenance"] = false;
    }
    // Set in both cases, after the data is copied, so it overrides any installer_sha256 written in
    // the update data.
    out["installer_sha256"] = s.installer_sha256();
    send_json(res, 200, out);
}

// --- event data --------------------------------------------------------------

void event_read(Service &s, const Request &req, Response &res)
{
    const ojson *user = require_user(s, req, res);
    if (!user)
        return;
    const std::string reader = param(req, "eventreader");
    ojson out = ojson::object();
    ojson body = ojson::array();
    if (reader == "read-all-events-by-email") {
        // The address must be the signed-in user's own, ignoring case. The list is then built from
        // that user's rights, not from the address.
        if (lower(param(req, "email")) != lower(json_text(user->value("email", ojson()))))
            return send_json(res, 403, refusal("Accès refusé : adresse d'un autre utilisateur"));
        for (const auto &e : s.fixtures().events)
            if (s.user_may_see_event(*user, json_text(e.value("event", ojson()))))
                body.push_back(e);
    } else if (reader == "read-event-with-eventname") {
        // The code may arrive as "event" or "eventcode"; the first wins when both are filled.
        std::string code = param(req, "event");
        if (code.empty())
            code = param(req, "eventcode");
        const std::string userid = param(req, "userid");
        // The userid is optional, but when sent it must be that of the token's user.
        if (!userid.empty() && userid != json_text(user->value("userid", ojson())))
            return send_json(res, 403, refusal("Accès refusé : identifiant d'un autre utilisateur"));
        // An unknown code is not refused: it leaves the body empty and itemCount at 0. The access
        // check comes second because it concerns only events that exist.
        if (s.event(code)) {
            if (!require_event(s, *user, code, res))
                return;
            body.push_back(*s.event(code));
        }
    } else {
        // An unknown reader still answers 200 with an empty list, so a client that only counts
        // items needs no special case.
        out["itemCount"] = 0;
        out["message"] = "Lecture inconnue";
        out["body"] = body;
        return send_json(res, 200, out);
    }
    out["itemCount"] = body.size();
    out["body"] = body;
    send_json(res, 200, out);
}

// Shared by the participant type, gate and option1 reads, which differ only in the `records` they
// pass. Without an event code the answer is an empty list, not a refusal. Matching records keep
// their order in the data and are not paged.
void list_read(Service &s, const std::vector<ojson> &records, const Request &req, Response &res)
{
    const ojson *user = require_user(s, req, res);
    if (!user)
        return;
    const std::string code = param(req, "event");
    ojson body = ojson::array();
    if (!code.empty()) {
        if (!require_event(s, *user, code, res))
            return;
        const std::string isdeleted = param(req, "isdeleted");
        for (const auto &r : records)
            if (json_text(r.value("event", ojson())) == code && flag_matches(r, "isdeleted", 0, isdeleted))
                body.push_back(r);
    }
    ojson out = ojson::object();
    out["itemCount"] = body.size();
    out["body"] = body;
    send_json(res, 200, out);
}

// One page of `matching` (`nrecord` per page, all of them when absent), with
// the counts the paged list reads answer.
void send_page(const std::vector<const ojson *> &matching, const Request &req, Response &res)
{
    const long long total = static_cast<long long>(matching.size());
    long long nrecord = json_int(ojson(param(req, "nrecord")), 0);
    // Zero, a negative number or unreadable text puts everything on one page. The minimum of 1
    // avoids a division by zero below when nothing matched.
    if (nrecord <= 0)
        nrecord = std::max(total, 1LL);
    const long long page = std::max(1LL, json_int(ojson(param(req, "page")), 1));
    ojson body = ojson::array();
    // The right side is the page count, rounded up. With 7 records and nrecord 3 it is (7 + 2) / 3
    // = 3: page 3 covers indexes 6 to 7, one record, and page 4 fails the test and gets an empty
    // body. Testing before the multiplication also keeps a huge `page` out of the product.
    if (page - 1 < (total + nrecord - 1) / nrecord) {
        const long long start = (page - 1) * nrecord;
        const long long end = std::min(total, start + nrecord);
        for (long long i = start; i < end; ++i)
            body.push_back(*matching[static_cast<size_t>(i)]);
    }
    ojson out = ojson::object();
    out["itemCount"] = body.size();
    // allCount is the total over all pages, while itemCount is the size of this page. Past the
    // last page itemCount is 0 but allCount still tells the client how many there are.
    out["allCount"] = total;
    out["body"] = body;
    send_json(res, 200, out);
}

void cust_read(Service &s, const Request &req, Response &res)
{
    const ojson *user = require_user(s, req, res);
    if (!user)
        return;
    const std::string code = param(req, "event");
    // An empty code skips the access check because it also skips the search below: the answer is
    // then an empty page, still only for a signed-in user.
    if (!code.empty() && !require_event(s, *user, code, res))
        return;
    const std::string custtype = param(req, "custtype");
    const std::string isvalidated = param(req, "isvalidated");
    const std::string isdeleted = param(req, "isdeleted");
    // Pointers into the fixtures, so filtering copies no record; send_page copies only those on
    // the requested page.
    std::vector<const ojson *> matching;
    if (!code.empty())
        for (const auto &p : s.fixtures().participants)
            if (json_text(p.value("event", ojson())) == code &&
                (custtype.empty() || json_text(p.value("custtype", ojson())) == custtype) &&
                flag_matches(p, "isvalidated", 1, isvalidated) && flag_matches(p, "isdeleted", 0, isdeleted))
                matching.push_back(&p);

    send_page(matching, req, res);
}

// Gate scans, most recent first; `gate` and `option1` compared exactly,
// empty meaning any.
void activity_read(Service &s, const Request &req, Response &res)
{
    const ojson *user = require_user(s, req, res);
    if (!user)
        return;
    const std::string code = param(req, "event");
    if (!code.empty() && !require_event(s, *user, code, res))
        return;
    const std::string gate = param(req, "gate");
    const std::string option1 = param(req, "option1");
    const std::string isdeleted = param(req, "isdeleted");
    // Filled in the order of fixtures.activity, which load_activity has already sorted. No sorting
    // happens here, so that order is what makes the first page hold the latest scans.
    std::vector<const ojson *> matching;
    if (!code.empty())
        for (const auto &a : s.fixtures().activity)
            if (json_text(a.value("event", ojson())) == code &&
                (gate.empty() || json_text(a.value("gate", ojson())) == gate) &&
                (option1.empty() || json_text(a.value("option1", ojson())) == option1) &&
                flag_matches(a, "isdeleted", 0, isdeleted))
                matching.push_back(&a);

    send_page(matching, req, res);
}

// The settings row of one event and attestation type ("read" only).
void certificat_setting_manager(Service &s, const Request &req, Response &res)
{
    const ojson *user = require_user(s, req, res);
    if (!user)
        return;
    const std::string eventid = param(req, "eventid");
    const std::string type = param(req, "certificattype");
    if (param(req, "action-type") != "read") {
        send_json(res, 200, refusal("Action inconnue"));
        return;
    }
    std::string code;
    // The request names the event by its id, while access is checked by its code, so the id is
    // translated first. An empty id matches no event, and if two events shared an id the later one
    // would win.
    for (const auto &e : s.fixtures().events)
        if (!eventid.empty() && json_text(e.value("eventid", ojson())) == eventid)
            code = json_text(e.value("event", ojson()));
    if (code.empty()) {
        send_json(res, 200, refusal("Événement inconnu"));
        return;
    }
    if (!require_event(s, *user, code, res))
        return;
    ojson body = ojson::array();
    // Finding no row for this type is still a success, with itemCount 0; only an unknown event or
    // action is refused.
    for (const auto &row : s.fixtures().certificatSettings)
        if (json_text(row.value("eventid", ojson())) == eventid &&
            json_text(row.value("certificattype", ojson())) == type)
            body.push_back(row);
    ojson out = ojson::object();
    out["action"] = true;
    out["itemCount"] = body.size();
    out["body"] = body;
    send_json(res, 200, out);
}

// --- uploads -----------------------------------------------------------------

struct UploadPart {
    std::string name;
    std::string filename; // empty for a plain field
    std::string bytes;
    // The type the client declared for the part; empty for url-encoded fields.
    std::string contentType;
};

// When tooLarge is set, reading stopped early and parts is incomplete, so callers test the flag
// before using any field.
struct ReadBody {
    std::vector<UploadPart> parts;
    bool tooLarge = false;
};

// Reads a form body in arrival order, multipart or url-encoded.
ReadBody read_parts(const Request &req, const httplib::ContentReader &reader)
{
    ReadBody out;
    size_t total = 0;
    if (req.is_multipart_form_data()) {
        reader(
            [&](const httplib::MultipartFormData &header) {
                // Called once at the start of each part. The bytes that follow belong to it, which
                // is why the content callback appends to the last element.
                out.parts.push_back({header.name, header.filename, std::string(), header.content_type});
                return true;
            },
            [&](const char *data, size_t n) {
                total += n;
                // The second condition protects the back() call below. Returning false makes the
                // library stop reading, and tooLarge is set only if the size was the reason.
                if (total > kMaxUpload || out.parts.empty()) {
                    out.tooLarge = total > kMaxUpload;
                    return false;
                }
                // A part's content can arrive in several chunks, so it is appended, not assigned.
                out.parts.back().bytes.append(data, n);
                return true;
            });
    } else {
        std::string body;
        reader([&](const char *data, size_t n) {
            total += n;
            if (total > kMaxUpload) {
                out.tooLarge = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        size_t pos = 0;
        // For "a=1&b=2", the first pass finds '&' at 3 and takes "a=1"; the second starts at 4,
        // finds no '&', uses the size 7 as the end and takes "b=2"; pos becomes 8 and the loop
        // stops.
        while (pos <= body.size() && !body.empty()) {
            size_t amp = body.find('&', pos);
            if (amp == std::string::npos)
                amp = body.size();
            const std::string pair = body.substr(pos, amp - pos);
            const size_t eq = pair.find('=');
            // Decoding comes after the split, so an encoded '&' or '=' inside a value does not cut
            // it. The argument true also turns '+' into a space. A pair without '=' becomes a name
            // with an empty value.
            const std::string k = httplib::detail::decode_url(pair.substr(0, eq), true);
            const std::string v = eq == std::string::npos
                                      ? std::string()
                                      : httplib::detail::decode_url(pair.substr(eq + 1), true);
            // Drops the empty pairs left by "&&" or a trailing '&'.
            if (!pair.empty())
                out.parts.push_back({k, std::string(), v, std::string()});
            pos = amp + 1;
        }
    }
    return out;
}

// The first plain field of that name wins. A file part with the same name is ignored, and a
// missing field reads as empty.
std::string field(const ReadBody &body, const std::string &name)
{
    for (const auto &p : body.parts)
        if (p.filename.empty() && p.name == name)
            return p.bytes;
    return std::string();
}

// An empty `name` accepts the first file whatever its field is called. The pointer refers into
// body.parts, so it is valid only while the ReadBody lives unchanged.
const UploadPart *file_part(const ReadBody &body, const std::string &name)
{
    for (const auto &p : body.parts)
        if (!p.filename.empty() && (name.empty() || p.name == name))
            return &p;
    return nullptr;
}

// Name under which an event resource is served, from the part that carried it.
std::string resource_name(const std::string &event, const UploadPart &part)
{
    const std::string n = part.name;
    // The field name decides, not the client's file name: field "badgeheader" for event "EV1" is
    // kept as "EV1-badgeheader.png".
    for (const char *fixed : {"badgeheader", "badgeheader2", "badgefooter", "badgefooter2", "eventqrcode"})
        if (n == fixed)
            return event + "-" + n + ".png";
    // The text after the 10 letters of "certificat" is matched against the lower-cased types, and
    // the name is built with the type's own spelling. If no type matches, control falls through to
    // the client's file name.
    if (n.compare(0, 10, "certificat") == 0)
        for (const auto &type : certificate_types())
            if (lower(type) == n.substr(10))
                return event + "-Certificat-" + type + ".png";
    // Needs at least one character after the prefix: "esigne2" gives "<event>-esigne-2.png", while
    // "esigne" alone uses the client's file name.
    if (n.compare(0, 6, "esigne") == 0 && n.size() > 6)
        return event + "-esigne-" + n.substr(6) + ".png";
    return part.filename;
}

// Serves both upload endpoints; `endpoint` selects the naming. The checks run in the order size,
// sign-in, role, event, file, name, and the first failure answers and returns, so nothing is kept
// unless all of them pass.
void upload(Service &s, const std::string &endpoint, const Request &req, Response &res,
            const httplib::ContentReader &reader)
{
    const ReadBody body = read_parts(req, reader);
    auto refuse = [&](int status, const std::string &message) { send_json(res, status, refusal(message)); };
    if (body.tooLarge)
        return refuse(413, "Fichier trop volumineux");
    const int u = s.bearer_user(req);
    if (u < 0)
        return refuse(401, "Non autorisé : jeton utilisateur absent, invalide ou révoqué");
    const ojson &user = s.fixtures().users[static_cast<size_t>(u)];
    if (!Service::is_super_admin(user))
        return refuse(403, "Accès refusé : réservé au super administrateur");
    const std::string event = field(body, "event");
    // The event becomes a folder of the upload's path further down, so it must pass safe_name as
    // well as exist.
    if (!safe_name(event) || !s.event(event))
        return refuse(200, "Événement inconnu");
    if (!s.user_may_see_event(user, event))
        return refuse(403, "Accès refusé à cet événement");

    // The QR endpoint accepts only a file in the field "qrimage" and keeps the client's file name.
    // The other endpoint takes the first file of any field and lets resource_name decide from that
    // field.
    const bool qr = endpoint == "cust_upload_qrimage.php";
    const UploadPart *file = file_part(body, qr ? "qrimage" : std::string());
    if (!file || file->bytes.empty())
        return refuse(200, "Aucun fichier reçu");
    const std::string name = qr ? file->filename : resource_name(event, *file);
    // Checked after the name is built, because in both cases it can be the file name the client
    // sent.
    if (!safe_name(name))
        return refuse(200, "Nom de fichier invalide");
    s.keep_upload(std::string(qr ? "qrimage/" : "eventitem/") + event + "/" + name, file->bytes);
    ojson out = ojson::object();
    out["action"] = true;
    out["message"] = "Fichier enregistré";
    send_json(res, 200, out);
}

// One attestation page with its texts: any signed-in user who may see the
// event. The last page received for a participant is served back under
// /ressources/certificat/<event>/<custid>.png, its texts under .json.
void certificat_manager(Service &s, const Request &req, Response &res, const httplib::ContentReader &reader)
{
    const ReadBody body = read_parts(req, reader);
    auto refuse = [&](int status, const std::string &message) { send_json(res, status, refusal(message)); };
    if (body.tooLarge)
        return refuse(413, "Fichier trop volumineux");
    const ojson *user = require_user(s, req, res);
    if (!user)
        return;
    const std::string event = field(body, "event");
    if (!safe_name(event) || !s.event(event))
        return refuse(200, "Événement inconnu");
    if (!require_event(s, *user, event, res))
        return;
    if (field(body, "action-type") != "create")
        return refuse(200, "Action inconnue");
    // The id as received: blanks around it name no participant.
    const std::string id = field(body, "custid");
    // Digits only, and at least one: the id becomes the file name of the two uploads below, so no
    // separator or dot can get into it.
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return refuse(200, "Participant inconnu");
    ojson texte;
    try {
        // parse throws on malformed text, including an empty or missing field. Catching it here
        // answers a refusal the client can show instead of the general 500.
        texte = ojson::parse(field(body, "texte"));
    } catch (const std::exception &) {
        return refuse(200, "Textes illisibles");
    }
    const UploadPart *file = file_part(body, "certificatfile");
    // The declared type must be exactly image/png and the content must begin with the 8-byte PNG
    // signature; a file shorter than that fails the comparison too. The rest of the image is not
    // examined.
    if (!file || file->bytes.empty() || file->contentType != "image/png" ||
        file->bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return refuse(200, "Aucune image PNG reçue");
    s.keep_upload("certificat/" + event + "/" + id + ".png", file->bytes);
    // The texts are written out again from the parsed value, so spacing may differ from what was
    // sent. Both files are kept only after every check, so a refused page leaves neither.
    s.keep_upload("certificat/" + event + "/" + id + ".json", texte.dump());
    ojson out = ojson::object();
    out["action"] = true;
    out["message"] = "Attestation enregistrée";
    send_json(res, 200, out);
}

// --- files -------------------------------------------------------------------

void send_file(Response &res, const std::string &name, const std::string &bytes)
{
    // `name` serves only to choose the content type; the bytes are sent as given.
    res.status = 200;
    res.set_content(bytes, content_type_of(name).c_str());
}

void not_found(Response &res)
{
    res.status = 404;
    res.set_content("Fichier introuvable", "text/plain; charset=utf-8");
}

void setup_file(Service &s, const Request &req, Response &res)
{
    const std::string name = req.matches[1];
    std::string bytes;
    // The plain name and the one carrying the current version both give the service's own
    // installer, ahead of any file of that name in the setup folder. Other names are looked up in
    // that folder.
    if (name == "Tamvero_Zyv_Setup.exe" || name == "Tamvero_Zyv_Setup_" + s.installer_version() + ".exe")
        return send_file(res, name, s.installer());
    if (safe_name(name) && s.data_file("setup/" + name, bytes))
        return send_file(res, name, bytes);
    not_found(res);
}

void area_file(Service &s, const Request &req, Response &res)
{
    std::string bytes;
    // The three captures are the parts of the path after /ressources/, for example "certificat",
    // the event and "12.png". A miss answers 404 directly; other_file is not tried afterwards.
    if (s.file_bytes(req.matches[1], req.matches[2], req.matches[3], bytes))
        return send_file(res, req.matches[3], bytes);
    not_found(res);
}

void other_file(Service &s, const Request &req, Response &res)
{
    const std::string rel = req.matches[1];
    size_t pos = 0;
    // Every segment must pass safe_name before the path is used. For "a/b.png" the passes check
    // "a", then "b.png", and pos ends at 8, past the size 7. The "<=" makes a trailing slash yield
    // an empty last segment that is checked as well.
    while (pos <= rel.size()) {
        size_t slash = rel.find('/', pos);
        if (slash == std::string::npos)
            slash = rel.size();
        if (!safe_name(rel.substr(pos, slash - pos)))
            return not_found(res);
        pos = slash + 1;
    }
    std::string bytes;
    if (s.data_file(rel, bytes))
        return send_file(res, rel, bytes);
    not_found(res);
}

} // namespace

void register_api_routes(httplib::Server &server, const std::string &dataDir)
{
    Fixtures fixtures;
    try {
        // Loaded before any route exists: unreadable data ends the process with code 2 instead of
        // starting a service that has nothing to answer from.
        fixtures = load_fixtures(dataDir);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "standin: données illisibles : %s\n", e.what());
        std::exit(2);
    }
    init_image_drawing();
    // Lives as long as the process, like the server that calls it.
    static std::shared_ptr<Service> service;
    // The handlers below hold a plain reference to this object, so it must not be replaced while
    // the server can still call them. Call this function once per process. `fixtures` is moved
    // from and must not be used afterwards.
    service = std::make_shared<Service>(std::move(fixtures), dataDir);
    Service &s = *service;

    // Turns a plain endpoint function into a guarded handler tied to the service. It takes a
    // function pointer, so the lambdas passed to it below must capture nothing.
    auto bind = [&s](void (*f)(Service &, const Request &, Response &)) {
        return guarded([&s, f](const Request &req, Response &res) { f(s, req, res); });
    };

    // Connectivity probe: any answer will do. With "?data=": the attestation check.
    server.Get("/", guarded([](const Request &req, Response &res) {
                   // Returns true when it has written the answer itself; only otherwise is the
                   // plain "ok" sent.
                   if (!answer_attestation_check(req, res))
                       res.set_content("ok", "text/plain");
               }));

    server.Post(kApi + "api_user.php", bind(api_user));
    server.Post(kApi + "user_auth.php", bind(user_auth));
    server.Post(kApi + "app_auth.php", bind(app_auth));
    server.Post(kApi + "check_app_update.php", bind(check_app_update));
    // The update check is registered for both methods, with the same handler.
    server.Get(kApi + "check_app_update.php", bind(check_app_update));
    server.Post(kApi + "event_read.php", bind(event_read));
    server.Get(kApi + "custtype_read.php", bind([](Service &sv, const Request &q, Response &r) {
                   list_read(sv, sv.fixtures().custtypes, q, r);
               }));
    server.Get(kApi + "gate_read.php", bind([](Service &sv, const Request &q, Response &r) {
                   list_read(sv, sv.fixtures().gates, q, r);
               }));
    server.Get(kApi + "option1_read.php", bind([](Service &sv, const Request &q, Response &r) {
                   list_read(sv, sv.fixtures().option1, q, r);
               }));
    server.Get(kApi + "cust_read.php", bind(cust_read));
    server.Get(kApi + "activity_read.php", bind(activity_read));
    server.Post(kApi + "certificat_setting_manager.php", bind(certificat_setting_manager));
    register_manifestation_routes(server, s, dataDir);
    register_information_routes(server, s);

    for (const std::string endpoint : {"cust_upload_qrimage.php", "event_upload_ressources.php"}) {
        // The lambda copies `endpoint`, since the loop variable is gone by the time a request
        // arrives.
        server.Post(kApi + endpoint,
                    [&s, endpoint](const Request &req, Response &res, const httplib::ContentReader &reader) {
                        // guarded only wraps handlers without a content reader, so the same
                        // conversion of exceptions to a 500 is repeated here.
                        try {
                            upload(s, endpoint, req, res, reader);
                        } catch (const std::exception &) {
                            send_json(res, 500, refusal("Erreur interne du service"));
                        }
                    });
        // A POST without a body never reaches the reader above.
        server.Post(kApi + endpoint, guarded([](const Request &, Response &res) {
                        send_json(res, 200, refusal("Aucun fichier reçu"));
                    }));
    }

    server.Post(kApi + "certificat_manager.php",
                [&s](const Request &req, Response &res, const httplib::ContentReader &reader) {
                    // As with the uploads above, the reader signature rules out guarded, so
                    // exceptions are caught in place.
                    try {
                        certificat_manager(s, req, res, reader);
                    } catch (const std::exception &) {
                        send_json(res, 500, refusal("Erreur interne du service"));
                    }
                });
    server.Post(kApi + "certificat_manager.php", guarded([](const Request &, Response &res) {
                    send_json(res, 200, refusal("Aucune image PNG reçue"));
                }));

    // Patterns are tried in the order they are registered, and the first match takes the request.
    // The general "(.+)" must stay last: placed earlier, it would also take the setup and
    // three-part paths, and the installer and the event areas would no longer be reached.
    server.Get("/ressources/setup/([^/]+)", bind(setup_file));
    server.Get("/ressources/([^/]+)/([^/]+)/([^/]+)", bind(area_file));
    server.Get("/ressources/(.+)", bind(other_file));
}
