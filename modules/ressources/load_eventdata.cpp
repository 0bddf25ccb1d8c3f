/*
 * Fetches an event record and its three lists over HTTP in one background task and reports the
 * merged answer through one signal. load_eventdata_once() starts the task, load_event_data()
 * gathers the four reads, and the result crosses back to taskFinished() as a QVariant. Each read
 * turns its own exceptions into a (data, message, success) tuple, so one failing read does not
 * stop the next. m_pending remembers a load requested while an ended session's task was still
 * running; staleAnswerDropped() then starts it.
 */
#include "modules/ressources/load_eventdata.h"

#include "modules/auth/auth_headers.h"
#include "modules/context/AppContext.h"
#include "modules/net/HttpClient.h"
#include "modules/records/JsonText.h"
#include "modules/workers/JsonVariant.h"

#include <exception>
#include <stdexcept>

namespace
{

// A failure inside one read, with the text that follows the read's prefix.
struct ReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The answer as a JSON object; the HTTP status is not looked at, the body decides.
LoadEventData::Json answerObject(net::HttpResult &r)
{
    if (!r.ok())
        throw ReadFailure(r.message.toStdString());
    LoadEventData::Json answer;
    if (!r.readJson(answer, true))
        throw ReadFailure(r.message.toStdString());
    return answer;
}

// `absent` is chosen so that a missing count fails the caller's own test: 0 against `> 0` for the
// event, -1 against `>= 0` for the lists. find() on JSON that is not an object also gives end(),
// so such an answer counts as missing too. A count written as a string or null throws.
double itemCount(const LoadEventData::Json &answer, double absent)
{
    const auto it = answer.find("itemCount");
    if (it == answer.end())
        return absent;
    if (!it->is_number())
        throw ReadFailure("itemCount is not a number: " + it->dump());
    return it->get<double>();
}

// The answer's list of records; the main window reads a field of each.
const LoadEventData::Json &bodyOf(const LoadEventData::Json &answer)
{
    const auto it = answer.find("body");
    if (it == answer.end())
        throw ReadFailure("the answer has no \"body\"");
    if (!it->is_array())
        throw ReadFailure("the answer's \"body\" is not a list");
    for (const auto &record : *it)
        if (!record.is_object())
            throw ReadFailure("the answer's \"body\" holds an entry that is not a record");
    // This reference points into `answer`, so callers copy what they return while their own answer
    // is still alive.
    return *it;
}

QString describe(const std::exception &e)
{
    // ReadFailure texts were built with toStdString(), which gives UTF-8, so accents survive the
    // way back.
    return QString::fromUtf8(e.what());
}

} // namespace

LoadEventData::LoadEventData(const QString &apiurl, AppContext *context, QThreadPool *threadpool,
                             const QString &appname, QObject *parent)
    : ServiceObject(threadpool, parent), apiurl(apiurl), context(context), appname(appname)
{
}

void LoadEventData::load_eventdata_once()
{
    // Recomputed on every call, so a request made during a stale run is only noted, and the later
    // call from staleAnswerDropped() clears the flag by itself.
    m_pending = runIsStale();
    if (!m_pending)
        startTask([this]() { return jsonToVariant(load_event_data()); });
}

void LoadEventData::end_session()
{
    ServiceObject::end_session();
    // Without this, dropping the ended session's answer would start a load nobody in the new
    // session asked for.
    m_pending = false;
}

void LoadEventData::staleAnswerDropped()
{
    Q_EMIT stale_load_dropped();
    if (m_pending)
        load_eventdata_once();
}

LoadEventData::Json LoadEventData::load_event_data() const
{
    // Copied once, so the user id sent and the `userdata` returned come from the same value.
    const Json user = context->current_user();
    const Json event = context->current_event();
    // Tested before the event, so a signed-out session gets this message even when no event is
    // chosen. It is an ordinary refused answer, whereas the two checks below throw.
    if (!net::isTrue(user))
        return Json{{"action", false}, {"message", "Utilisateur non connecté"}};
    // operator[] on a const Json has undefined behaviour for a missing key, so contains() must
    // come before the reads below.
    if (!event.is_object() || !event.contains("event"))
        throw std::runtime_error("Événement courant absent : aucun code d'événement à charger");
    if (!user.is_object() || !user.contains("userid"))
        throw std::runtime_error("Utilisateur courant sans « userid »");
    const QString code = QString::fromStdString(records::jsonText(event["event"]));
    const QString userid = QString::fromStdString(records::jsonText(user["userid"]));

    // All four reads go out whatever the earlier ones gave.
    const ReadOutcome reads[] = {_get_event_data(code, userid), _get_custtype_data(code),
                                 _get_gate_data(code), _get_option1_data(code)};
    bool allOk = true;
    QString message;
    // The first non-empty message wins, in the order of the array: if both the gate and option-1
    // reads fail, the gate text is shown. One failure refuses the whole load, and the data of the
    // reads that succeeded is discarded.
    for (const auto &r : reads) {
        allOk = allOk && std::get<2>(r);
        if (message.isEmpty())
            message = std::get<1>(r);
    }
    if (!allOk) {
        if (message.isEmpty())
            message = QStringLiteral("Erreur lors du chargement");
        return Json{{"action", false}, {"message", message.toStdString()}};
    }
    Json result = Json::object();
    result["action"] = true;
    result["userdata"] = user;
    // These indices follow the order of the `reads` array; reordering one without the other would
    // file data under the wrong key.
    result["eventdata"] = std::get<0>(reads[0]);
    result["custtypedata"] = std::get<0>(reads[1]);
    result["gatedata"] = std::get<0>(reads[2]);
    result["option1data"] = std::get<0>(reads[3]);
    return result;
}

LoadEventData::ReadOutcome LoadEventData::_get_event_data(const QString &event, const QString &userid) const
{
    try {
        const net::FieldList form{
            {QStringLiteral("event"), event},
            {QStringLiteral("userid"), userid},
            {QStringLiteral("eventreader"), QStringLiteral("read-event-with-eventname")}};
        // The limit holds per request, and the four run one after another, so a slow load can take
        // around 4 × 15 = 60 seconds.
        net::RequestOptions options = net::RequestOptions::seconds(timeout);
        options.cancel = cancelFlag();
        net::HttpResult r = net::HttpClient::postForm(apiurl + QStringLiteral("event_read.php"), form,
                                                      get_auth_headers(appname), options);
        const Json answer = answerObject(r);
        // A count of 0 is a plain refusal here, while a positive count with an empty body throws
        // below and gets the error prefix instead.
        if (!(itemCount(answer, 0) > 0))
            return {Json::object(), QStringLiteral("Failed to read Event Data"), false};
        const Json &body = bodyOf(answer);
        if (body.empty())
            throw ReadFailure("the answer's \"body\" holds no event record");
        // Only the first record is kept, even if the list holds more.
        return {body.front(), QString(), true};
    } catch (const std::exception &e) {
        return {Json::object(), QStringLiteral("Error When reading Event data : ") + describe(e), false};
    }
}

// Shared by the three list reads, which differ only in endpoint and texts. Those texts go through
// fromLatin1(), so an accented letter in a UTF-8 literal would come out garbled.
LoadEventData::ReadOutcome LoadEventData::readList(const ListRead &read, const QString &event) const
{
    try {
        const net::FieldList query{{QStringLiteral("event"), event},
                                   {QStringLiteral("isdeleted"), QStringLiteral("0")}};
        net::RequestOptions options = net::RequestOptions::seconds(timeout);
        options.cancel = cancelFlag();
        net::HttpResult r = net::HttpClient::get(apiurl + QString::fromLatin1(read.endpoint), query,
                                                 get_auth_headers(appname), options);
        const Json answer = answerObject(r);
        // Zero is accepted: an event without gates succeeds with an empty list. Only a missing or
        // negative count is refused.
        if (!(itemCount(answer, -1) >= 0))
            return {Json::array(), QString::fromLatin1(read.notAccepted), false};
        return {bodyOf(answer), QString(), true};
    } catch (const std::exception &e) {
        return {Json::array(), QString::fromLatin1(read.prefix) + describe(e), false};
    }
}

LoadEventData::ReadOutcome LoadEventData::_get_custtype_data(const QString &event) const
{
    return readList(
        {"custtype_read.php", "Failed to read CustType Data", "Error When reading CustType data : "}, event);
}

LoadEventData::ReadOutcome LoadEventData::_get_gate_data(const QString &event) const
{
    return readList({"gate_read.php", "Failed to read Gate Data", "Error When reading Gate data : "}, event);
}

LoadEventData::ReadOutcome LoadEventData::_get_option1_data(const QString &event) const
{
    return readList({"option1_read.php", "Failed to read Option1 Data", "Error When reading Option1 data : "},
                    event);
}

void LoadEventData::taskFinished(const QVariant &result)
{
    const Json r = variantToJson(result);
    if (r.is_object() && net::isTrue(r, "action", false)) {
        Q_EMIT eventdata_load_ok(r);
        return;
    }
    // get<std::string>() throws on any other type, so the type is checked first and the general
    // text used otherwise.
    const bool hasText = r.is_object() && r.contains("message") && r["message"].is_string();
    Q_EMIT eventdata_load_error(hasText ? QString::fromStdString(r["message"].get<std::string>())
                                        : QStringLiteral("Erreur lors du chargement"));
}

void LoadEventData::taskFailed(const QString &message)
{
    // Same signal as a refused load, so listeners need a single error path.
    Q_EMIT eventdata_load_error(message);
}
