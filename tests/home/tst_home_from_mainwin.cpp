// The home side button builds the real home window.
#include "mainwin/mainwin_support.h"
#include "screens/HOME_M/HOME.h"
#include "screens/ScreenRegistry.h"

#include <QFileInfo>
#include <QSignalSpy>

using namespace mainwin_support;

class tst_home_from_mainwin : public MainWindowTest
{
    Q_OBJECT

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

    void homeButton()
    {
        ScopedRecordingPrompter prompter;
        // A live session: the checks that start with the window's event loop
        // find it valid.
        storeDemoSession(*store);
        window w;
        w.f_btn_accueil();
        QCOMPARE(prompter.kinds(), QStringList{"about"});
        QCOMPARE(prompter.last().text, QStringLiteral("Désolé, vous n'êtes pas connecté."));
        QVERIFY(!w.win);
        // An empty `win` alone would not show a window that was built and then dropped, so the
        // children are searched too.
        QVERIFY(w.findChildren<HOME *>().isEmpty());
        prompter.clear();

        Json user = Json::object();
        user["userrole"] = "VIEWER";
        AppContext::instance().set_current_user(user);
        AppContext::instance().set_current_event(Json{{"event", "EVT2025"}});
        w.EVENTDATA = Json{{"event", "EVT2025"}, {"eventname", "Forum"}, {"eventlogo", "EVT2025-logo.png"}};
        w.USER_PARAM = Json{{"p", 1}};
        w.manage_showHide_menuBoutons(true);
        w.btn_accueil->click();
        auto *first = qobject_cast<HOME *>(w.win.data());
        QVERIFY(first);
        // The spy is attached before QTRY_VERIFY runs the event loop, because the logo can settle
        // during that wait. The later check therefore accepts a count already at 1 and waits only
        // otherwise.
        QSignalSpy logoSettled(first, &HOME::logoSettled);
        QCOMPARE(first->parentWidget(), &w);
        QVERIFY(first->isWindow() && first->isVisible());
        QTRY_VERIFY(first->isMaximized());
        QCOMPARE(first->EVENTDATA, w.EVENTDATA);
        QCOMPARE(first->USER_PARAM, w.USER_PARAM);
        QCOMPARE(first->context, w.context);
        QCOMPARE(first->lbl_event_name->text(), QStringLiteral("Forum"));
        QVERIFY(QFileInfo(home->filePath("profile/Desktop/ZYV-File/EVT2025/RESSOURCES")).isDir());
        // The logo is asked for once the window is up.
        QVERIFY(logoSettled.count() == 1 || logoSettled.wait(60000));
        // Read before the second click, so the count covers the first window alone.
        QCOMPARE(countPath(standin->journal(), "/ressources/eventitem/EVT2025/EVT2025-logo.png"), 1);

        w.btn_accueil->click();
        auto *second = qobject_cast<HOME *>(w.win.data());
        QVERIFY(second && second != first);
        QVERIFY(first->isVisible() && second->isVisible());
        QCOMPARE(w.findChildren<HOME *>().size(), 2);
        QVERIFY(prompter.calls.isEmpty());
    }
};

QTEST_MAIN(tst_home_from_mainwin)
#include "tst_home_from_mainwin.moc"
