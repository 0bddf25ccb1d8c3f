/*
 * Obtains an app token for this installation by asking the service about the stored one and
 * creating another when that is absent or refused. The public methods pack the object's members
 * into a Config and hand it to free functions, so the work runs on its own copies. The outcome is
 * a JSON record with an "action" flag; for a background run it travels as a QVariant to
 * taskFinished, which picks the signal. The check comes before the creation, and a check without a
 * readable answer ends the run with the stored token kept.
 */
#include "modules/auth/register_app_token.h"

#include "modules/auth/service_call.h"
#include "modules/net/HttpClient.h"
#include "modules/platform/CredentialStore.h"
#include "modules/platform/Folders.h"
#include "modules/records/JsonText.h"
#include "modules/workers/JsonVariant.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <stdexcept>

namespace
{

using Json = nlohmann::ordered_json;

// A snapshot of what one call needs. The callers fill it by position in braces, so the order of
// the fields must stay in step with them.
struct Config {
    QString apiurl;
    QString appname;
    int deskversion;
    int timeout;
    net::CancelToken cancel;
};

QString endpoint(const Config &c)
{
    // The script name is appended as it stands, so apiurl must bring its own trailing slash.
    return c.apiurl + QStringLiteral("app_auth.php");
}

// A true "action" in an ok answer means valid, and an ok answer without it means invalid. A failed
// request, an unusable answer or an exception all fall through to the last lines.
RegisterAppToken::CheckRecord checkToken(const Config &c, const QString &token)
{
    RegisterAppToken::CheckRecord record;
    try {
        const net::FieldList form{{QStringLiteral("raison"), QStringLiteral("check")},
                                  {QStringLiteral("token"), token}};
        Json answer;
        if (postServiceForm(endpoint(c), form, c.appname, c.timeout, answer, c.cancel).ok()) {
            if (net::isTrue(answer, "action", false))
                record.valid = true;
            else
                record.invalidToken = true;
            return record;
        }
    } catch (const std::exception &) {
    }
    // Only a readable "no" rejects the token; anything else keeps it.
    record.networkError = true;
    return record;
}

Json success(const QString &token)
{
    Json r = Json::object();
    r["action"] = true;
    r["token"] = token.toStdString();
    return r;
}

// The store reads, the identifier write and the device facts stand outside the try block, so their
// exceptions leave this function. From the create request on, an exception becomes a failure
// record instead.
Json registerToken(const Config &c)
{
    const QString apptokenKey = QStringLiteral("apptoken");
    const QString stored = readStoredEntry(c.appname, apptokenKey);
    if (!stored.isEmpty()) {
        const RegisterAppToken::CheckRecord check = checkToken(c, stored);
        if (check.valid)
            return success(stored);
        // Has to return before the removal below: an unanswered check says nothing about the
        // token, so being offline must not cost the installation its registration.
        if (check.networkError)
            return actionFailure(QStringLiteral("Network error while checking app token"));
        CredentialStore::instance().remove(c.appname, apptokenKey); // a refusal is ignored
    }

    const QString uuidKey = QStringLiteral("installation_uuid");
    QString uuid = readStoredEntry(c.appname, uuidKey);
    // The identifier is stored before it is sent, so a later registration presents the same one
    // even when this create request fails.
    if (uuid.isEmpty()) {
        uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString error;
        if (!CredentialStore::instance().set(c.appname, uuidKey, uuid, &error))
            throw std::runtime_error(error.toStdString());
    }
    const QString deviceinfo = RegisterAppToken::deviceInfoText(RegisterAppToken::deviceInfo());

    try {
        const net::FieldList form{{QStringLiteral("raison"), QStringLiteral("create")},
                                  {QStringLiteral("installationuuid"), uuid},
                                  {QStringLiteral("osname"), platform::osName()},
                                  {QStringLiteral("appversion"), QString::number(c.deskversion)},
                                  {QStringLiteral("apptype"), QStringLiteral("desktop")},
                                  {QStringLiteral("appname"), c.appname},
                                  {QStringLiteral("deviceinfo"), deviceinfo}};
        Json answer;
        const net::HttpResult r = postServiceForm(endpoint(c), form, c.appname, c.timeout, answer, c.cancel);
        if (!r.ok())
            return actionFailure(callFailureText(r, QStringLiteral("Timeout error")));
        if (net::isTrue(answer, "action", false) && net::isTrue(answer, "token", false)) {
            // Tested before get<std::string>(), which throws on any other type; this way the
            // failure gets its own wording.
            if (!answer["token"].is_string())
                return actionFailure(QStringLiteral("the answer's token is not a text"));
            const QString token = QString::fromStdString(answer["token"].get<std::string>());
            QString error;
            // A token that cannot be stored counts as a failure although the service has issued
            // it, so success means that the next run finds it in the store.
            if (!CredentialStore::instance().set(c.appname, apptokenKey, token, &error))
                return actionFailure(error);
            return success(token);
        }
        // Reached when the request went through but brought no usable token; the service's own
        // message is preferred.
        const QString message = QString::fromStdString(records::jsonText(answer, "message"));
        return actionFailure(message.isEmpty() ? QStringLiteral("Unknown server error") : message);
    } catch (const std::exception &e) {
        return actionFailure(QString::fromUtf8(e.what()));
    }
}

QString processorName()
{
#ifdef Q_OS_WIN
    const QString id = qEnvironmentVariable("PROCESSOR_IDENTIFIER");
    if (!id.isEmpty())
        return id;
#else
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // MultilineOption lets ^ and $ match at every line; without it the pattern could only
        // match at the start of the file. The first match is used, so "model name : Foo CPU" gives
        // "Foo CPU" for the first processor listed.
        static const QRegularExpression model(QStringLiteral("^model name\\s*:\\s*(.*)$"),
                                              QRegularExpression::MultilineOption);
        const auto m = model.match(QString::fromUtf8(cpuinfo.readAll()));
        if (m.hasMatch())
            return m.captured(1).trimmed();
    }
#endif
    // The architecture, such as "x86_64", stands in when the source above has no processor name.
    return QSysInfo::currentCpuArchitecture();
}

// A JSON string the way the service's own writer makes it: ASCII only.
QString asciiJsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        switch (u) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        default:
            if (u < 0x20 || u > 0x7e)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

RegisterAppToken::RegisterAppToken(QThreadPool *threadpool, const QString &apiurl, int deskversion,
                                   const QString &appname, QObject *parent)
    : ServiceObject(threadpool, parent), apiurl(apiurl), deskversion(deskversion), appname(appname)
{
}

void RegisterAppToken::register_token_()
{
    // Everything is read here, on the calling thread, and the lambda holds its own copy, so a
    // later change of timeout does not affect a task already started.
    const Config config{apiurl, appname, deskversion, timeout, cancelFlag()};
    startTask([config]() { return jsonToVariant(registerToken(config)); });
}

// Runs the whole sequence on the calling thread and returns the record directly, without a signal.
RegisterAppToken::Json RegisterAppToken::register_token() const
{
    return registerToken(Config{apiurl, appname, deskversion, timeout, cancelFlag()});
}

RegisterAppToken::CheckRecord RegisterAppToken::check_existing_token(const QString &token) const
{
    return checkToken(Config{apiurl, appname, deskversion, timeout, cancelFlag()}, token);
}

RegisterAppToken::DeviceInfo RegisterAppToken::deviceInfo()
{
    DeviceInfo info;
    info.deviceNode = QString::number(platform::hardwareNode());
#ifdef Q_OS_WIN
    info.osVersion = QSysInfo::kernelVersion();
#else
    info.osVersion = QSysInfo::prettyProductName();
#endif
    info.machine = QSysInfo::currentCpuArchitecture();
    info.processor = processorName();
    info.runtimeVersion = QString::fromLatin1(qVersion());
    return info;
}

QString RegisterAppToken::deviceInfoText(const DeviceInfo &info)
{
    // This table fixes both the key names and their order in the text. Every value is written as a
    // string, so a node number of 123 appears as "deviceNode": "123".
    const std::pair<const char *, QString> members[] = {{"deviceNode", info.deviceNode},
                                                        {"osVersion", info.osVersion},
                                                        {"machine", info.machine},
                                                        {"processor", info.processor},
                                                        {"qtVersion", info.runtimeVersion}};
    QStringList items;
    for (const auto &m : members)
        items << asciiJsonString(QString::fromLatin1(m.first)) + QStringLiteral(": ") +
                     asciiJsonString(m.second);
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// A run that ended in a failure record also arrives here, not only a successful one, so the
// "action" flag decides between the two signals.
void RegisterAppToken::taskFinished(const QVariant &result)
{
    const Json record = variantToJson(result);
    if (net::isTrue(record, "action", false))
        Q_EMIT token_ready(QString::fromStdString(records::jsonText(record, "token")));
    else
        Q_EMIT error(QString::fromStdString(records::jsonText(record, "message")));
}

void RegisterAppToken::taskFailed(const QString &message)
{
    Q_EMIT error(message);
}
