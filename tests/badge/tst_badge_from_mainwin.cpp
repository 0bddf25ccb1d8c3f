/*
 * Follows the badge button from the main window to the screen it opens. A stored demo session and
 * a scripted event code bring the window to the point where the button shows; the click then puts
 * a BADGE in w.win, whose records and first listing are checked. Screens must be registered before
 * the click.
 */
#include "mainwin/mainwin_support.h"
#include "screens/BADGE_M/BADGE.h"
#include "screens/ScreenRegistry.h"

using namespace mainwin_support;

// The badge side button opens the badge screen with the main window's
// records, once the demo event is loaded.
class tst_badge_from_mainwin : public MainWindowTest
{
    Q_OBJECT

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

    void badgeButtonOpensTheScreen()
    {
        ScopedRecordingPrompter prompter;
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        // std::ref makes the prompter call this very object instead of a copy.
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QTRY_VERIFY(w.btn_badge->isVisible());

        w.btn_badge->click();
        auto *badge = qobject_cast<BADGE *>(w.win.data());
        QVERIFY(badge);
        QCOMPARE(badge->parent(), &w);
        QVERIFY(badge->isVisible() && badge->isMaximized());
        QCOMPARE(badge->EVENTDATA, w.EVENTDATA);
        QCOMPARE(badge->CUSTTYPEDATA, w.CUSTTYPEDATA);
        // The "-- Sélectionnez TYPE" entry is included in this count, not added on top of the
        // records.
        QCOMPARE(badge->ui->select_custtype->count(), w.CUSTTYPEDATA.size());
        QCOMPARE(badge->ui->select_custtype->currentText(), QStringLiteral("-- Sélectionnez TYPE"));

        // Cleared so that only the request made by the listing is counted.
        standin->clearJournal();
        prompter.clear();
        badge->ui->actionTableChargerListe->trigger();
        QCOMPARE(countPath(standin->journal(), api("cust_read.php")), 1);
        QVERIFY(badge->ui->table->rowCount() > 0);
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("RAPPORT\nDonnées Chargées avec succes")));

        // Each press builds a new, empty screen.
        w.btn_badge->click();
        auto *second = qobject_cast<BADGE *>(w.win.data());
        // The first pointer is only compared here, not dereferenced, since the second click may
        // have ended that screen.
        QVERIFY(second && second != badge);
        QCOMPARE(second->ui->table->rowCount(), 0);
    }
};

QTEST_MAIN(tst_badge_from_mainwin)
#include "tst_badge_from_mainwin.moc"
