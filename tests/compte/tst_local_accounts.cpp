// The local accounts store without its window, on the program's own database
// file: unlocking by the administrator code or an ADMIN password, a
// registration and a password change with their refusals, the rewrite of a
// password kept in clear, and a table that cannot be read. The window's
// texts and boxes are tst_compte_screen.
#include "common/testsupport.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "screens/COMPTE_M/LocalAccounts.h"
#include "screens/COMPTE_M/PasswordRecord.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace accounts;

namespace
{

// Drives LocalAccounts on a real database and reads tableuser back with plain SQL, so that an
// outcome can be set against what was stored. Before each test init() prepares folders, a
// credential store holding this code, settings, a connection, an empty table and a fixed clock,
// and cleanup() takes them down. The tests share these members but start without accounts, so each
// one registers or inserts the rows it needs. Passwords are checked through isRecord() and
// verify(), since a stored record cannot be compared with its clear text.
const QString kCode = QStringLiteral("4821");

struct Row {
    QString type;
    QString password;
    QString dateadd;
};

} // namespace

// Lets Qt Test carry the enum in a data column and fetch it back. The macro has to stand outside
// any namespace and take the qualified name.
Q_DECLARE_METATYPE(accounts::RegisterOutcome)

class tst_local_accounts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Held by pointer so that init() can build it anew and cleanup() can end it, while the
    // directory it points to lasts for the whole run.
    std::unique_ptr<testsupport::UserFolders> m_folders;
    ZyvWindowBase m_w;
    QSqlDatabase m_db;
    std::unique_ptr<LocalAccounts> m_accounts;

    // Sorted by id so that the tests can address accounts by index. A failed query gives an empty
    // list too, as next() is then false.
    QList<Row> rows() const
    {
        QList<Row> out;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT type_compte, password, dateadd FROM tableuser ORDER BY id"));
        while (q.next())
            out << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        return out;
    }

    // The password fills both of the last two fields; a test that needs a mismatch overwrites the
    // confirmation. The values follow the field order of Registration, and as they are all text, a
    // reordering there would compile and shift them silently.
    Registration registration(const QString &type, const QString &password) const
    {
        return {type, "Diop", "Awa", "awa@example.org", "+221 77 000 00 00", password, password};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and also before each data row, so every refusal
    // case starts from an empty table.
    void init()
    {
        m_folders = std::make_unique<testsupport::UserFolders>(m_home.path());
        auto store = testsupport::freshStore();
        QVERIFY(store->set(QStringLiteral("ZYV"), QStringLiteral("adminpassword"), kCode));
        // Starts from default values, so settings from the previous test do not carry over.
        m_w = ZyvWindowBase();
        HomeItem::Data_(m_w);
        QString error;
        m_db = LocalAccounts::openConnection(m_w.settings.database, QStringLiteral("accounts"), &error);
        QVERIFY2(m_db.isOpen(), qPrintable(error));
        // The home directory is shared by the whole run, so rows left by an earlier test are
        // removed here.
        QSqlQuery(m_db).exec(QStringLiteral("DELETE FROM tableuser"));
        m_accounts = std::make_unique<LocalAccounts>(m_db, m_w.settings);
        // A fixed time makes the stored date predictable: this moment is expected back as
        // "01/06/2025 10:30:05".
        m_accounts->clock = [] { return QDateTime(QDate(2025, 6, 1), QTime(10, 30, 5), Qt::UTC); };
    }
    void cleanup()
    {
        // The order matters: the accounts object was handed the connection, so it goes first, then
        // the member lets go of its handle. removeDatabase() warns of a connection still in use if
        // a handle remains, and init() reuses the same name.
        m_accounts.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("accounts"));
        CredentialStore::setInstance(nullptr);
        m_folders.reset();
    }

    // Registered as a salted record, then unlocking and changing with it.
    void registerUnlockChange()
    {
        QCOMPARE(m_accounts->unlock(QStringLiteral("0000")).outcome, UnlockOutcome::Refused);
        QCOMPARE(m_accounts->unlock(kCode).outcome, UnlockOutcome::Unlocked);
        // No account yet: the code stands for an old password, and nothing is changed.
        QCOMPARE(m_accounts->changePassword("Some pass 1", "New pass 33", "New pass 33").outcome,
                 ChangeOutcome::OldPasswordRefused);
        QCOMPARE(m_accounts->changePassword(kCode, "New pass 33", "New pass 33").outcome,
                 ChangeOutcome::NotNeeded);
        QVERIFY(rows().isEmpty());

        QCOMPARE(m_accounts->registerAccount(registration("ADMIN", "Admin pass 1")).outcome,
                 RegisterOutcome::Saved);
        QList<Row> stored = rows();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].type, QStringLiteral("ADMIN"));
        QCOMPARE(stored[0].dateadd, QStringLiteral("01/06/2025 10:30:05"));
        // Three checks belong together: the value has the form of a record, does not contain the
        // clear text, and accepts the right password.
        QVERIFY(isRecord(stored[0].password));
        QVERIFY(!stored[0].password.contains(QStringLiteral("Admin pass 1")));
        QVERIFY(verify(stored[0].password, QStringLiteral("Admin pass 1")));

        // An ADMIN password unlocks as the code does; an AGENT's does not.
        QCOMPARE(m_accounts->registerAccount(registration("AGENT", "Agent pass 2")).outcome,
                 RegisterOutcome::Saved);
        QCOMPARE(m_accounts->unlock(QStringLiteral("Admin pass 1")).outcome, UnlockOutcome::Unlocked);
        QCOMPARE(m_accounts->unlock(QStringLiteral("Agent pass 2")).outcome, UnlockOutcome::Refused);

        QCOMPARE(m_accounts->changePassword("wrong one", "New pass 33", "New pass 33").outcome,
                 ChangeOutcome::OldPasswordRefused);
        // The old password is right here, so only the differing confirmation can refuse. The next
        // call succeeds with the same old password, which shows that this one changed nothing.
        QCOMPARE(m_accounts->changePassword("Agent pass 2", "New pass 33", "New pass 34").outcome,
                 ChangeOutcome::ConfirmationMismatch);
        QCOMPARE(m_accounts->changePassword("Agent pass 2", "New pass 33", "New pass 33").outcome,
                 ChangeOutcome::Changed);
        stored = rows();
        // No account is named in the call: the old password alone selects the row. The AGENT's
        // row, at index 1, takes the new password and the ADMIN's must still accept its own.
        QVERIFY(verify(stored[1].password, QStringLiteral("New pass 33")));
        QVERIFY(!verify(stored[1].password, QStringLiteral("Agent pass 2")));
        QVERIFY(verify(stored[0].password, QStringLiteral("Admin pass 1")));
    }

    // Refusals write nothing.
    void registrationRefusals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<RegisterOutcome>("outcome");
        QTest::newRow("no type") << "---"
                                 << "Valid pass 1"
                                 << "Valid pass 1" << RegisterOutcome::InvalidType;
        // Letters, digits and a comma are mixed, so the length of seven is the only difference
        // from an acceptable password.
        QTest::newRow("seven characters") << "AGENT"
                                          << "abc12,x"
                                          << "abc12,x" << RegisterOutcome::PasswordRefused;
        // Same outcome as a short password, but here the cause is the account that the test
        // registers first.
        QTest::newRow("an account's password") << "AGENT"
                                               << "Taken pass 1"
                                               << "Taken pass 1" << RegisterOutcome::PasswordRefused;
        QTest::newRow("confirmation differs") << "AGENT"
                                              << "abcd1234"
                                              << "abcd1235" << RegisterOutcome::ConfirmationMismatch;
        // Nine accented letters: long enough, and they must count as letters although they are
        // outside ASCII.
        QTest::newRow("letters only") << "AGENT"
                                      << "éèàçùâêîô"
                                      << "éèàçùâêîô" << RegisterOutcome::LettersOrDigitsOnly;
        QTest::newRow("digits only") << "AGENT"
                                     << "12345678"
                                     << "12345678" << RegisterOutcome::LettersOrDigitsOnly;
    }
    void registrationRefusals()
    {
        QFETCH(QString, type);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(RegisterOutcome, outcome);
        // This account gives the duplicate case its password and sets the row count to 1, which a
        // refusal must leave unchanged.
        QCOMPARE(m_accounts->registerAccount(registration("ADMIN", "Taken pass 1")).outcome,
                 RegisterOutcome::Saved);
        Registration r = registration(type, password);
        r.confirmation = confirmation;
        QCOMPARE(m_accounts->registerAccount(r).outcome, outcome);
        QCOMPARE(rows().size(), outcome == RegisterOutcome::Saved ? 2 : 1);
    }

    // A value an older version kept in clear becomes a record of itself.
    void clearValueRewritten()
    {
        QSqlQuery q(m_db);
        // Inserted by SQL because registerAccount() would already have stored a record.
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO tableuser (type_compte, nom, prenom, email, phone, password, "
                                  "dateadd, datetimestamp) VALUES ('ADMIN', 'N', 'P', 'e', 'p', "
                                  "'Clair pass 9', '01/01/2024 08:00:00', 1704096000)")));
        QString error;
        QVERIFY2(m_accounts->rewriteClearValues(&error), qPrintable(error));
        const QList<Row> stored = rows();
        QVERIFY(isRecord(stored[0].password));
        QVERIFY(verify(stored[0].password, QStringLiteral("Clair pass 9")));
        // The owner's password still unlocks after the rewrite, so only its stored form has
        // changed.
        QCOMPARE(m_accounts->unlock(QStringLiteral("Clair pass 9")).outcome, UnlockOutcome::Unlocked);
    }

    // A table that cannot be read: the database's own text comes back.
    void databaseFailure()
    {
        // Dropped on the connection that the accounts object already uses, so its next query
        // fails.
        QVERIFY(QSqlQuery(m_db).exec(QStringLiteral("DROP TABLE tableuser")));
        const auto unlock = m_accounts->unlock(kCode);
        // The code is the right one, yet the failed read is reported instead of an unlock.
        QCOMPARE(unlock.outcome, UnlockOutcome::DatabaseFailure);
        QVERIFY(!unlock.databaseError.isEmpty());
        // The registration is otherwise valid, so the database is the only possible cause.
        QCOMPARE(m_accounts->registerAccount(registration("ADMIN", "Admin pass 1")).outcome,
                 RegisterOutcome::DatabaseFailure);
    }
};

// No widget is created here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_local_accounts)
#include "tst_local_accounts.moc"
