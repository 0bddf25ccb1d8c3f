#include "StandinProcess.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <mutex>

#ifndef ZYV_STANDIN_BIN
#error "ZYV_STANDIN_BIN must name the stand-in executable"
#endif

namespace
{

// Curl may call this several times for one response, so it appends. Returning any count other than
// the bytes received would make curl abort the transfer.
size_t collect(char *data, size_t size, size_t count, void *out)
{
    static_cast<QByteArray *>(out)->append(data, static_cast<int>(size * count));
    return size * count;
}

} // namespace

StandinProcess::~StandinProcess()
{
    stop();
}

bool StandinProcess::start()
{
    if (isRunning())
        return true;
    error_.clear();
    // Port 0 leaves the choice of a free port to the system; the number is learnt from the output
    // below.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quit-with-parent")};
    if (!options_.dataDir.isEmpty())
        args << QStringLiteral("--data") << options_.dataDir;
    if (!options_.tlsCert.isEmpty())
        args << QStringLiteral("--tls-cert") << options_.tlsCert << QStringLiteral("--tls-key")
             << options_.tlsKey;
    // Standard error goes straight to the test's own, which leaves standard output alone to be
    // searched for the port.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(ZYV_STANDIN_BIN), args);
    if (!process_.waitForStarted(10000)) {
        error_ = QStringLiteral("stand-in not started: ") + process_.errorString();
        return false;
    }
    // It prints its port once it listens.
    static const QRegularExpression ready(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Waits in steps of at most 200 ms for about ten seconds in all, and gives up early once the
    // process has ended.
    while (timer.elapsed() < 10000) {
        const auto match = ready.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            port_ = match.captured(1).toInt();
            break;
        }
        if (process_.state() != QProcess::Running)
            break;
        process_.waitForReadyRead(200);
        out += process_.readAllStandardOutput();
    }
    if (port_ <= 0) {
        error_ = QStringLiteral("stand-in did not start listening: ") + QString::fromUtf8(out);
        // Ends a process that runs but never announced a port. stop() doesn't touch error_, so the
        // reason set above survives.
        stop();
        return false;
    }
    // Done last because baseUrl() needs the port. Whether each variable was set is kept apart from
    // its value, since qgetenv() gives an empty array both for an unset variable and for an empty
    // one.
    if (options_.setEnvironment) {
        hadService_ = qEnvironmentVariableIsSet("ZYV_SERVICE_URL");
        hadProbe_ = qEnvironmentVariableIsSet("ZYV_PROBE_URL");
        oldService_ = qgetenv("ZYV_SERVICE_URL");
        oldProbe_ = qgetenv("ZYV_PROBE_URL");
        qputenv("ZYV_SERVICE_URL", baseUrl().toUtf8());
        qputenv("ZYV_PROBE_URL", (baseUrl() + QLatin1Char('/')).toUtf8());
        envSet_ = true;
    }
    return true;
}

void StandinProcess::stop()
{
    if (process_.state() != QProcess::NotRunning) {
        // Asks politely first and kills after five seconds, so a process that ignores the request
        // can't hold up the test for good.
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    if (envSet_) {
        if (hadService_)
            qputenv("ZYV_SERVICE_URL", oldService_);
        else
            qunsetenv("ZYV_SERVICE_URL");
        if (hadProbe_)
            qputenv("ZYV_PROBE_URL", oldProbe_);
        else
            qunsetenv("ZYV_PROBE_URL");
        // Makes a second stop(), such as the destructor's after an explicit one, leave the
        // variables alone.
        envSet_ = false;
    }
    port_ = 0;
}

bool StandinProcess::isRunning() const
{
    // The port is part of the test so that a process still starting up doesn't count as running.
    return process_.state() == QProcess::Running && port_ > 0;
}

QString StandinProcess::baseUrl() const
{
    const QString scheme = options_.tlsCert.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port_);
}

// The control calls use curl directly, not the client under test, and accept
// the stand-in's own certificate.
QByteArray StandinProcess::control(const QByteArray &method, const QString &path,
                                   const QByteArray &body) const
{
    // Global set-up is done once per process, even when several objects or threads make control
    // calls.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    QByteArray out;
    CURL *curl = curl_easy_init();
    if (!curl)
        return out;
    const QByteArray address = url(path).toUtf8();
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    // Keeps curl from using signals for its timeouts, which is unsuitable in a program with
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Curl doesn't copy the body, so it must live until the transfer ends. The explicit size keeps
    // curl from measuring it as a C string, and CUSTOMREQUEST still decides the method sent.
    if (!body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // A failure is only logged; the caller gets whatever was received, possibly nothing.
    if (code != CURLE_OK || status != 200)
        qWarning("stand-in control %s %s failed: %s (status %ld) %s", method.constData(), qPrintable(path),
                 curl_easy_strerror(code), status, out.constData());
    return out;
}

nlohmann::ordered_json StandinProcess::journal() const
{
    const QByteArray text = control("GET", QStringLiteral("/__journal"));
    // The last argument turns exceptions off, so an empty or malformed reply yields a discarded
    // value, returned as an empty array. A test then sees no requests, with the warning from
    // control() as the hint if the call itself failed.
    auto parsed = nlohmann::ordered_json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    return parsed.is_discarded() ? nlohmann::ordered_json::array() : parsed;
}

nlohmann::ordered_json StandinProcess::journalFor(const QString &path) const
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    const std::string wanted = path.toStdString();
    for (const auto &entry : journal())
        if (entry.value("path", std::string()) == wanted)
            out.push_back(entry);
    return out;
}

void StandinProcess::clearJournal() const
{
    control("DELETE", QStringLiteral("/__journal"));
}

void StandinProcess::script(const nlohmann::ordered_json &script) const
{
    control("POST", QStringLiteral("/__script"), QByteArray::fromStdString(script.dump()));
}

void StandinProcess::clearScripts() const
{
    control("DELETE", QStringLiteral("/__script"));
}

QList<QPair<QString, QString>> StandinProcess::pairs(const nlohmann::ordered_json &list)
{
    QList<QPair<QString, QString>> out;
    if (!list.is_array())
        return out;
    for (const auto &p : list)
        if (p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string())
            out.append({QString::fromStdString(p[0].get<std::string>()),
                        QString::fromStdString(p[1].get<std::string>())});
    return out;
}

QString StandinProcess::header(const nlohmann::ordered_json &entry, const QString &name)
{
    // value() throws on anything but an object, hence the check before it.
    if (!entry.is_object())
        return QString();
    // When a header is repeated, the first one wins.
    for (const auto &h : pairs(entry.value("headers", nlohmann::ordered_json::array())))
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}
