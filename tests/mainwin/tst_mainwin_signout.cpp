// The session boundary at a logout, from the main window against the
// stand-in with the real screens: every screen of the user who leaves is
// closed and destroyed, also while its work runs (a settings read, a badge
// run behind its dialog, document downloads), and the next user's periodic
// status check runs and signs that user out when revoked.
#include "common/TimeBounds.h"
#include "mainwin_support.h"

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

    static void signIn(window &w, const char *user)
    {
        QVERIFY(w.login_overlay);
        w.login_overlay->event_edit->setText("EVT2025");
        w.login_overlay->user_edit->setText(QString::fromLatin1(user));
        w.login_overlay->password_edit->setText("demo");
        w.login_overlay->try_login();
        QTRY_VERIFY(w.btn_badge->isVisible());
        QTRY_VERIFY(
            w.statubar_lbl_user->text().endsWith(QStringLiteral("ACCES: ") + QString(user).toUpper()));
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
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        prompter->onDialog = std::ref(dialogs);
    }

    void cleanup()
    {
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

    // A check sent for superadmin answers after the logout, once viewer is
    // in: its "revoked" is dropped and viewer is checked at once instead.
    void a_late_answer_speaks_for_its_own_session()
    {
        window w;
        w.create_login_overlay();
        signIn(w, "superadmin");
        QTRY_VERIFY(!w.user_status_checker->isBusy());

        standin->script(Json{{"path", api("user_auth.php").toStdString()},
                             {"delay_ms", 4000},
                             {"body", Json{{"action", false}, {"message", "Session expirée"}}}});
        const int before = countPath(standin->journal(), api("user_auth.php"));
        w.user_status_checker->check_user_status_();
        QTRY_COMPARE(countPath(standin->journal(), api("user_auth.php")), before + 1); // it holds the script
        w.f_actionLogOut(true);
        signIn(w, "viewer");
        QVERIFY(w.user_status_checker->isBusy()); // still the old check

        QTRY_VERIFY_WITH_TIMEOUT(checksWith(standin->journal(), "demo-token-viewer") >= 1, 8000);
        QTRY_VERIFY(!w.user_status_checker->isBusy());
        QVERIFY(!signedOut(w));
        QCOMPARE(prompter->count("warning"), 0);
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
