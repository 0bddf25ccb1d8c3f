// The account and resources side buttons build the real screens.
#include "mainwin/mainwin_support.h"
#include "screens/COMPTE_M/COMPTE.h"
#include "screens/RESSOURCES_M/RESSOURCES.h"
#include "screens/ScreenRegistry.h"

using namespace mainwin_support;

// Drives the main window through its button slots and reads the newest screen back from `win`,
// while a recording prompter keeps the messages for the checks. signIn puts a role and an event
// into the shared AppContext, so what a click may open depends on the last signIn before it. init
// registers the screens that the buttons build, and cleanup takes them away and resets the
// session, so a login from one case does not reach the next.
class tst_screens_from_mainwin : public MainWindowTest
{
    Q_OBJECT

    static void signIn(const char *role)
    {
        Json user = Json::object();
        user["userrole"] = role;
        AppContext::instance().set_current_user(user);
        AppContext::instance().set_current_event(Json{{"event", "EVT2025"}});
    }

private Q_SLOTS:
    void init()
    {
        startDemo();
        registerBuiltinScreens();
    }
    void cleanup()
    {
        unregisterScreens();
        CredentialStore::setInstance(nullptr);
        resetSession();
        stopDemo();
    }

    void accountButton()
    {
        ScopedRecordingPrompter prompter;
        window w;
        // The slot is called directly, so the refusal is checked whatever state the button itself
        // is in without a login.
        w.f_btn_compte();
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QCOMPARE(prompter.last().text, QStringLiteral("Désolé, vous n'êtes pas connecté."));
        QVERIFY(!w.win);
        prompter.clear();

        signIn("VIEWER");
        w.manage_showHide_menuBoutons(true);
        w.btn_compte->click();
        auto *first = qobject_cast<COMPTE *>(w.win.data());
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), &w);
        QVERIFY(first->isWindow() && first->isVisible() && !first->isMaximized());
        QCOMPARE(first->width(), 823);
        QVERIFY(first->ui.valider->isVisible() && first->ui.enregistrer->isHidden());
        w.btn_compte->click();
        auto *second = qobject_cast<COMPTE *>(w.win.data());
        // A second click builds another window instead of raising the first: `win` moves on to the
        // new one and the old one stays open.
        QVERIFY(second && second != first && first->isVisible());
        QVERIFY(prompter.calls.isEmpty());
    }

    void resourcesButton()
    {
        ScopedRecordingPrompter prompter;
        window w;
        signIn("ADMINPLUS");
        w.manage_showHide_menuBoutons(true);
        w.btn_ressources->click();
        // ADMINPLUS gets a message and no window; the same click as SUPERADMIN below opens the
        // screen.
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé, Accès refusé")));
        QVERIFY(!w.win);
        prompter.clear();

        signIn("SUPERADMIN");
        w.EVENTDATA = Json{{"event", "EVT2025"}};
        w.btn_ressources->click();
        auto *first = qobject_cast<RESSOURCES *>(w.win.data());
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), &w);
        QVERIFY(first->isVisible() && !first->isMaximized());
        QCOMPARE(first->size(), QSize(1101, 600));
        QCOMPARE(first->EVENTDATA, w.EVENTDATA);
        // The event code in EVENTDATA names the folder, here EVT2025.
        QVERIFY(QFileInfo(home->filePath("profile/Desktop/ZYV-File/EVT2025/RESSOURCES")).isDir());
        w.btn_ressources->click();
        auto *second = qobject_cast<RESSOURCES *>(w.win.data());
        QVERIFY(second && second != first && first->isVisible());
        QVERIFY(prompter.calls.isEmpty());
    }
};

QTEST_MAIN(tst_screens_from_mainwin)
#include "tst_screens_from_mainwin.moc"
