// Ways out of a session or of the program: logout (asked and forced),
// closing, restart, and the menu action that opens a file of the event.
#include "mainwin_support.h"

#include "modules/platform/Process.h"
#include "modules/platform/SingleInstanceGuard.h"
#include "screens/login_overlay/LoginOverlay.h"

#include <QCloseEvent>
#include <vector>

using namespace mainwin_support;

namespace
{
// Arguments this test process is started with, for the restart to repeat;
// Qt takes "-widgetcount" out of arguments(), the restart must not.
const char *const kExtraArgs[] = {"--profil", "-widgetcount", "deux mots", "é"};
// This process's command line as given.
QStringList g_given;
} // namespace

// Drives a real window through its menu actions while a recording prompter gives the answers
// queued beforehand. What each way out did is then read from the two periodic timers, the stored
// tokens, the shared session and the recorded prompts. The launcher and the instance guard are
// process-wide, so cleanup has to put them back between tests.
class tst_mainwin_exit : public MainWindowTest
{
    Q_OBJECT

private:
    // Signed in as the demo's ADMINPLUS with EVT2025 loaded.
    void signIn(window &w, DialogScript &dialogs, RecordingPrompter &prompter)
    {
        // No login form is filled in here, so the tokens must be in the store before the overlay
        // is created.
        storeDemoSession(*store);
        // The script's default answer is a null string, which it turns into a rejected dialog, so
        // no event would be loaded without this override.
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        // By reference: a copy inside the std::function would not see later changes to the
        // caller's script, nor report what it saw.
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QTRY_VERIFY(w.btn_badge->isVisible());
        // Waiting for both timers gives later checks their meaning: a logout before they started
        // would find them stopped anyway.
        QTRY_VERIFY(w.user_status_checker->user_status_timer->isActive() &&
                    w.update_checker->update_timer->isActive());
    }

    static bool timersRunning(window &w)
    {
        return w.user_status_checker->user_status_timer->isActive() &&
               w.update_checker->update_timer->isActive();
    }

    // Not the negation of timersRunning: with one timer active and the other idle, both helpers
    // return false. A half-stopped window therefore fails whichever state a test expects.
    static bool timersStopped(window &w)
    {
        return !w.user_status_checker->user_status_timer->isActive() &&
               !w.update_checker->update_timer->isActive();
    }

private Q_SLOTS:
    void init() { startDemo(); }

    void cleanup()
    {
        // Runs also after a check has failed and returned early. The restart test's launcher
        // captures locals by reference and its guard lives on the stack, so neither may stay
        // registered for the next test.
        platform::setLauncher({});
        window::setInstanceGuard(nullptr);
        stopDemo();
    }

    void logout_answered_no_changes_nothing()
    {
        ScopedRecordingPrompter prompter;
        window w;
        DialogScript dialogs;
        signIn(w, dialogs, prompter);
        const QString user = w.statubar_lbl_user->text();
        const QPointer<LoginOverlay> overlay = w.login_overlay;
        prompter.questionAnswers << false;
        w.actionLogOut->trigger();
        // The record is not cleared after the sign-in, so this also checks that signing in left no
        // prompt there.
        QCOMPARE(prompter.kinds(), QStringList({"question"}));
        QCOMPARE(prompter.last().title, QStringLiteral("ZYV"));
        QCOMPARE(prompter.last().text,
                 QStringLiteral("Cette action vous déconnecte du Logiciel. Continuer ?\n\n"
                                "Cliquez sur YES pour continuer | sur NO pour annuler"));
        QVERIFY(timersRunning(w));
        QCOMPARE(w.statubar_lbl_user->text(), user);
        QCOMPARE(w.login_overlay, overlay);
        QVERIFY(!AppContext::instance().current_user().is_null());
        QVERIFY(store->contains(kApp, "usertoken"));
    }

    void logout_answered_yes()
    {
        ScopedRecordingPrompter prompter;
        window w;
        DialogScript dialogs;
        signIn(w, dialogs, prompter);
        const Json event = w.EVENTDATA;
        // A QPointer turns null when its overlay is deleted, so a new overlay that happens to
        // reuse the address is not taken for the old one.
        const QPointer<LoginOverlay> overlay = w.login_overlay;
        // Signing in also uses user_auth.php; with the journal emptied, a revoke found below can
        // only come from the logout.
        standin->clearJournal();
        prompter.questionAnswers << true;
        w.actionLogOut->trigger();
        QVERIFY(timersStopped(w));
        bool revoked = false;
        // The endpoint serves several purposes, told apart by the form's "raison". An entry
        // without that field yields an empty string and does not match.
        for (const auto &r : standin->journalFor(api("user_auth.php")))
            revoked = revoked || formValue(r, "raison") == "revoke";
        QVERIFY(revoked);
        QVERIFY(!store->contains(kApp, "usertoken"));
        // Logout removes the user's token only; the application token stays in the store for the
        // next sign-in.
        QVERIFY(store->contains(kApp, "apptoken"));
        QVERIFY(AppContext::instance().current_user().is_null());
        QVERIFY(AppContext::instance().current_event().is_null());
        QVERIFY(!AppContext::instance().isMainUser());
        // The event list goes back to an empty object, whereas the current user and event become
        // null.
        QCOMPARE(AppContext::instance().user_events(), Json::object());
        QVERIFY(w.login_overlay && w.login_overlay != overlay && w.login_overlay->isVisible());
        QCOMPARE(w.statubar_lbl_user->text(), QStringLiteral(" | Déconnecté"));
        QVERIFY(w.statubar_lbl_event->text().isEmpty());
        QVERIFY(w.statubar_lbl_ressources->text().isEmpty());
        // The window's own records stay as they were.
        QCOMPARE(w.EVENTDATA, event);
        QVERIFY(w.btn_badge->isVisible());
    }

    // The status check says the session is gone: logout without a question,
    // then the service's reason.
    void revoked_user_is_logged_out()
    {
        ScopedRecordingPrompter prompter;
        window w;
        DialogScript dialogs;
        signIn(w, dialogs, prompter);
        // Drops what the sign-in recorded, so the exact list below proves that a warning came and
        // no question did.
        prompter.clear();
        w.on_user_revoked(QStringLiteral("Session expirée"));
        QCOMPARE(prompter.kinds(), QStringList({"warning"}));
        QCOMPARE(prompter.last().title, QStringLiteral("Tamvero Zyv"));
        QCOMPARE(prompter.last().text, QStringLiteral("Session expirée"));
        QVERIFY(AppContext::instance().current_user().is_null());
        QVERIFY(timersStopped(w));
        QCOMPARE(w.statubar_lbl_user->text(), QStringLiteral(" | Déconnecté"));
    }

    void closing_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("answer");
        QTest::newRow("asked, No") << false << false;
        QTest::newRow("asked, Yes") << false << true;
        // The queued answer is No: if the question were asked after all, the window would stay
        // open and the test would fail.
        QTest::newRow("forced") << true << false;
    }

    void closing()
    {
        QFETCH(bool, forced);
        QFETCH(bool, answer);
        ScopedRecordingPrompter prompter;
        prompter.questionAnswers << answer;
        window w;
        w.show();
        // Nobody signs in here; the window starts its timers by itself, and they must be running
        // before a stop can be observed.
        QTRY_VERIFY(timersRunning(w));
        w.windows_force_close = forced;
        w.actionQuitter->trigger();
        if (forced) {
            QVERIFY(prompter.calls.isEmpty());
            QVERIFY(!w.isVisible());
            // The forced way hides the window but leaves the timers alone; only the confirmed
            // close stops them.
            QVERIFY(timersRunning(w));
            return;
        }
        QCOMPARE(prompter.kinds(), QStringList({"question"}));
        QCOMPARE(prompter.last().title, QStringLiteral("ZYV"));
        QCOMPARE(prompter.last().text,
                 QStringLiteral("Cette action Fermera Le Logiciel. Continuer ?\n\nCliquez "
                                "sur YES pour continuer | sur NO pour annuler"));
        // With Yes the window is hidden, timersStopped is true and timersRunning false; with No
        // all three are reversed.
        QCOMPARE(w.isVisible(), !answer);
        QCOMPARE(timersStopped(w), answer);
        QCOMPARE(timersRunning(w), !answer);
    }

    void restart_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("starts");
        QTest::newRow("No") << false << false;
        QTest::newRow("Yes") << true << true;
        QTest::newRow("Yes, start fails") << true << false;
    }

    void restart()
    {
        QFETCH(bool, answer);
        QFETCH(bool, starts);
        ScopedRecordingPrompter prompter;
        prompter.questionAnswers << answer;
        // The process id in the key keeps this guard apart from a running copy of the program and
        // from parallel test runs.
        SingleInstanceGuard guard(
            QStringLiteral("zyv-test-restart-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(guard.acquire());
        window::setInstanceGuard(&guard);
        QStringList started;
        // Starts as true so that a launcher that is never called fails the check further down.
        bool guardHeldAtStart = true;
        platform::setLauncher([&](const QString &program, const QStringList &args, QString *error) {
            started = QStringList{program} + args;
            // Sampled inside the launcher because the final state cannot show it: after a failed
            // start the guard is held again, yet it must have been free when the new copy was
            // launched.
            guardHeldAtStart = guard.isHeld();
            if (!starts && error)
                *error = QStringLiteral("refusé");
            return starts;
        });
        window w;
        w.show();
        QTRY_VERIFY(timersRunning(w));
        w.actionRestart->trigger();
        // The first call, not the last: a failed start adds a critical message after the question.
        QCOMPARE(prompter.calls.first().kind, QStringLiteral("question"));
        QCOMPARE(prompter.calls.first().title, QStringLiteral("ZYV"));
        QCOMPARE(prompter.calls.first().text,
                 QStringLiteral("Cette action Redémarrera Le Logiciel. Continuer ?\n"
                                "Cliquez sur YES pour continuer | sur NO pour annuler"));
        if (!answer) {
            QVERIFY(started.isEmpty());
            QVERIFY(guard.isHeld());
            QVERIFY(timersRunning(w));
            return;
        }
        // Every argument as given, in order, the one Qt took out included.
        const QStringList expected = QStringList{QCoreApplication::applicationFilePath()} + g_given.mid(1);
        // Shows that Qt really removed the option; otherwise a restart built from arguments()
        // would pass as well.
        QVERIFY(!QCoreApplication::arguments().contains("-widgetcount"));
        for (const char *a : kExtraArgs)
            QVERIFY(expected.contains(QString::fromUtf8(a)));
        // The program is the executable's own path, and mid(1) drops the given argv[0] so that it
        // is not repeated as an argument.
        QCOMPARE(started, expected);
        QVERIFY(!guardHeldAtStart);
        if (starts) {
            QVERIFY(!guard.isHeld());
            QVERIFY(timersStopped(w));
            QCOMPARE(prompter.calls.size(), 1);
        } else {
            // This copy stays: it holds the guard again and says why.
            QVERIFY(guard.isHeld());
            QVERIFY(timersRunning(w));
            QCOMPARE(prompter.last().kind, QStringLiteral("critical"));
            QVERIFY(prompter.last().text.startsWith("Désolé ..."));
            QVERIFY(prompter.last().text.contains("refusé"));
        }
        // Even after a successful start the window is still shown when trigger() returns.
        QVERIFY(w.isVisible());
    }

    void open_a_file_of_the_event()
    {
        ScopedRecordingPrompter prompter;
        window w;

        // No event yet.
        w.actionOuvrir->trigger();
        QCOMPARE(prompter.kinds(), QStringList({"warning"}));
        QCOMPARE(prompter.last().title, QStringLiteral("ZYV"));
        QVERIFY(prompter.last().text.startsWith("Désolé ..."));
        prompter.clear();

        // An event code that is not a plain folder name.
        w.EVENTDATA = Json::object();
        // Joined to the base folder, this would lead out of ZYV-File to Desktop/EVT.
        w.EVENTDATA["event"] = "../EVT";
        w.actionOuvrir->trigger();
        QCOMPARE(prompter.kinds(), QStringList({"warning"}));
        QVERIFY(prompter.last().text.startsWith("Désolé"));
        prompter.clear();

        // The event's folder is made, the dialog starts in it, the choice opens.
        w.EVENTDATA["event"] = "EVT2025";
        const QString folder = home->filePath("profile/Desktop/ZYV-File/EVT2025");
        // The home is new for each test, so the folder found afterwards was made by the action,
        // not by the two refused attempts.
        QVERIFY(!QDir(folder).exists());
        // The file is never created: the action hands the choice on without requiring that it
        // exists.
        prompter.fileAnswers << folder + "/liste.pdf";
        w.actionOuvrir->trigger();
        QVERIFY(QDir(folder).exists());
        QCOMPARE(prompter.kinds(), QStringList({"openFileName", "openUrl"}));
        QCOMPARE(prompter.calls[0].title, QStringLiteral("OUVRIR FICHIER"));
        QCOMPARE(QDir::cleanPath(prompter.calls[0].text), folder);
        QVERIFY(prompter.calls[0].filter.isEmpty());
        QCOMPARE(prompter.openedUrls.first(), QUrl::fromLocalFile(folder + "/liste.pdf"));
        prompter.clear();

        // Cancelled: nothing opens.
        w.actionOuvrir->trigger();
        // The only queued file answer was used up above, so this dialog returns no choice and no
        // openUrl follows.
        QCOMPARE(prompter.kinds(), QStringList({"openFileName"}));
    }
};

// The restart repeats this process's arguments: start with a few.
int main(int argc, char *argv[])
{
    std::vector<char *> args(argv, argv + argc);
    for (const char *a : kExtraArgs)
        args.push_back(const_cast<char *>(a));
    // Counted before the closing null pointer is added, so argv[argc] is null as Qt expects.
    int appArgc = int(args.size());
    args.push_back(nullptr);
    // As main() does: the command line is kept before Qt takes its options.
    for (int i = 0; i < appArgc; ++i)
        g_given << QString::fromUtf8(args[std::size_t(i)]);
    window::setCommandLine(g_given);
    // QApplication keeps a reference to appArgc and edits the pointer array in place, so both must
    // outlive it.
    QApplication app(appArgc, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The test runner gets the original argc and argv, since QtTest rejects options it does not
    // know, such as "--profil".
    tst_mainwin_exit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwin_exit.moc"
