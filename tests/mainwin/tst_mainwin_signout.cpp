// The session boundary, from the main window against the stand-in with the
// real screens: every way a session ends stops its checks and drops what is
// still in flight for it; every screen of the user who leaves is closed and
// destroyed, also while its work runs (a settings read, a badge run behind
// its dialog, document downloads), and the next user's periodic status check
// runs and signs that user out when revoked.
#include "common/TimeBounds.h"
#include "mainwin_support.h"

#include "modules/platform/Process.h"
#include "modules/ressources/load_eventdata.h"

#include "modules/ui/inputDialogFlex.h"
#include "screens/ATTESTATION_M/ATTESTATION.h"
#include "screens/BADGE_M/BADGE.h"
#include "screens/BADGE_M/BadgeRunDialog.h"
#include "screens/ScreenRegistry.h"
#include "screens/login_overlay/LoginOverlay.h"
#include "screens/manifestation/ManifestationWindow.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace mainwin_support;

namespace
{

// The user-status checks that carried `token`.
int checksWith(const Json &journal, const QString &token)
{
    int n = 0;
    for (const auto &e : journal)
        if (QString::fromStdString(e.value("path", std::string())) == api("user_auth.php") &&
            formValue(e, "raison") == "check" && formValue(e, "token") == token)
            ++n;
    return n;
}

QStringList filesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

} // namespace

class tst_mainwin_signout : public MainWindowTest
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedRecordingPrompter> prompter;
    DialogScript dialogs;
    QString eventCode; // typed in the event-code dialog

    // Fills the login form and signs in; returns once the sign-in is handed
    // on (the event load may still run).
    static void typeLogin(window &w, const char *user)
    {
        submitLogin(w, QString::fromLatin1(user));
        QTRY_VERIFY(
            w.statubar_lbl_user->text().endsWith(QStringLiteral("ACCES: ") + QString(user).toUpper()));
    }

    static void signIn(window &w, const char *user)
    {
        typeLogin(w, user);
        QTRY_VERIFY(w.btn_badge->isVisible());
    }

    static bool signedOut(const window &w)
    {
        return w.statubar_lbl_user->text() == QStringLiteral(" | Déconnecté") &&
               AppContext::instance().current_user().is_null();
    }

private Q_SLOTS:
    void initTestCase() { registerBuiltinScreens(); }
    void cleanupTestCase() { unregisterScreens(); }

    void init()
    {
        startDemo();
        store->set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        prompter = std::make_unique<ScopedRecordingPrompter>();
        prompter->defaultAnswer = true; // "Yes" to the logout question
        dialogs = DialogScript();
        eventCode = QStringLiteral("EVT2025");
        dialogs.eventCode = [this](inputDialogFlex &) { return eventCode; };
        prompter->onDialog = std::ref(dialogs);
    }

    void cleanup()
    {
        platform::setLauncher({});
        prompter.reset();
        stopDemo();
    }

    // superadmin leaves two screens, one of them waiting on its settings
    // read; viewer comes next, is checked within the period and revoked.
    void logout_closes_the_screens_and_the_next_user_is_watched()
    {
        window w;
        w.create_login_overlay();
        signIn(w, "superadmin");

        w.btn_badge->click();
        QPointer<BADGE> badge = qobject_cast<BADGE *>(w.win.data());
        QVERIFY(badge);
        badge->ui->actionTableChargerListe->trigger();
        QVERIFY(badge->ui->table->rowCount() > 0);
        w.btn_attestation->click();
        QPointer<ATTESTATION> att = qobject_cast<ATTESTATION *>(w.win.data());
        QVERIFY(att);
        standin->script(
            Json{{"path", api("certificat_setting_manager.php").toStdString()}, {"delay_ms", 20000}});
        att->ui->select_attestation_type->setCurrentIndex(1);
        QTRY_COMPARE(countPath(standin->journal(), api("certificat_setting_manager.php")), 1);

        QElapsedTimer clock;
        clock.start();
        w.actionLogOut->trigger();
        QVERIFY(signedOut(w));
        // The read is given up and waited for: both windows are gone at once.
        QTRY_VERIFY_WITH_TIMEOUT(!badge && !att, testsupport::kStopWithinMs); // not at the read's 15 s
        qInfo("screens destroyed %lld ms after the logout", clock.elapsed());
        QVERIFY(w.findChildren<QMainWindow *>().isEmpty());
        QVERIFY(!w.win);

        w.user_status_checker->check_interval_ms = 300;
        standin->clearJournal();
        signIn(w, "viewer");
        QTRY_VERIFY(checksWith(standin->journal(), "demo-token-viewer") >= 1);
        QTRY_VERIFY(!w.user_status_checker->isBusy());
        QVERIFY(!signedOut(w));
        // The next periodic check is told the account is blocked.
        standin->script(Json{{"path", api("user_auth.php").toStdString()},
                             {"body", Json{{"action", false}, {"message", "Compte bloqué"}}}});
        QTRY_VERIFY_WITH_TIMEOUT(signedOut(w), testsupport::kStopWithinMs);
        QVERIFY(checksWith(standin->journal(), "demo-token-viewer") >= 2);
        QCOMPARE(prompter->last().kind, QStringLiteral("warning"));
        QCOMPARE(prompter->last().text, QStringLiteral("Compte bloqué"));
        QVERIFY(w.login_overlay && w.login_overlay->isVisible());
    }

    // Every way a session ends, while a request of that session still waits
    // on the service: a status check that will answer "Compte bloqué" or, for
    // the revoked user, the event load. Once the session has ended no check
    // runs, and the late answer changes nothing: after a sign-out the next
    // user signs in before it comes, is checked at once and keeps the session
    // and the records of their own load; after a restart or a close the stored
    // session stays for the next start.
    void every_way_out_ends_the_session_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu Deconnexion") << "menu";
        QTest::newRow("Compte bloqué") << "revoked";
        QTest::newRow("No after a failed load") << "failed-load";
        QTest::newRow("restart") << "restart";
        QTest::newRow("close") << "close";
    }

    void every_way_out_ends_the_session()
    {
        QFETCH(QString, way);
        constexpr int kLateMs = 8000; // how late the old session's answer comes
        const bool signsOut = way != "restart" && way != "close";
        const Json blocked{{"action", false}, {"message", "Compte bloqué"}};
        platform::setLauncher([](const QString &, const QStringList &, QString *) { return true; });
        window w;
        // Update checks every 200 ms; status checks only when the test or a
        // sign-in asks for one.
        w.update_checker->check_interval_ms = 200;
        w.create_login_overlay();
        QTRY_VERIFY(w.update_checker->update_timer->isActive());
        // A status check of superadmin's session, held by the service.
        const auto sendLateCheck = [&] {
            QVERIFY(!w.user_status_checker->isBusy());
            standin->script(
                Json{{"path", api("user_auth.php").toStdString()}, {"delay_ms", kLateMs}, {"body", blocked}});
            const int before = checksWith(standin->journal(), "demo-token-superadmin");
            w.user_status_checker->check_user_status_();
            QTRY_COMPARE(checksWith(standin->journal(), "demo-token-superadmin"), before + 1);
        };
        // An update check of the same session, held too, whose answer offers
        // an update.
        const auto sendLateUpdateCheck = [&] {
            QTRY_VERIFY(!w.update_checker->isBusy());
            standin->script(Json{{"path", api("check_app_update.php").toStdString()},
                                 {"delay_ms", kLateMs},
                                 {"body", Json{{"action", true},
                                               {"deskversion", "1.47.0.0"},
                                               {"deskversioncode", 47},
                                               {"isMandatoryUpdate", false}}}});
            const int before = countPath(standin->journal(), api("check_app_update.php"));
            w.update_checker->check_update_();
            QVERIFY(w.update_checker->isBusy());
            QTRY_COMPARE(countPath(standin->journal(), api("check_app_update.php")), before + 1);
        };

        if (way == "revoked") {
            standin->script(Json{{"path", api("event_read.php").toStdString()}, {"delay_ms", kLateMs}});
            typeLogin(w, "superadmin");
            QVERIFY(w.eventdata_loader->isLoading());
            standin->script(Json{{"path", api("user_auth.php").toStdString()}, {"body", blocked}});
            sendLateUpdateCheck();
            w.user_status_checker->check_user_status_();
            QTRY_VERIFY_WITH_TIMEOUT(signedOut(w), 20000);
            QCOMPARE(prompter->last().text, QStringLiteral("Compte bloqué"));
        } else if (way == "failed-load") {
            eventCode = QStringLiteral("NOPE");
            prompter->questionAnswers << false; // "No" to the retry
            standin->script(Json{{"path", api("event_read.php").toStdString()}, {"delay_ms", 3000}});
            typeLogin(w, "superadmin");
            sendLateCheck();
            sendLateUpdateCheck();
            QVERIFY2(w.eventdata_loader->isLoading(), "the load failed before the check went");
            QTRY_VERIFY_WITH_TIMEOUT(signedOut(w), 20000);
            QCOMPARE(prompter->count("question"), 1);
        } else {
            signIn(w, "superadmin");
            sendLateCheck();
            sendLateUpdateCheck();
            if (way == "menu")
                w.actionLogOut->trigger(); // answered Yes
            else if (way == "restart")
                w.actionRestart->trigger();
            else
                w.close();
            QCOMPARE(prompter->count("question"), 1);
            QCOMPARE(signedOut(w), signsOut);
        }

        // Five update periods: nothing is checked for the session that ended.
        const int questions = prompter->count("question");
        const int eventDialogs = dialogs.seen.size();
        standin->clearJournal();
        QTest::qWait(1000);
        QCOMPARE(countPath(standin->journal(), api("check_app_update.php")), 0);
        QCOMPARE(countPath(standin->journal(), api("user_auth.php")), 0);

        if (signsOut) {
            eventCode = QStringLiteral("EVT2025");
            typeLogin(w, "viewer");
            QVERIFY2(w.user_status_checker->isBusy() || w.eventdata_loader->isLoading(),
                     "the old session's answer came before the next sign-in");
            // The old answers come in, then viewer's own checks and load run.
            QTRY_VERIFY_WITH_TIMEOUT(checksWith(standin->journal(), "demo-token-viewer") >= 1 &&
                                         countPath(standin->journal(), api("check_app_update.php")) >= 1 &&
                                         !w.user_status_checker->isBusy() && !w.update_checker->isBusy() &&
                                         !w.eventdata_loader->isLoading() && w.btn_badge->isVisible(),
                                     30000);
            QVERIFY(!signedOut(w));
            QCOMPARE(prompter->count("warning"), way == "revoked" ? 1 : 0);
            // No question about a load that was not viewer's, one event-code dialog.
            QCOMPARE(prompter->count("question"), questions);
            QCOMPARE(dialogs.seen.size(), eventDialogs + 1);
            QCOMPARE(QString::fromStdString(w.USERDATA.value("username", std::string())),
                     QStringLiteral("viewer"));
            QCOMPARE(QString::fromStdString(
                         AppContext::instance().current_user().value("username", std::string())),
                     QStringLiteral("viewer"));
            QVERIFY(w.statubar_lbl_user->text().endsWith("ACCES: VIEWER"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!w.user_status_checker->isBusy() && !w.update_checker->isBusy(), 30000);
            QCoreApplication::processEvents();
            QCOMPARE(dialogs.seen.size(), eventDialogs); // no update offer
            QVERIFY(!w.update_checker->update_timer->isActive());
            QCOMPARE(prompter->count("warning"), 0);
            QCOMPARE(prompter->count("question"), questions);
            QCOMPARE(countPath(standin->journal(), api("user_auth.php")), 0); // no revoke
            QVERIFY(store->contains(kApp, "usertoken"));
            QVERIFY(!signedOut(w));
        }
    }

    // A revocation while the badge run's dialog loop runs inside the screen:
    // the run stops after its current sheets, its dialog closes, nothing more
    // is said, and the screen goes only once its method has returned.
    void logout_during_a_badge_run()
    {
        window w;
        w.create_login_overlay();
        signIn(w, "superadmin");
        w.btn_badge->click();
        QPointer<BADGE> badge = qobject_cast<BADGE *>(w.win.data());
        QVERIFY(badge);
        badge->ui->checkboxBadgeLibre->setChecked(true);
        badge->ui->BadgeDE->setText("1");
        badge->ui->BadgeA->setText("600");
        badge->ui->BadgeFormat10P->setChecked(true);
        badge->ui->BadgeTemplate->setCurrentIndex(1);

        bool ran = false;
        prompter->onDialog = [&](QDialog &d) {
            auto *run = qobject_cast<badge::BadgeRunDialog *>(&d);
            if (!run)
                return dialogs(d);
            ran = true;
            auto *poll = new QTimer(run);
            QObject::connect(poll, &QTimer::timeout, run, [&w, run, poll] {
                static const QRegularExpression sheet(QStringLiteral("feuille (\\d+) sur"));
                if (sheet.match(run->text()).captured(1).toInt() < 4)
                    return;
                poll->stop();
                w.f_actionLogOut(true); // as a revocation does, from inside the loop
            });
            poll->start(20);
            return run->exec();
        };
        const int callsBefore = prompter->calls.size();
        badge->ui->actionImprimer_Badge->trigger();
        QVERIFY(ran);
        QVERIFY(signedOut(w));
        QTRY_VERIFY_WITH_TIMEOUT(!badge, testsupport::kStopWithinMs);
        QVERIFY(w.findChildren<QMainWindow *>().isEmpty());
        // No "Impression annulée" box for a screen that is gone.
        for (int i = callsBefore; i < prompter->calls.size(); ++i)
            QVERIFY2(!prompter->calls[i].text.contains("Impression"), qPrintable(prompter->calls[i].text));

        // Stopped far from the 120 sheets of the whole run: no sheet left
        // loose, no back joined; a lot of fronts joined before the stop is a
        // whole PDF.
        const QStringList files = filesUnder(home->filePath("profile"));
        QStringList pdfs;
        for (const QString &file : files)
            if (file.contains("/BADGE/"))
                pdfs << file;
        for (const QString &file : pdfs) {
            QVERIFY2(QFileInfo(file).fileName().startsWith(" badge-recto-"), qPrintable(file));
            QVERIFY2(file.endsWith(".pdf"), qPrintable(file));
            QVERIFY2(testsupport::readFile(file).right(32).contains("%%EOF"), qPrintable(file));
        }
    }

    // A logout while the documents come in (the screen lets events run
    // between two of them): the download stops, the screen goes afterwards.
    void logout_during_document_downloads()
    {
        window w;
        w.create_login_overlay();
        signIn(w, "superadmin");
        w.btn_manifestation->click();
        QPointer<ManifestationWindow> subs = qobject_cast<ManifestationWindow *>(w.win.data());
        QVERIFY(subs);
        subs->btnLoad->click();
        QVERIFY(subs->table->rowCount() > 100);
        const QString folder = subs->LOCALE_FOLDER_RESUMES;
        // Each document answers late: the logout comes while the first one
        // is under way (the downloads run beside the event loop).
        Json late = Json::array();
        for (std::size_t row = 0; row < subs->DATAFRAME.rowCount(); ++row)
            if (const Json *doc = subs->DATAFRAME.cell(row, "doc_resume"); doc && doc->is_string())
                late.push_back(
                    Json{{"path", "/ressources/manifestation/EVT2025/document/" + doc->get<std::string>()},
                         {"delay_ms", 3000}});
        standin->script(late);

        standin->clearJournal();
        const int callsBefore = prompter->calls.size();
        QTimer::singleShot(0, &w, [&w] { w.f_actionLogOut(true); });
        subs->btnDownload->click();
        QVERIFY(signedOut(w));
        QTRY_VERIFY_WITH_TIMEOUT(!subs, testsupport::kStopWithinMs);
        QVERIFY(w.findChildren<QMainWindow *>().isEmpty());
        QVERIFY2(filesUnder(folder).isEmpty(), qPrintable(filesUnder(folder).join('|')));
        for (int i = callsBefore; i < prompter->calls.size(); ++i)
            QVERIFY2(!prompter->calls[i].title.contains("Téléchargement"),
                     qPrintable(prompter->calls[i].text));
        standin->clearScripts();
    }
};

QTEST_MAIN(tst_mainwin_signout)
#include "tst_mainwin_signout.moc"
