// A raised cancel flag stops a call that waits on the service, whatever it
// waits for, long before its time-outs.
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "modules/net/HttpClient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using net::HttpClient;
using net::HttpErrorKind;
using nlohmann::ordered_json;

class tst_cancelflag : public QObject
{
    Q_OBJECT

private:
    StandinProcess standin;

    // Limits of 30 s lie far beyond the time the checks allow, so a call that ends in time was not
    // ended by them.
    static net::RequestOptions patient(const net::CancelToken &cancel)
    {
        net::RequestOptions o;
        o.connectTimeoutMs = 30000;
        o.inactivityTimeoutMs = 30000;
        o.cancel = cancel;
        return o;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(standin.start(), qPrintable(standin.errorString())); }
    void init() { standin.clearScripts(); }

    void raisedDuringTheCall_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("inactivityMs");
        QTest::newRow("no answer yet") << "silence" << 30000;
        // With no inactivity limit to end the wait, only the flag can.
        QTest::newRow("no answer yet, no inactivity limit") << "silence" << 0;
        QTest::newRow("body trickles") << "trickle" << 30000;
        QTest::newRow("download trickles") << "download" << 30000;
    }

    void raisedDuringTheCall()
    {
        QFETCH(QString, kind);
        QFETCH(int, inactivityMs);
        // The kind is part of the path, for example /slow-trickle. For the two trickling kinds,
        // 5000 bytes at 20 ms each last about 100 s.
        const std::string path = "/slow-" + kind.toStdString();
        if (kind == "silence")
            standin.script(ordered_json{{"path", path}, {"delay_ms", 20000}, {"body", "{}"}});
        else
            standin.script(ordered_json{
                {"path", path}, {"status", 200}, {"body", std::string(5000, 'x')}, {"slow_body_ms", 20}});

        const auto flag = net::CancelFlag::make();
        net::RequestOptions options = patient(flag);
        options.inactivityTimeoutMs = inactivityMs;
        QTemporaryDir dir;
        const QString target = dir.filePath("f.bin");
        // The flag is captured by copy, so the thread holds a handle of its own.
        std::thread raiser([flag] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            flag->cancel();
        });
        QElapsedTimer clock;
        clock.start();
        const net::HttpResult r =
            kind == "download"
                ? HttpClient::download(standin.url(QString::fromStdString(path)), {}, target, {}, options)
                : HttpClient::get(standin.url(QString::fromStdString(path)), {}, {}, options);
        // Read before the join: if the call returned early, join() would still wait for the 400 ms
        // sleep and hide it.
        const qint64 took = clock.elapsed();
        // Joined before the first check, because a failing QCOMPARE returns from the slot and
        // destroying a joinable std::thread terminates the program.
        raiser.join();
        QCOMPARE(r.error, HttpErrorKind::Aborted);
        QVERIFY(!r.message.isEmpty());
        // Raised at 400 ms; curl looks at least once a second. The answer
        // would take 20 s, the trickles far longer.
        QVERIFY2(took < 400 + testsupport::kStopWithinMs, qPrintable(QString::number(took)));
    }

    // Raised before the call: nothing goes out. Reset: the same flag serves again.
    void raisedBeforeTheCallThenReset()
    {
        const auto flag = net::CancelFlag::make();
        flag->cancel();
        // init() clears only the scripts, so calls from earlier rows could still be in the journal
        // checked below.
        standin.clearJournal();
        net::HttpResult r =
            HttpClient::postForm(standin.url("/php-rest-api/api/echo.php"), {{"a", "1"}}, {}, patient(flag));
        QCOMPARE(r.error, HttpErrorKind::Aborted);
        QCOMPARE(r.status, 0);
        QVERIFY(standin.journal().empty());

        flag->reset();
        standin.script(ordered_json{{"path", "/ok"}, {"status", 200}, {"body", "{\"x\":1}"}});
        // patient(flag) hands over the same flag, so this call goes through only if reset() really
        // lowered it.
        r = HttpClient::get(standin.url("/ok"), {}, {}, patient(flag));
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.body, QByteArray("{\"x\":1}"));
    }
};

QTEST_GUILESS_MAIN(tst_cancelflag)
#include "tst_cancelflag.moc"
