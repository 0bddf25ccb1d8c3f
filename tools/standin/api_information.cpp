/*
 * Accepts information messages posted for an event and keeps them in memory. A request passes
 * through the token, the role, the required fields, the event, the user's access to it and the
 * recipients, in that order, and the first failure decides the answer. An accepted message goes
 * into a store shared by the handler's calls and guarded by a mutex. Replies carry a message and a
 * statut, 1 when the message was stored and 0 otherwise.
 */
#include "api_information.h"

#include "api_service.h"
#include "fixtures.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>

namespace
{

using httplib::Request;
using httplib::Response;

const std::string kApi = "/php-rest-api/api/";

void send_json(Response &res, int status, const ojson &body)
{
    res.status = status;
    // The replace handler writes a substitute character for invalid UTF-8, where the default
    // handler would throw.
    res.set_content(body.dump(-1, ' ', false, ojson::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

ojson answer(int statut, const std::string &message)
{
    ojson o = ojson::object();
    o["message"] = message;
    o["statut"] = statut;
    return o;
}

// A plain field of the form, url-encoded or multipart.
std::string field(const Request &req, const char *key)
{
    // Url-encoded values are found here; multipart parts are looked up in req.files, where an
    // empty filename marks a plain field rather than an attachment. An absent field and an empty
    // one both come back as an empty string.
    if (req.has_param(key))
        return req.get_param_value(key);
    const auto range = req.files.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.filename.empty())
            return it->second.content;
    return std::string();
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// SUPERVISOR and every role above it.
bool may_post(const ojson &user)
{
    static const std::vector<std::string> roles = {"SUPERVISOR", "ADMIN", "ADMINPLUS", "SUPERADMIN", "ZYV"};
    const std::string role = upper(json_text(user.value("userrole", ojson())));
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// ",12,45," of known participant ids of the event; every id must be known.
bool known_ids(const Service &s, const std::string &event, const std::string &customer)
{
    if (customer.size() < 3 || customer.front() != ',' || customer.back() != ',')
        return false;
    std::vector<long long> ids;
    size_t pos = 1;
    while (pos < customer.size()) {
        // The closing comma checked above guarantees a match. For ",12,45," the pieces are "12"
        // (pos 1 to 3) and "45" (pos 4 to 6), then pos is 7 and the loop ends.
        const size_t comma = customer.find(',', pos);
        const std::string piece = customer.substr(pos, comma - pos);
        // At most 18 digits always fit in a long long, so stoll cannot overflow. An empty piece,
        // as in ",,", is refused.
        if (piece.empty() || piece.size() > 18 ||
            !std::all_of(piece.begin(), piece.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        ids.push_back(std::stoll(piece));
        pos = comma + 1;
    }
    for (long long id : ids) {
        bool found = false;
        for (const auto &p : s.fixtures().participants)
            if (json_text(p.value("event", ojson())) == event &&
                json_int(p.value("custid", ojson()), -1) == id) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

bool known_type(const Service &s, const std::string &event, const std::string &customer)
{
    // A type counts as known if it is listed for the event or if a participant of the event
    // carries it. The comparison is case-sensitive.
    for (const auto &t : s.fixtures().custtypes)
        if (json_text(t.value("event", ojson())) == event &&
            json_text(t.value("custtype", ojson())) == customer)
            return true;
    for (const auto &p : s.fixtures().participants)
        if (json_text(p.value("event", ojson())) == event &&
            json_text(p.value("custtype", ojson())) == customer)
            return true;
    return false;
}

// Requests may be handled on several threads, so messages is touched only with the mutex held.
struct Store {
    std::mutex mutex;
    std::vector<ojson> messages;
};

void info_create(Service &s, Store &store, const Request &req, Response &res)
{
    const int u = s.bearer_user(req);
    if (u < 0)
        return send_json(res, 401, answer(0, "Non autorisé : jeton utilisateur absent, invalide ou révoqué"));
    const ojson &user = s.fixtures().users[static_cast<size_t>(u)];
    if (!may_post(user))
        return send_json(res, 403, answer(0, "Accès refusé : réservé aux superviseurs"));

    const std::string event = field(req, "event");
    const std::string titre = field(req, "titre");
    const std::string message = field(req, "message");
    const std::string customer = field(req, "customer");
    // From here on, errors in the form are answered with status 200 and statut 0; the HTTP error
    // codes are kept for access refusals.
    if (titre.empty() || message.empty() || event.empty() || customer.empty())
        return send_json(res, 200, answer(0, "Données incomplètes"));
    if (!s.event(event))
        return send_json(res, 200, answer(0, "Événement inconnu"));
    if (!s.user_may_see_event(user, event))
        return send_json(res, 403, answer(0, "Accès refusé à cet événement"));
    // Three forms are accepted: the event code itself, a comma-framed id list, or a participant
    // type.
    if (customer != event && !known_ids(s, event, customer) && !known_type(s, event, customer))
        return send_json(res, 200, answer(0, "Destinataires inconnus pour cet événement"));

    ojson kept = {{"event", event},
                  {"titre", titre},
                  {"message", message},
                  {"customer", customer},
                  {"userid", field(req, "userid")},
                  {"dateadd", field(req, "dateadd")}};
    for (const char *name : {"document", "image"}) {
        const auto range = req.files.equal_range(name);
        // Just the name and size of an attachment are kept, not its content. With several files
        // under one name, the last one replaces the others.
        for (auto it = range.first; it != range.second; ++it)
            if (!it->second.filename.empty())
                kept[name] = {{"filename", it->second.filename}, {"size", it->second.content.size()}};
    }
    size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        store.messages.push_back(kept);
        // Read under the same lock as the insertion, so two simultaneous posts cannot report the
        // same number.
        count = store.messages.size();
    }
    send_json(res, 200, answer(1, "Message enregistré et publié (n° " + std::to_string(count) + ")"));
}

} // namespace

void register_information_routes(httplib::Server &server, Service &service)
{
    // Static storage lets the handler use the store without capturing it and keeps it after this
    // function returns. The service is held by plain pointer and must outlive the server.
    static auto store = std::make_shared<Store>();
    Service *s = &service;
    server.Post(kApi + "info_create.php", [s](const Request &req, Response &res) {
        try {
            info_create(*s, *store, req, res);
        } catch (const std::exception &) {
            send_json(res, 500, answer(0, "Erreur interne du service"));
        }
    });
}
