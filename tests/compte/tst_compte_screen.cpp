// The account window: construction, the administrator code, the
// registration, the password change, the rewrite of clear values, database
// failures, "Ouvrir" and "Quitter".
#include "common/StdoutCapture.h"
#include "compte_fixture.h"
#include "screens/COMPTE_M/AccountRules.h"
#include "screens/COMPTE_M/COMPTE.h"
#include "ui/screenshot.h"

#include <QFile>
#include <QRegularExpression>

#include <ctime>

using namespace compte_fixture;

namespace
{

// The expected texts are compared as whole strings, so trailing blanks, line breaks and spelling
// must match what the window shows, character for character.
const QString kTitle = QStringLiteral("Tamvero Zyv");
const QString kUnlocked = QStringLiteral("Félicitations ...\nBienvenue Administrateur !!!");
const QString kCodeRefused = QStringLiteral("Désolé ...\nMot de passe Admin non valide");
const QString kSaved =
    QStringLiteral("RAPPORT ACTION\n\nFélicitations ...\nEnregistrement effectué avec succes !!! ");
const QString kBadType = QStringLiteral("Désolé ...\nImpossible d'enregistrer car Type de Compte invalide");
const QString kShort8 =
    QStringLiteral("Désolé ...\nImpossible d'enregistrer. Mot de passe invalide.\nChoisissez un "
                   "autre mot de passe d'au moins 8 caracteres !!! ");
const QString kConfirm8 = QStringLiteral("Désolé ...\nImpossible d'enregistrer. Conformation de mot de passe "
                                         "incorrecte. Re-Vérifiez votre mot de passe. ");
const QString kLetters =
    QStringLiteral("Désolé ...\nImpossible d'enregistrer. Mot de passe invalide.\nChoisissez "
                   "un mot de passe composé de chiffres et lettres !!! ");
// Stands before the answers of the password change, so kLetters can serve both actions: bare for a
// registration, prefixed for a change. kSaved carries the same heading in its own text, and
// database errors come without it.
const QString kReport = QStringLiteral("RAPPORT ACTION\n\n");
const QString kOldRefused =
    QStringLiteral("Désolé ...\nImpossible d'enregistrer. Mot de passe invalide. Action non autorisée ");
const QString kConfirm6 =
    QStringLiteral("Désolé ...\nImpossible d'enregistrer. Echec de confirmation du nouveau mot de passe");
const QString kShort6 =
    QStringLiteral("Désolé ...\nImpossible d'enregistrer. Mot de passe invalide.\nChoisissez un "
                   "autre mot de passe d'au moins 6 caracteres !!! ");
const QString kNotNeeded = QStringLiteral("Désolé ...\nAction non necessaire !!! ");
const QString kChanged =
    QStringLiteral("Félicitations ...\nNouveau Mot de Passe enregistré avec succes !!! ");

// One password for each account type, all different, so a match tells which account it came from.
// They mix letters, blanks and a digit and are 12 characters long, so a refusal cannot come from
// the length or character rules.
const QString kAgent = QStringLiteral("Agent pass 1");
const QString kAdmin = QStringLiteral("Admin pass 2");
const QString kAutre = QStringLiteral("Autre pass 3");

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (QWidget *w : widgets)
        out << w->objectName();
    return out;
}

// Kept in the order registrationWidgets() returns; construction() compares that list as it stands,
// and a sorted copy with the hidden widgets. A widget added to the registration form belongs here
// at the same place.
const QStringList kSeventeen{"CompteType",
                             "label_type_compte",
                             "prenom",
                             "label_prenom",
                             "nom",
                             "label_nom",
                             "email",
                             "label_email",
                             "phone",
                             "label_phone",
                             "label_phone_exemple",
                             "password",
                             "label_mot_passe",
                             "confirmer_password",
                             "label_confirmer_mot_passe",
                             "voir_password",
                             "enregistrer"};

// Lists the widgets that were hidden explicitly. isHidden() is used because isVisible() would be
// false for every child while the window itself is not shown. Sorting makes the result independent
// of the order in which the children were created.
QStringList hiddenUnder(QWidget *root)
{
    QStringList out;
    // A page's parent is the tab widget's inner stack and its grandparent the QTabWidget, hence
    // the two steps up. Unnamed widgets and Qt's own "qt_" children are left out too, as they are
    // not part of the form.
    for (QWidget *w : root->findChildren<QWidget *>())
        // The tab widget hides its pages itself.
        if (w->isHidden() &&
            !qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr) &&
            !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            out << w->objectName();
    out.sort();
    return out;
}

// Goes through the real code check, so it needs a Home whose store holds kCode. The box it causes
// is cleared, and callers count their own calls from zero. A failed comparison leaves this helper
// only; the calling test goes on.
void unlock(COMPTE &w, RecordingPrompter &prompter)
{
    w.ui.codeadmin->setText(kCode);
    w.f_valider();
    QCOMPARE(prompter.last().text, kUnlocked);
    prompter.clear();
}

// Declare it before the Home and the window whose times should be read in that zone, so that it is
// destroyed after them. An unset TZ is put back as unset, not as empty.
class TimeZone
{
public:
    // tzset() makes the C library take up the new value; changing the environment alone need not
    // reach its cached zone.
    explicit TimeZone(const char *tz) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

bool referenceVerifies(const QString &record, const QString &password)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(ZYV_SOURCE_DIR "/tests/compte/argon2_check.py")});
    p.write(record.toLatin1() + '\n' + password.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // A nonzero exit can mean a refused password or a script that failed to run; what it printed
    // tells the two apart in the log.
    if (p.exitCode() != 0)
        qWarning() << p.readAllStandardError() << p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class tst_compte_screen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction()
    {
        // This order matters in every test here: Home redirects APPDATA before the window opens
        // its database, and the prompter must be in place because the constructor itself can raise
        // a box. Destruction runs the other way, so the window goes before its database folder.
        Home home;
        ScopedRecordingPrompter prompter;
        COMPTE w;
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(!w.isVisible());
        QCOMPARE(w.objectName(), QStringLiteral("COMPTE"));
        QCOMPARE(w.width(), 823);
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(w.height() >= 488);

        // Only the copy is sorted, to match hiddenUnder(); the next check needs the original
        // order.
        QStringList expected = kSeventeen;
        expected.sort();
        QCOMPARE(hiddenUnder(w.ui.central_widget), expected);
        QCOMPARE(names(w.registrationWidgets()), kSeventeen);

        QStringList entries;
        for (int i = 0; i < w.ui.CompteType->count(); ++i)
            entries << w.ui.CompteType->itemText(i);
        QCOMPARE(entries, (QStringList{"---", "ADMIN", "AGENT", "AUTRE"}));
        QCOMPARE(w.ui.CompteType->currentText(), QStringLiteral("---"));
        QVERIFY(w.conn.isOpen());
        QCOMPARE(w.conn.databaseName(), w.settings.database);
    }

    // Nothing clipped or overlapping, locked and unlocked, on either page.
    void layoutFitsEveryState()
    {
        Home home;
        ScopedRecordingPrompter prompter;
        COMPTE w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Checks both tab pages in the present lock state. A failed check ends the lambda, not the
        // test method, so the second state is still examined.
        auto check = [&](const QString &state) {
            for (int page = 0; page < 2; ++page) {
                w.ui.tabWidget->setCurrentIndex(page);
                // Switching pages only posts the layout work; the geometry read below is settled
                // once the events have been processed.
                QApplication::processEvents();
                saveScreenshot(&w, QStringLiteral("compte_%1_%2").arg(state).arg(page));
                QWidget *tab = w.ui.tabWidget->currentWidget();
                QList<QWidget *> shown;
                // geometry() is relative to the parent, so it can be compared with the page's
                // rectangle and with its siblings for direct children only.
                for (QWidget *c : tab->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                    if (c->isVisible())
                        shown << c;
                for (QWidget *c : shown) {
                    const QString where = state + " " + c->objectName();
                    QVERIFY2(tab->rect().contains(c->geometry()), qPrintable(where));
                    // A squeezed widget falls below both of its hints.
                    const int needed = qMin(c->sizeHint().height(), c->minimumSizeHint().height());
                    // With hints of 30 and 24 pixels, a height of 26 passes and one of 20 fails.
                    QVERIFY2(c->height() >= needed,
                             qPrintable(where + QString(" %1 < %2").arg(c->height()).arg(needed)));
                    // A widget intersects itself, hence the exception for other == c.
                    for (QWidget *other : shown)
                        QVERIFY2(other == c || !other->geometry().intersects(c->geometry()),
                                 qPrintable(where + " / " + other->objectName()));
                }
            }
        };
        QVERIFY(!w.ui.photo_label->geometry().intersects(w.ui.btn_changer_photo->geometry()));
        QVERIFY(w.ui.profile_header_widget->rect().contains(w.ui.btn_changer_photo->geometry()));
        check("locked");
        unlock(w, prompter);
        check("unlocked");
    }

    void valider_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("storeState"); // 0 code, 1 empty entry, 2 absent, 3 failing
        QTest::addColumn<bool>("unlocks");
        QTest::newRow("the code") << kCode << 0 << true;
        QTest::newRow("blank before") << " " + kCode << 0 << false;
        QTest::newRow("blank after") << kCode + " " << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        // With an empty or absent entry, empty input would equal the configured code if the two
        // were simply compared, so both rows expect a refusal.
        QTest::newRow("empty entry, empty typed") << "" << 1 << false;
        QTest::newRow("absent entry, empty typed") << "" << 2 << false;
        QTest::newRow("failing store") << kCode << 3 << false;
        QTest::newRow("ADMIN password") << kAdmin << 0 << true;
        // An ADMIN account's password opens the form by itself, without a code in the store; the
        // AGENT and AUTRE rows show that this goes by account type.
        QTest::newRow("ADMIN password, no code configured") << kAdmin << 2 << true;
        QTest::newRow("AGENT password") << kAgent << 0 << false;
        QTest::newRow("AUTRE password") << kAutre << 0 << false;
    }
    void valider()
    {
        QFETCH(QString, typed);
        QFETCH(int, storeState);
        QFETCH(bool, unlocks);
        Home home;
        // The three accounts are present in every row, so the rows differ only in what is typed
        // and in the state of the store.
        home.addAccount("AGENT", kAgent);
        home.addAccount("ADMIN", kAdmin);
        home.addAccount("AUTRE", kAutre);
        if (storeState == 1)
            home.store->set(kService, kCodeKey, QString());
        else if (storeState == 2)
            home.store->remove(kService, kCodeKey);
        else if (storeState == 3)
            home.store->setFailing(true);
        ScopedRecordingPrompter prompter;
        COMPTE w;
        // The store works again before the click, yet the "failing store" row still expects a
        // refusal: the code has to be read while the window is being built, not at the click.
        home.store->setFailing(false);
        w.ui.codeadmin->setText(typed);
        w.ui.valider->click();

        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QCOMPARE(prompter.last().title, kTitle);
        QCOMPARE(prompter.last().text, unlocks ? kUnlocked : kCodeRefused);
        QCOMPARE(w.ui.codeadmin->text(), typed);
        // Hidden must be the opposite of unlocked, so this one comparison covers both outcomes;
        // the code field, its label and its button below go the other way.
        for (QWidget *r : w.registrationWidgets())
            QVERIFY2(r->isHidden() != unlocks, qPrintable(r->objectName()));
        // The casts give the braced list one element type; the loop could not deduce it from
        // different widget pointers.
        for (QWidget *c :
             {(QWidget *)w.ui.codeadmin, (QWidget *)w.ui.label_code_admin, (QWidget *)w.ui.valider})
            QCOMPARE(c->isHidden(), unlocks);
    }

    void enregistrer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("text");
        // The type is an index into the list checked in construction(): 0 is "---", 1 ADMIN, 2
        // AGENT, 3 AUTRE. The password here is also too short and differs from its confirmation,
        // so the answer proves that the type is tested first.
        QTest::newRow("no type, before any password test") << 0 << "x"
                                                           << "y" << kBadType;
        QTest::newRow("7 characters") << 2 << "abc12,x"
                                      << "abc12,x" << kShort8;
        QTest::newRow("8 characters") << 2 << "abc12,xy"
                                      << "abc12,xy" << kSaved;
        // In UTF-16 units this text has length 8 and would pass; counted in code points it has 7
        // and is refused.
        QTest::newRow("emoji counts one: 7") << 1 << "abcdef😀"
                                             << "abcdef😀" << kShort8;
        // There is no digit here, but the emoji is not a letter, so the letters-only rule does not
        // apply.
        QTest::newRow("emoji counts one: 8") << 1 << "abcdefg😀"
                                             << "abcdefg😀" << kSaved;
        // Five characters and a differing confirmation: the length answer must win.
        QTest::newRow("length before confirmation") << 2 << "ab1,c"
                                                    << "zz" << kShort8;
        QTest::newRow("confirmation differs") << 2 << "abcd1234"
                                              << "abcd1235" << kConfirm8;
        QTest::newRow("letters only, accents") << 3 << "éèàçùâêîô"
                                               << "éèàçùâêîô" << kLetters;
        QTest::newRow("digits only") << 3 << "12345678"
                                     << "12345678" << kLetters;
        // The blank alone keeps the text from being letters only, which is enough; no digit is
        // demanded.
        QTest::newRow("blank, no digit") << 3 << "abcd efgh"
                                         << "abcd efgh" << kSaved;
        QTest::newRow("punctuation, no digit") << 3 << "abcd,efgh"
                                               << "abcd,efgh" << kSaved;
        // Twelve characters, so not too short: a password already in use gets the same answer as a
        // short one. The account holding it is an AGENT while this row registers an ADMIN, so the
        // test for use spans the types.
        QTest::newRow("password of an account") << 1 << kAgent << kAgent << kShort8;
        QTest::newRow("password kept in clear") << 1 << "Clair pass 9"
                                                << "Clair pass 9" << kShort8;
    }
    void enregistrer()
    {
        QFETCH(int, type);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, text);
        Home home;
        home.addAccount("AGENT", kAgent);
        // Stored in clear on purpose: a password must count as in use whether its row began as a
        // record or as plain text.
        home.addAccount("AUTRE", "Clair pass 9", true);
        ScopedRecordingPrompter prompter;
        COMPTE w;
        unlock(w, prompter);
        w.ui.CompteType->setCurrentIndex(type);
        w.ui.password->setText(password);
        w.ui.confirmer_password->setText(confirmation);
        w.ui.enregistrer->click();
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QCOMPARE(prompter.last().title, kTitle);
        QCOMPARE(prompter.last().text, text);
        // Home starts with two accounts, so a third row may appear only with the success text.
        QCOMPARE(home.rows().size(), text == kSaved ? 3 : 2);
        // The typed password stays in its field after a refusal and after a success alike.
        QCOMPARE(w.ui.password->text(), password);
    }

    void registrationRowReadBack_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<qint64>("shift");
        QTest::newRow("UTC") << QByteArray("UTC0") << qint64(0);
        // The row's text is the UTC time 10:00:00, and the stamp reads that text as local time.
        // One hour ahead of UTC, 10:00 local is 09:00 UTC, so the stamp lies 3600 seconds before
        // the clock.
        QTest::newRow("UTC+1") << QByteArray("UTC-1") << qint64(-3600);
    }
    void registrationRowReadBack()
    {
        QFETCH(QByteArray, tz);
        QFETCH(qint64, shift);
        TimeZone zone(tz.constData());
        Home home;
        ScopedRecordingPrompter prompter;
        COMPTE w;
        const QDateTime at(QDate(2025, 6, 1), QTime(10, 0, 0), Qt::UTC);
        // A fixed clock makes dateadd and the stamp exact values. The lambda copies the time, so
        // it does not depend on this scope.
        w.local_accounts->clock = [at] { return at; };
        unlock(w, prompter);
        // Pasted into the SQL, this name would end the statement and drop the table; reading it
        // back unchanged shows that it travelled as a bound value.
        const QString hostile = QStringLiteral("x'); DROP TABLE tableuser;--");
        w.ui.CompteType->setCurrentText("AGENT");
        w.ui.nom->setText(hostile);
        w.ui.prenom->setText(QStringLiteral("Zoé"));
        w.ui.phone->setText(QStringLiteral("+33 6 00 00 00 00"));
        const QString pw = QStringLiteral("Mon passe 1");
        w.ui.password->setText(pw);
        w.ui.confirmer_password->setText(pw);
        w.f_enregistrer();
        QCOMPARE(prompter.last().text, kSaved);

        const auto rows = home.rows();
        QCOMPARE(rows.size(), 1);
        const StoredRow &r = rows.first();
        QCOMPARE(r.type, QStringLiteral("AGENT"));
        QCOMPARE(r.nom, hostile);
        QCOMPARE(r.prenom, QStringLiteral("Zoé"));
        // The empty field is stored as an empty text, not NULL.
        QCOMPARE(r.email, QString());
        QCOMPARE(r.emailType, QStringLiteral("text"));
        QCOMPARE(r.phone, QStringLiteral("+33 6 00 00 00 00"));
        const QString record = r.password.toString();
        QVERIFY2(record.startsWith("$argon2id$v=19$m=19456,t=2,p=1$"), qPrintable(record));
        QVERIFY(referenceVerifies(record, pw));
        QCOMPARE(r.dateadd, QStringLiteral("01/06/2025 10:00:00"));
        QCOMPARE(r.datetimestamp.toLongLong(), at.toSecsSinceEpoch() + shift);

        // A second press: the password is now in use.
        prompter.clear();
        // The fields were not emptied, so the same values are sent again, and the row just written
        // makes the password a used one.
        w.f_enregistrer();
        QCOMPARE(prompter.last().text, kShort8);
        QCOMPARE(home.rows().size(), 1);
        QCOMPARE(w.ui.nom->text(), hostile);
    }

    void registrationUsesTheRealClock()
    {
        Home home;
        ScopedRecordingPrompter prompter;
        COMPTE w;
        unlock(w, prompter);
        w.ui.CompteType->setCurrentText("ADMIN");
        w.ui.password->setText("Horloge 12");
        w.ui.confirmer_password->setText("Horloge 12");
        const QDateTime before = QDateTime::currentDateTimeUtc();
        w.f_enregistrer();
        QCOMPARE(prompter.last().text, kSaved);
        QDateTime stored = QDateTime::fromString(home.rows().first().dateadd, "dd/MM/yyyy HH:mm:ss");
        // dateadd is UTC text but fromString() labels it local; this corrects the label without
        // moving the hour.
        stored.setTimeSpec(Qt::UTC);
        // The stored text has whole seconds and may fall just before the first reading, hence the
        // absolute value. The minute of tolerance covers the time spent hashing.
        QVERIFY(qAbs(stored.secsTo(before)) < 60);
    }

    // The readers give (id, password) in id order, never the code.
    void passwordReaders()
    {
        Home home;
        home.addAccount("AGENT", kAgent);
        home.addAccount("ADMIN", kAdmin);
        // A row with a NULL password, to show that the readers return it as a missing value
        // instead of leaving it out.
        home.exec("INSERT INTO tableuser (type_compte, password) VALUES ('ADMIN', NULL)");
        home.addAccount("AUTRE", kAutre);
        ScopedRecordingPrompter prompter;
        COMPTE w;
        const auto admins = w.get_password_admin();
        QCOMPARE(admins.size(), size_t(2));
        // The rows get ids 1 to 4 in the order of insertion, so the two ADMIN rows are 2 and 3.
        QCOMPARE(admins[0].id, 2);
        QVERIFY(accounts::verify(admins[0].password, kAdmin));
        QCOMPARE(admins[1].id, 3);
        QVERIFY(!admins[1].password);
        const auto all = w.get_password_all();
        QCOMPARE(all.size(), size_t(4));
        for (size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].id, qint64(i + 1));
            QVERIFY(!all[i].password || !all[i].password->contains(kCode));
        }
    }

    void changer_data()
    {
        QTest::addColumn<QString>("oldpw");
        QTest::addColumn<QString>("newpw");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown old password") << "nope"
                                              << "abc,12"
                                              << "abc,12" << kOldRefused;
        // Once accounts exist the administrator code does not stand in for an old password;
        // changerOnAnEmptyTable() has the other case.
        QTest::newRow("the code alone, accounts exist") << kCode << "abc,12"
                                                        << "abc,12" << kOldRefused;
        QTest::newRow("old refused before confirmation") << "nope"
                                                         << "a"
                                                         << "b" << kOldRefused;
        QTest::newRow("confirmation differs") << kAgent << "abcd,123"
                                              << "abcd,124" << kConfirm6;
        // Three characters and a differing confirmation: here the confirmation answer wins, the
        // reverse of the order at registration.
        QTest::newRow("confirmation before length") << kAgent << "ab1"
                                                    << "xy2" << kConfirm6;
        QTest::newRow("5 characters") << kAgent << "ab1,c"
                                      << "ab1,c" << kShort6;
        // Six characters are enough for a change, whereas a registration asks for eight.
        QTest::newRow("6 characters") << kAgent << "ab1,cd"
                                      << "ab1,cd" << kChanged;
        // A new password that is in use, even by the same account, gets the answer for a short
        // one.
        QTest::newRow("own password") << kAgent << kAgent << kAgent << kShort6;
        QTest::newRow("another account's password") << kAgent << kAdmin << kAdmin << kShort6;
        // Four digits break both the length rule and the digits-only rule; the length answer must
        // come first.
        QTest::newRow("the code as new password") << kAgent << kCode << kCode << kShort6;
        QTest::newRow("letters only") << kAgent << "abcdéfgh"
                                      << "abcdéfgh" << kLetters;
        QTest::newRow("digits only") << kAgent << "123456"
                                     << "123456" << kLetters;
    }
    void changer()
    {
        QFETCH(QString, oldpw);
        QFETCH(QString, newpw);
        QFETCH(QString, confirmation);
        QFETCH(QString, text);
        Home home;
        home.addAccount("AGENT", kAgent);
        home.addAccount("ADMIN", kAdmin);
        home.addAccount("AUTRE", kAutre);
        // May be read before the window opens, because these accounts already hold records and the
        // opening rewrites clear values only.
        const auto before = home.rows();
        ScopedRecordingPrompter prompter;
        COMPTE w;
        const QDateTime at(QDate(2025, 7, 14), QTime(12, 30, 5), Qt::UTC);
        w.local_accounts->clock = [at] { return at; };
        w.ui.oldpassword->setText(oldpw);
        w.ui.newpassword->setText(newpw);
        w.ui.confirmer_newpassword->setText(confirmation);
        w.ui.changer->click();
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QCOMPARE(prompter.last().title, kTitle);
        QCOMPARE(prompter.last().text, kReport + text);

        const auto after = home.rows();
        QCOMPARE(after.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // kAgent belongs to the first row, so that row alone may change, and only when the
            // success text is expected.
            const bool changed = text == kChanged && i == 0;
            QCOMPARE(after[i].password != before[i].password, changed);
            // A change moves dateadd to the clock's time, while datetimestamp below must keep its
            // value even in the changed row.
            QCOMPARE(after[i].dateadd, changed ? QStringLiteral("14/07/2025 12:30:05") : before[i].dateadd);
            QCOMPARE(after[i].datetimestamp, before[i].datetimestamp);
            QCOMPARE(after[i].nom, before[i].nom);
            QCOMPARE(after[i].type, before[i].type);
        }
        if (text == kChanged) {
            QVERIFY(accounts::verify(after[0].password.toString(), newpw));
            // The old password must stop working, not merely be joined by the new one.
            QVERIFY(!accounts::verify(after[0].password.toString(), kAgent));
        }
    }

    // Without accounts there is no password to replace: the code as old password is recognised but
    // answered with "not necessary", any other text is refused, and no row is created in either
    // case.
    void changerOnAnEmptyTable()
    {
        Home home;
        ScopedRecordingPrompter prompter;
        COMPTE w;
        w.ui.newpassword->setText("abc,123");
        w.ui.confirmer_newpassword->setText("abc,123");
        w.ui.oldpassword->setText(kCode);
        w.f_changer();
        QCOMPARE(prompter.last().text, kReport + kNotNeeded);
        w.ui.oldpassword->setText("autre");
        w.f_changer();
        QCOMPARE(prompter.last().text, kReport + kOldRefused);
        QCOMPARE(prompter.calls.size(), 2);
        QVERIFY(home.rows().isEmpty());
    }

    // Two rows of one password, written before passwords were unique: only
    // the first changes.
    void changerChangesOneRowOnly()
    {
        Home home;
        home.addAccount("AGENT", "Double 123", true);
        home.addAccount("AGENT", "Double 123", true);
        ScopedRecordingPrompter prompter;
        COMPTE w;
        // Read after the window opened, unlike in changer(): the opening turns the two clear
        // values into records, and an earlier copy of the second row would differ for that reason
        // alone.
        const auto before = home.rows();
        w.ui.oldpassword->setText("Double 123");
        w.ui.newpassword->setText("Unique 456");
        w.ui.confirmer_newpassword->setText("Unique 456");
        w.f_changer();
        QCOMPARE(prompter.last().text, kReport + kChanged);
        const auto after = home.rows();
        QVERIFY(accounts::verify(after[0].password.toString(), "Unique 456"));
        // Comparing the stored value itself, and not just verifying it, shows that the second row
        // was not even hashed again.
        QCOMPARE(after[1].password, before[1].password);
        QVERIFY(accounts::verify(after[1].password.toString(), "Double 123"));
    }

    void clearValuesAreRewrittenAtOpening()
    {
        Home home;
        const QStringList clear{"Premier clair 1", "Deuxième clair 2", "Troisième clair 3"};
        home.addAccount("ADMIN", clear[0], true, "02/02/2022 02:02:02", 1643767322);
        home.addAccount("AGENT", clear[1], true);
        home.addAccount("AUTRE", clear[2], true);
        home.exec("INSERT INTO tableuser (type_compte, password) VALUES ('AGENT', NULL)");
        // The clear texts must be found in the raw file first; otherwise their absence at the end
        // would prove nothing.
        QByteArray bytes = testsupport::readFile(home.dbFile());
        for (const QString &c : clear)
            QVERIFY(bytes.contains(c.toUtf8()));
        {
            // The window lives in a block of its own, so it is destroyed before the rows and the
            // file are read again.
            ScopedRecordingPrompter prompter;
            COMPTE w;
            QVERIFY(prompter.calls.isEmpty());
        }
        const auto rows = home.rows();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(accounts::isRecord(rows[i].password.toString()));
            QVERIFY(accounts::verify(rows[i].password.toString(), clear[i]));
        }
        // The rewrite replaces the password only: the date and the stamp given to this account
        // stay as they were, and the NULL password below stays NULL instead of becoming a record
        // of an empty text.
        QCOMPARE(rows[0].dateadd, QStringLiteral("02/02/2022 02:02:02"));
        QCOMPARE(rows[0].datetimestamp.toLongLong(), 1643767322);
        QVERIFY(rows[3].password.isNull());
        // SQLite can leave replaced text in unused parts of its pages, where no query shows it, so
        // the whole file is searched.
        bytes = testsupport::readFile(home.dbFile());
        for (const QString &c : clear)
            QVERIFY2(!bytes.contains(c.toUtf8()), qPrintable(c));
    }

    void readOnlyFile()
    {
        Home home;
        // A clear value gives the opening something to rewrite; with a record in place nothing
        // would need the write that has to fail here.
        home.addAccount("ADMIN", "Clair admin 1", true);
        if (!home.setReadOnly(true))
            QSKIP("the file cannot be made read-only here");
        ScopedRecordingPrompter prompter;
        COMPTE w; // the window opens
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QVERIFY(prompter.last().text.startsWith("Désolé ...\n"));
        QVERIFY(prompter.last().text.contains("readonly"));
        prompter.clear();
        // Nothing compared while the rewrite fails: the action ends with the box.
        w.ui.codeadmin->setText("Clair admin 1");
        // The password typed is the right one for an ADMIN account, yet the form must stay locked,
        // because the failed rewrite ends the action before the comparison.
        w.f_valider();
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QVERIFY(prompter.last().text.startsWith("Désolé ...\n"));
        QVERIFY(prompter.last().text.contains("readonly"));
        QVERIFY(w.ui.enregistrer->isHidden());
        home.setReadOnly(false);
        // The failed rewrites must have left the clear value whole.
        QCOMPARE(home.rows().first().password.toString(), QStringLiteral("Clair admin 1"));
    }

    void readOnlyFileRefusesWrites()
    {
        Home home;
        home.addAccount("AGENT", kAgent);
        ScopedRecordingPrompter prompter;
        COMPTE w;
        unlock(w, prompter);
        // Comes after the opening and the unlocking, unlike in readOnlyFile(), so that the failure
        // strikes the writes of the two actions below and not the start of the window.
        if (!home.setReadOnly(true))
            QSKIP("the file cannot be made read-only here");
        w.ui.CompteType->setCurrentText("AGENT");
        w.ui.password->setText("Nouveau 123");
        w.ui.confirmer_password->setText("Nouveau 123");
        w.f_enregistrer();
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QVERIFY(prompter.last().text.startsWith("Désolé ...\n"));
        QVERIFY(!prompter.last().text.contains("Félicitations"));
        // Cleared between the actions, so the single "about" is checked for each of them
        // separately.
        prompter.clear();
        w.ui.oldpassword->setText(kAgent);
        w.ui.newpassword->setText("Change 123");
        w.ui.confirmer_newpassword->setText("Change 123");
        w.f_changer();
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QVERIFY(prompter.last().text.startsWith("Désolé ...\n"));
        QVERIFY(!prompter.last().text.contains("Félicitations"));
        home.setReadOnly(false);
        QCOMPARE(home.rows().size(), 1);
        // The old password still verifies, so the refused change left no trace in the row.
        QVERIFY(accounts::verify(home.rows().first().password.toString(), kAgent));
    }

    void lockedDatabase()
    {
        Home home;
        home.addAccount("AGENT", kAgent);
        ScopedRecordingPrompter prompter;
        COMPTE w;
        unlock(w, prompter);
        // The lock is held by the test's own connection, so the window's connection meets it from
        // outside, as it would with another program.
        home.exec("BEGIN EXCLUSIVE");
        w.ui.codeadmin->setText(kCode);
        w.f_valider();
        w.ui.CompteType->setCurrentText("AGENT");
        w.ui.password->setText("Nouveau 123");
        w.ui.confirmer_password->setText("Nouveau 123");
        w.f_enregistrer();
        w.ui.oldpassword->setText(kAgent);
        w.ui.newpassword->setText("Change 123");
        w.ui.confirmer_newpassword->setText("Change 123");
        w.f_changer();
        // Released before the comparisons, as a failed one leaves the method at once.
        home.exec("ROLLBACK");
        QCOMPARE(prompter.kinds(), (QStringList{"about", "about", "about"}));
        // Three actions, three boxes, and SQLite's message in each: a lock must not be reported as
        // a wrong code or a refused password.
        for (const auto &call : prompter.calls)
            QCOMPARE(call.text, QStringLiteral("Désolé ...\ndatabase is locked"));
        QCOMPARE(home.rows().size(), 1);
        QVERIFY(accounts::verify(home.rows().first().password.toString(), kAgent));
        // Once the lock is gone the window works again.
        prompter.clear();
        // The fields still hold the values of the failed attempt, so pressing again is enough.
        w.f_changer();
        QCOMPARE(prompter.last().text, kReport + kChanged);
    }

    void noSecretInBoxesOrOutput()
    {
        Home home;
        home.addAccount("ADMIN", kAdmin);
        QStringList messages;
        // The message handler must be a plain function pointer, so the lambda cannot capture; a
        // static pointer gives it access to this test's list.
        static QStringList *sink = nullptr;
        sink = &messages;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { sink->append(m); });
        StdoutCapture out;
        ScopedRecordingPrompter prompter;
        {
            COMPTE w;
            // A wrong code first, then two that are accepted, so both answers pass through the
            // capture and the registration form is open for the loop below.
            for (const QString &code : {QStringLiteral("9999"), kCode, kAdmin}) {
                w.ui.codeadmin->setText(code);
                w.f_valider();
            }
            // The first two can be registered and then changed; kAdmin is already in use, so its
            // registration is refused. Success and refusal are therefore both searched for
            // secrets. Each new password is the old one plus "x", so a search for the old one
            // finds it too.
            for (const QString &pw : {QStringLiteral("Secret 7"), QStringLiteral("Secret court"), kAdmin}) {
                w.ui.CompteType->setCurrentText("AGENT");
                w.ui.password->setText(pw);
                w.ui.confirmer_password->setText(pw);
                w.f_enregistrer();
                w.ui.oldpassword->setText(pw);
                w.ui.newpassword->setText(pw + "x");
                w.ui.confirmer_newpassword->setText(pw + "x");
                w.f_changer();
            }
        }
        const QString printed = out.text();
        // The former handler returns before the checks, so that it receives their output and
        // nothing reaches the local list after it is gone.
        qInstallMessageHandler(previous);
        // Three codes plus three passwords with two actions each make 3 + 3 * 2 = 9 boxes; fewer
        // would mean that an action stayed silent and went unchecked.
        QVERIFY(prompter.calls.size() >= 9);
        for (const QString &secret :
             {kCode, kAdmin, QStringLiteral("Secret 7"), QStringLiteral("Secret court")}) {
            for (const auto &call : prompter.calls)
                QVERIFY2(!call.text.contains(secret) && !call.title.contains(secret), qPrintable(call.text));
            QVERIFY(!printed.contains(secret));
            for (const QString &m : messages)
                QVERIFY2(!m.contains(secret), qPrintable(m));
        }
    }

    void voirPassword()
    {
        Home home;
        ScopedRecordingPrompter prompter;
        COMPTE w;
        w.show();
        // Keyboard focus goes to a widget of the active window, so the test waits for that before
        // it looks at the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        unlock(w, prompter);
        w.ui.password->setText("abc");
        w.ui.tabWidget->setCurrentWidget(w.ui.tab_infos);
        w.ui.voir_password->setChecked(true);
        // One box governs the fields of both pages; the code field, checked just after, keeps its
        // dots.
        for (QLineEdit *f : {w.ui.password, w.ui.confirmer_password, w.ui.oldpassword, w.ui.newpassword,
                             w.ui.confirmer_newpassword})
            QCOMPARE(f->echoMode(), QLineEdit::Normal);
        QCOMPARE(w.focusWidget(), w.ui.password);
        QCOMPARE(w.ui.codeadmin->echoMode(), QLineEdit::Password);
        // Moves the focus away first, so that finding it on the password field again is the work
        // of the unticking.
        w.ui.nom->setFocus();
        w.ui.voir_password->setChecked(false);
        for (QLineEdit *f : {w.ui.password, w.ui.confirmer_password, w.ui.oldpassword, w.ui.newpassword,
                             w.ui.confirmer_newpassword})
            QCOMPARE(f->echoMode(), QLineEdit::Password);
        QCOMPARE(w.focusWidget(), w.ui.password);
        QCOMPARE(w.ui.password->text(), QStringLiteral("abc"));
        // From its own page the box leaves the focus where it is.
        w.ui.tabWidget->setCurrentWidget(w.ui.tab_securite);
        w.ui.oldpassword->setFocus();
        // The echo mode still changes on the other page; only the jump to the password field is
        // left out.
        w.ui.voir_password->setChecked(true);
        QCOMPARE(w.focusWidget(), w.ui.oldpassword);
        QCOMPARE(w.ui.password->echoMode(), QLineEdit::Normal);
    }

    void ouvrirAndQuitter()
    {
        Home home;
        ScopedRecordingPrompter prompter;
        COMPTE w;
        const QString folder = home.dir.filePath("Desktop/ZYV-File/COMPTE UTILISATION");
        // Nothing exists under the home yet, so the folder found after the trigger was made by the
        // action, parents included.
        QVERIFY(!QFileInfo::exists(home.dir.filePath("Desktop")));
        const QString chosen = folder + "/liste.pdf";
        // One answer is queued for the file dialog. The second trigger finds none, which stands
        // for a cancelled dialog and must open nothing.
        prompter.fileAnswers << chosen;
        w.ui.actionOuvrir->trigger();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(prompter.kinds(), (QStringList{"openFileName", "openUrl"}));
        QCOMPARE(prompter.calls[0].title, QStringLiteral("OUVRIR FICHIER"));
        QCOMPARE(QDir::fromNativeSeparators(prompter.calls[0].text), folder);
        QCOMPARE(prompter.calls[0].filter, QStringLiteral("pdf(*.pdf)"));
        QCOMPARE(prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(chosen)});
        // Only the folder this window needs may be made, not its neighbour.
        QVERIFY(!QFileInfo::exists(home.dir.filePath("Desktop/ZYV-File/ZYVEVENT")));

        prompter.clear();
        w.ui.actionOuvrir->trigger(); // cancelled
        QCOMPARE(prompter.kinds(), QStringList{"openFileName"});
        QVERIFY(prompter.openedUrls.isEmpty());

        w.show();
        w.ui.actionQuitter->trigger();
        QVERIFY(!w.isVisible());
        // The list has not grown since the cancelled dialog, so quitting closes the window without
        // a question.
        QCOMPARE(prompter.kinds(), QStringList{"openFileName"});
    }

    void ouvrirFolderCannotBeMade()
    {
        Home home;
        // A plain file takes the name of the first folder on the path, so the folders below it
        // cannot be created, whatever the user's rights.
        QVERIFY(testsupport::writeFile(home.dir.filePath("Desktop"), "not a folder"));
        ScopedRecordingPrompter prompter;
        COMPTE w;
        w.f_actionOuvrir();
        // The warning is the only call: no file dialog may open on a folder that is not there.
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        QCOMPARE(prompter.last().title, kTitle);
        QCOMPARE(prompter.last().text,
                 "Désolé ... \nImpossible de créer le dossier " +
                     QDir::toNativeSeparators(home.dir.filePath("Desktop/ZYV-File/COMPTE UTILISATION")));
    }
};

// Widgets need a full QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_compte_screen)
#include "tst_compte_screen.moc"
