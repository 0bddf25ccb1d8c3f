/*
 * Drives the attestation screen end to end against a local HTTP service process, with message
 * boxes, questions, file choosers and dialogs answered by a recording prompter. initTestCase
 * writes the service's JSON data, starts it and installs an in-memory credential store; the slots
 * then build screens with makeScreen, act on their widgets and compare three traces: the service's
 * request journal, the prompter's recorded calls and the screen's public fields. Scripted answers
 * (delay, status, body, closed connection) bring about the failures. The service, the home folder
 * and the prompter are shared by the slots, so init() clears journal, scripts and recorded calls
 * before each of them. Free functions for the row selection, the print lists and the custid rule
 * are tested without a screen.
 */
#include <QtTest>

#include <QButtonGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"
#include "modules/context/AppContext.h"
#include "modules/listing/ListScreen.h"
#include "modules/platform/CredentialStore.h"
#include "modules/ui/InfoDialog.h"

#include <QTextBrowser>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "modules/context/DebugTrace.h"
#include "screens/ATTESTATION_M/ATTESTATION.h"
#include "screens/ATTESTATION_M/AttestationExcel.h"
#include "screens/ATTESTATION_M/AttestationPrint.h"
#include "screens/ATTESTATION_M/DialogChoixFeuilleExcel.h"
#include "screens/OpenScreens.h"

using nlohmann::ordered_json;
using Pairs = QList<QPair<QString, QString>>;

namespace
{

// The event code appears in folder names, in service paths and in the `event` query field, so the
// data files, makeScreen and the expected texts must all use this one value.
const char kEvent[] = "EVT1";
// Used in three places that must agree: the user's row in users.json, the credential store entry
// and the Bearer header of readResult().
const char kToken[] = "tok-admin";
const QString kApi = QStringLiteral("/php-rest-api/api/");
// Entry 0 of this list and of the two below is a prompt, not a value: choosing it is refused in
// lists(), so real choices start at index 1.
const QStringList kTypes = {"-- Sélectionnez TYPE", "PARTICIPANT", "VIP"};
const QStringList kGates = {"-- Sélectionnez GATE", "Salle A", "Salle B"};
// The last value holds a comma and an accent on purpose: lists() checks that it travels as one
// query value.
const QStringList kOptions = {"-- Sélectionnez OPTION1", "Atelier IA", "Atelier Santé, nutrition"};
// This text and those below are compared character for character, so their uneven blanks, the
// doubled line breaks and the trailing newline are part of the expectation.
const QString kWaiting =
    QStringLiteral("Désolé...\n\nAction impossible. Veuillez patienter un petit moment, les "
                   "données de configuration en cours de chargement ... \n");
const QString kNoSettings = QStringLiteral("Désolé...\n\nAction impossible. Veuillez selectionner un Type "
                                           "d'Attestation pour charger les données configuration !!!\n");
const QString kNoType =
    QStringLiteral("Désolé...\n\nAction impossible. Veuillez selectionner un Type d'Attestation !!!\n");
const QString kNoTemplate =
    QStringLiteral("Désolé...\n\nAction impossible. Template Attestation introuvable !!!\n");
// Compared for equality after a good print and for inequality after a refused one; the two blanks
// after "ATTESTATION" count.
const QString kSuccess = QStringLiteral("Félicitations ...\n\nATTESTATION  imprimée avec succes");

// The failures of a print after its checks, each shown in one box.
enum PrintFault { DialogRefused, BadSettingsField, BadTemplateItem, FolderBlocked, UploadNotJson };

// Builds one settings row as the service stores it. `signatories` goes into "num" alone: three
// signatories are described whatever it says, so the row for one signatory still offers three to
// tick.
ordered_json settingsRow(const char *type, int signatories)
{
    // "num" goes in first and the numbered keys follow in the loop, giving titre1, nom1, profil1,
    // cachet1, then the same four for 2 and 3. ordered_json keeps that order in the dumped text.
    ordered_json sig{{"num", signatories}};
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        sig["titre" + n] = "Titre " + n;
        sig["nom" + n] = "Nom " + n;
        sig["profil" + n] = ordered_json::array({"Profil"});
        sig["cachet" + n] = false;
    }
    // The four nested values are dumped to strings, so the row carries JSON text inside JSON and a
    // reader has to parse these fields a second time. printFailureTexts() relies on this when it
    // puts "{" into texte_item. The eventid 7 must equal the one makeScreen gives the screen, or
    // the read finds no row.
    return {{"eventid", 7},
            {"certificattype", type},
            {"texte_item", ordered_json{{"texte0", "Attestation"},
                                        {"texte1", "a participé"},
                                        {"texte2", "à l'atelier"},
                                        {"texte3", "Dakar, le 3 mars 2026"}}
                               .dump()},
            {"texte_nlines",
             ordered_json{{"identity_nlines", 2}, {"titre_nlines", 2}, {"texte1_nlines", 3}}.dump()},
            {"signataires", sig.dump()},
            {"template_item",
             ordered_json{
                 {"y_up", 500}, {"y_down", 1470}, {"border_size", 150}, {"qrcode_y", 60}, {"zyvlogo_y", 0}}
                 .dump()}};
}

// Joins a journal entry's form fields as name=value with "&", in the order in which they were
// received. The values are not percent-encoded again, so a test compares readable text, and a
// change in the order of the fields fails the comparison too.
QString formOf(const ordered_json &entry)
{
    QStringList out;
    for (const auto &kv : StandinProcess::pairs(entry["form"]))
        out << kv.first + "=" + kv.second;
    return out.join('&');
}

// Does for the query string what formOf does for the form: a gate sent as "Salle B" comes back as
// "gate=Salle B", blank included. The tests thereby fix the order of the parameters as well as
// their values.
QString queryOf(const ordered_json &entry)
{
    QStringList out;
    for (const auto &kv : StandinProcess::pairs(entry["query"]))
        out << kv.first + "=" + kv.second;
    return out.join('&');
}

// Runs the event loop until the screen's loading flag is down, and returns false if that takes
// longer than `ms`. It returns at once when no read is under way, so it must be called after the
// action that raises the flag; typesAndSettings() checks that choosing a type raises it before
// control returns.
bool waitIdle(ATTESTATION &s, int ms = 10000)
{
    return QTest::qWaitFor([&] { return !s.is_loading_certificat_settings; }, ms);
}

// Answers the signatory dialog with the first signatory ticked; any other
// dialog is refused.
int chooseFirstSignatory(QDialog &dialog)
{
    // The prompter hands over whichever dialog was opened, so the type is checked first; a dialog
    // of another class is answered as refused.
    auto *d = qobject_cast<attestation::DialogChoixSignataires *>(&dialog);
    if (!d)
        return int(QDialog::Rejected);
    // The boxes are found through the dialog's own map from box to signatory number, which keeps
    // this independent of their order on screen.
    for (QCheckBox *b : d->checkboxes)
        if (d->checkbox_map.value(b) == 1)
            b->setChecked(true);
    // The result is read back after a real click on OK instead of being returned as Accepted, so
    // the dialog's own handling of the button decides the outcome.
    d->ok_button->click();
    return d->result();
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot with a _data partner
// once per row. The members are shared by the whole run, whereas a screen lives within one slot.
class tst_attscreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Must stay declared before m_standin, whose initializer reads its path. Members are destroyed
    // in reverse order, so the directory also outlives the process object that uses it.
    QTemporaryDir m_data;
    // Constructed with the data directory but not started: initTestCase() starts it once the JSON
    // files have been written there.
    StandinProcess m_standin{StandinProcess::Options{m_data.path(), {}, {}, true}};
    // Shared ownership keeps the store alive in this object after cleanupTestCase() has taken it
    // out of CredentialStore.
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    // Owned here by hand: created at the end of initTestCase() and deleted first in
    // cleanupTestCase(), so that its lifetime lies inside that of the service and the store.
    ScopedRecordingPrompter *m_prompter = nullptr;
    // Optional so that it can start once m_home is known to be valid and end in cleanupTestCase(),
    // while the directory still exists.
    std::optional<testsupport::UserFolders> m_folders;

    // Builds a screen for the signed-in user and the event `code`; the caller owns it. The eventid
    // stays 7 whatever the code is, so a screen for "EVT9" differs in its folders and paths but
    // would still read the settings of event 7.
    std::unique_ptr<ATTESTATION> makeScreen(const char *code = kEvent)
    {
        const ordered_json user = {{"id", 1}, {"firstname", "Awa"}, {"lastname", "Diop"}};
        const ordered_json event = {{"event", code}, {"eventid", 7}, {"eventname", "Forum"}};
        return std::make_unique<ATTESTATION>(user, event, kTypes, kGates, kOptions, ordered_json::object(),
                                             &AppContext::instance());
    }

    // The folder where a screen for EVT1 looks for its local files. The code is fixed in the path,
    // so this does not serve a screen made with another one.
    QString resources() const { return QDir(m_home.path()).filePath("Desktop/ZYV-File/EVT1/RESSOURCES"); }

    // Has a Python script write an .xlsx file into the data directory from the JSON description of
    // its sheets. Returns the path, or an empty string when the script did not finish within 30 s
    // or ended with a non-zero code, so callers have to check for an empty result.
    QString makeWorkbook(const QString &name, const ordered_json &sheets)
    {
        const QString path = QDir(m_data.path()).filePath(name);
        QProcess p;
        p.start("python3", {QStringLiteral(ZYV_SOURCE_DIR "/tests/attscreen/make_sheet.py"), path,
                            QString::fromStdString(sheets.dump())});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return path;
    }

    // Chooses `type` and waits for its settings.
    void chooseType(ATTESTATION &s, const QString &type)
    {
        // Changing the combo box is what starts the read; setting the text it already shows emits
        // no change and therefore starts nothing. A failed QVERIFY here leaves this helper alone,
        // and the calling slot continues.
        s.ui->select_attestation_type->setCurrentText(type);
        QVERIFY(waitIdle(s));
    }

private Q_SLOTS:
    // Runs once before the tests. The order matters: folders first, because screens derive their
    // paths from them, then the data files, then the service that works on them, then the
    // credentials, and the prompter last.
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_data.isValid());
        m_folders.emplace(m_home.path());
        const QString d = m_data.path();
        // Writes one data file of the service. QVERIFY expands to a plain return, so the lambda
        // has to return void.
        auto write = [&](const char *name, const ordered_json &v) {
            QVERIFY(testsupport::writeFile(d + "/" + name, QByteArray::fromStdString(v.dump(2))));
        };
        write("users.json", ordered_json::array({{{"id", 1},
                                                  {"userid", 11},
                                                  {"username", "admin"},
                                                  {"userrole", "ADMIN"},
                                                  {"password", "demo"},
                                                  {"usertoken", kToken},
                                                  {"events", {kEvent}}}}));
        write("events.json",
              ordered_json::array({{{"eventid", 7}, {"event", kEvent}, {"eventname", "Forum"}}}));
        // Three people are written out by hand and 1197 more are generated, 1200 in total. With
        // pages of 1000 records this gives a full first page and a second one of 200, the numbers
        // lists() expects.
        ordered_json people = ordered_json::array();
        // The one VIP, the one with a communication title and the one with a comment: the custtype
        // filter, the search for "réseaux" and the print texts each find this person and nobody
        // else.
        people.push_back({{"custid", 1},
                          {"event", kEvent},
                          {"lastname", "dupont"},
                          {"firstname", "Jean"},
                          {"custtype", "VIP"},
                          {"country", "Sénégal"},
                          {"structure", "UCAD"},
                          {"comment", "Major"},
                          {"titre_communication", "Les réseaux"},
                          {"custphoto", ""}});
        // An accented last name, an empty structure and a null comment, for the upper-casing,
        // sorting and empty-field cases.
        people.push_back({{"custid", 2},
                          {"event", kEvent},
                          {"lastname", "éloi"},
                          {"firstname", "Zoé"},
                          {"custtype", "PARTICIPANT"},
                          {"country", "Mali"},
                          {"structure", ""},
                          {"comment", nullptr}});
        people.push_back({{"custid", 3},
                          {"event", kEvent},
                          {"lastname", "ba"},
                          {"firstname", "Ali"},
                          {"custtype", "PARTICIPANT"},
                          {"structure", "  "}});
        // The ids continue at 4 after the three people above, and the type is limited to
        // PARTICIPANT so that filtering on VIP still gives exactly one row.
        people.push_back({{"generate", 1197},
                          {"event", kEvent},
                          {"seed", 3},
                          {"statuses", "valid"},
                          {"first_custid", 4},
                          {"custtypes", {"PARTICIPANT"}}});
        write("participants.json", people);
        // Settings exist for these two types alone. Any other type of the combo box, such as
        // "Stage" or "Merite", is therefore the case of a read that finds nothing.
        write("certificat_settings.json",
              ordered_json::array({settingsRow("Participation", 1), settingsRow("Communication", 2)}));
        // Scans as the service answers them: the participant's fields with the
        // gate, the option-1 value and the time.
        write("activity.json", ordered_json::array({{{"event", kEvent},
                                                     {"custid", 1},
                                                     {"lastname", "dupont"},
                                                     {"firstname", "Jean"},
                                                     {"custtype", "VIP"},
                                                     {"gate", "Salle A"},
                                                     {"option1", "Atelier IA"},
                                                     {"time", "09:00"}},
                                                    {{"event", kEvent},
                                                     {"custid", 2},
                                                     {"lastname", "éloi"},
                                                     {"firstname", "Zoé"},
                                                     {"custtype", "PARTICIPANT"},
                                                     {"gate", "Salle B"},
                                                     {"option1", "Atelier IA"},
                                                     {"time", "09:05"}}}));
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));
        // The store is installed before the token is set and before any screen exists, so a
        // screen's requests can find the token there.
        CredentialStore::setInstance(m_store);
        QVERIFY(m_store->set("ZYV", "usertoken", QString::fromLatin1(kToken)));
        m_prompter = new ScopedRecordingPrompter;
    }

    // Undoes initTestCase(): the prompter goes first, then the store is taken out while m_store
    // still holds it, then the service stops, and the folders are given back last.
    void cleanupTestCase()
    {
        delete m_prompter;
        CredentialStore::setInstance(nullptr);
        m_standin.stop();
        m_folders.reset();
    }

    // QtTest calls this before each test and also before each data row. Resetting the scripts
    // matters as much as the journal: a delayed or broken answer that one test did not use up
    // would otherwise be served to the next.
    void init()
    {
        m_prompter->clear();
        // With no handler set, dialogs are answered as refused. It is reset separately because
        // clear() leaves the handler in place, which printFailureTexts() depends on.
        m_prompter->onDialog = nullptr;
        m_standin.clearJournal();
        m_standin.clearScripts();
    }

    // Checks the state of a screen nobody has touched: no request sent, no box shown, the local
    // folder made, the placeholders in place and the validators active.
    void construction()
    {
        // The folder is removed first so that its existence further down proves that the
        // constructor made it.
        QDir(resources()).removeRecursively();
        auto s = makeScreen();
        QVERIFY(m_standin.journal().empty());
        QVERIFY(m_prompter->calls.isEmpty());
        QVERIFY(s->isMaximized());
        // The screen inherits its generated form class and `ui` points to that same object, so
        // members can be reached either way.
        QCOMPARE(static_cast<Ui_ATTESTATION *>(s.get()), s->ui);
        QVERIFY(QDir(resources()).exists());
        // One prompt and nine attestation types. The position in this list is the typeIndex that
        // printLists() passes, up to 9 for Formation.
        QCOMPARE(s->ui->select_attestation_type->count(), 10);
        QCOMPARE(s->ui->select_attestation_type->currentText(), QStringLiteral("-- selectionnez ici --"));
        QCOMPARE(s->ui->select_gate->itemText(2), kGates[2]);
        QCOMPARE(s->ui->file_template->text(), QStringLiteral("----"));
        QCOMPARE(s->ui->file_data->text(), QStringLiteral("----"));
        // The path fields are pairs: index 0 is the local file, index 1 the address at the
        // service. "----" stands in both until a type has been chosen.
        QCOMPARE(s->file_template, QStringList({"----", "----"}));
        QVERIFY(!s->ui->btn_picker_template->isEnabled());
        QCOMPARE(s->list.nrecord, 1000);
        QCOMPARE(s->timeout, 15);
        QVERIFY(!s->CertificatSettingsRead && !s->is_loading_certificat_settings);
        // The local half is compared with native separators, the address below with forward
        // slashes and by its end alone, since the host and port belong to the running service.
        QCOMPARE(s->qrcodeDefautPath.value(0),
                 QDir::toNativeSeparators(resources() + "/EVT1-eventqrcode.png"));
        QVERIFY(s->qrcodeDefautPath.value(1).endsWith("/EVT1/EVT1-eventqrcode.png"));
        // The name is "EVT1-esigne-", the type and the signatory's number. With no type chosen the
        // type is "----", hence five dashes before the 2; with Participation the third one ends in
        // "Participation3.png".
        QVERIFY(s->eSignePath2.value(1).endsWith("/EVT1/EVT1-esigne-----2.png"));
        QCOMPARE(s->ui->table->horizontalHeader()->styleSheet(),
                 QStringLiteral("::section{Background-color:rgb(50,50,250); Color:rgb(255,255,255);}"));

        struct V {
            QLineEdit *field;
            QString text;
            bool ok;
        };
        // SelectionDE and SelectionA take one number, SelectionNum a comma-separated list in which
        // blanks are allowed. A text counts as valid only when the validator says Acceptable, so
        // an Intermediate answer is treated as not valid.
        for (const V &v : {V{s->ui->SelectionDE, "12", true}, V{s->ui->SelectionDE, "1,2", false},
                           V{s->ui->SelectionA, "a", false}, V{s->ui->SelectionNum, "3, 1,3", true},
                           V{s->ui->SelectionNum, "3;1", false}}) {
            // validate() takes its text and cursor position by non-const reference, so the table's
            // constant value has to be copied first.
            QString t = v.text;
            int pos = 0;
            QCOMPARE(v.field->validator()->validate(t, pos) == QValidator::Acceptable, v.ok);
        }
    }

    // A resources folder that cannot be made: the screen opens without a
    // local folder; the pairs ask the service only and the Excel list is
    // picked from the dialog's own start.
    void resourcesFolderThatCannotBeMade()
    {
        // A plain file sits where the event's folder would go, so no directory can be created
        // beneath that path. A separate event code keeps the EVT1 folder of the other tests
        // intact.
        const QString blocker = QDir(m_home.path()).filePath("Desktop/ZYV-File/EVT9");
        QVERIFY(testsupport::writeFile(blocker, "un fichier"));
        auto s = makeScreen("EVT9");
        QVERIFY(s->isVisible());
        QVERIFY(m_prompter->calls.isEmpty());
        QVERIFY(s->externeRessourcesDefaut.isEmpty());
        // The local half of the pair is empty while the service address is still built, so the
        // lookup can go on with the service alone.
        QVERIFY(s->qrcodeDefautPath.value(0).isEmpty());
        QVERIFY(s->qrcodeDefautPath.value(1).endsWith("/EVT9/EVT9-eventqrcode.png"));
        // The answer "yes" leads to the file chooser. Its recorded text is the start folder, empty
        // here because there is no local folder to start in; no file answer is queued, so the
        // choice counts as cancelled.
        m_prompter->questionAnswers.enqueue(true);
        s->ui->btn_picker_data->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"question", "openFileName"}));
        QCOMPARE(m_prompter->last().text, QString());
        // The user's file is still there as a file: the failed attempt neither removed nor
        // replaced it.
        QVERIFY(QFileInfo(blocker).isFile());
    }

    // Accents are reduced to their base letter and a run of other characters gives one dash: in
    // "l'été & co." the apostrophe gives one, " & " one more, and the final dot leaves none, so
    // the result is "l-ete-co".
    void sanitizeFilename_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("dash");
        QTest::addColumn<QString>("result");
        QTest::newRow("accents") << "Café Crème" << true << "Cafe-Creme";
        QTest::newRow("punctuation") << "l'été & co." << true << "l-ete-co";
        // "ß" and "Œ" have no base letter to fall back on, so they vanish without leaving a dash:
        // "Straße" becomes "Strae".
        QTest::newRow("no ASCII form") << "Straße Œuvre" << true << "Strae-uvre";
        // The expected text is exactly 45 characters long and ends in the dash after "gestion":
        // the cut comes last, and no trimming follows it.
        QTest::newRow("cut at 45") << "Atelier regional de formation sur la gestion des donnees" << true
                                   << "Atelier-regional-de-formation-sur-la-gestion-";
        // With the flag off a blank still turns into a dash.
        QTest::newRow("underscore blank") << "a b" << false << "a-b";
    }

    void sanitizeFilename()
    {
        QFETCH(QString, input);
        QFETCH(bool, dash);
        QFETCH(QString, result);
        // The function is static, so no screen is needed; 45 is the length limit that the "cut at
        // 45" row reaches.
        QCOMPARE(ATTESTATION::sanitize_filename(input, 45, dash), result);
    }

    // Follows the screen through a type with settings, a type without and the return to the
    // prompt, and checks at each stop what is held, what was asked for and which refusal
    // "Imprimer" gives.
    void typesAndSettings()
    {
        auto s = makeScreen();
        chooseType(*s, "Participation");
        QCOMPARE(s->ui->file_template->text(), QStringLiteral("EVT1-Certificat-Participation.png"));
        QCOMPARE(s->file_template.value(0),
                 QDir::toNativeSeparators(resources() + "/EVT1-Certificat-Participation.png"));
        QVERIFY(s->file_template.value(1).endsWith("/EVT1/EVT1-Certificat-Participation.png"));
        QVERIFY(s->eSignePath3.value(1).endsWith("/EVT1-esigne-Participation3.png"));
        QCOMPARE(s->certificatType, QStringLiteral("Participation"));
        // One choice gives exactly one request. The form carries the event's id, not its code,
        // together with the type shown in the combo box.
        auto calls = m_standin.journalFor(kApi + "certificat_setting_manager.php");
        QCOMPARE(calls.size(), 1u);
        QCOMPARE(formOf(calls[0]), QStringLiteral("eventid=7&certificattype=Participation&action-type=read"));
        QVERIFY(s->CertificatSettingsRead);
        QCOMPARE(QString::fromStdString((*s->CertificatSettingsRead)["certificattype"].get<std::string>()),
                 QStringLiteral("Participation"));

        // "Stage" has no settings: dropped at once, print refused while reading.
        m_standin.script(
            {{"path", (kApi + "certificat_setting_manager.php").toStdString()}, {"delay_ms", 400}});
        // The 400 ms delay scripted above keeps the read open long enough to check the state in
        // between. The held settings are gone as soon as the type changes, so a print cannot use
        // those of the previous type.
        s->ui->select_attestation_type->setCurrentText("Stage");
        QVERIFY(!s->CertificatSettingsRead && s->is_loading_certificat_settings);
        s->ui->actionImprimer->trigger();
        // At this moment no settings are held either, yet the box says "please wait": the running
        // read is checked before the absent settings.
        QCOMPARE(m_prompter->last().text, kWaiting);
        QVERIFY(waitIdle(*s));
        QVERIFY(!s->CertificatSettingsRead);
        m_prompter->clear();
        s->ui->actionImprimer->trigger();
        QCOMPARE(m_prompter->last().text, kNoSettings);

        // The prompt changes nothing and asks nothing.
        chooseType(*s, "Communication");
        // The journal is emptied after Communication has been read, so that the check below sees
        // what the prompt causes and nothing earlier.
        m_standin.clearJournal();
        s->ui->select_attestation_type->setCurrentIndex(0);
        QCOMPARE(s->ui->file_template->text(), QStringLiteral("EVT1-Certificat-Communication.png"));
        QVERIFY(s->CertificatSettingsRead && !s->is_loading_certificat_settings);
        QVERIFY(m_standin.journal().empty());
        m_prompter->clear();
        s->ui->actionImprimer->trigger();
        // Communication's settings are still held, so the check for settings passes and the check
        // of the type refuses. A new screen, which has neither, gets the text about the settings
        // instead; see print().
        QCOMPARE(m_prompter->last().text, kNoType);
    }

    // Three quick choices cause two reads. The first answer, for Participation, no longer matches
    // the type shown when it arrives, so a second read starts for Communication. "Stage" came and
    // went while the first was running and is never asked for.
    void quickChangesReadTheShownType()
    {
        auto s = makeScreen();
        m_standin.script(
            {{"path", (kApi + "certificat_setting_manager.php").toStdString()}, {"delay_ms", 500}});
        s->ui->select_attestation_type->setCurrentText("Participation");
        s->ui->select_attestation_type->setCurrentText("Stage");
        s->ui->select_attestation_type->setCurrentText("Communication");
        QVERIFY(s->is_loading_certificat_settings); // one read runs; Stage is never asked for
        // Both conditions are needed: the lowered flag alone could not tell the end of the first
        // read from the end of the second, and two journal entries alone do not say that the
        // second answer has been taken in.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_standin.journalFor(kApi + "certificat_setting_manager.php").size() == 2u &&
                       !s->is_loading_certificat_settings;
            },
            10000));
        const auto calls = m_standin.journalFor(kApi + "certificat_setting_manager.php");
        QVERIFY(formOf(calls[0]).contains("certificattype=Participation"));
        QVERIFY(formOf(calls[1]).contains("certificattype=Communication"));
        QVERIFY(s->CertificatSettingsRead);
        QCOMPARE((*s->CertificatSettingsRead)["certificattype"].get<std::string>(),
                 std::string("Communication"));
        // Dropping the outdated answer is silent: the user sees no box for it.
        QVERIFY(m_prompter->calls.isEmpty());
    }

    // Answers that arrive but cannot be used: a count of zero, a refused action, a count of 2 with
    // nothing in the body, text that is not JSON, and an object without "action". All must leave
    // the screen without settings.
    void unusableAnswersHoldNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("itemCount 0") << QByteArray(R"({"action":true,"itemCount":0,"body":[]})");
        QTest::newRow("action false") << QByteArray(R"({"action":false,"itemCount":1,"body":[{"a":1}]})");
        QTest::newRow("empty body") << QByteArray(R"({"action":true,"itemCount":2,"body":[]})");
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>");
        QTest::newRow("no action") << QByteArray(R"({"itemCount":1})");
    }

    void unusableAnswersHoldNothing()
    {
        QFETCH(QByteArray, body);
        auto s = makeScreen();
        m_standin.script({{"path", (kApi + "certificat_setting_manager.php").toStdString()},
                          {"body", body.toStdString()}});
        chooseType(*s, "Participation");
        // The loading flag is down and nothing is held, so a print would be refused with the text
        // about the settings; the failed read itself shows no box.
        QVERIFY(!s->CertificatSettingsRead);
        QVERIFY(m_prompter->calls.isEmpty());
    }

    // Calls the read function directly on the test's thread. It is static and gets its address,
    // type and headers in one struct, so it does not touch a screen; each call below changes one
    // input and keeps the rest.
    void readResult()
    {
        // The read body alone, given everything by value.
        ATTESTATION::SettingsReadInputs in;
        in.url = m_standin.url(kApi + "certificat_setting_manager.php");
        in.eventid = "7";
        in.type = "Communication";
        in.headers = {{"Authorization", QStringLiteral("Bearer ") + kToken}};
        const ordered_json ok = ATTESTATION::f_read_data_certificat_sentting(in);
        QCOMPARE(ok["ok"].get<bool>(), true);
        QCOMPARE(ok["message"].get<std::string>(), std::string("OK"));
        // No settings row exists for this type. The whole answer is compared as text, which fixes
        // the three keys, their order and the null data.
        in.type = "Merite";
        const ordered_json none = ATTESTATION::f_read_data_certificat_sentting(in);
        QCOMPARE(
            none.dump(),
            ordered_json({{"ok", false}, {"data", nullptr}, {"message", "Aucun élément trouvé"}}).dump());
        in.type = "Communication";
        in.headers.clear(); // no signed-in user: the service refuses, nothing is held
        const ordered_json refused = ATTESTATION::f_read_data_certificat_sentting(in);
        QCOMPARE(refused["ok"].get<bool>(), false);
        // An address where the connection fails: the function reports this through ok=false and a
        // non-empty message, in the same shape as an answer from the service.
        in.url = testsupport::closedApiUrl() + "certificat_setting_manager.php";

        const ordered_json down = ATTESTATION::f_read_data_certificat_sentting(in);
        QCOMPARE(down["ok"].get<bool>(), false);
        QVERIFY(!down["message"].get<std::string>().empty());
    }

    void debugTrace()
    {
        // Each part of the time is padded with zeros, the milliseconds to three digits: 5 ms is
        // written ".005", not ".5".
        QCOMPARE(debugTraceLine(QTime(9, 5, 3, 999), "abc"), QStringLiteral("[09:05:03.999] DEBUG : abc"));
        QCOMPARE(debugTraceLine(QTime(7, 4, 2, 5), "x"), QStringLiteral("[07:04:02.005] DEBUG : x"));

        // What log_debug writes on the standard output, in and out of production.
        auto s = makeScreen();
        // Catches what log_debug writes by pointing descriptor 1 at a temporary file for one call.
        // If that file cannot be opened it returns "no file", a text that passes neither of the
        // two checks below.
        auto captured = [&](bool production) {
            s->settings.isAppInProduction = production;
            QTemporaryFile file;
            if (!file.open())
                return QByteArray("no file");
            // Flushed before the switch so that output already buffered goes to the real standard
            // output and does not end up in the file.
            std::fflush(stdout);
            const int saved = dup(1);
            dup2(file.handle(), 1);
            s->log_debug("Chargement impossible : test");
            // Flushed again before descriptor 1 is put back; otherwise the line could stay in the
            // buffer and come out on the real output.
            std::fflush(stdout);
            dup2(saved, 1);
            close(saved);
            // Descriptor 1 was a duplicate of the file's handle and shares its offset, which now
            // stands after the written line, so reading has to go back to the start.
            file.seek(0);
            return file.readAll();
        };
        QVERIFY(captured(true).isEmpty());
        QVERIFY(captured(false).endsWith("] DEBUG : Chargement impossible : test\n"));
    }

    // Plays an error that escaped the background read: the flag is raised by hand as if a read
    // were running. The handler must lower it, or the screen would answer "please wait" to every
    // later print.
    void escapedErrorShowsItsBoxOnce()
    {
        auto s = makeScreen();
        s->is_loading_certificat_settings = true;
        s->f_read_data_certificat_sentting_err("boom");
        QVERIFY(!s->is_loading_certificat_settings);
        QCOMPARE(m_prompter->calls.size(), 1);
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("Echec ... \n\nErreur lors du chargement des données Certificat settings"));
    }

    // The service holds its answer for 30 s, far beyond the limit checked here, and the 200 ms
    // wait gives the request time to leave. Destroying the screen must abandon the read and not
    // wait for it.
    void closingDuringReadReturnsQuickly()
    {
        auto s = makeScreen();
        m_standin.script(
            {{"path", (kApi + "certificat_setting_manager.php").toStdString()}, {"delay_ms", 30000}});
        s->ui->select_attestation_type->setCurrentText("Participation");
        QTest::qWait(200);
        s->close();
        QElapsedTimer t;
        // The clock starts after close(), so what it measures is the destruction of the screen.
        t.start();
        s.reset();
        // Waiting for the read would take its 15 s time-out.
        QVERIFY2(t.elapsed() < testsupport::kStopWithinMs, qPrintable(QString::number(t.elapsed())));
        QTest::qWait(100); // a late result reaches no screen
    }

    // A template that does not come: the close box or a logout ends its
    // request at once, and "Imprimer" stops without a word.
    void closingDuringTemplateStopsThePrint_data()
    {
        QTest::addColumn<bool>("logout");
        QTest::newRow("close box") << false;
        QTest::newRow("logout") << true;
    }
    // Calls the print directly, so control stays in f_actionImprimer while it waits for the
    // template, and the closing has to come from inside that wait through a timer.
    void closingDuringTemplateStopsThePrint()
    {
        QFETCH(bool, logout);
        auto owned = makeScreen();
        chooseType(*owned, "Participation");
        OpenScreens screens;
        // Ownership moves from the unique_ptr to OpenScreens, because closing destroys the screen;
        // a unique_ptr still holding it would delete it a second time. The QPointer below shows
        // when it is gone.
        ATTESTATION *s = owned.release();
        screens.adopt(s);
        const QPointer<ATTESTATION> alive(s);
        m_standin.script(
            {{"path", "/ressources/eventitem/EVT1/EVT1-Certificat-Participation.png"}, {"delay_ms", 30000}});
        m_prompter->clear();
        QElapsedTimer clock;
        // Stays at -1 if the print returns before the timer has fired, which fails the check that
        // the closing really happened during the wait.
        qint64 closedAt = -1;
        // Fires from the event loop that the print runs while waiting. If it closes at 1000 ms and
        // the print returns at 1040 ms, stopMs is 40.
        QTimer::singleShot(1000, [&] {
            closedAt = clock.elapsed();
            if (logout)
                screens.closeAll();
            else
                s->close();
        });
        clock.start();
        s->f_actionImprimer();
        const qint64 stopMs = clock.elapsed() - closedAt;
        // The close came while the template was awaited (for 15 s at least).
        QVERIFY2(closedAt >= 0, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(stopMs < testsupport::kStopWithinMs, qPrintable(QString::number(stopMs)));
        // No box at all: a print ended by closing is neither a success nor a failure to report.
        QCOMPARE(m_prompter->kinds(), QStringList());
        // The screen's object may be deleted only when the event loop runs again, after the print
        // has left its stack, so this waits instead of checking once.
        QTRY_VERIFY(alive.isNull());
    }

    // Walks through the list buttons and the three filters, comparing the query sent, the report
    // box, the row count and the count label each time.
    void lists()
    {
        auto s = makeScreen();
        // Nothing has been opened yet, so the shown and the total count are both 0 and there is no
        // further page to ask for.
        s->ui->btn_charger_plus->click();
        QCOMPARE(m_prompter->last().text, QStringLiteral("Toutes les données ont deja été chargées"));

        s->ui->btn_ouvrir->click();
        auto calls = m_standin.journalFor(kApi + "cust_read.php");
        QCOMPARE(calls.size(), 1u);
        QCOMPARE(queryOf(calls[0]), QStringLiteral("event=EVT1&nrecord=1000&page=1&isdeleted=0&target=Desk"));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("RAPPORT\n\nDonnées Chargées avec succes\n\n Nombre Data: 1000"));
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 1000 / 1200"));
        // The second page brings the remaining 200 of 1200 and is added to the table, which then
        // holds 1200 rows. With shown and total equal, the next click answers as it did on the
        // empty screen.
        s->ui->btn_charger_plus->click();
        calls = m_standin.journalFor(kApi + "cust_read.php");
        QCOMPARE(queryOf(calls[1]), QStringLiteral("event=EVT1&nrecord=1000&page=2&isdeleted=0&target=Desk"));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("RAPPORT\n\nDonnées Chargées avec succes\n\n Nombre Data: 200"));
        QCOMPARE(s->ui->table->rowCount(), 1200);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 1200 / 1200"));
        s->ui->btn_charger_plus->click();
        QCOMPARE(m_prompter->last().text, QStringLiteral("Toutes les données ont deja été chargées"));

        // Emits the table's signal directly, without a mouse. Row index 0 becomes number 1: the
        // selection counts from 1.
        s->ui->table->cellClicked(0, 2);
        QCOMPARE(s->ui->SelectionNum->text(), QStringLiteral("1"));

        m_standin.clearJournal();
        // Choosing a type reads the list again from page 1 with the custtype added to the query.
        s->ui->select_custtype->setCurrentText("VIP");
        QCOMPARE(queryOf(m_standin.journalFor(kApi + "cust_read.php")[0]),
                 QStringLiteral("event=EVT1&custtype=VIP&nrecord=1000&page=1&isdeleted=0&target=Desk"));
        QCOMPARE(s->ui->table->rowCount(), 1);
        // Gates and options are read from activity_read.php, the scans, not from the participants.
        // The query names the gate alone: the type chosen above is not carried over, and neither
        // is the gate when an option follows.
        s->ui->select_gate->setCurrentText("Salle B");
        QCOMPARE(queryOf(m_standin.journalFor(kApi + "activity_read.php")[0]),
                 QStringLiteral("event=EVT1&gate=Salle B&nrecord=1000&page=1&isdeleted=0&target=Desk"));
        QCOMPARE(s->ui->table->rowCount(), 1);
        QCOMPARE(s->list.TABLEDATAFRAME.text(0, "lastname"), std::string("éloi"));
        QCOMPARE(s->list.TABLEDATAFRAME.text(0, "time"), std::string("09:05"));
        // Both scans in activity.json carry "Atelier IA", so this option finds none: the table
        // empties and the label reads 0 / 0.
        s->ui->select_option1->setCurrentText("Atelier Santé, nutrition");
        QCOMPARE(queryOf(m_standin.journalFor(kApi + "activity_read.php")[1]),
                 QStringLiteral("event=EVT1&option1=Atelier Santé, nutrition&nrecord=1000&page=1&isdeleted=0&"
                                "target=Desk"));
        QCOMPARE(m_prompter->last().text, QStringLiteral("RAPPORT\n\nDésolé, Aucune autre donnée trouvée"));
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 0 / 0"));

        // The prompt is refused and the list stays.
        s->ui->select_gate->setCurrentText("Salle A");
        // Taken before the refused choice so that the comparison shows the rows of "Salle A" still
        // in place.
        const int rows = s->ui->table->rowCount();
        m_standin.clearJournal();
        s->ui->select_gate->setCurrentIndex(0);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, sélection invalide"));
        QCOMPARE(s->ui->table->rowCount(), rows);
        QVERIFY(m_standin.journal().empty());

        // A failed read reports after the error prefix; "X" shows the empty count.
        m_standin.script({{"path", (kApi + "cust_read.php").toStdString()}, {"body", "nope"}});
        s->ui->btn_ouvrir->click();
        QVERIFY(m_prompter->last().text.startsWith("RAPPORT\n\nError \n"));
        // The scripted answer served one request, so this click gets the real list again and fills
        // the table for the clearing below.
        s->ui->btn_ouvrir->click();
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 1000 / 1200"));
        s->ui->EffacerTable->click();
        QCOMPARE(s->ui->table->rowCount(), 0);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 0 / 0"));
        QCOMPARE(s->DATA_IN_TABLE, QStringList({"", ""}));
    }

    // Checks that the details belong to the row the user sees, although sorting and searching have
    // made the order shown differ from that of the records.
    void details()
    {
        auto s = makeScreen();
        s->ui->btn_ouvrir->click();
        const int last = s->list.TABLEDATAFRAME.columnIndex("lastname");
        s->ui->table->sortItems(last, Qt::DescendingOrder);
        s->ui->search_table->setText("réseaux"); // every other row hidden
        // Finds the one row that the search left visible. It must not be row 0: "dupont" heads the
        // people data, so a view row used as a record index would go unnoticed there.
        int row = -1;
        for (int r = 0; r < s->ui->table->rowCount(); ++r)
            if (!s->ui->table->isRowHidden(r))
                row = r;
        QVERIFY(row > 0);
        QCOMPARE(s->ui->table->item(row, last)->text(), QStringLiteral("dupont"));
        s->ui->table->cellDoubleClicked(row, 0);
        QVERIFY(s->info_dialog->isVisible());
        const QString text = s->info_dialog->text_edit->toPlainText();
        QVERIFY2(text.contains("LASTNAME : dupont") && text.contains("TITRE COMMUNICATION : Les réseaux"),
                 qPrintable(text));
        // The photo's file name and the event code are fields of the record but are not listed as
        // text.
        QVERIFY(!text.contains("CUSTPHOTO") && !text.contains("EVENT :"));
        // The row numbers of the selection count rows as shown, hidden ones included.
        s->ui->SelectionNum->clear();
        // The field was cleared first, so the number comes from this click alone. It is the row's
        // place in the sorted table plus 1, with the hidden rows above it counted.
        s->ui->table->cellClicked(row, 1);
        QCOMPARE(s->ui->SelectionNum->text(), QString::number(row + 1));
        s->info_dialog->hide();
    }

    // A list without the id column: a photo opens the details all the same,
    // with the photo alone; a column that a record lacks has its paragraph.
    void detailsWithoutId()
    {
        auto s = makeScreen();
        QStringList fetched;
        // Replaces the image download: the address is noted and failure is reported, so no image
        // is needed and the test can check what would have been fetched.
        s->info_dialog->setImageFetcher(
            [&fetched](const QUrl &url, const ImageFetchLimits &, QByteArray *, QString *) {
                fetched << url.toString();
                return false;
            });
        // The records and the table derived from them are set by hand, as no service list lacks
        // custid. Both must be set together, since the details and the table view work from them.
        s->list.TABLEDATA = {ordered_json{{"lastname", "ba"}, {"custphoto", "p.png"}},
                             ordered_json{{"lastname", "sy"}, {"structure", "UCAD"}}};
        s->list.TABLEDATAFRAME = listing::shownTable(s->list.TABLEDATA);
        listing::f_showTableData(*s, s->list.TABLEDATAFRAME);
        m_prompter->clear();
        s->ui->table->cellDoubleClicked(0, 0);
        QVERIFY(m_prompter->calls.isEmpty());
        QVERIFY(s->info_dialog->isVisible());
        // The "structure" column comes from the second record; the first one has no such field and
        // still gets a heading with nothing after it. The photo column gives an image request, not
        // a paragraph.
        QCOMPARE(s->info_dialog->text_edit->toPlainText().trimmed(),
                 QStringLiteral("LASTNAME : ba\n\nSTRUCTURE :"));
        QCOMPARE(fetched, QStringList{m_standin.url(QStringLiteral("/ressources/useritem/EVT1/p.png"))});
        s->info_dialog->hide();
    }

    // Covers the rarer answers: no connection, a total sent as text, and a page that turns out
    // empty.
    void listEdges()
    {
        auto s = makeScreen();
        const std::string custRead = (kApi + "cust_read.php").toStdString();

        // The probe refuses: its message only, no request, the count label kept.
        m_standin.script({{"path", "/"}, {"close", true}});
        s->ui->btn_ouvrir->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible"));
        QVERIFY(m_standin.journalFor(kApi + "cust_read.php").empty());
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 0 / 0")); // the clear's

        // allCount as digits reads as the number; an empty page 2 keeps page 3 next.
        ordered_json page1 = ordered_json::array();
        // A full page of 1000 with a total of 1500 leaves 500 to load, so the next click really
        // sends a request instead of saying that everything is loaded.
        for (int i = 0; i < 1000; ++i)
            page1.push_back({{"custid", i + 1}, {"lastname", "n"}});
        m_standin.script(ordered_json::array(
            {{{"path", custRead},
              {"body", ordered_json{{"itemCount", 1000}, {"allCount", "1500"}, {"body", page1}}.dump()}},
             {{"path", custRead}, {"body", R"({"itemCount":0,"allCount":1500,"body":[]})"}}}));
        s->ui->btn_ouvrir->click();
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 1000 / 1500"));
        s->ui->btn_charger_plus->click();
        QCOMPARE(m_prompter->last().text, QStringLiteral("RAPPORT\n\nDésolé, Aucune autre donnée trouvée"));
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 1000 / 1500"));
        // The empty page adds nothing to the count of loaded records, but the page number has
        // moved on: the three requests ask for pages 1, 2 and 3.
        QCOMPARE(s->list.lastrecord, 1000);
        s->ui->btn_charger_plus->click();
        const auto calls = m_standin.journalFor(kApi + "cust_read.php");
        QCOMPARE(calls.size(), 3u);
        QVERIFY(queryOf(calls[1]).contains("&page=2&"));
        QVERIFY(queryOf(calls[2]).contains("&page=3&"));
    }

    // Each row gives the table size and the four inputs of the selection, then either the start of
    // the refusal or the chosen positions. Numbers typed by the user start at 1, positions at 0.
    void selection_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("refusal"); // start of the message; empty on success
        QTest::addColumn<QList<int>>("positions");
        // Ticking "all" does not get round the check for an empty table.
        QTest::newRow("empty table, all ticked")
            << 0 << true << ""
            << ""
            << ""
            << "Désolé ...\nAction impossible, Tableau vide." << QList<int>();
        // A range needs both ends: with "1" and an empty end there is no range, and with no list
        // either nothing has been selected.
        QTest::newRow("nothing given") << 3 << false << "1"
                                       << ""
                                       << ""
                                       << "Désolé ... \nDonnées sélectionnées invalides" << QList<int>();
        // "All" takes precedence: the range 9 to 9 lies outside three rows and "x" is no list, yet
        // neither is looked at.
        QTest::newRow("all") << 3 << true << "9"
                             << "9"
                             << "x"
                             << "" << QList<int>({0, 1, 2});
        // Both ends are included, so 2 to 4 gives positions 1, 2, 3. The list "1" is ignored
        // because a complete range comes before it.
        QTest::newRow("range") << 5 << false << "2"
                               << "4"
                               << "1"
                               << "" << QList<int>({1, 2, 3});
        QTest::newRow("range reversed")
            << 5 << false << "4"
            << "2"
            << ""
            << "Désolé...\n\nAction impossible. Tranche des numeros incorrecte !!!" << QList<int>();
        QTest::newRow("range from 0")
            << 5 << false << "0"
            << "2"
            << ""
            << "Désolé...\n\nAction impossible. Tranche des numeros incorrecte !!!" << QList<int>();
        // The number has 23 digits, more than a 64-bit integer can hold. It must be refused like
        // any other end beyond the table and not wrap round to a small value.
        QTest::newRow("range past end")
            << 5 << false << "1"
            << "99999999999999999999999"
            << ""
            << "Désolé...\n\nAction impossible. Tranche des numeros incorrecte !!!" << QList<int>();
        // The order typed and the repetition are both kept, so 3, 1, 3 gives 2, 0, 2 and the third
        // row is taken twice; blanks around a number do not matter.
        QTest::newRow("list 3,1,3") << 5 << false << ""
                                    << ""
                                    << "3, 1 ,3"
                                    << "" << QList<int>({2, 0, 2});
        QTest::newRow("list empty piece")
            << 5 << false << ""
            << ""
            << "1,,2"
            << "Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n"
            << QList<int>();
        // Two blanks count as a given list that is malformed, not as an empty field, so the text
        // differs from the one for "nothing given".
        QTest::newRow("list blanks only")
            << 5 << false << ""
            << ""
            << "  "
            << "Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n"
            << QList<int>();
        // Well formed, but 6 exceeds the five rows. The whole list is refused, including the valid
        // 1, with "incorrecte" where a malformed list gets "invalide".
        QTest::newRow("list out of table")
            << 5 << false << ""
            << ""
            << "1,6"
            << "Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!" << QList<int>();
    }

    void selection()
    {
        QFETCH(int, rows);
        QFETCH(bool, all);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, list);
        QFETCH(QString, refusal);
        QFETCH(QList<int>, positions);
        // The inputs are passed by position: table size, all, from, to, list. A success has an
        // empty message and a refusal a non-empty one, so `refusal` also says which outcome is
        // expected.
        const auto out = attestation_screen::f_selectionCustomer({rows, all, from, to, list});
        QCOMPARE(out.isCustomer, refusal.isEmpty());
        if (refusal.isEmpty()) {
            QVERIFY(out.message.isEmpty());
            QCOMPARE(QList<int>(out.PrintTrancheList.begin(), out.PrintTrancheList.end()), positions);
        } else {
            QVERIFY2(out.message.startsWith(refusal), qPrintable(out.message));
        }
    }

    // The type's place in the combo box decides which field feeds the text: 1 takes custtype, 2
    // the communication title, 3 and 9 the comment.
    void printLists_data()
    {
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QStringList>("texte");
        QTest::newRow("Participation: custtype")
            << 1 << QStringList({"VIP", "PARTICIPANT", "PARTICIPANT", ""});
        QTest::newRow("Communication: title") << 2 << QStringList({"Les réseaux", "", "", ""});
        QTest::newRow("Reconnaissance: comment") << 3 << QStringList({"Major", "", "", ""});
        QTest::newRow("Formation: comment") << 9 << QStringList({"Major", "", "", ""});
    }

    void printLists()
    {
        QFETCH(int, typeIndex);
        QFETCH(QStringList, texte);
        // Four records with fewer and fewer fields: complete, one with an empty structure and a
        // null comment, one with blank values, and one with nothing but an id given as text.
        const RecordTable rows = RecordTable::fromRecords(
            {{{"lastname", "dupont"},
              {"firstname", "Jean"},
              {"custtype", "VIP"},
              {"custid", 12},
              {"structure", "S"},
              {"country", "C"},
              {"comment", "Major"},
              {"titre_communication", "Les réseaux"}},
             {{"lastname", "éloi"},
              {"firstname", "Zoé"},
              {"custtype", "PARTICIPANT"},
              {"structure", ""},
              {"country", "C"},
              {"comment", nullptr}},
             {{"lastname", ""}, {"firstname", ""}, {"custtype", "PARTICIPANT"}, {"structure", "  "}},
             {{"custid", "7"}}});
        attestation_screen::PrintLists out;
        QString error;
        QVERIFY(attestation_screen::buildPrintLists(rows, {0, 1, 2, 3}, typeIndex, &out, &error));
        // Last name in capitals, accented letters included, a blank, then the first name. With
        // both names empty or absent the joining blank remains, hence " ".
        QCOMPARE(out.attestationNom, QStringList({"DUPONT Jean", "ÉLOI Zoé", " ", " "}));
        QCOMPARE(out.attestationCustid, QStringList({"12", "", "", "7"}));
        // Structure and country are joined with ", " only when both are there. The empty structure
        // leaves "C"; the structure of two blanks is not treated as empty and comes through
        // unchanged; the last record has neither.
        QCOMPARE(out.attestationTexte2, QStringList({"S, C", "C", "  ", ""}));
        QCOMPARE(out.attestationTexte, texte);
        // Position 4 is one past the last of four rows: the call fails and explains why.
        QVERIFY(!attestation_screen::buildPrintLists(rows, {0, 4}, 1, &out, &error));
        QVERIFY(!error.isEmpty());
    }

    // One screen goes through the checks of a print in their order: settings, type, template,
    // selection, signatories, upload. Each step repairs what the previous one was refused for, so
    // the steps cannot be reordered.
    void print()
    {
        auto s = makeScreen();
        // Neither a type nor settings are there yet, and the text is the one about the settings:
        // that check comes before the one of the type.
        s->ui->actionImprimer->trigger();
        QCOMPARE(m_prompter->last().text, kNoSettings);
        chooseType(*s, "Participation");
        const QString local = s->file_template.value(0);
        // An image left in the local folder by an earlier test would make the template check pass.
        QFile::remove(local);
        // The service answers an error page twice: the local file decides.
        m_standin.script({{"path", "/ressources/eventitem/EVT1/EVT1-Certificat-Participation.png"},
                          {"status", 404},
                          {"body", "<html>absent</html>"},
                          {"count", 3}});
        m_prompter->clear();
        s->ui->actionImprimer->trigger();
        QCOMPARE(m_prompter->last().text, kNoTemplate);

        // A local file that is no image: the reason follows.
        QVERIFY(testsupport::writeFile(local, "not an image"));
        s->ui->actionImprimer->trigger();
        QVERIFY(m_prompter->last().text.startsWith(kNoTemplate) && m_prompter->last().text != kNoTemplate);

        // A real image at the local path gets the print past the template check, so the next
        // refusal is about the empty table.
        QImage page(1240, 1754, QImage::Format_RGB32);
        page.fill(Qt::white);
        QVERIFY(page.save(local, "PNG"));
        s->ui->actionImprimer->trigger();
        QVERIFY(m_prompter->last().text.startsWith("Désolé ...\nAction impossible, Tableau vide."));
        QVERIFY(s->attestationNom.isEmpty());

        s->ui->btn_ouvrir->click();
        // Sorted by last name descending: "éloi" shows first, "dupont" after "ba".
        s->ui->table->sortItems(s->list.TABLEDATAFRAME.columnIndex("lastname"), Qt::AscendingOrder);
        // Looks the person up in the table as shown, since SelectionNum refers to the rows in
        // their sorted order.
        int row = -1;
        for (int r = 0; r < s->ui->table->rowCount(); ++r)
            if (s->ui->table->item(r, s->list.TABLEDATAFRAME.columnIndex("lastname"))->text() == "dupont")
                row = r;
        QVERIFY(row >= 0);
        // An edited cell does not reach the print.
        s->ui->table->item(row, s->list.TABLEDATAFRAME.columnIndex("firstname"))->setText("Edited");
        s->ui->SelectionNum->setText(QString::number(row + 1));
        m_prompter->clear();
        m_prompter->onDialog = chooseFirstSignatory;
        s->ui->actionImprimer->trigger();
        QCOMPARE(s->attestationNom, QStringList({"DUPONT Jean"}));
        QCOMPARE(s->attestationTexte, QStringList({"VIP"}));
        QCOMPARE(s->attestationTexte2, QStringList({"UCAD, Sénégal"}));
        QVERIFY(s->isAttestationTexte && s->isAttestationCustid && !s->isUniqueTexte);
        QCOMPARE(m_prompter->last().text, kSuccess);
        QVERIFY(!s->all_caractere_secure.isEmpty());
        // An override cursor stays for the whole application until it is restored, so each way out
        // of a print has to restore it; this is checked again after the refusal and after the
        // time-out.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        const QString folder = QDir(m_home.path()).filePath("Desktop/ZYV-File/EVT1/ATTESTATION");
        const QStringList pdfs = QDir(folder).entryList({"*.pdf"}, QDir::Files);
        QVERIFY(!pdfs.isEmpty());
        // Kept beside the screenshots for a look.
        const QString shots = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(shots);
        // QFile::copy does not overwrite an existing file, so the copy of an earlier run has to go
        // first.
        QFile::remove(shots + "/attestation_print.pdf");
        QVERIFY(QFile::copy(QDir(folder).filePath(pdfs.first()), shots + "/attestation_print.pdf"));

        // The signatory dialog refused: the run's text, the cursor back.
        m_prompter->onDialog = nullptr;
        m_prompter->clear();
        s->ui->actionImprimer->trigger();
        QVERIFY(m_prompter->last().text != kSuccess && !m_prompter->last().text.isEmpty());
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // "Ouvrir" opens the dialog in the folder the run wrote to.
        m_prompter->clear();
        s->ui->actionOuvrir->trigger();
        QCOMPARE(m_prompter->last().kind, QStringLiteral("openFileName"));
        // Both paths are cleaned so that a trailing slash or doubled separators do not matter.
        QCOMPARE(QDir::cleanPath(m_prompter->last().text), QDir::cleanPath(folder));

        // An answer to the page upload that trickles in: the failure in
        // bounded time (four times the time-out once the page is sent), the
        // cursor back.
        const std::string upload = "/php-rest-api/api/certificat_manager.php";
        m_standin.script(
            {{"path", upload}, {"status", 200}, {"body", std::string(100, ' ')}, {"slow_body_ms", 300}});
        m_standin.clearJournal();
        m_prompter->clear();
        m_prompter->onDialog = chooseFirstSignatory;
        // Lowered from 15 s to 1 s for this screen, which makes four times the time-out the 4000
        // ms given to endedBy() below.
        s->timeout = 1;
        QElapsedTimer clock;
        clock.start();
        s->ui->actionImprimer->trigger();
        QVERIFY2(clock.elapsed() < testsupport::endedBy(4000), qPrintable(QString::number(clock.elapsed())));
        // One entry only: after the time-out the page is not sent a second time, which could
        // record the attestation twice.
        QCOMPARE(m_standin.journalFor(QString::fromStdString(upload)).size(), size_t(1));
        QVERIFY2(m_prompter->last().text.startsWith(
                     "Désolé ...\nL'envoi de l'attestation a échoué :\nRead timed out"),
                 qPrintable(m_prompter->last().text));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // What the user reads in the box when a print fails after its checks:
    // the run's neutral text with the screen's one apology before it.
    void printFailureTexts_data()
    {
        // Native separators, because the message shows the folder in that form.
        const QString folder =
            QDir::toNativeSeparators(QDir(m_home.path()).filePath("Desktop/ZYV-File/EVT1/ATTESTATION"));
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole"); // else the text starts the box's text
        QTest::newRow("signatory dialog refused")
            << int(DialogRefused) << "Désolé ...\nImpression annulée : aucun signataire n'a été choisi."
            << true;
        QTest::newRow("settings field not JSON") << int(BadSettingsField)
                                                 << "Désolé ...\nParamètres de l'attestation invalides : le "
                                                    "champ texte_item n'est pas un JSON valide."
                                                 << true;
        QTest::newRow("template_item without border_size")
            << int(BadTemplateItem)
            << "Désolé ...\nParamètres de l'attestation invalides : la clé border_size de template_item est "
               "absente."
            << true;
        QTest::newRow("attestation folder cannot be made")
            << int(FolderBlocked) << "Désolé ...\nImpossible de créer le dossier " + folder << true;
        // What follows this start is the detail of the failed reading, so the test asks only that
        // some text does follow.
        QTest::newRow("upload answer not JSON")
            << int(UploadNotJson) << "Désolé ...\nL'envoi de l'attestation a échoué :\n"
            << false;
    }

    // Each row brings a print to the point where one thing fails, with everything before it in
    // order: settings read, template present, list loaded, row 1 selected.
    void printFailureTexts()
    {
        QFETCH(int, fault);
        QFETCH(QString, text);
        QFETCH(bool, whole);
        auto s = makeScreen();
        chooseType(*s, "Participation");
        QImage page(1240, 1754, QImage::Format_RGB32);
        page.fill(Qt::white);
        // Saved at the local path of the chosen type so that the template check finds an image,
        // whichever tests ran before.
        QVERIFY(page.save(s->file_template.value(0), "PNG"));
        s->ui->btn_ouvrir->click();
        QVERIFY(QTest::qWaitFor([&] { return s->ui->table->rowCount() > 0; }, 10000));
        s->ui->SelectionNum->setText("1");

        const QString folder = QDir(m_home.path()).filePath("Desktop/ZYV-File/EVT1/ATTESTATION");
        // Starts without the folder, both because an earlier print may have made it and because
        // the row with the blocked folder needs the name free for a plain file.
        QDir(folder).removeRecursively();
        if (fault == BadSettingsField)
            (*s->CertificatSettingsRead)["texte_item"] = "{";
        // Four of the five keys stay valid and border_size is left out, so the message has to name
        // exactly that key. The change is made in the screen's copy of the settings; the service's
        // row stays as it is.
        if (fault == BadTemplateItem)
            (*s->CertificatSettingsRead)["template_item"] =
                ordered_json{{"y_up", 500}, {"y_down", 1470}, {"qrcode_y", 60}, {"zyvlogo_y", 0}}.dump();
        if (fault == FolderBlocked)
            QVERIFY(testsupport::writeFile(folder, "a file where the folder goes"));
        if (fault == UploadNotJson)
            m_standin.script({{"path", "/php-rest-api/api/certificat_manager.php"},
                              {"status", 200},
                              {"body", "<html>not json</html>"}});
        // For the refused dialog the handler stays null, as init() left it; the other rows need a
        // signatory to get further.
        if (fault != DialogRefused)
            m_prompter->onDialog = chooseFirstSignatory;
        m_prompter->clear();
        s->ui->actionImprimer->trigger();
        const QString shown = m_prompter->last().text;
        if (whole)
            QCOMPARE(shown, text);
        else
            QVERIFY2(shown.startsWith(text) && shown.size() > text.size(), qPrintable(shown));
        // The run's text and the screen's prefix must not both apologise.
        QCOMPARE(shown.count("Désolé"), 1);
        QCOMPARE(m_prompter->last().title, s->settings.c_WindowName);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // The plain file must go, or the rows and tests after this one could not make the folder;
        // removeRecursively() would not take it away, since it is no directory.
        if (fault == FolderBlocked)
            QFile::remove(folder);
    }

    // Three outcomes: a whole number is normalised, text that is no plain number gives an empty id
    // without an error, and a number that is fractional or too large is refused. Quotes inside the
    // cell mark a JSON text, their absence a JSON number.
    void custidRule_data()
    {
        QTest::addColumn<QString>("cell"); // JSON
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("ok");
        QTest::newRow("12") << "12"
                            << "12" << true;
        QTest::newRow("12.0 number") << "12.0"
                                     << "12" << true;
        QTest::newRow("text 12.0") << "\"12.0\""
                                   << "12" << true;
        // Leading zeros are dropped, so "0012" and 12 give the same id.
        QTest::newRow("0012") << "\"0012\""
                              << "12" << true;
        QTest::newRow("blanks") << "\" 12 \""
                                << "12" << true;
        QTest::newRow("-5") << "\"-5\""
                            << "-5" << true;
        QTest::newRow("A12") << "\"A12\""
                             << "" << true;
        QTest::newRow("empty") << "\"\""
                               << "" << true;
        // Exponents are not read in text: this is not 1000 but counts as no id, like "A12".
        QTest::newRow("1e3 text") << "\"1e3\""
                                  << "" << true;
        QTest::newRow("1 2") << "\"1 2\""
                             << "" << true;
        QTest::newRow("12.5") << "12.5"
                              << "" << false;
        QTest::newRow("text 12.5") << "\"12.5\""
                                   << "" << false;
        // Above the largest 64-bit integer, about 9.2e18, so it is refused; the row of 20 digits
        // shows the same limit for text.
        QTest::newRow("1e20") << "1e20"
                              << "" << false;
        QTest::newRow("20 digits") << "\"99999999999999999999\""
                                   << "" << false;
        // The largest 64-bit value must come out digit for digit. Going through a double would
        // round it to 9223372036854775808.
        QTest::newRow("int64 max") << "\"9223372036854775807\""
                                   << "9223372036854775807" << true;
    }

    void custidRule()
    {
        QFETCH(QString, cell);
        QFETCH(QString, result);
        QFETCH(bool, ok);
        std::string out;
        QString error;
        QCOMPARE(attestation_screen::normaliseCustid(ordered_json::parse(cell.toStdString()), &out, &error),
                 ok);
        // The result is compared only on success; on failure the error has to name the field,
        // because it is shown to the user.
        if (ok)
            QCOMPARE(QString::fromStdString(out), result);
        else
            QVERIFY(error.contains("custid"));
    }

    // Takes one screen through the import: question, file, sheet, report. The steps build on each
    // other, since the screen remembers the last file, and each one queues anew the answers it
    // needs.
    void excelImport()
    {
        // Four sheets: a normal one with both CUSTID and custid, one with a heading alone, one
        // with a fraction in row 2, and one whose rows are blank, heading, blank, 12.5, which puts
        // the fraction in row 4. null stands for an empty cell.
        const QString book = makeWorkbook(
            "liste.xlsx", ordered_json::array({{{"name", "Liste & co"},
                                                {"rows",
                                                 {{"lastname", "firstname", "CUSTID", "custid", "password"},
                                                  {"dupont", "Jean", "x", "0012", "secret"},
                                                  {"éloi", "Zoé", "y", 12.0, nullptr},
                                                  {"ba", "Ali", "z", "A12", nullptr}}}},
                                               {{"name", "Vide"}, {"rows", {{"lastname", "firstname"}}}},
                                               {{"name", "Fraction"}, {"rows", {{"custid"}, {12.5}}}},
                                               {{"name", "Lignes vides"},
                                                {"rows", {{nullptr}, {"custid"}, {nullptr}, {12.5}}}}}));
        QVERIFY(!book.isEmpty());
        auto s = makeScreen();
        // Installs a handler that chooses `sheet` in the sheet chooser; an empty name plays
        // Escape. The handler stays in place until the next pick() or a direct assignment, because
        // clear() does not remove it.
        auto pick = [this](const QString &sheet) {
            m_prompter->onDialog = [sheet](QDialog &dialog) {
                auto *d = qobject_cast<DialogChoixFeuilleExcel *>(&dialog);
                if (!d)
                    return int(QDialog::Rejected);
                if (sheet.isEmpty())
                    return int(QDialog::Rejected); // Escape
                if (d->btn_valider->isEnabled())
                    return -1; // must start disabled
                // The button's text must equal the sheet's name, "&" included. Without a match
                // nothing is chosen, the confirm button stays disabled and its click has no
                // effect.
                for (QAbstractButton *b : d->radio_group->buttons())
                    if (b->text() == sheet)
                        b->click();
                d->btn_valider->click();
                return d->result();
            };
        };

        // No: empty list, nothing else.
        s->ui->btn_ouvrir->click();
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(false);
        s->ui->btn_picker_data->click();
        QCOMPARE(s->ui->table->rowCount(), 0);
        QCOMPARE(m_prompter->kinds(), QStringList({"question"}));

        // Cancel before any file: nothing.
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        s->ui->btn_picker_data->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"question", "openFileName"}));
        QCOMPARE(s->file_data, QStringLiteral("----"));

        // Three rows: custid normalised in place, CUSTID kept, password hidden.
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        m_prompter->fileAnswers.enqueue(book);
        pick("Liste & co");
        s->ui->btn_picker_data->click();
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("RAPPORT\n\nDonnées Chargées avec succes\n\n Nombre Data: 3"));
        QCOMPARE(s->ui->file_data->text(), QStringLiteral("liste.xlsx"));
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 3 / 3"));
        // The password column is gone from the table, while CUSTID and custid stay two columns
        // because names are compared with their case.
        QCOMPARE(s->list.TABLEDATAFRAME.columns(),
                 std::vector<std::string>({"lastname", "firstname", "CUSTID", "custid"}));
        // The text "0012" and the number 12.0 both become "12", and "A12" becomes empty, as in
        // custidRule().
        QCOMPARE(s->list.TABLEDATAFRAME.text(0, "custid"), std::string("12"));
        QCOMPARE(s->list.TABLEDATAFRAME.text(1, "custid"), std::string("12"));
        QCOMPARE(s->list.TABLEDATAFRAME.text(2, "custid"), std::string(""));
        QCOMPARE(s->DATA_IN_TABLE, QStringList({"", ""}));
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Cancel after a file: the same file, the chooser again; header only.
        m_prompter->clear();
        // No file answer is queued, so the file chooser counts as cancelled and the workbook kept
        // from the previous step is used; the same holds for the steps below until a new file is
        // given.
        m_prompter->questionAnswers.enqueue(true);
        pick("Vide");
        s->ui->btn_picker_data->click();
        QCOMPARE(m_prompter->dialogTitles, QStringList({"Choisir la feuille Excel à importer"}));
        QCOMPARE(m_prompter->last().text, QStringLiteral("RAPPORT\n\nDésolé, Aucune autre donnée trouvée"));
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 0 / 0"));

        // A fraction fails with the row and the value.
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        pick("Fraction");
        s->ui->btn_picker_data->click();
        QVERIFY2(m_prompter->last().text.startsWith("RAPPORT\n\nError \nligne 2 : custid 12.5"),
                 qPrintable(m_prompter->last().text));
        // The import stops as a whole on a bad id: no row of the sheet is shown.
        QCOMPARE(s->ui->table->rowCount(), 0);
        // The row is the sheet's, blank rows counted (before the heading too).
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        pick("Lignes vides");
        s->ui->btn_picker_data->click();
        QVERIFY2(m_prompter->last().text.startsWith("RAPPORT\n\nError \nligne 4 : custid 12.5"),
                 qPrintable(m_prompter->last().text));

        // Escape in the chooser.
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        pick(QString());
        s->ui->btn_picker_data->click();
        QCOMPARE(m_prompter->last().text, QStringLiteral("RAPPORT\n\nError \naucune feuille choisie"));

        // The file removed once the sheet is chosen: the workbook was read at the
        // sheet list, and is not read a second time.
        const QString copy = QDir(m_data.path()).filePath("copie.xlsx");
        // Works on a copy because the handler deletes the file.
        QVERIFY(QFile::copy(book, copy));
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        m_prompter->fileAnswers.enqueue(copy);
        m_prompter->onDialog = [copy](QDialog &dialog) {
            auto *d = qobject_cast<DialogChoixFeuilleExcel *>(&dialog);
            // Deleted between the listing of the sheets and the choice. The three rows reported
            // below can then come only from what was already read.
            QFile::remove(copy);
            d->radio_group->buttons().first()->click();
            d->btn_valider->click();
            return d->result();
        };
        s->ui->btn_picker_data->click();
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("RAPPORT\n\nDonnées Chargées avec succes\n\n Nombre Data: 3"));

        // Not a workbook: the reader's box, then the report; the cursor back.
        const QString bad = QDir(m_data.path()).filePath("faux.xlsx");
        QVERIFY(testsupport::writeFile(bad, "PK nothing"));
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        m_prompter->fileAnswers.enqueue(bad);
        s->ui->btn_picker_data->click();
        // The reader's own box comes first, then the general report; the sheet chooser never
        // opens, because there are no sheets to offer.
        QCOMPARE(m_prompter->kinds(), QStringList({"question", "openFileName", "critical", "about"}));
        QVERIFY(m_prompter->calls[2].text.startsWith("Impossible de lire le fichier Excel\n"));
        // The text after the box's heading. The report must repeat it word for word after its own
        // heading.
        const QString reason =
            m_prompter->calls[2].text.mid(QStringLiteral("Impossible de lire le fichier Excel\n").size());
        QCOMPARE(m_prompter->last().text, QStringLiteral("RAPPORT\n\nError \n") + reason);
        QVERIFY(m_prompter->dialogTitles.isEmpty());
        QCOMPARE(s->ui->table->rowCount(), 0);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Two workbooks that break the reader's limits at different stages, which shows in the boxes:
    // a refusal while listing the sheets gives two, a refusal while reading the chosen sheet gives
    // one.
    void workbookRefusals()
    {
        QTemporaryDir hostile;
        QProcess p;
        // A Python script writes the workbooks into a directory of their own; it is given up to
        // two minutes.
        p.start("python3",
                {QStringLiteral(ZYV_SOURCE_DIR "/tests/records/xlsx_fixtures.py"), hostile.path()});
        QVERIFY(p.waitForFinished(120000) && p.exitCode() == 0);
        auto s = makeScreen();
        // Confirms the first sheet. It is not reached for the first workbook, which is refused
        // before there is a list to choose from.
        m_prompter->onDialog = [](QDialog &dialog) {
            auto *d = qobject_cast<DialogChoixFeuilleExcel *>(&dialog);
            if (!d || d->radio_group->buttons().isEmpty())
                return int(QDialog::Rejected);
            d->radio_group->buttons().first()->click();
            d->btn_valider->click();
            return d->result();
        };
        const QString boxStart = QStringLiteral("Impossible de lire le fichier Excel\n");

        // Refused at the sheet list: the reader's text in the box and in the report.
        m_prompter->questionAnswers.enqueue(true);
        m_prompter->fileAnswers.enqueue(hostile.filePath("too_many_sheets.xlsx"));
        s->ui->btn_picker_data->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"question", "openFileName", "critical", "about"}));
        const QString reason = m_prompter->calls[2].text.mid(boxStart.size());
        QVERIFY(m_prompter->calls[2].text.startsWith(boxStart) && !reason.isEmpty());
        QCOMPARE(m_prompter->last().text, QStringLiteral("RAPPORT\n\nError \n") + reason);
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // Refused while the chosen sheet is read: the report only, the list empty.
        m_prompter->clear();
        m_prompter->questionAnswers.enqueue(true);
        m_prompter->fileAnswers.enqueue(hostile.filePath("bomb_sheet.xlsx"));
        QElapsedTimer t;
        t.start();
        s->ui->btn_picker_data->click();
        // The refusal has to come in bounded time, not after the whole sheet has been unpacked and
        // read.
        QVERIFY(t.elapsed() < 20000);
        QCOMPARE(m_prompter->kinds(), QStringList({"question", "openFileName", "about"}));
        QVERIFY2(m_prompter->last().text.startsWith("RAPPORT\n\nError \n") &&
                     m_prompter->last().text.size() > QStringLiteral("RAPPORT\n\nError \n").size(),
                 qPrintable(m_prompter->last().text));
        // Both the table shown and the records behind it are empty, so a later print finds nothing
        // to select.
        QCOMPARE(s->ui->table->rowCount(), 0);
        QVERIFY(s->list.TABLEDATA.empty());
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void sheetChooser()
    {
        DialogChoixFeuilleExcel d({"Un", "Deux & trois"});
        QCOMPARE(d.windowTitle(), QStringLiteral("Choisir la feuille Excel à importer"));
        // Without a close box, the dialog is left through its buttons or Escape.
        QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!d.btn_valider->isEnabled());
        // Choosing the second sheet releases the first: the buttons form one exclusive group, and
        // any choice enables the confirm button.
        d.radio_group->buttons()[0]->click();
        d.radio_group->buttons()[1]->click();
        QVERIFY(d.btn_valider->isEnabled() && !d.radio_group->buttons()[0]->isChecked());
        d.btn_valider->click();
        QCOMPARE(d.selected_sheet.value_or("none"), QStringLiteral("Deux & trois"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        DialogChoixFeuilleExcel escaped({"Un"});
        escaped.reject();
        // A rejected dialog holds no value at all, so "nothing chosen" cannot be confused with a
        // sheet that has an empty name.
        QVERIFY(!escaped.selected_sheet);
    }

    // The model beside the program: handed to the desktop; a desktop that
    // cannot open it is said.
    void excelModelOpened()
    {
        auto s = makeScreen();
        s->ui->btn_ouvrir_modele->click();
        QCOMPARE(m_prompter->kinds(), QStringList{"openUrl"});
        // The path goes through QUrl both ways, so the check works on the decoded local path and
        // also proves that the file is there.
        const QString path = QUrl(m_prompter->last().text).toLocalFile();
        QVERIFY2(path.endsWith("/ressources/document/certificat-liste.xlsx") && QFileInfo(path).isFile(),
                 qPrintable(path));
        m_prompter->clear();
        m_prompter->openUrlResult = false;
        s->ui->btn_ouvrir_modele->click();
        // Put back before the comparisons, because init() does not reset it and a failed
        // comparison would leave the slot early, with later tests still getting the refusal.
        m_prompter->openUrlResult = true;
        QCOMPARE(m_prompter->kinds(), QStringList({"openUrl", "critical"}));
        QCOMPARE(m_prompter->last().title, QStringLiteral("Erreur"));
        QCOMPARE(m_prompter->last().text, QStringLiteral("Impossible d'ouvrir le modèle Excel."));
    }

    // Passes a path that does not exist: the absence is noticed before the desktop is asked, so
    // there is a box and no openUrl call.
    void excelModelMissing()
    {
        auto s = makeScreen();
        const QString path = QDir(m_data.path()).filePath("absent/certificat-liste.xlsx");
        ATTESTATION::ouvrir_modele_excel(s.get(), path);
        QCOMPARE(m_prompter->kinds(), QStringList{"critical"});
        QCOMPARE(m_prompter->last().title, QStringLiteral("Erreur"));
        QCOMPARE(m_prompter->last().text, "Le fichier modèle est introuvable :\n" + path);
    }
};

// Supplies main() with a QApplication. The class is declared in this .cpp, so its moc output has
// to be included after it for the signals and slots to link.
QTEST_MAIN(tst_attscreen)
#include "tst_attscreen.moc"
