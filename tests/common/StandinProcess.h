#pragma once
// The stand-in service as its own process, on a free loopback port, for one
// test (or one test class). While it runs, ZYV_SERVICE_URL and ZYV_PROBE_URL
// point at it; both are restored when it stops.
//
//     #include "common/StandinProcess.h"
//     StandinProcess standin;              // empty data folder
//     QVERIFY2(standin.start(), qPrintable(standin.errorString()));
//     standin.script({{"path", "/php-rest-api/api/x.php"}, {"status", 500}});
//     ... call the program ...
//     auto calls = standin.journal();      // parsed JSON array
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QProcess>
#include <QString>

class StandinProcess
{
public:
    struct Options {
        QString dataDir; // --data; none when empty
        QString tlsCert; // --tls-cert and --tls-key, both or neither
        QString tlsKey;
        bool setEnvironment = true; // ZYV_SERVICE_URL and ZYV_PROBE_URL
    };

    StandinProcess() = default;
    explicit StandinProcess(const Options &options) : options_(options) {}
    ~StandinProcess();
    StandinProcess(const StandinProcess &) = delete;
    StandinProcess &operator=(const StandinProcess &) = delete;

    // Starts the process and waits until it listens; false with errorString()
    // otherwise. The process ends with the thread that started it (call this
    // on the test's main thread) and at the latest when the object goes.
    bool start();
    void stop();
    bool isRunning() const;
    QString errorString() const { return error_; }

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" (https with TLS), without a trailing slash.
    QString baseUrl() const;
    // Address of a path on the stand-in, e.g. url("/php-rest-api/api/").
    QString url(const QString &path) const { return baseUrl() + path; }

    // The requests received since the last clear, in arrival order.
    nlohmann::ordered_json journal() const;
    // Entries of the journal whose path is `path`.
    nlohmann::ordered_json journalFor(const QString &path) const;
    void clearJournal() const;
    // One script object (or an array of them), e.g.
    // {{"path", "/php-rest-api/api/x.php"}, {"count", 1}, {"delay_ms", 3000}}.
    void script(const nlohmann::ordered_json &script) const;
    void clearScripts() const;

    // Pairs [[k, v], ...] of a journal entry as a plain list, to compare in tests.
    static QList<QPair<QString, QString>> pairs(const nlohmann::ordered_json &list);
    // Value of a journal entry's header, its name compared without regard to
    // case; the empty text when the entry has none of that name.
    static QString header(const nlohmann::ordered_json &entry, const QString &name);

private:
    QByteArray control(const QByteArray &method, const QString &path, const QByteArray &body = {}) const;

    Options options_;
    QProcess process_;
    int port_ = 0;
    QString error_;
    bool envSet_ = false;
    QByteArray oldService_, oldProbe_;
    bool hadService_ = false, hadProbe_ = false;
};
