// Session context: one instance, role checks, reset, texts, and reads from
// pool threads while the GUI thread replaces the values.
#include "modules/context/AppContext.h"
#include "modules/localization/Localization.h"

#include <QAtomicInt>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

using nlohmann::ordered_json;

namespace
{
// Expected answers of user_allowed(), compared character for character with the second half of its
// result. A reworded message has to be changed here as well, accents and apostrophes included.
const QString kNotConnected = QStringLiteral("Désolé, vous n'êtes pas connecté.");
const QString kUnknown = QStringLiteral("Désolé, Utilisateur inconnu.");
const QString kInvalid = QStringLiteral("Désolé, Rôle demandé invalide.");
// This text carries a blank line between the short sentence and its detail, and both "\n" count in
// the comparison.
const QString kRefused = QStringLiteral(
    "Désolé, Accès refusé à cette partie\n\nVous n'etes pas autorisés à utiliser cette partie du Logiciel");
} // namespace

// The tests share the one AppContext of the process, so a value set by one test is still there
// when the next begins. init() therefore resets the session and picks French before each test. The
// role tests put a user record into the context and compare the pair user_allowed() returns, a
// flag and a message. The last test replaces the event and the version in a loop while a pool
// thread reads them back, and counts reads that match neither written value.
class tst_appcontext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The language is
    // set by hand because texts() leaves the shared context in English.
    void init()
    {
        AppContext &c = AppContext::instance();
        c.reset();
        c.set_language("fr");
    }

    // The version is written through one reference and read through the other, so two separate
    // objects would fail even before their addresses are considered.
    void oneInstance()
    {
        AppContext &a = AppContext::instance();
        a.set_app_version("1.46.0.0");
        AppContext &b = AppContext::instance();
        QCOMPARE(&a, &b);
        QCOMPARE(b.app_version(), QStringLiteral("1.46.0.0"));
        // The order matters as much as the names: the list runs from the lowest role to the
        // highest, the same order as the ranking in the role table below.
        QCOMPARE(AppContext::USER_ROLE(), (QStringList{"VIEWER", "USER", "SCANNER", "SUPERVISOR", "ADMIN",
                                                       "ADMINPLUS", "SUPERADMIN", "ZYV"}));
    }

    // Builds 64 rows from the 8 by 8 pairs and 7 rows for names outside the ranking.
    void everyRoleAgainstEveryRequiredRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("required");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("message");
        // Ranking written out here, not read from the code under test.
        const QStringList ranking = {"VIEWER", "USER",      "SCANNER",    "SUPERVISOR",
                                     "ADMIN",  "ADMINPLUS", "SUPERADMIN", "ZYV"};
        // u is the place of the user's role and r that of the required one; access is granted when
        // r <= u. SCANNER (2) needing USER (1) is allowed with an empty message, while SCANNER
        // needing ADMIN (4) gets kRefused. Equal places are allowed.
        for (int u = 0; u < ranking.size(); ++u)
            for (int r = 0; r < ranking.size(); ++r)
                QTest::addRow("%s needs %s", qPrintable(ranking[u]), qPrintable(ranking[r]))
                    << ranking[u] << ranking[r] << (r <= u) << (r <= u ? QString() : kRefused);
        // From here the user's role is valid and the required one is not, so the answer is
        // kInvalid. Even ZYV, the highest role, gets no access through a name the ranking lacks.
        QTest::newRow("empty required") << "ADMIN"
                                        << "" << false << kInvalid;
        QTest::newRow("unknown required") << "ZYV"
                                          << "BOSS" << false << kInvalid;
        QTest::newRow("lower-case required") << "ZYV"
                                             << "admin" << false << kInvalid;
        // Role names match exactly: another case or a trailing blank makes the role unknown rather
        // than lower in rank.
        QTest::newRow("mixed-case role") << "Admin"
                                         << "VIEWER" << false << kUnknown;
        QTest::newRow("lower-case role") << "zyv"
                                         << "VIEWER" << false << kUnknown;
        // Both names are the same and both are unknown. The expected kUnknown fixes the order of
        // the checks: the user's role is judged before the required one, and equal text alone
        // grants nothing.
        QTest::newRow("unknown role, unknown required") << "BOSS"
                                                        << "BOSS" << false << kUnknown;
        QTest::newRow("blank-padded role") << "ADMIN "
                                           << "VIEWER" << false << kUnknown;
    }

    void everyRoleAgainstEveryRequiredRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, required);
        QFETCH(bool, allowed);
        QFETCH(QString, message);
        // The braces become a JSON object with two members. The role is converted because the JSON
        // library stores std::string, not QString.
        AppContext::instance().set_current_user({{"firstname", "Ana"}, {"userrole", role.toStdString()}});
        // One call supplies both halves, so the flag and the message checked below belong to the
        // same decision.
        const auto answer = AppContext::instance().user_allowed(required);
        QCOMPARE(answer.first, allowed);
        QCOMPARE(answer.second, message);
    }

    void usersThatCannotBeRanked_data()
    {
        // The empty text stands for a null value and is turned into one by the test, since parsing
        // "" as JSON would throw.
        QTest::addColumn<QString>("user"); // JSON text, "" for no value
        QTest::addColumn<QString>("message");
        QTest::newRow("no user") << "" << kNotConnected;
        // An object without members counts as nobody connected, just like null. With one member,
        // as in the next row, the record is a user whose role is missing.
        QTest::newRow("empty record") << "{}" << kNotConnected;
        QTest::newRow("no role") << R"({"firstname":"Ana"})" << kUnknown;
        // The key exists here but holds no text. The role has to be checked for its type first,
        // because asking the JSON library for a string from null or a number throws.
        QTest::newRow("null role") << R"({"userrole":null})" << kUnknown;
        QTest::newRow("number role") << R"({"userrole":4})" << kUnknown;
    }

    void usersThatCannotBeRanked()
    {
        QFETCH(QString, user);
        QFETCH(QString, message);
        AppContext::instance().set_current_user(user.isEmpty() ? ordered_json()
                                                               : ordered_json::parse(user.toStdString()));
        // A valid low role, the highest one, an empty one and an unknown one must all give the
        // same message: a problem with the user comes before any problem with the required role.
        for (const QString &required : {QString("VIEWER"), QString("ZYV"), QString(), QString("BOSS")}) {
            const auto answer = AppContext::instance().user_allowed(required);
            QCOMPARE(answer.first, false);
            QCOMPARE(answer.second, message);
        }
    }

    // Fills the session with values that differ from the cleared state, then checks what reset()
    // clears and what it keeps.
    void resetEmptiesTheSessionOnly()
    {
        AppContext &c = AppContext::instance();
        c.set_app_version("9.9");
        c.set_current_user({{"userrole", "ADMIN"}});
        c.set_current_event({{"event", "E1"}});
        c.set_user_events({{"E1", "E1"}});
        c.set_isMainUser(true);
        c.reset();
        // User and event go back to null, while the event list and the cache go back to empty
        // objects. The two states are not interchangeable: a null value and {} compare as
        // different.
        QVERIFY(c.current_user().is_null());
        QVERIFY(c.current_event().is_null());
        QCOMPARE(c.user_events(), ordered_json::object());
        QCOMPARE(c.isMainUser(), false);
        QCOMPARE(c.cache(), ordered_json::object());
        // The version and the role list belong to the program, not to the session, and outlive the
        // reset.
        QCOMPARE(c.app_version(), QStringLiteral("9.9"));
        QCOMPARE(c.USER_ROLE().size(), 8);
        QCOMPARE(c.user_allowed("VIEWER").second, kNotConnected);
    }

    // Covers the text tables on their own first, then through the context, whose language is set
    // separately from that of the local object.
    void texts()
    {
        Localization l;
        QCOMPARE(l.current_language, QStringLiteral("fr"));
        QCOMPARE(l.tr("button.close"), QStringLiteral("Fermer"));
        QCOMPARE(l.tr("event.title"), QStringLiteral("Événement"));
        // An unknown key comes back unchanged, so a missing text shows up as its key instead of as
        // a blank.
        QCOMPARE(l.tr("no.such.key"), QStringLiteral("no.such.key"));
        l.set_language("en");
        QCOMPARE(l.tr("button.close"), QStringLiteral("Close"));
        QCOMPARE(l.tr("popup.sun.title"), QStringLiteral("Subsolar Point"));
        QCOMPARE(l.tr("no.such.key"), QStringLiteral("no.such.key"));
        // No table serves "de", so even a key known in French and English falls back to the key
        // itself, not to another language.
        l.set_language("de");
        QCOMPARE(l.tr("button.close"), QStringLiteral("button.close"));
        // Adding a text means adding it to each language table and raising this number; a text
        // added to one table alone fails here.
        for (const auto &table : Localization::LANGUAGES())
            QCOMPARE(table.size(), 7);

        AppContext &c = AppContext::instance();
        QCOMPARE(c.tr("home.title"), QStringLiteral("Accueil"));
        c.set_language("en");
        QCOMPARE(c.tr("home.title"), QStringLiteral("Home"));
    }

    void poolThreadsSeeWholeValues()
    {
        AppContext &c = AppContext::instance();
        // The two records differ in member count, in code and in text length, so a value mixed
        // from both equals neither a nor b.
        const ordered_json a = {{"event", "AAAA"}, {"eventname", std::string(200, 'a')}};
        const ordered_json b = {{"event", "BBBB"}, {"eventname", std::string(300, 'b')}, {"ekey", 7}};
        c.set_current_event(a);
        c.set_app_version("1.0");
        // These counters and both records are locals that the pool thread reaches by reference.
        // They must outlive it, so a QVERIFY or QCOMPARE, which returns on failure, must not be
        // put between the start of the reader and waitForFinished().
        QAtomicInt stop(0);
        QAtomicInt torn(0);
        QAtomicInt reads(0);
        QFuture<void> reader = QtConcurrent::run([&] {
            while (!stop.loadAcquire()) {
                // The value is taken once per round and then compared twice. Calling
                // current_event() in each comparison could see a replacement in between and report
                // a torn read that never happened.
                const ordered_json e = c.current_event();
                if (e != a && e != b)
                    torn.fetchAndAddRelaxed(1);
                // The event and the version are judged separately, since they are set by two calls
                // and a reader may meet the new event with the old version.
                const QString v = c.app_version();
                if (v != "1.0" && v != "2.0.0.0-long-version-text")
                    torn.fetchAndAddRelaxed(1);
                reads.fetchAndAddRelaxed(1);
            }
        });
        // Runs at least 20000 rounds and goes on until 1000 reads have happened, so a reader that
        // starts late still overlaps with the writes. Round 0 writes b and the long version, round
        // 1 writes a and "1.0", and so on.
        for (int i = 0; i < 20000 || reads.loadAcquire() < 1000; ++i) {
            c.set_current_event(i % 2 ? a : b);
            c.set_app_version(i % 2 ? "1.0" : "2.0.0.0-long-version-text");
        }
        // The release store pairs with the acquire load in the reader's loop condition, which ends
        // after its current round.
        stop.storeRelease(1);
        reader.waitForFinished();
        QVERIFY(reads.loadAcquire() > 0);
        QCOMPARE(torn.loadAcquire(), 0);
    }
};

// Runs the tests under a QCoreApplication without a GUI. The .moc include that follows is needed
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(tst_appcontext)
#include "tst_appcontext.moc"
