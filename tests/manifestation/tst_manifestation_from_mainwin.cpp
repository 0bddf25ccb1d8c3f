/*
 * Drives the submissions button of the main window after a scripted login and checks what a press
 * opens. For each test a demo service is started, a session goes into the credential store and a
 * dialog script supplies the event code, all before create_login_overlay runs. The tests then wait
 * for the button, press it and judge the result by the window's win pointer, the recorded message
 * boxes and the journal of requests. The screens are registered once for the whole class, since
 * the button opens its window through them.
 */
#include "mainwin/mainwin_support.h"
#include "screens/ScreenRegistry.h"
#include "screens/manifestation/ManifestationWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace mainwin_support;

// The submissions side button: a supervisor on the public demo event gets a
// new window at each press; the private event is still refused.
class tst_manifestation_from_mainwin : public MainWindowTest
{
    Q_OBJECT

    static void storeSupervisor(CredentialStore &store)
    {
        store.set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        store.set(kApp, QStringLiteral("usertoken"), QStringLiteral("demo-token-supervisor"));
        store.set(kApp, QStringLiteral("lastuserid"), QStringLiteral("3"));
    }

private Q_SLOTS:
    void initTestCase() { registerBuiltinScreens(); }
    void init() { startDemo(); }
    void cleanup()
    {
        // The process-wide store is unset before the demo goes down, so this test's session does
        // not reach the next one.
        CredentialStore::setInstance(nullptr);
        stopDemo();
    }
    void cleanupTestCase() { unregisterScreens(); }

    void supervisorOpensANewWindowAtEachPress()
    {
        ScopedRecordingPrompter prompter;
        storeSupervisor(*store);
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        // std::ref passes the script itself and not a copy, so it has to stay alive while dialogs
        // can open.
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QTRY_VERIFY(w.btn_manifestation->isVisible());
        QCOMPARE(QString::fromStdString(w.USERDATA.value("userrole", std::string())),
                 QStringLiteral("SUPERVISOR"));

        // The login has made its own requests; clearing here leaves only what the button causes.
        standin->clearJournal();
        prompter.clear();
        w.btn_manifestation->click();
        auto *first = qobject_cast<ManifestationWindow *>(w.win.data());
        QVERIFY(first);
        QCOMPARE(first->parent(), &w);
        QVERIFY(first->isVisible() && first->isMaximized());
        QCOMPARE(first->EVENTDATA, w.EVENTDATA);
        QCOMPARE(first->OPTION1DATA, w.OPTION1DATA);
        QCOMPARE(first->context, w.context);
        QVERIFY(prompter.calls.isEmpty());
        // Opening the window loads nothing: the read starts with its load button.
        QCOMPARE(countPath(standin->journal(), api("api_manifestation.php")), 0);

        first->btnLoad->click();
        const Json read = standin->journalFor(api("api_manifestation.php"));
        QCOMPARE(read.size(), std::size_t(1));
        QCOMPARE(formValue(read[0], QStringLiteral("event")), QStringLiteral("EVT2025"));
        QCOMPARE(formValue(read[0], QStringLiteral("eventid")), QStringLiteral("1"));
        QCOMPARE(first->lblTotal->text(), QStringLiteral("Total : 150"));

        w.btn_manifestation->click();
        auto *second = qobject_cast<ManifestationWindow *>(w.win.data());
        // win now points to the newer window, while the first stays open and keeps its rows.
        QVERIFY(second && second != first);
        QVERIFY(first->isVisible());
        QCOMPARE(second->table->rowCount(), 0);
    }

    void privateEventIsRefused()
    {
        ScopedRecordingPrompter prompter;
        storeDemoSession(*store); // ADMINPLUS, who may open PRIV2025
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("PRIV2025"); };
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QTRY_VERIFY(w.btn_manifestation->isVisible());
        prompter.clear();
        w.btn_manifestation->click();
        // The refusal comes before a window is made, and as the last check shows, without asking
        // the service.
        QVERIFY(!w.win);
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QVERIFY(prompter.last().text.contains(QStringLiteral("Votre Evenement n'est pas public")));
        QCOMPARE(countPath(standin->journal(), api("api_manifestation.php")), 0);
    }
};

QTEST_MAIN(tst_manifestation_from_mainwin)
#include "tst_manifestation_from_mainwin.moc"
