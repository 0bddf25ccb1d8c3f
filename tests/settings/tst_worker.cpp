// Background tasks and the busy flag of the service objects.
#include "modules/workers/JsonVariant.h"
#include "modules/workers/ServiceObject.h"
#include "modules/workers/WORKER.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <stdexcept>

using nlohmann::ordered_json;

namespace
{

// What one task delivered, and on which thread.
struct Outcome {
    int results = 0;
    int errors = 0;
    QVariant value;
    QString error;
    // A plain pointer is enough here: the result and error slots run in the context object's
    // thread, which is also where the test reads it.
    QThread *deliveredOn = nullptr;
    // Written where the deletion happens, which may be any thread.
    std::atomic<QThread *> signalsDeletedOn{nullptr};
    std::atomic<bool> signalsDeleted{false};
};

// Call this before start(), otherwise a quick task could emit before the connections exist. The
// lambdas hold out by reference, so it must outlive the task's signals object.
void watch(WORKER *task, Outcome &out, QObject *context)
{
    QObject::connect(task->workerSignals(), &WORKERSignals::result, context, [&out](const QVariant &v) {
        ++out.results;
        out.value = v;
        out.deliveredOn = QThread::currentThread();
    });
    QObject::connect(task->workerSignals(), &WORKERSignals::error, context, [&out](const QString &e) {
        ++out.errors;
        out.error = e;
        out.deliveredOn = QThread::currentThread();
    });
    // The direct connection runs the lambda in the thread that destroys the object. A queued one
    // would run in the context's thread and record that thread instead.
    QObject::connect(
        task->workerSignals(), &QObject::destroyed, context,
        [&out] {
            // The thread is stored before the flag, so a reader that sees the flag set also finds
            // the thread.
            out.signalsDeletedOn = QThread::currentThread();
            out.signalsDeleted = true;
        },
        Qt::DirectConnection);
}

// A service whose task body waits at a gate, so the test decides when a run ends. The overrides
// log what the service looks like at that moment.
class Probe : public ServiceObject
{
    Q_OBJECT
public:
    using ServiceObject::ServiceObject;
    using ServiceObject::startTask;
    // Each body takes one permit. Permits released early or left over stay available to later
    // runs.
    QSemaphore gate;
    QAtomicInt bodies{0};
    QList<bool> busyInSlot;
    QStringList seen;
    bool restartFromSlot = false;

    bool start(bool fail = false)
    {
        return startTask([this, fail]() -> QVariant {
            // Counted before the gate, so the test can see that a body has begun while it is still
            // held.
            bodies.fetchAndAddRelaxed(1);
            gate.acquire();
            if (fail)
                throw std::runtime_error("Délai dépassé");
            return jsonToVariant({{"action", true}, {"message", "ok"}});
        });
    }

Q_SIGNALS:
    void done(const QVariant &result);
    void failed(const QString &error);

protected:
    void taskFinished(const QVariant &result) override
    {
        // Read first, because the restart below would set the flag again.
        busyInSlot << isBusy();
        seen << QString::fromStdString(variantToJson(result)["message"].get<std::string>());
        Q_EMIT done(result);
        if (restartFromSlot) {
            // Cleared before the new start, so that the end of the restarted run does not start
            // yet another one.
            restartFromSlot = false;
            seen << (start() ? "restarted" : "refused");
        }
    }
    void taskFailed(const QString &error) override
    {
        busyInSlot << isBusy();
        seen << error;
        Q_EMIT failed(error);
    }
};

} // namespace

class tst_worker : public QObject
{
    Q_OBJECT
    QThreadPool m_pool;

private Q_SLOTS:
    // The kind column picks the task in outcomes(). Expected errors need no column: each task
    // reports once, so they are 1 - results.
    void outcomes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("results");
        QTest::addColumn<QString>("error");
        QTest::newRow("record") << 0 << 1 << QString();
        QTest::newRow("no value") << 1 << 1 << QString();
        QTest::newRow("exception with text") << 2 << 0 << QStringLiteral("Connexion refusée");
        QTest::newRow("exception without text") << 3 << 0 << QString("");
        QTest::newRow("not an exception class") << 4 << 0 << QString("");
        // The parser words its own message, so this text is not compared; outcomes() looks for a
        // fragment instead.
        QTest::newRow("json failure") << 5 << 0 << QStringLiteral("json");
    }

    void outcomes()
    {
        QFETCH(int, kind);
        QFETCH(int, results);
        QFETCH(QString, error);
        Outcome out;
        WORKER *task = nullptr;
        switch (kind) {
        case 0:
            // The values after the callable become its arguments: code is "E26" and page is 3. Key
            // b is put before a to show that keys are not sorted.
            task = new WORKER(
                [](const QString &code, int page) {
                    return ordered_json{
                        {"action", true}, {"event", code.toStdString()}, {"page", page}, {"b", 1}, {"a", 2}};
                },
                QStringLiteral("E26"), 3);
            break;
        case 1:
            // A callable that returns nothing still reports a result, carrying an invalid
            // QVariant.
            task = new WORKER([] {});
            break;
        case 2:
            task = new WORKER([]() -> ordered_json { throw std::runtime_error("Connexion refusée"); });
            break;
        case 3:
            task = new WORKER([]() -> ordered_json { throw std::runtime_error(""); });
            break;
        case 4:
            task = new WORKER([]() -> ordered_json { throw 42; });
            break;
        case 5:
            task = new WORKER([] { return ordered_json::parse("{not json"); });
            break;
        }
        watch(task, out, this);
        task->start(&m_pool);
        // The macro keeps the event loop running while it waits, which queued deliveries to this
        // thread need.
        QTRY_VERIFY(out.results + out.errors == 1 && out.signalsDeleted);
        QTest::qWait(20); // nothing more arrives
        QCOMPARE(out.results, results);
        QCOMPARE(out.errors, 1 - results);
        QCOMPARE(out.deliveredOn, QCoreApplication::instance()->thread());
        QCOMPARE(out.signalsDeletedOn.load(), QCoreApplication::instance()->thread());
        if (kind == 0) {
            // The record arrives unchanged, key order kept.
            QCOMPARE(variantToJson(out.value).dump(),
                     std::string(R"({"action":true,"event":"E26","page":3,"b":1,"a":2})"));
        } else if (kind == 1) {
            QVERIFY(!out.value.isValid());
        } else if (kind == 5) {
            QVERIFY(out.error.contains("parse") || out.error.contains("json"));
        } else {
            QCOMPARE(out.error, error);
            QVERIFY(!out.error.isNull() || kind != 2);
        }
    }

    void busyServiceIgnoresASecondStart()
    {
        Probe probe(&m_pool);
        QSignalSpy done(&probe, &Probe::done);
        QSignalSpy failed(&probe, &Probe::failed);
        QVERIFY(probe.start());
        QVERIFY(probe.isBusy());
        QVERIFY(!probe.start()); // no task built
        QTRY_COMPARE(probe.bodies.loadAcquire(), 1);
        // Two permits for one expected body: had the refused start built a task after all, it
        // could finish too and be counted below. One permit stays over.
        probe.gate.release(2);
        QTRY_COMPARE(done.size(), 1);
        QTest::qWait(30);
        QCOMPARE(probe.bodies.loadAcquire(), 1);
        QCOMPARE(done.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(probe.busyInSlot, QList<bool>{false});
        QVERIFY(!probe.isBusy());

        // After the end of a run, and from within its slot, a new run starts.
        probe.restartFromSlot = true;
        QVERIFY(probe.start());
        // With the one left over there are three permits; this run and the one restarted from its
        // slot use two.
        probe.gate.release(2);
        QTRY_COMPARE(done.size(), 3);
        // The second "ok" is logged before "restarted" because taskFinished() notes the message
        // first and restarts last.
        QCOMPARE(probe.seen, (QStringList{"ok", "ok", "restarted", "ok"}));

        // A failing run clears the flag as well.
        QVERIFY(probe.start(true));
        probe.gate.release();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Délai dépassé"));
        QVERIFY(!probe.isBusy());
        // One entry for each ended run: three finished and one failed.
        QCOMPARE(probe.busyInSlot, (QList<bool>{false, false, false, false}));
    }

    void moreTasksThanThreadsRunInOrder()
    {
        QThreadPool pool;
        // With a single thread the tasks must queue, so the order of results shows the order in
        // which the pool took them.
        pool.setMaxThreadCount(1);
        QStringList order;
        for (int i = 0; i < 5; ++i) {
            auto *task = new WORKER([i] { return QVariant(i); });
            connect(task->workerSignals(), &WORKERSignals::result, this,
                    [&order](const QVariant &v) { order << v.toString(); });
            task->start(&pool);
        }
        QTRY_COMPARE(order.size(), 5);
        QCOMPARE(order, (QStringList{"0", "1", "2", "3", "4"}));
    }

    // Waits for the pool's threads to finish with their last tasks before the test object goes
    // away.
    void cleanupTestCase() { m_pool.waitForDone(); }
};

QTEST_GUILESS_MAIN(tst_worker)
#include "tst_worker.moc"
