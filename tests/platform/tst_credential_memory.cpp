// The in-memory credential store that unit tests install in place of the
// system one.
#include "modules/platform/CredentialStore.h"

#include <QtConcurrent>
#include <QtTest>

// Each test creates its own store, so no entry passes from one test to the next. Only
// instanceCanBeReplaced() touches the store shared by the whole program.
class tst_credential_memory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void getSetRemove()
    {
        MemoryCredentialStore store;
        // An unknown key is a normal answer, Absent, and not a Failure.
        QCOMPARE(store.get("ZYV", "apptoken").status, CredentialResult::Absent);
        QVERIFY(store.set("ZYV", "apptoken", "t1"));
        QVERIFY(store.set("ZYV", "apptoke", "n")); // keys never run together
        // "ZYV" + "apptoken" and "ZYVa" + "pptoken" give the same string when joined. A store that
        // simply glued service and key together would overwrite "t1" with "x".
        QVERIFY(store.set("ZYVa", "pptoken", "x"));
        QCOMPARE(store.get("ZYV", "apptoken").value, QStringLiteral("t1"));
        QVERIFY(store.remove("ZYV", "apptoken"));
        // Removing an entry that is already gone also succeeds.
        QVERIFY(store.remove("ZYV", "apptoken"));
        QCOMPARE(store.get("ZYV", "apptoken").status, CredentialResult::Absent);
        QCOMPARE(store.get("ZYVa", "pptoken").value, QStringLiteral("x"));
    }

    void failingTellsFailureFromAbsent()
    {
        MemoryCredentialStore store;
        // From here on the store acts like a system store that cannot be reached: reading gives
        // Failure with a message, and writing returns false.
        store.setFailing(true);
        const CredentialResult r = store.get("ZYV", "usertoken");
        QCOMPARE(r.status, CredentialResult::Failure);
        QVERIFY(!r.error.isEmpty());
        QString error;
        QVERIFY(!store.set("ZYV", "usertoken", "v", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!store.contains("ZYV", "usertoken"));
    }

    void instanceCanBeReplaced()
    {
        // The test keeps its own pointer, so it can look directly into the store that instance()
        // writes to.
        auto memory = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(memory);
        QVERIFY(CredentialStore::instance().set("ZYV", "lastuserid", "7"));
        QVERIFY(memory->contains("ZYV", "lastuserid"));
        // Takes the local store out again, so that later tests do not use it.
        CredentialStore::setInstance(nullptr);
    }

    void concurrentWritersAndReaders()
    {
        MemoryCredentialStore store;
        QThreadPool pool;
        pool.setMaxThreadCount(8);
        // A const int with a constant value can be read inside the lambda without being captured.
        const int perThread = 500;
        QList<QFuture<int>> futures;
        for (int t = 0; t < 8; ++t) {
            futures << QtConcurrent::run(&pool, [&store, t] {
                int bad = 0;
                // Eight threads share two services, the even ones S0 and the odd ones S1, so four
                // threads write to each service at once.
                const QString service = QStringLiteral("S%1").arg(t % 2);
                for (int i = 0; i < perThread; ++i) {
                    // The thread number is part of the key, so no other thread changes this entry
                    // and the value read back must be the one just written.
                    const QString key = QStringLiteral("k%1-%2").arg(t).arg(i);
                    store.set(service, key, key + QStringLiteral("=v"));
                    const CredentialResult r = store.get(service, key);
                    bad += (r.status != CredentialResult::Found || r.value != key + QStringLiteral("=v"));
                    store.get(service, QStringLiteral("k%1-%2").arg((t + 1) % 8).arg(i));
                    // Entries with an odd number are removed again, so writing and removing
                    // overlap between threads.
                    if (i % 2)
                        store.remove(service, key);
                }
                return bad;
            });
        }
        // result() waits for the thread, so the checks below see the final state.
        for (auto &f : futures)
            QCOMPARE(f.result(), 0);
        for (int t = 0; t < 8; ++t) {
            const QString service = QStringLiteral("S%1").arg(t % 2);
            // With 500 entries for each thread, the last even number, 498, must still be there and
            // the last odd one, 499, must be gone.
            QVERIFY(store.contains(service, QStringLiteral("k%1-%2").arg(t).arg(perThread - 2)));
            QVERIFY(!store.contains(service, QStringLiteral("k%1-%2").arg(t).arg(perThread - 1)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_credential_memory)
#include "tst_credential_memory.moc"
