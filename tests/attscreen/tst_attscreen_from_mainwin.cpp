/*
 * Starts the demo, signs in through the main window and walks the attestation screen through one
 * long scenario: open, choose a type, import a workbook, print, open again. The steps share one
 * window, one store and one prompter, so each depends on the state the previous one left and they
 * can't be reordered freely. Questions, file choices and dialogs are answered by the prompter,
 * whose onDialog handler is swapped before a step that opens a particular dialog and put back
 * afterwards. Screenshots and the printed PDF are kept on disk for a look by eye.
 */
#include "mainwin/mainwin_support.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"
#include "screens/ATTESTATION_M/ATTESTATION.h"
#include "screens/ATTESTATION_M/DialogChoixFeuilleExcel.h"

#include <QDirIterator>
#include <QProcess>

#include "screens/ScreenRegistry.h"
#include "ui/screenshot.h"
#include <QAbstractButton>
#include <QButtonGroup>

using namespace mainwin_support;

// The attestation side button opens the attestation screen with the main
// window's records; the demo's settings and activity reach it.
class tst_attscreen_from_mainwin : public MainWindowTest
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
        // Undoes the setup in a fixed order: screens, then the installed credential store, then
        // the demo.
        unregisterScreens();
        CredentialStore::setInstance(nullptr);
        stopDemo();
    }

    void attestationButtonOpensTheScreen()
    {
        ScopedRecordingPrompter prompter;
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        // std::ref passes a reference to this same object, so it can be installed again after each
        // temporary handler below.
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QTRY_VERIFY(w.btn_attestation->isVisible());

        w.btn_attestation->click();
        // The cast gives null when the window opened is of another class, and the check after it
        // stops the test before the pointer is used.
        auto *screen = qobject_cast<ATTESTATION *>(w.win.data());
        QVERIFY(screen);
        QCOMPARE(screen->parent(), &w);
        QVERIFY(screen->isVisible() && screen->isMaximized());
        QCOMPARE(screen->EVENTDATA, w.EVENTDATA);
        QCOMPARE(screen->GATEDATA, w.GATEDATA);
        QCOMPARE(screen->ui->select_option1->count(), w.OPTION1DATA.size());

        prompter.clear();
        screen->ui->select_attestation_type->setCurrentText(QStringLiteral("Participation"));
        // The settings load while the event loop runs. Waiting for the flag to drop keeps the next
        // check from reading the state of the type chosen before.
        QTRY_VERIFY(!screen->is_loading_certificat_settings);
        QVERIFY(screen->CertificatSettingsRead);
        screen->ui->select_attestation_type->setCurrentText(QStringLiteral("Stage"));
        QTRY_VERIFY(!screen->is_loading_certificat_settings);
        QVERIFY(!screen->CertificatSettingsRead); // the demo has no "Stage" settings

        // Choosing a gate is enough to fill the table; no load button is pressed first.
        screen->ui->select_gate->setCurrentIndex(1);
        QVERIFY(screen->ui->table->rowCount() > 0);
        QVERIFY(screen->list.TABLEDATAFRAME.hasColumn("gate"));

        // The demo's participants with "Participation" chosen, for a look.
        screen->ui->btn_ouvrir->click();
        // The type was left on "Stage", which has no settings, so it has to be chosen again before
        // the picture.
        screen->ui->select_attestation_type->setCurrentText(QStringLiteral("Participation"));
        QTRY_VERIFY(!screen->is_loading_certificat_settings);
        screen->resize(1400, 800);
        QVERIFY(screen->list.TABLEDATAFRAME.hasColumn("titre_communication"));
        QVERIFY(!saveScreenshot(screen, QStringLiteral("attestation_demo")).isEmpty());

        // The demo workbook beside the list model imports, custid forms included.
        prompter.questionAnswers.enqueue(true);
        // Both answers must be queued before the click below, because the import asks for them
        // while the click is still running.
        prompter.fileAnswers.enqueue(HomeItem::_ressources_intern_path_(
            QStringLiteral("ressources/document/certificat-liste-demo.xlsx")));
        prompter.onDialog = [](QDialog &dialog) {
            auto *d = qobject_cast<DialogChoixFeuilleExcel *>(&dialog);
            // A dialog of another class is rejected, so an unexpected one ends at once instead of
            // blocking the test.
            if (!d)
                return int(QDialog::Rejected);
            d->radio_group->buttons().first()->click();
            d->btn_valider->click();
            return d->result();
        };
        screen->ui->btn_picker_data->click();
        QCOMPARE(prompter.last().text,
                 QStringLiteral("RAPPORT\n\nDonnées Chargées avec succes\n\n Nombre Data: 40"));
        // Rows 0 to 2 must all read "12" and row 3 must be empty: r = 2 still expects "12", r = 3
        // expects "".
        for (int r = 0; r < 4; ++r)
            QCOMPARE(screen->list.TABLEDATAFRAME.text(r, "custid"), std::string(r < 3 ? "12" : ""));
        QVERIFY(!saveScreenshot(screen, QStringLiteral("attestation_demo_excel")).isEmpty());
        prompter.onDialog = std::ref(dialogs);

        // A short print of the demo: "Communication" (three signatories) for rows 1 to 3.
        screen->ui->select_attestation_type->setCurrentText(QStringLiteral("Communication"));
        QTRY_VERIFY(!screen->is_loading_certificat_settings);
        QVERIFY(screen->CertificatSettingsRead);
        screen->ui->SelectionDE->setText(QStringLiteral("1"));
        screen->ui->SelectionA->setText(QStringLiteral("3"));
        prompter.clear();
        prompter.onDialog = [](QDialog &dialog) {
            auto *d = qobject_cast<attestation::DialogChoixSignataires *>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            // The outer loop runs over the signatory numbers, so the boxes are ticked in the order
            // 1, 2, 3 however the dialog lists them.
            for (int k : {1, 2, 3})
                for (QCheckBox *b : d->checkboxes)
                    if (d->checkbox_map.value(b) == k)
                        b->setChecked(true);
            // As the user sees it over the screen, for a look by eye.
            d->show();
            // The picture is optional: if the window isn't exposed in time, the dialog is still
            // validated.
            if (QTest::qWaitForWindowExposed(d))
                saveScreenshot(d, QStringLiteral("signatory_dialog_demo"));
            d->ok_button->click();
            return d->result();
        };
        screen->ui->actionImprimer->trigger();
        QCOMPARE(prompter.last().text,
                 QStringLiteral("Félicitations ...\n\nATTESTATION  imprimée avec succes"));
        // The print chooses its own folder and file name, so the search goes through the whole
        // home folder of the demo.
        QDirIterator it(home->path(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        const QString pdf = it.next();
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        // QFile::copy refuses to overwrite, so the copy of an earlier run goes first. The result
        // is ignored because there may be none.
        QFile::remove(shots + QStringLiteral("/attestation_demo_print.pdf"));
        QVERIFY(QFile::copy(pdf, shots + QStringLiteral("/attestation_demo_print.pdf")));
        prompter.onDialog = std::ref(dialogs);

        // Each press builds a new, empty screen.
        w.btn_attestation->click();
        auto *second = qobject_cast<ATTESTATION *>(w.win.data());
        // The old pointer is only compared, not followed, so this holds whether or not the first
        // screen still exists.
        QVERIFY(second && second != screen);
        QCOMPARE(second->ui->table->rowCount(), 0);
    }
};

QTEST_MAIN(tst_attscreen_from_mainwin)
#include "tst_attscreen_from_mainwin.moc"
