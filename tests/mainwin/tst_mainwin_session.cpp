// From a signed-in user to a loaded event, and the side buttons: the event
// dialog and its fetch, the loaded records and flags, the logo, the failed
// load, and which role opens which screen.
#include "mainwin_support.h"

#include "modules/ui/ActivityOverlay.h"
#include "screens/login_overlay/LoginOverlay.h"

#include <QListWidget>

using namespace mainwin_support;

class tst_mainwin_session : public MainWindowTest
{
    Q_OBJECT

private:
    // Builds the answer of a successful load, for tests that pass it straight to
    // on_eventdata_loader_ok. The gate list is left empty on purpose: the window must then hold
    // its "-- Sélectionnez GATE" line alone, while the two customer types give a list of three.
    static Json loadResult(const Json &user, const Json &event)
    {
        Json r = Json::object();
        r["action"] = true;
        r["userdata"] = user;
        r["eventdata"] = event;
        r["custtypedata"] = Json::parse(R"([{"custtype": "VIP"}, {"custtype": "PRESSE"}])");
        r["gatedata"] = Json::array();
        r["option1data"] = Json::parse(R"([{"option1": "Salle A"}])");
        return r;
    }

    static Json demoEvent(const char *logo = "EVT2025-logo.png")
    {
        Json e = Json::object();
        e["event"] = "EVT2025";
        e["eventlogo"] = logo;
        e["ispublic"] = 1;
        return e;
    }

private Q_SLOTS:
    // QtTest calls this before each data row as well as each plain test, so no row sees the
    // requests or scripted answers of the one before. The registry starts empty: a test that opens
    // screens registers its own.
    void init()
    {
        startDemo();
        unregisterScreens();
    }

    // Fakes left in the registry would outlive their test, as the registry is shared by the whole
    // program.
    void cleanup()
    {
        unregisterScreens();
        stopDemo();
    }

    // A stored session signs in at once: the event dialog opens before any
    // event loop, a typed code is loaded, and the window fills up.
    void automatic_login_then_typed_code()
    {
        // Declared before the window and so destroyed after it: the recorder is still in place
        // while the window is torn down.
        ScopedRecordingPrompter prompter;
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        Json eventInDialog;
        dialogs.eventCode = [&](inputDialogFlex &) { return QStringLiteral("  EVT2025 "); };
        // Wraps the script to note the current event just after the dialog is answered. It must
        // still be null then: answering the dialog does not by itself set the event. A null here
        // would also be the starting value, so the check counts only together with the one that a
        // dialog was seen.
        prompter.onDialog = [&](QDialog &d) {
            const int r = dialogs(d);
            eventInDialog = AppContext::instance().current_event();
            return r;
        };
        w.create_login_overlay();
        QCOMPARE(dialogs.seen.size(), 1);
        const auto &seen = dialogs.seen.first();
        QCOMPARE(seen.title, QStringLiteral("Configuration ZYV"));
        QCOMPARE(seen.text, QStringLiteral("Veuillez saisir votre code d'événement :"));
        QVERIFY(seen.actionButton);
        QVERIFY(eventInDialog.is_null());
        QCOMPARE(w.statubar_lbl_user->text(),
                 QStringLiteral(" | Connecté : Awa Ouédraogo - ACCES: ADMINPLUS"));
        // The event loop has not turned since the call, so the load cannot have ended yet and the
        // busy veil must still be up.
        QVERIFY(w.activity_overlay->isVisible());

        // This wait turns the event loop, which lets the load finish. The other buttons are then
        // checked without waiting, as they appear together with this one.
        QTRY_VERIFY(w.btn_badge->isVisible());
        for (QPushButton *b : {w.btn_accueil, w.btn_activity, w.btn_info, w.btn_attestation,
                               w.btn_manifestation, w.btn_ressources, w.btn_compte})
            QVERIFY(b->isVisible());
        QTRY_VERIFY(!w.activity_overlay->isVisible());
        QCOMPARE(QString::fromStdString(w.EVENTDATA.value("event", std::string())),
                 QStringLiteral("EVT2025"));
        // The window and AppContext each give the event and the user; screens may read either, so
        // the two must agree after a load.
        QCOMPARE(AppContext::instance().current_event(), w.EVENTDATA);
        QCOMPARE(AppContext::instance().current_user(), w.USERDATA);
        QCOMPARE(QString::fromStdString(w.USERDATA.value("username", std::string())),
                 QStringLiteral("adminplus"));
        QCOMPARE(w.CUSTTYPEDATA.first(), QStringLiteral("-- Sélectionnez TYPE"));
        QVERIFY(w.CUSTTYPEDATA.contains("VIP"));
        QCOMPARE(w.GATEDATA.first(), QStringLiteral("-- Sélectionnez GATE"));
        // The first entry is the "-- Sélectionnez" line, so more than one means that real gates
        // were loaded.
        QVERIFY(w.GATEDATA.size() > 1);
        QCOMPARE(w.OPTION1DATA.first(), QStringLiteral("-- Sélectionnez OPTION1"));
        QVERIFY(!AppContext::instance().isMainUser()); // ADMINPLUS is not among the main users
        QCOMPARE(w.USER_PARAM["isSuperAdmin"].get<bool>(), false);
        QCOMPARE(w.statubar_lbl_event->text(), QStringLiteral(" | EVENT: EVT2025 | "));
        QCOMPARE(w.statubar_lbl_ressources->text(), QStringLiteral(" | Ressources EVENTDATA à jour | "));
        QVERIFY(!w.event_logo->originalPixmap().isNull());

        // The logo is fetched without the session's tokens.
        const Json logoCalls = standin->journalFor("/ressources/eventitem/EVT2025/EVT2025-logo.png");
        // Exactly one request: a second fetch of the same logo during one load would fail here.
        QCOMPARE(logoCalls.size(), size_t(1));
        QVERIFY(StandinProcess::header(logoCalls[0], "Authorization").isEmpty());
        QVERIFY(StandinProcess::header(logoCalls[0], "X-App-Token").isEmpty());
        // The event read sent the chosen code.
        const Json reads = standin->journalFor(api("event_read.php"));
        // The code is looked for in both the query and the form of every read, so the test holds
        // whichever way it is sent. The typed text had spaces around it; the match is exact, so
        // they must have been trimmed before sending.
        QVERIFY(!reads.empty());
        bool sentCode = false;
        for (const auto &r : reads)
            for (const auto &p : StandinProcess::pairs(r.value("query", Json::array())) +
                                     StandinProcess::pairs(r.value("form", Json::array())))
                sentCode = sentCode || (p.first == "event" && p.second == "EVT2025");
        QVERIFY(sentCode);
        QVERIFY(prompter.calls.isEmpty());
    }

    // The action button fetches the user's events; a failure leaves the
    // button as it was, a success lists the codes; a chosen one is loaded.
    void fetched_event_chosen()
    {
        ScopedRecordingPrompter prompter;
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        QStringList buttonAfterFailure;
        QStringList listed;
        // Runs while the dialog is open. Each click is followed at once by a look at its outcome,
        // so the fetch has to be over when click() returns.
        dialogs.eventCode = [&](inputDialogFlex &d) {
            standin->script({{"path", api("event_read.php").toStdString()}, {"count", 1}, {"close", true}});
            d.btn_action->click();
            buttonAfterFailure << d.btn_action->text()
                               << (d.btn_action->isEnabled() ? "enabled" : "disabled");
            d.btn_action->click();
            for (int i = 0; d.list_suggestions && i < d.list_suggestions->count(); ++i)
                listed << d.list_suggestions->item(i)->text();
            // Without a list there is nothing to pick; an empty answer leaves the dialog and lets
            // the comparisons after it report the failure, instead of a crash on item(1).
            if (!d.list_suggestions)
                return QString();
            // The second entry, PRIV2025, is chosen because it differs from the code used in the
            // other tests: finding it loaded proves that the choice counted.
            d.select_suggestion(d.list_suggestions->item(1));
            return d.get_value();
        };
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QCOMPARE(buttonAfterFailure, QStringList({"🔄 Charger mes événements associés", "enabled"}));
        QCOMPARE(listed, QStringList({"EVT2025", "PRIV2025"}));
        const Json fetch = standin->journalFor(api("event_read.php"));
        QVERIFY(fetch.size() >= 2);
        // Entry 0 is the request that was cut off, entry 1 the second click's, which must ask for
        // the events by the signed-in user's e-mail.
        QCOMPARE(formValue(fetch[1], "eventreader"), QStringLiteral("read-all-events-by-email"));
        QCOMPARE(formValue(fetch[1], "email"), QStringLiteral("adminplus@demo.tamvero.test"));
        QTRY_VERIFY(w.btn_badge->isVisible());
        QCOMPARE(QString::fromStdString(w.EVENTDATA.value("event", std::string())),
                 QStringLiteral("PRIV2025"));
        QCOMPARE(w.statubar_lbl_event->text(), QStringLiteral(" | EVENT: PRIV2025 | "));

        // Next time the dialog lists them at once; a typed suggestion text
        // gives the code it maps to.
        Json events = Json::object();
        // The key is the text shown in the dialog, the value the event code it stands for. Typing
        // "Forum 2025" must therefore return "EVT2025".
        events["Forum 2025"] = "EVT2025";
        AppContext::instance().set_user_events(events);
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("Forum 2025"); };
        QCOMPARE(w.get_selected_event().value_or(QString()), QStringLiteral("EVT2025"));
        QCOMPARE(dialogs.seen.last().suggestions, QStringList({"Forum 2025"}));
        QVERIFY(!dialogs.seen.last().actionButton);
        // Choosing an event replaces the current one by a bare record holding the code alone. The
        // full record comes only with a load, so nothing else may be read from it in between.
        QCOMPARE(AppContext::instance().current_event().dump(), std::string(R"({"event":"EVT2025"})"));
        // An empty answer means no event was chosen, which the caller sees as an empty optional
        // and not as an empty code.
        dialogs.eventCode = [](inputDialogFlex &) { return QString(); };
        QVERIFY(!w.get_selected_event().has_value());
    }

    // The main users are a set and not a rank: ADMIN is one, ADMINPLUS is not. The lower-case row
    // shows that the case of a role does not matter. The last two rows differ: "" sends an empty
    // role, while a null QString leaves the key out.
    void load_flags_by_role_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("mainUser");
        QTest::addColumn<bool>("superAdmin");
        QTest::newRow("VIEWER") << "VIEWER" << false << false;
        QTest::newRow("SCANNER") << "SCANNER" << false << false;
        QTest::newRow("SUPERVISOR") << "SUPERVISOR" << true << false;
        QTest::newRow("ADMIN") << "ADMIN" << true << false;
        QTest::newRow("ADMINPLUS") << "ADMINPLUS" << false << false;
        QTest::newRow("superadmin lower case") << "superadmin" << true << true;
        QTest::newRow("ZYV") << "ZYV" << true << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("missing") << QString() << false << false;
    }

    // Calls the load's success handler directly, with no login and no event dialog. Everything is
    // checked on return without waiting, so the handler must set the flags, lists and buttons
    // before it returns.
    void load_flags_by_role()
    {
        QFETCH(QString, role);
        QFETCH(bool, mainUser);
        QFETCH(bool, superAdmin);
        ScopedRecordingPrompter prompter;
        window w;
        Json user = Json::object();
        user["firstname"] = "A";
        // isNull() tells the "missing" row from the "empty" one; isEmpty() would be true for both,
        // and the absent key would never be tried.
        if (!role.isNull())
            user["userrole"] = role.toStdString();
        w.on_eventdata_loader_ok(loadResult(user, demoEvent()));
        QCOMPARE(AppContext::instance().isMainUser(), mainUser);
        QCOMPARE(w.USER_PARAM["isSuperAdmin"].get<bool>(), superAdmin);
        QCOMPARE(w.CUSTTYPEDATA, QStringList({"-- Sélectionnez TYPE", "VIP", "PRESSE"}));
        QCOMPARE(w.GATEDATA, QStringList({"-- Sélectionnez GATE"}));
        QCOMPARE(w.OPTION1DATA, QStringList({"-- Sélectionnez OPTION1", "Salle A"}));
        QVERIFY(w.btn_compte->isVisible());
    }

    // A logo that cannot be had leaves the one shown before.
    void failed_logo_keeps_the_previous_one()
    {
        ScopedRecordingPrompter prompter;
        window w;
        Json user = Json::object();
        user["userrole"] = "ADMIN";
        w.on_eventdata_loader_ok(loadResult(user, demoEvent()));
        // The cache key identifies a pixmap's contents, so an equal key later means that this very
        // logo was kept, and not that another one was loaded again.
        const qint64 shown = w.event_logo->originalPixmap().cacheKey();
        QVERIFY(!w.event_logo->originalPixmap().isNull());
        w.on_eventdata_loader_ok(loadResult(user, demoEvent("absent.png")));
        QCOMPARE(w.event_logo->originalPixmap().cacheKey(), shown);
        // The second kind of failure: the request succeeds with status 200, but the body is not an
        // image. Judging by the status alone would replace the logo with an empty pixmap. The
        // scripted answer serves one request, the one made by the next call.
        standin->script({{"path", "/ressources/eventitem/EVT2025/EVT2025-logo.png"},
                         {"count", 1},
                         {"status", 200},
                         {"body", "<html>pas une image</html>"}});
        w.on_eventdata_loader_ok(loadResult(user, demoEvent()));
        QCOMPARE(w.event_logo->originalPixmap().cacheKey(), shown);
        QCOMPARE(w.statubar_lbl_event->text(), QStringLiteral(" | EVENT: EVT2025 | "));
    }

    // An unknown event code fails the load: Yes asks for the code again.
    void load_error_retry()
    {
        ScopedRecordingPrompter prompter;
        prompter.questionAnswers << true;
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        QStringList codes{"NOPE", "EVT2025"};
        // Gives the wrong code first and the right one on the retry. A third dialog would get an
        // empty answer, so an endless retry cannot hang the test.
        dialogs.eventCode = [&](inputDialogFlex &) {
            return codes.isEmpty() ? QString() : codes.takeFirst();
        };
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QTRY_COMPARE(prompter.count("question"), 1);
        QCOMPARE(prompter.calls.first().title, QStringLiteral("ZYV"));
        QCOMPARE(prompter.calls.first().text,
                 QStringLiteral(
                     "Echec d'initialisation\n\nImpossible de charger les ressources necessaires.\n\n"
                     "Réessayer ?\n\nCliquez sur YES pour Réessayer le Chargement | sur NO pour Annuler "
                     "et vous Déconnecter"));
        // No wait is needed: the "yes" reopens the event dialog within the same handler that asked
        // the question. One dialog for the login and one for the retry make two.
        QCOMPARE(dialogs.seen.size(), 2);
        QTRY_VERIFY(w.btn_badge->isVisible());
        QCOMPARE(QString::fromStdString(w.EVENTDATA.value("event", std::string())),
                 QStringLiteral("EVT2025"));
    }

    // No logs out: the session is cleared as by a logout and the login veil
    // comes back; the side buttons and the busy veil are gone.
    void load_error_logout()
    {
        ScopedRecordingPrompter prompter;
        prompter.questionAnswers << false;
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("NOPE"); };
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        // A guarded pointer, since the first veil may be destroyed before the comparison. The veil
        // after the logout must be a new one, not the first shown again.
        const QPointer<LoginOverlay> first = w.login_overlay;
        QTRY_COMPARE(prompter.count("question"), 1);
        QVERIFY(w.login_overlay && w.login_overlay != first);
        QVERIFY(w.btn_badge->isHidden());
        QTRY_VERIFY(!w.activity_overlay->isVisible());
        QVERIFY(AppContext::instance().current_user().is_null());
        QVERIFY(AppContext::instance().current_event().is_null());
        QCOMPARE(AppContext::instance().user_events(), Json::object());
        QCOMPARE(w.statubar_lbl_user->text(), QStringLiteral(" | Déconnecté"));
        QVERIFY(w.statubar_lbl_event->text().isEmpty());
        // Other requests can go to the same address, so each is searched for the one that revokes
        // the session. The stored token must be gone too, or the next start would sign the user in
        // again.
        const Json revokes = standin->journalFor(api("user_auth.php"));
        bool revoked = false;
        for (const auto &r : revokes)
            revoked = revoked || formValue(r, "raison") == "revoke";
        QVERIFY(revoked);
        QVERIFY(!store->contains(kApp, "usertoken"));
        QCOMPARE(dialogs.seen.size(), 1);
    }

    // A retry with nobody signed in (the user was logged out meanwhile)
    // brings the login veil back instead of the event dialog.
    void retry_without_user_lays_the_login()
    {
        ScopedRecordingPrompter prompter;
        prompter.questionAnswers << true;
        window w;
        DialogScript dialogs;
        prompter.onDialog = std::ref(dialogs);
        // The error is reported with no user ever set. The "yes" alone must not lead to the event
        // dialog, as a load needs a signed-in user.
        w.on_eventdata_loader_error(QStringLiteral("Utilisateur non connecté"));
        QVERIFY(w.login_overlay);
        QVERIFY(dialogs.seen.isEmpty());
    }

    // Makes one row per role and button. A screen is expected to open when the role stands at or
    // after the button's minimum in USER_ROLE(), which runs from the lowest to the highest;
    // SUPERVISOR on btn_activity, for instance, compares equal and opens. A minimum that is not in
    // that list would give -1 and expect every role to pass, so a renamed role must be renamed
    // here too.
    void role_matrix_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("opens");
        static const QList<QPair<QString, QString>> minimum{
            {"btn_accueil", "VIEWER"},        {"btn_badge", "ADMINPLUS"},
            {"btn_activity", "SUPERVISOR"},   {"btn_info", "SUPERVISOR"},
            {"btn_attestation", "ADMIN"},     {"btn_manifestation", "SUPERVISOR"},
            {"btn_ressources", "SUPERADMIN"}, {"btn_compte", "VIEWER"}};
        const QStringList ranking = AppContext::USER_ROLE();
        for (const QString &role : ranking)
            for (const auto &b : minimum)
                QTest::newRow(qPrintable(role + " " + b.first))
                    << role << b.first << (ranking.indexOf(role) >= ranking.indexOf(b.second));
    }

    // The user and event are set by hand, as a finished load would leave them, so only the
    // button's own check is tested. The button is found by its object name, which must stay the
    // same as the name in the table.
    void role_matrix()
    {
        QFETCH(QString, role);
        QFETCH(QString, button);
        QFETCH(bool, opens);
        ScopedRecordingPrompter prompter;
        registerFakeScreens();
        window w;
        Json user = Json::object();
        user["userrole"] = role.toStdString();
        AppContext::instance().set_current_user(user);
        AppContext::instance().set_current_event(demoEvent());
        w.manage_showHide_menuBoutons(true);
        w.findChild<QPushButton *>(button)->click();
        if (opens) {
            QVERIFY(prompter.calls.isEmpty());
            auto *screen = dynamic_cast<FakeScreen *>(w.win.data());
            QVERIFY(screen);
            QCOMPARE(QStringLiteral("btn_") + screen->key, button);
            // The screen is a child of the main window, which therefore destroys it at the latest
            // with itself, yet it shows as a window of its own.
            QCOMPARE(screen->parentWidget(), &w);
            QVERIFY(screen->isWindow() && screen->isVisible());
        } else {
            QVERIFY(!w.win);
            QCOMPARE(prompter.kinds(), QStringList({"about"}));
            QCOMPARE(prompter.last().title, QStringLiteral("ZYV"));
            QCOMPARE(prompter.last().text,
                     QStringLiteral("Désolé, Accès refusé à cette partie\n\nVous n'etes pas "
                                    "autorisés à utiliser cette partie du Logiciel"));
        }
    }

    // The values are JSON source: 1 is a number and "\"1\"" a string, and both count as public.
    // Zero, null, a missing key and text that is no number all count as private. The VIEWER row
    // fails both tests and expects the role's message, which fixes the order: role first, then
    // event.
    void submissions_need_a_public_event_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("ispublic"); // JSON, or "absent"
        QTest::addColumn<QString>("outcome");  // "opens", "private", "role"
        QTest::newRow("public number") << "SUPERVISOR"
                                       << "1"
                                       << "opens";
        QTest::newRow("public text") << "ADMIN"
                                     << "\"1\""
                                     << "opens";
        QTest::newRow("zero") << "SUPERVISOR"
                              << "0"
                              << "private";
        QTest::newRow("zero text") << "ZYV"
                                   << "\"0\""
                                   << "private";
        QTest::newRow("absent") << "ADMINPLUS"
                                << "absent"
                                << "private";
        QTest::newRow("null") << "SUPERVISOR"
                              << "null"
                              << "private";
        QTest::newRow("not a number") << "SUPERVISOR"
                                      << "\"oui\""
                                      << "private";
        QTest::newRow("role before ispublic") << "VIEWER"
                                              << "0"
                                              << "role";
        QTest::newRow("scanner, public") << "SCANNER"
                                         << "1"
                                         << "role";
    }

    void submissions_need_a_public_event()
    {
        QFETCH(QString, role);
        QFETCH(QString, ispublic);
        QFETCH(QString, outcome);
        ScopedRecordingPrompter prompter;
        registerFakeScreens();
        window w;
        Json user = Json::object();
        user["userrole"] = role.toStdString();
        AppContext::instance().set_current_user(user);
        Json event = demoEvent();
        // demoEvent() is public, so the key is taken out first; the "absent" row then leaves it
        // out, and the others put their own value in.
        event.erase("ispublic");
        if (ispublic != "absent")
            event["ispublic"] = Json::parse(ispublic.toStdString());
        AppContext::instance().set_current_event(event);
        w.f_btn_manifestation();
        if (outcome == "opens") {
            QVERIFY(w.win);
            QVERIFY(prompter.calls.isEmpty());
            return;
        }
        QVERIFY(!w.win);
        QCOMPARE(prompter.kinds(), QStringList({"about"}));
        if (outcome == "private") {
            QCOMPARE(prompter.last().title, QStringLiteral("Tamvero Zyv"));
            QCOMPARE(prompter.last().text,
                     QStringLiteral("RAPPORT ACTION\n\nDésolé, Acces refusé à la gestion des "
                                    "manifestations. Votre Evenement n'est pas public,"));
        } else {
            QCOMPARE(prompter.last().title, QStringLiteral("ZYV"));
            QVERIFY(prompter.last().text.startsWith("Désolé, Accès refusé"));
        }
    }

    // One window goes through all the steps, so their order matters: each relies on the user,
    // event and registry left by those before, and the recorded boxes are cleared wherever the
    // next step counts them.
    void buttons_edge_cases()
    {
        ScopedRecordingPrompter prompter;
        registerFakeScreens();
        window w;

        // Nobody signed in.
        w.f_btn_accueil();
        QCOMPARE(prompter.last().text, QStringLiteral("Désolé, vous n'êtes pas connecté."));
        QVERIFY(!w.win);
        prompter.clear();

        Json user = Json::object();
        user["userrole"] = "ZYV";
        AppContext::instance().set_current_user(user);
        AppContext::instance().set_current_event(demoEvent());

        // The account button opens its screen, as the home button does.
        w.f_btn_compte();
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(w.win);

        // Twice the same button: two windows, the second kept.
        w.f_btn_badge();
        // The first window is watched through a guarded pointer, so the check also catches its
        // destruction. Only the window's own reference moves on to the second.
        const QPointer<QMainWindow> first = w.win;
        w.f_btn_badge();
        QVERIFY(first && w.win && first != w.win);
        QVERIFY(first->isVisible());

        // A screen that fails while it is built: a box, and the program goes on.
        ScreenFactory::registerScreen(
            "info", [](window &) -> QMainWindow * { throw std::runtime_error("modèle introuvable"); });
        w.f_btn_info();
        QCOMPARE(prompter.kinds(), QStringList({"critical"}));
        QCOMPARE(prompter.last().title, QStringLiteral("ZYV"));
        QVERIFY(prompter.last().text.startsWith("Désolé ..."));
        QVERIFY(prompter.last().text.contains("modèle introuvable"));
        prompter.clear();

        // A screen not built yet: the checks run, nothing opens.
        ScreenFactory::unregisterScreen("activity");
        // Nothing may change, so the reference is compared with what it was, whatever the failed
        // screen left in it.
        const QPointer<QMainWindow> before = w.win;
        w.f_btn_activity();
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(w.win, before);

        // A failed load hides all but the home button again.
        prompter.defaultAnswer = true;
        w.manage_showHide_menuBoutons(true);
        // With no user, the "yes" given by the default answer leads to the login veil and not to a
        // new load, which would show the buttons again and spoil the checks below.
        AppContext::instance().set_current_user(nullptr);
        DialogScript dialogs;
        prompter.onDialog = std::ref(dialogs);
        w.on_eventdata_loader_error("x");
        QVERIFY(w.btn_accueil->isVisible());
        QVERIFY(w.btn_badge->isHidden() && w.btn_compte->isHidden());
    }
};

// Makes the main function with its application object, which widgets need before they are built.
// The moc file is included after it because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_mainwin_session)
#include "tst_mainwin_session.moc"
