// Round trip through the system credential store. Needs a Secret Service
// (test.sh runs it in a private D-Bus session with an unlocked keyring).
#include "modules/platform/CredentialStore.h"

#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>
#include <QtTest>

class tst_keychain_store : public QObject
{
    Q_OBJECT

    // A service name of its own per run, so that runs never see each other.
    const QString m_service =
        QStringLiteral("ZYV-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    static QString roundTrip(KeychainCredentialStore &store, const QString &service, const QString &tag)
    {
        // Returns an empty text when all went as expected, otherwise what failed.
        const QString key = QStringLiteral("usertoken-") + tag;
        const QString value = QStringLiteral("jeton é ; $(x) \"q\" ") + tag;
        QString error;
        if (!store.set(service, key, value, &error))
            return QStringLiteral("set: ") + error;
        CredentialResult got = store.get(service, key);
        if (got.status != CredentialResult::Found || got.value != value)
            return QStringLiteral("get after set: status %1 %2").arg(got.status).arg(got.error);
        const QString other = QStringLiteral("autre valeur ") + tag;
        if (!store.set(service, key, other, &error))
            return QStringLiteral("overwrite: ") + error;
        got = store.get(service, key);
        if (got.value != other)
            return QStringLiteral("get after overwrite");
        got = store.get(service, QStringLiteral("absent-") + tag);
        if (got.status != CredentialResult::Absent)
            return QStringLiteral("absent key: status %1 %2").arg(got.status).arg(got.error);
        if (!store.remove(service, key, &error))
            return QStringLiteral("remove: ") + error;
        got = store.get(service, key);
        if (got.status != CredentialResult::Absent)
            return QStringLiteral("get after remove: status %1").arg(got.status);
        if (!store.remove(service, key, &error))
            return QStringLiteral("remove absent: ") + error;
        return QString();
    }

private Q_SLOTS:
    void poolThreadFirstThenGuiThread()
    {
        // First use from a pool thread, which runs no event loop, must not
        // leave the store stuck for the GUI thread afterwards.
        KeychainCredentialStore store;
        QThreadPool pool;
        auto first = QtConcurrent::run(&pool, [&store, this] { return roundTrip(store, m_service, "pool"); });
        QCOMPARE(first.result(), QString());
        QCOMPARE(roundTrip(store, m_service, QStringLiteral("gui")), QString());
    }

    void manyThreadsAtOnce()
    {
        // Pool threads run no event loop; several at once, and the GUI thread
        // too, must all get their answers.
        KeychainCredentialStore store;
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        QList<QFuture<QString>> futures;
        for (int i = 0; i < 4; ++i) {
            futures << QtConcurrent::run(&pool, [&store, this, i] {
                return roundTrip(store, m_service, QStringLiteral("pool%1").arg(i));
            });
        }
        QCOMPARE(roundTrip(store, m_service, QStringLiteral("gui2")), QString());
        for (auto &f : futures)
            QCOMPARE(f.result(), QString());
    }

    void keysAndServicesAreApart()
    {
        KeychainCredentialStore store;
        const QString otherService = m_service + QStringLiteral("-autre");
        QVERIFY(store.set(m_service, QStringLiteral("apptoken"), QStringLiteral("A")));
        QVERIFY(store.set(otherService, QStringLiteral("apptoken"), QStringLiteral("B")));
        QCOMPARE(store.get(m_service, QStringLiteral("apptoken")).value, QStringLiteral("A"));
        QCOMPARE(store.get(otherService, QStringLiteral("apptoken")).value, QStringLiteral("B"));
        QCOMPARE(store.get(m_service, QStringLiteral("usertoken")).status, CredentialResult::Absent);
        QVERIFY(store.remove(m_service, QStringLiteral("apptoken")));
        QCOMPARE(store.get(otherService, QStringLiteral("apptoken")).value, QStringLiteral("B"));
        QVERIFY(store.remove(otherService, QStringLiteral("apptoken")));
    }
};

QTEST_MAIN(tst_keychain_store)
#include "tst_keychain_store.moc"
