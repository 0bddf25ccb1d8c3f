// Update, maintenance and installation prompts of the main window: what each
// reply shows, what each answer does to the program and to the update timer.
#include "mainwin_support.h"

#include <QSignalSpy>

using namespace mainwin_support;

namespace
{
// The whole offer text is compared exactly with what the dialog holds, markup and inline styles
// included, so a change to a colour or a margin in the window fails the test until it is repeated
// here.
const char *const kOffer =
    "<h2 style='color: #b30000; font-size: 19px; margin-bottom: 6px;'>Une mise à jour est disponible</h2>"
    "<p style='font-size: 14px; color: #333333; margin-bottom: 10px;'>Pour continuer à utiliser <b>Ce "
    "Logiciel</b> de manière sécurisée, veuillez installer la dernière version.</p><hr style='border: 0; "
    "border-top: 1px solid #ddd; margin-bottom: 10px;'>";

// Malformed text makes the parser throw, so a typing error in a test's JSON ends that test at
// once. offer_answers has a local of the same name and must call this one as ::reply.
Json reply(const QString &json)
{
    return Json::parse(json.toStdString());
}
} // namespace

// Qt Test runs init and cleanup around each test and around each data row, so a row starts with
// its own home folder, store and service and inherits nothing from the row before.
class tst_mainwin_update : public MainWindowTest
{
    Q_OBJECT

private:
    // Replaces the answer to the update check by writing data/update.json and starting a new
    // service over that folder. The home folder and its data folder must exist already. A test
    // that wants another answer calls this before it makes its window, as the window starts
    // checking by itself.
    void startService(const QByteArray &updateReply)
    {
        // The running service is ended before its file is rewritten, so none is serving from the
        // folder while the file is empty or half written.
        standin.reset();
        QFile update(home->filePath("data/update.json"));
        QVERIFY(update.open(QIODevice::WriteOnly));
        update.write(updateReply);
        update.close();
        StandinProcess::Options options;
        options.dataDir = home->filePath("data");
        standin = std::make_unique<StandinProcess>(options);
        QVERIFY2(standin->start(), qPrintable(standin->errorString()));
    }

    // The window with its first checks done and the update timer running.
    static void settle(window &w)
    {
        // Both conditions are needed: an active timer alone would let an answer still on its way
        // come in between the calls of the test. Tests that call the window's handlers directly
        // wait here first, so the dialogs they count are their own.
        QTRY_VERIFY(w.update_checker->update_timer->isActive() && !w.update_checker->isBusy());
    }

private Q_SLOTS:
    // The home folder comes first because the user folders, TMPDIR and the service's data all lie
    // inside it.
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        useHome(*home);
        QDir(home->path()).mkpath("data");
        // Qt takes its temporary folder from TMPDIR on Unix, so files written there land in this
        // test's home and go away with it.
        qputenv("TMPDIR", home->filePath("tmp").toUtf8());
        QDir(home->path()).mkpath("tmp");
        // No new version unless a test says otherwise.
        startService(R"({"action": true, "deskversion": "1.46.0.0", "deskversioncode": 46})");
        store = freshStore();
        resetSession();
    }

    // The service is stopped before the folder it reads is deleted, and TMPDIR is unset before its
    // target disappears.
    void cleanup()
    {
        standin.reset();
        qunsetenv("TMPDIR");
        home.reset();
    }

    // The periodic check finds version 47: the offer is accepted, the
    // installer comes down with its progress, and refusing to install it
    // removes the file and closes the program without the close question.
    void offered_downloaded_then_installation_refused()
    {
        startService(R"({"action": true, "deskversion": "1.47.0.0", "deskversioncode": 47,
                         "isMandatoryUpdate": true, "isMaintenance": false})");
        ScopedRecordingPrompter prompter;
        window w;
        DialogScript dialogs;
        // Answers are used in the order the dialogs appear: true accepts the offer, false then
        // refuses the installation.
        dialogs.flexAnswers = {true, false};
        QStringList progressTexts;
        QSignalSpy finished(w.app_update_manager.get(), &AppManageUpdate::download_finished);
        // Keeps the label text as it stands at each progress signal. The last entry can be the
        // final wording only if the label has been updated by the time this slot runs.
        connect(w.app_update_manager.get(), &AppManageUpdate::progress, this,
                [&] { progressTexts << w.statubar_lbl_appupdate->text(); });
        // Starts as true, the value that fails the later check, so the test cannot pass if the
        // second dialog never takes the reading.
        bool timerDuringDownload = true;
        prompter.onDialog = [&](QDialog &d) {
            // The script adds an entry to seen when it runs, so a size of 1 before the call means
            // the second dialog is opening. The timer is therefore read after the download and
            // before the installation is answered.
            if (dialogs.seen.size() == 1)
                timerDuringDownload = w.update_checker->update_timer->isActive();
            return dialogs(d);
        };
        w.show();
        // One wait covers the check, the download and both dialogs, hence 20 seconds instead of
        // the 5 that QTRY_COMPARE allows by default.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.seen.size(), 2, 20000);

        const auto offer = dialogs.seen[0];
        QCOMPARE(offer.title, QStringLiteral("Tamvero Zyv"));
        QCOMPARE(offer.text, QString::fromUtf8(kOffer));
        QCOMPARE(offer.left, QStringLiteral("Annuler et Quitter le Logiciel"));
        QCOMPARE(offer.right, QStringLiteral("Mettre à jour"));
        QVERIFY(offer.mandatory);
        QVERIFY(!timerDuringDownload);

        const Json downloads = standin->journalFor("/ressources/setup/Tamvero_Zyv_Setup_1.47.0.0.exe");
        // Exactly one request: the installer is neither fetched twice nor asked for again after
        // the refusal.
        QCOMPARE(downloads.size(), size_t(1));
        QVERIFY(!progressTexts.isEmpty());
        QCOMPARE(progressTexts.last(),
                 QStringLiteral(" <span style='color: #16a34a;'>📥 Téléchargement terminé !</span> "));

        const auto install = dialogs.seen[1];
        QCOMPARE(install.left, QStringLiteral("Annuler et Quitter le Logiciel"));
        QCOMPARE(install.right, QStringLiteral("Installer maintenant"));
        QVERIFY(install.mandatory);
        QVERIFY(install.text.contains("Téléchargement terminé"));

        // The signal's first argument is the path of the saved installer. It gives the test the
        // file's place without guessing the folder, so its removal can be checked below.
        QCOMPARE(finished.size(), 1);
        const QString path = finished.first().first().toString();
        QVERIFY(path.endsWith("Tamvero_Zyv_Setup_1.47.0.0.exe"));
        QVERIFY(!QFile::exists(path));
        // The flag is set and the window is gone, while the prompter recorded no message box: this
        // is how the test knows that the close question was skipped.
        QVERIFY(w.windows_force_close);
        QVERIFY(!w.isVisible());
        QVERIFY(prompter.calls.isEmpty());
    }

    // The offer is optional only when the flag is present and is false, 0, an empty text or null.
    // An absent flag or another value makes it mandatory, and refusing then closes the program.
    // Escape has to act as a refusal in both cases.
    void offer_answers_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("answer"); // "accept", "reject" or "escape"
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("closes");
        const QString mandatory = "Annuler et Quitter le Logiciel";
        const QString optional = "Ignorer ce message";
        QTest::newRow("flag absent, refused") << R"({"deskversion": "1.47.0.0"})"
                                              << "reject" << mandatory << true;
        QTest::newRow("mandatory, Escape") << R"({"isMandatoryUpdate": true})"
                                           << "escape" << mandatory << true;
        // The text reads as a no, but it is not empty, so it counts as set and the offer is
        // mandatory.
        QTest::newRow("text flag counts") << R"({"isMandatoryUpdate": "non"})"
                                          << "reject" << mandatory << true;
        QTest::newRow("optional, refused") << R"({"isMandatoryUpdate": false})"
                                           << "reject" << optional << false;
        QTest::newRow("optional 0, Escape") << R"({"isMandatoryUpdate": 0})"
                                            << "escape" << optional << false;
        QTest::newRow("optional empty text") << R"({"isMandatoryUpdate": ""})"
                                             << "reject" << optional << false;
        QTest::newRow("optional null") << R"({"isMandatoryUpdate": null})"
                                       << "reject" << optional << false;
        // Accepting leaves the window open even for a mandatory offer, because the download has to
        // run first.
        QTest::newRow("mandatory, accepted") << R"({"isMandatoryUpdate": true})"
                                             << "accept" << mandatory << false;
    }

    void offer_answers()
    {
        QFETCH(QString, reply);
        QFETCH(QString, answer);
        QFETCH(QString, left);
        QFETCH(bool, closes);
        ScopedRecordingPrompter prompter;
        window w;
        w.show();
        settle(w);
        DialogScript dialogs;
        prompter.onDialog = [&](QDialog &d) {
            // The script runs first with a false answer, only to record the dialog. The value
            // handed back is the dialog's own result after the key press, so the Escape rows go
            // through the dialog's real key handling.
            if (answer == "escape") {
                dialogs.flexAnswers << false; // record what was shown
                dialogs(d);
                QTest::keyClick(&d, Qt::Key_Escape);
                return d.result();
            }
            dialogs.flexAnswers << (answer == "accept");
            return dialogs(d);
        };
        // The handler is called directly with the parsed answer, so the row does not depend on the
        // service's update file or on the timer.
        w.on_update_available(::reply(reply));
        QCOMPARE(dialogs.seen.size(), 1);
        QCOMPARE(dialogs.seen[0].left, left);
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(w.windows_force_close, closes);
        QCOMPARE(w.isVisible(), !closes);
        // Refusing an optional offer waits one full period for the next one.
        const bool optionalRefused = !closes && answer != "accept";
        // The timer must be stopped in the other two outcomes: while an accepted update downloads,
        // and once the program is closing.
        QCOMPARE(w.update_checker->update_timer->isActive(), optionalRefused);
        // remainingTime is in milliseconds, so more than 110 seconds must be left. The check is a
        // lower bound because some time has passed since the timer was started.
        if (optionalRefused)
            QVERIFY(w.update_checker->update_timer->remainingTime() > 110000);
        // The target follows the offered version, "1.1.0.0" when none is given.
        const QString version = ::reply(reply).contains("deskversion") ? "1.47.0.0" : "1.1.0.0";
        QCOMPARE(w.app_update_manager->installer_name(), "Tamvero_Zyv_Setup_" + version + ".exe");
        if (answer == "accept") {
            QTRY_VERIFY(!standin->journalFor("/ressources/setup/Tamvero_Zyv_Setup_1.1.0.0.exe").empty());
            QTRY_VERIFY(!w.app_update_manager->isBusy());
        }
    }

    // Stricter than the update flag: only JSON true or a number equal to 1 shows the notice. 1.0
    // passes because it equals 1, while 2 and the texts "true" and "1" do not.
    void maintenance_flag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("text true") << "\"true\"" << false;
        QTest::newRow("text 1") << "\"1\"" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("absent") << "" << false;
    }

    void maintenance_flag()
    {
        QFETCH(QString, value);
        QFETCH(bool, shown);
        ScopedRecordingPrompter prompter;
        window w;
        w.show();
        settle(w);
        DialogScript dialogs;
        // std::ref makes the prompter call this very object. A plain assignment would store a
        // copy, and seen would stay empty here.
        prompter.onDialog = std::ref(dialogs);
        // An empty value leaves the key out, which differs from the null row, where the key is
        // present. For "1.0" the text becomes {"isMandatoryMaintenance": false, "isMaintenance":
        // 1.0}. The notice is made optional so that the window can stay open in the rows that show
        // it.
        const QString json =
            value.isEmpty()
                ? QStringLiteral(R"({"isMandatoryMaintenance": false})")
                : QStringLiteral(R"({"isMandatoryMaintenance": false, "isMaintenance": %1})").arg(value);
        w.on_no_update(reply(json));
        QCOMPARE(dialogs.seen.size(), shown ? 1 : 0);
        QVERIFY(w.isVisible());
        QVERIFY(w.update_checker->update_timer->isActive());
    }

    // Accepting closes the program in each case, as its button says. Refusing closes it unless the
    // notice is explicitly optional: a missing flag counts as mandatory.
    void maintenance_answers_data()
    {
        QTest::addColumn<QString>("mandatory"); // JSON, or "" when absent
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("closes");
        const QString mandatoryLeft = "Annuler et Quitter le Logiciel";
        QTest::newRow("absent, refused") << "" << false << mandatoryLeft << true;
        QTest::newRow("mandatory, accepted") << "true" << true << mandatoryLeft << true;
        QTest::newRow("optional, accepted") << "false" << true << "Ignorer ce message" << true;
        QTest::newRow("optional, ignored") << "false" << false << "Ignorer ce message" << false;
    }

    void maintenance_answers()
    {
        QFETCH(QString, mandatory);
        QFETCH(bool, accept);
        QFETCH(QString, left);
        QFETCH(bool, closes);
        ScopedRecordingPrompter prompter;
        window w;
        w.show();
        settle(w);
        DialogScript dialogs;
        dialogs.flexDefault = accept;
        // Starts as the format that is not expected, so the later check passes only if the dialog
        // itself reported rich text.
        Qt::TextFormat format = Qt::PlainText;
        prompter.onDialog = [&](QDialog &d) {
            // The cast is unchecked: it holds only while the dialog shown here is a
            // FlexActionDialog. The format is read during the call, while the dialog surely
            // exists.
            format = static_cast<FlexActionDialog &>(d).label_text->textFormat();
            return dialogs(d);
        };
        // The object is left open so that the optional flag can be appended; the closing brace is
        // added in the call below.
        QString json = R"({"isMaintenance": true, "message_maintenance": "Retour à <b>14h</b>")";
        if (!mandatory.isEmpty())
            json += ", \"isMandatoryMaintenance\": " + mandatory;
        w.on_no_update(reply(json + "}"));
        QCOMPARE(dialogs.seen.size(), 1);
        const auto seen = dialogs.seen[0];
        QCOMPARE(seen.left, left);
        QCOMPARE(seen.right, QStringLiteral("Fermer et Réessayer pLus tard"));
        QCOMPARE(seen.title, QStringLiteral("Tamvero Zyv"));
        QVERIFY(seen.text.contains("Système en cours de maintenance"));
        // The service's message keeps its tags, which is why the label must be rich text for the
        // hour to appear in bold.
        QVERIFY(seen.text.contains("Retour à <b>14h</b>"));
        QCOMPARE(format, Qt::RichText);
        QCOMPARE(w.windows_force_close, closes);
        QCOMPARE(w.isVisible(), !closes);
        QVERIFY(prompter.calls.isEmpty());
        // The notice never touches the update timer.
        QVERIFY(w.update_checker->update_timer->isActive());
    }

    void download_progress_and_failure()
    {
        ScopedRecordingPrompter prompter;
        window w;
        w.show();
        settle(w);
        // 99 and 100 are the two sides of the switch from the running percentage to the final
        // wording.
        w.update_download_progress_ui(99);
        QCOMPARE(w.statubar_lbl_appupdate->text(),
                 QStringLiteral(" <span style='color: #2563eb;'>📥 Téléchargement : <b>99%</b></span> "));
        w.update_download_progress_ui(100);
        QCOMPARE(w.statubar_lbl_appupdate->text(),
                 QStringLiteral(" <span style='color: #16a34a;'>📥 Téléchargement terminé !</span> "));

        // Stopped by hand first, so an active timer at the end can only come from the error
        // handler, which has to resume the checks.
        w.update_checker->stop_update_timer();
        w.on_update_download_error(QStringLiteral("Erreur téléchargement : 404"));
        QVERIFY(w.statubar_lbl_appupdate->text().isEmpty());
        // The box shows a fixed text: the reason passed in, with its 404, does not appear in it.
        QCOMPARE(prompter.kinds(), QStringList({"critical"}));
        QCOMPARE(prompter.last().title, QStringLiteral("Erreur"));
        QCOMPARE(prompter.last().text,
                 QStringLiteral("Le chargemet de la mise à jour a échoué, peut etre du à un "
                                "souci de connexion. La reprise se fera automatiquement"));
        QVERIFY(w.update_checker->update_timer->isActive());
        QVERIFY(w.isVisible());
    }

    // Accepting the installation of a file that is gone: the reason in a box,
    // and the program goes on without further checks.
    void installer_launch_failure()
    {
        ScopedRecordingPrompter prompter;
        window w;
        w.show();
        settle(w);
        // With the timer stopped beforehand, the last checks show that this failure does not start
        // it again, unlike a failed download.
        w.update_checker->stop_update_timer();
        // A marker text: finding it unchanged at the end shows that a failed launch leaves the
        // status label alone.
        w.statubar_lbl_appupdate->setText("dernier");
        DialogScript dialogs;
        dialogs.flexDefault = true;
        prompter.onDialog = std::ref(dialogs);
        w.on_update_download_finished(home->filePath("tmp/absent.exe"));
        QCOMPARE(prompter.kinds(), QStringList({"critical"}));
        QCOMPARE(prompter.last().title, QStringLiteral("Erreur"));
        QCOMPARE(prompter.last().text, QStringLiteral("Installateur introuvable"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.windows_force_close);
        QVERIFY(!w.update_checker->update_timer->isActive());
        QCOMPARE(w.statubar_lbl_appupdate->text(), QStringLiteral("dernier"));
    }
};

// The tests show real widgets, so they need the full application object that QTEST_MAIN creates.
QTEST_MAIN(tst_mainwin_update)
#include "tst_mainwin_update.moc"
