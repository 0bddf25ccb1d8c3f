/*
 * Turns the service's reply into one of three outcomes: records with their option sets, nothing to
 * show, or a reply that cannot be read. Shape is checked first, then emptiness, then each record,
 * then the two sets. The result is filled only after the record check, and a refusal returns a
 * fresh Invalid value, so no half-read data comes out.
 */
#include "modules/manifestation/SubmissionsLoad.h"

#include "modules/manifestation/OptionSets.h"
#include "modules/net/Json.h"
#include "modules/records/JsonText.h"

namespace manifestation
{

namespace
{

using Json = nlohmann::ordered_json;

SubmissionsLoad invalid(const QString &why)
{
    SubmissionsLoad out;
    out.kind = SubmissionsLoad::Invalid;
    out.message = why;
    return out;
}

// The set to keep: the reply's entry when it holds a true value, else an
// empty map; false when the entry holds a true value that is not a map.
bool takeSet(const Json &reply, const char *key, Json &out)
{
    const auto it = reply.find(key);
    if (it == reply.end() || !net::isTrue(*it)) {
        out = Json::object();
        return true;
    }
    if (!it->is_object())
        return false;
    out = *it;
    return true;
}

} // namespace

SubmissionsLoad readSubmissionsReply(const Json &reply)
{
    if (!reply.is_object())
        return invalid(QStringLiteral("la réponse n'est pas un objet JSON"));
    if (!reply.contains("action"))
        return invalid(QStringLiteral("la réponse n'a pas de clé 'action'"));
    const bool action = net::isTrue(reply["action"]);
    const Json *body = nullptr;
    // Only a true `action` makes `body` required; a failed read may come without one.
    if (action) {
        if (!reply.contains("body"))
            return invalid(QStringLiteral("la réponse n'a pas de clé 'body'"));
        body = &reply["body"];
        if (!body->is_null() && !body->is_array())
            return invalid(QStringLiteral("'body' n'est pas une liste"));
    }
    // `body` is still a null pointer when `action` is false, so that test must stay first.
    if (!action || body->is_null() || body->empty()) {
        if (!reply.contains("message"))
            return invalid(QStringLiteral("la réponse n'a pas de clé 'message'"));
        SubmissionsLoad out;
        out.kind = SubmissionsLoad::Nothing;
        out.message = QString::fromStdString(records::jsonText(reply["message"]));
        return out;
    }
    // One element of another type refuses the whole list; none is skipped.
    for (const Json &record : *body)
        if (!record.is_object())
            return invalid(QStringLiteral("'body' contient un élément qui n'est pas un enregistrement"));

    SubmissionsLoad out;
    if (!takeSet(reply, "db_options", out.db_options))
        return invalid(QStringLiteral("'db_options' n'est pas un dictionnaire"));
    if (!takeSet(reply, "default_options", out.default_options))
        return invalid(QStringLiteral("'default_options' n'est pas un dictionnaire"));
    convertOptionKeys(out.default_options);
    convertOptionKeys(out.db_options);
    // Copied, because `body` points into the caller's reply and would not outlive it.
    out.records = *body;
    out.kind = SubmissionsLoad::Records;
    return out;
}

} // namespace manifestation
