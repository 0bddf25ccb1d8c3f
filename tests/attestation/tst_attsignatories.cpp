// The signatory dialog in front of the attestation run, answered through the
// recording prompter: the settings row's faults before or after it, a refused
// dialog that touches nothing, texts edited there that reach this print only,
// and more signatories than the settings foresee.
#include "attestation/attrun_fixture.h"
#include "common/RecordingPrompter.h"
#include "common/testsupport.h"
#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"
#include "modules/ItemAttestation/gui/SignatoryChoice.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

using testsupport::neutral;

using namespace attestation;
using namespace attrun_fixture;

namespace
{

// Answers the signatory dialog: ticks `ks` in order, lets `edit` change the
// dialog, then presses OK.
std::function<int(QDialog &)> accept(const std::vector<int> &ks, bool clean = true,
                                     std::function<void(DialogChoixSignataires &)> edit = {})
{
    return [ks, clean, edit](QDialog &dialog) {
        auto *d = qobject_cast<DialogChoixSignataires *>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        for (int k : ks)
            for (QCheckBox *b : d->checkboxes)
                if (d->checkbox_map.value(b) == k)
                    b->setChecked(true);
        d->chk_nettoyer_attestations_unitaires->setChecked(clean);
        if (edit)
            edit(*d);
        d->ok_button->click();
        return d->result();
    };
}

} // namespace

class TestAttestationSignatories : public QObject
{
    Q_OBJECT

    Fixture fx;
    ScopedRecordingPrompter prompter;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(fx.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { fx.stop(); }
    void init()
    {
        QVERIFY(fx.reset());
        prompter.clear();
        prompter.onDialog = accept({1, 2});
    }

    void refusedDialogTouchesNothing()
    {
        prompter.onDialog = nullptr; // Rejected
        const RunOutcome out = printWithSignatories(fx.inputs({{"DIOP Awa", "11", ""}}));
        QVERIFY(!out.ok);
        QVERIFY(out.dialogRefused);
        QVERIFY(neutral(out.message));
        QCOMPARE(prompter.dialogTitles, QStringList{"Choisir les signataires et descriptions du document"});
        QVERIFY(!QFileInfo::exists(fx.folder));
        QVERIFY(fx.standin->journal().empty());
    }

    // The dialog opens even for an empty list; nothing follows.
    void emptyListOpensTheDialog()
    {
        const RunOutcome out = printWithSignatories(fx.inputs({}));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(prompter.dialogTitles.size(), 1);
        QVERIFY(!QFileInfo::exists(fx.folder));
        QVERIFY(fx.standin->journal().empty());
    }

    // Faults of what the dialog shows stop the print before it opens; the
    // page geometry is read only after it was accepted.
    void settingsFaults_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("dialogOpens");
        QTest::newRow("texte_item not JSON") << "texte_item"
                                             << "{texte0" << false;
        QTest::newRow("texte_nlines with 600px")
            << "texte_nlines"
            << R"({"identity_nlines": "600px", "titre_nlines": 2, "texte1_nlines": 3})" << false;
        QTest::newRow("signataires a list") << "signataires"
                                            << "[1]" << false;
        QTest::newRow("template_item without y_down")
            << "template_item"
            << R"({"y_up": 500, "border_size": 150, "qrcode_y": 60, "zyvlogo_y": 0})" << true;
    }
    void settingsFaults()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, dialogOpens);
        RunInputs in = fx.inputs({{"DIOP Awa", "11", ""}});
        in.CertificatSettingsRead[field.toStdString()] = value.toStdString();
        const RunOutcome out = printWithSignatories(in);
        QVERIFY(!out.ok);
        QVERIFY(!out.dialogRefused);
        QVERIFY2(out.message.contains(field), qPrintable(out.message));
        QCOMPARE(prompter.dialogTitles.size(), dialogOpens ? 1 : 0);
        QVERIFY(!QFileInfo::exists(fx.folder));
        QVERIFY(fx.standin->journal().empty());
    }

    // Texts edited in the dialog are on the page sent; the next print offers
    // the settings' texts and no choice again.
    void editedTextsForThisPrintOnly()
    {
        prompter.onDialog = accept({2, 1}, true, [](DialogChoixSignataires &d) {
            d.txt_description1->setPlainText("a suivi la formation\navancée");
            d.txt_description_date->setText("Thiès, le 4 avril 2026");
        });
        RunInputs in = fx.inputs({{"DIOP Awa", "31", ""}});
        RunOutcome out = printWithSignatories(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        const QString texte = Fixture::formValue(fx.uploads()[0], "texte");
        QVERIFY2(texte.contains("\"texte1\": \"a suivi la formation\\navancée\"") &&
                     texte.contains("\"texte3\": \"Thiès, le 4 avril 2026\""),
                 qPrintable(texte));

        QString offered1, offeredDate;
        int ticked = -1;
        prompter.onDialog = [&](QDialog &dialog) {
            auto &d = static_cast<DialogChoixSignataires &>(dialog);
            offered1 = d.txt_description1->toPlainText();
            offeredDate = d.txt_description_date->text();
            ticked = d.order_list->count();
            return int(QDialog::Rejected);
        };
        out = printWithSignatories(in);
        QVERIFY(out.dialogRefused);
        QCOMPARE(offered1, QStringLiteral("a participé à l'atelier régional sur la santé"));
        QCOMPARE(offeredDate, QStringLiteral("Dakar, le 3 mars 2026"));
        QCOMPARE(ticked, 0);
    }

    // Settings that foresee 2 signatories, 3 chosen: the record says 3, in
    // the list's order.
    void moreSignatoriesThanForeseen()
    {
        Json sig = Json::parse(settingsRow()["signataires"].get<std::string>());
        prompter.onDialog = accept({3, 1, 2});
        const auto choice = choisir_signataires(sig, {"a", "b", "c", "d"});
        QVERIFY(choice.has_value());
        QCOMPARE(choice->chosen, (std::vector<int>{3, 1, 2}));
        QCOMPARE(sig["num"], Json(3));
        QCOMPARE(sig["signataire_choisi"], Json::array({3, 1, 2}));
        QCOMPARE(choice->parametres.value("nettoyer_attestations_unitaires"), true);
    }
};

QTEST_MAIN(TestAttestationSignatories)
#include "tst_attsignatories.moc"
