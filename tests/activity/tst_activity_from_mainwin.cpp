/*
 * Runs the main window against a demo service started once for the class. Each test stores a
 * user's session, scripts the answer to the event-code dialog, waits for the login to bring up the
 * activity button and presses it. What the window then holds in win shows whether the screen
 * opened, and the recording prompter keeps the messages for checking.
 */
#include "mainwin/mainwin_support.h"
#include "screens/ACTIVITE_M/ACTIVITE.h"
#include "screens/ScreenRegistry.h"
#include "ui/screenshot.h"

using namespace mainwin_support;

// The activity side button opens the activity screen for a supervisor, with
// the event's gates and option-1 values, and refuses a lower role.
class tst_activity_from_mainwin : public MainWindowTest
{
    Q_OBJECT

    static void storeSession(CredentialStore &store, const char *userId, const char *token)
    {
        // The user id and the token must belong to the same demo user, and both tests store them
        // before building the window.
        store.set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        store.set(kApp, QStringLiteral("usertoken"), QString::fromLatin1(token));
        store.set(kApp, QStringLiteral("lastuserid"), QString::fromLatin1(userId));
    }

private Q_SLOTS:
    void initTestCase()
    {
        startDemo();
        registerBuiltinScreens();
    }
    void cleanupTestCase()
    {
        unregisterScreens();
        CredentialStore::setInstance(nullptr);
        stopDemo();
    }

    void supervisorOpensTwoIndependentScreens()
    {
        ScopedRecordingPrompter prompter;
        storeSession(*store, "3", "demo-token-supervisor");
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        // std::ref makes the prompter call this very object and not a copy.
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        // Retries while events are handled, since the button does not have to be visible as soon
        // as the overlay call returns.
        QTRY_VERIFY(w.btn_activity->isVisible());

        w.btn_activity->click();
        // The cast gives null for an empty win or another kind of screen; viewerIsRefused relies
        // on the same result.
        auto *first = qobject_cast<ACTIVITE *>(w.win.data());
        QVERIFY(first);
        QCOMPARE(first->parent(), &w);
        QVERIFY(first->isVisible() && first->isMaximized());
        QCOMPARE(first->windowTitle(), QStringLiteral("ACTIVITE"));
        QCOMPARE(first->GATEDATA, QStringList({"-- Sélectionnez GATE", "Entrée principale", "Salle A",
                                               "Salle B", "Restaurant"}));
        QCOMPARE(first->OPTION1DATA, QStringList({"-- Sélectionnez OPTION1", "Atelier IA", "Atelier Énergie",
                                                  "Atelier Santé, nutrition"}));
        // Four gates and the placeholder line make five.
        QCOMPARE(first->ui->select_gate->count(), 5);

        // Emptied so that the single read counted below can only come from this load.
        standin->clearJournal();
        prompter.clear();
        first->ui->actionTableChargerListe->trigger();
        QCOMPARE(countPath(standin->journal(), api("activity_read.php")), 1);
        QCOMPARE(first->ui->table->rowCount(), 50);
        QCOMPARE(first->ui->in_table_now->text(), QStringLiteral("Total Affiché : 50 / 6000"));
        // The demo as the user sees it: the first fifty scans, then one gate.
        first->showNormal();
        first->resize(1400, 800);
        QCoreApplication::processEvents();
        QVERIFY(!saveScreenshot(first, QStringLiteral("activity_demo_50")).isEmpty());
        first->ui->select_gate->setCurrentText(QStringLiteral("Salle B"));
        // The count stays at fifty under the filter, and the loop checks the gate in the records
        // behind the rows.
        QCOMPARE(first->ui->table->rowCount(), 50);
        for (std::size_t r = 0; r < first->list.TABLEDATAFRAME.rowCount(); ++r)
            QCOMPARE(first->list.TABLEDATAFRAME.text(r, "gate"), std::string("Salle B"));
        QCoreApplication::processEvents();
        QVERIFY(!saveScreenshot(first, QStringLiteral("activity_demo_gate")).isEmpty());
        // Back to the placeholder, so the first screen has no gate chosen when the second one
        // opens.
        first->ui->select_gate->setCurrentIndex(0);

        // A second press: a new screen; a filter chosen there leaves the first alone.
        w.btn_activity->click();
        auto *second = qobject_cast<ACTIVITE *>(w.win.data());
        // win now points to the new screen, while the first must stay alive for the comparisons
        // below.
        QVERIFY(second && second != first);
        QCOMPARE(second->ui->table->rowCount(), 0);
        // Index 0 is the placeholder, so 1 is the first real gate.
        second->ui->select_gate->setCurrentIndex(1);
        QCOMPARE(second->gate_selected, QStringLiteral("Entrée principale"));
        QVERIFY(first->gate_selected.isEmpty());
        QCOMPARE(first->ui->select_gate->currentIndex(), 0);
        QCOMPARE(first->ui->table->rowCount(), 50);
    }

    void viewerIsRefused()
    {
        ScopedRecordingPrompter prompter;
        storeSession(*store, "4", "demo-token-viewer");
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QTRY_VERIFY(w.btn_activity->isVisible());
        // Drops what the login recorded, so the last message comes from the press.
        prompter.clear();
        w.btn_activity->click();
        QVERIFY(!qobject_cast<ACTIVITE *>(w.win.data()));
        QVERIFY(!prompter.calls.isEmpty());
        // Only the opening word is compared, which leaves the rest of the wording free to change.
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
    }
};

QTEST_MAIN(tst_activity_from_mainwin)
#include "tst_activity_from_mainwin.moc"
