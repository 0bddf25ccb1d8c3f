#include "mainwin/mainwin_support.h"
#include "screens/INFORMATION_M/INFORMATION.h"
#include "screens/ScreenRegistry.h"

using namespace mainwin_support;

// The information side button opens the information screen with the main
// window's records; "Quitter" closes that screen alone.
class tst_information_from_mainwin : public MainWindowTest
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

    void infoButtonOpensTheScreen()
    {
        ScopedRecordingPrompter prompter;
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        // std::ref passes the script itself rather than a copy, so it has to outlive the dialogs
        // shown here.
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        w.show();
        QTRY_VERIFY(w.btn_info->isVisible());

        standin->clearJournal();
        w.btn_info->click();
        auto *info = qobject_cast<INFORMATION *>(w.win.data());
        QVERIFY(info);
        QCOMPARE(info->parent(), &w);
        QVERIFY(info->isVisible() && info->isMaximized());
        QCOMPARE(info->EVENTDATA, w.EVENTDATA);
        QCOMPARE(info->USERDATA, w.USERDATA);
        QCOMPARE(info->CUSTTYPEDATA, w.CUSTTYPEDATA);
        QCOMPARE(info->ui->custtype->count(), w.CUSTTYPEDATA.size());
        QVERIFY(standin->journal().empty()); // opening reads nothing

        prompter.clear();
        info->ui->actionTableChargerListe->trigger();
        // The journal was cleared before the click and found empty after it, so this one read
        // comes from the menu action.
        QCOMPARE(countPath(standin->journal(), api("cust_read.php")), 1);
        QVERIFY(info->ui->table->rowCount() > 0);
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("RAPPORT\nDonnées Chargées avec succes")));

        // Quitter: the screen closes, the main window stays open and signed in.
        const auto user = w.USERDATA;
        info->ui->actionQuitter->trigger();
        QVERIFY(!info->isVisible());
        QVERIFY(w.isVisible());
        QCOMPARE(w.USERDATA, user);
        QCOMPARE(store->get(kApp, QStringLiteral("usertoken")).value, QStringLiteral("demo-token-adminplus"));
        QVERIFY(w.btn_info->isVisible());
    }
};

QTEST_MAIN(tst_information_from_mainwin)
#include "tst_information_from_mainwin.moc"
