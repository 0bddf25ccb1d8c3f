// The attestation run against the stand-in: the signatory dialog answered
// through the recording prompter, unit files (names, page size, order of
// failure), merged files in lots of 50 (pages counted with qpdf), the
// clean option, the page uploads (fields from the journal, texte byte for
// byte, the PNG served back with its QR code read by zbar), refusals,
// failures, and the settings row's faults.
//
// With ATTESTATION_SHOTS set to a folder, a short run's pages are rendered
// there with pdftoppm.
#include "common/QrDecode.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/ItemAttestation/AttestationFiles.h"
#include "modules/ItemAttestation/AttestationRun.h"
#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/net/HttpClient.h"
#include "modules/platform/CredentialStore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace attestation;

namespace
{

const QString kEvent = QStringLiteral("ATT");
const QDate kDay(2026, 3, 3);
const QString kDate = QStringLiteral("20260303");

QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString &pdf)
{
    int code = 0;
    const QString out = run("qpdf", {"--show-npages", pdf}, &code);
    return code == 0 ? out.trimmed().toInt() : -1;
}

QString pageSize(const QString &pdf)
{
    const QString info = run("pdfinfo", {pdf});
    for (const QString &line : info.split('\n'))
        if (line.startsWith("Page size:"))
            return line.mid(10).trimmed();
    return QString();
}

Json settingsRow(const Json &texte = Json{{"texte0", "Attestation de participation"},
                                          {"texte1", "a participé à l'atelier régional sur la santé"},
                                          {"texte2", "organisé à Dakar"},
                                          {"texte3", "Dakar, le 3 mars 2026"}})
{
    const Json nlines{{"identity_nlines", 2}, {"titre_nlines", "2"}, {"texte1_nlines", 3}};
    Json sig{{"num", 2}};
    const char *titles[] = {"Le Président", "La Secrétaire", "Le Rapporteur"};
    const char *names[] = {"Jean DUPONT", "Awa DIOP", "Moussa SALL"};
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        sig["titre" + n] = titles[k - 1];
        sig["nom" + n] = names[k - 1];
        sig["profil" + n] = Json::array({"Université de Dakar"});
        sig["cachet" + n] = k < 3;
    }
    const Json geometry{
        {"y_up", 500}, {"y_down", 1470}, {"border_size", 150}, {"qrcode_y", 60}, {"zyvlogo_y", 0}};
    return Json{{"texte_item", texte.dump()},
                {"texte_nlines", nlines.dump()},
                {"signataires", sig.dump()},
                {"template_item", geometry.dump()}};
}

struct P {
    QString name, custid, texte2;
};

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

KeySource sequenceKey(int start)
{
    auto next = std::make_shared<int>(start);
    return [next](int bound) { return (*next)++ % bound; };
}

} // namespace

class TestAttestationRun : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<StandinProcess> standin;
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    ScopedRecordingPrompter prompter;
    QString folder; // the event's attestation folder

    RunInputs inputs(const QList<P> &persons) const
    {
        RunInputs in;
        in.CertificatSettingsRead = settingsRow();
        for (const P &p : persons) {
            in.attestationNom << p.name;
            in.attestationCustid << p.custid;
            in.attestationTexte << QStringLiteral("Participant");
            in.attestationTexte2 << p.texte2;
        }
        in.isAttestationTexte = in.isAttestationTexte2 = in.isAttestationCustid = true;
        QImage tpl(1200, 849, QImage::Format_RGB32);
        tpl.fill(QColor(250, 244, 225));
        in.certificatTemplateImageObj = tpl;
        const QString items = standin->url("/ressources/eventitem/" + kEvent + "/");
        in.qrcodeDefautPath = {tmp.filePath("res/qr.png"), items + kEvent + "-eventqrcode.png"};
        for (int k = 1; k <= 3; ++k) {
            const QString name = QStringLiteral("%1-esigne-Participation%2.png").arg(kEvent).arg(k);
            in.eSignePath[size_t(k - 1)] = {tmp.filePath("res/" + name), items + name};
        }
        in.EVENTDATA = Json{{"event", kEvent.toStdString()}, {"eventid", 57}};
        in.USERDATA = Json{{"id", 4}};
        in.folder_impression = tmp.filePath("profile/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        in.api = standin->url("/php-rest-api/api/");
        in.appname = QStringLiteral("ZYV");
        in.timeout = 5;
        in.attestationType = QStringLiteral("Participation");
        in.runDate = kDay;
        in.key = sequenceKey(0);
        return in;
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    Json uploads() const { return standin->journalFor("/php-rest-api/api/certificat_manager.php"); }
    static QString formValue(const Json &entry, const char *key)
    {
        for (const auto &kv : entry["form"])
            if (kv[0] == key)
                return QString::fromStdString(kv[1].get<std::string>());
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(
            testsupport::writeFile(tmp.filePath("data/users.json"),
                                   R"([{"id": 4, "userid": 4, "username": "admin", "userrole": "ADMIN",)"
                                   R"( "password": "pw", "usertoken": "tok-admin", "events": ["ATT"]}])"));
        QVERIFY(testsupport::writeFile(tmp.filePath("data/events.json"),
                                       R"([{"eventid": 57, "event": "ATT", "eventname": "Atelier"},)"
                                       R"( {"eventid": 58, "event": "AUTRE", "eventname": "Autre"}])"));
        StandinProcess::Options options;
        options.dataDir = tmp.filePath("data");
        standin = std::make_unique<StandinProcess>(options);
        QVERIFY2(standin->start(), qPrintable(standin->errorString()));
        CredentialStore::setInstance(store);
        folder = QDir(tmp.filePath("profile/ZYV-File")).filePath(kEvent + "/ATTESTATION");
    }
    void cleanupTestCase() { CredentialStore::setInstance(nullptr); }
    void init()
    {
        QVERIFY(store->set("ZYV", "usertoken", "tok-admin"));
        standin->clearJournal();
        standin->clearScripts();
        prompter.clear();
        prompter.onDialog = accept({1, 2});
        QDir(folder).removeRecursively();
    }

    // --- files ---------------------------------------------------------------

    void unitFileNames()
    {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(testsupport::writeFile(QDir(folder).filePath("attest-SALL-Moussa.pdf"), "old"));
        RunInputs in = inputs({{"NDIAYE Fatou", "", "Sénégal"},
                               {"NDIAYE  Fatou", "", "Sénégal"},
                               {"Ndiaye Fatou", "", "Sénégal"},
                               {"SALL Moussa", "", ""},
                               {"???", "", ""},
                               {"!!!", "", ""}});
        in.isAttestationTexte2 = false;
        prompter.onDialog = accept({1}, false);
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.message, QStringLiteral("Félicitations ...\n\nATTESTATION  imprimée avec succes"));
        const QStringList names = {"attest-NDIAYE-Fatou.pdf",
                                   "attest-NDIAYE-Fatou2.pdf",
                                   "attest-Ndiaye-Fatou3.pdf", // one file with the first on NTFS or APFS
                                   "attest-SALL-Moussa2.pdf",
                                   "attest-.pdf",
                                   "attest-2.pdf"};
        QStringList got;
        for (const QString &f : out.unitFiles)
            got << QFileInfo(f).fileName();
        QCOMPARE(got, names);
        QCOMPARE(testsupport::readFile(QDir(folder).filePath("attest-SALL-Moussa.pdf")), QByteArray("old"));
        for (const QString &f : out.unitFiles) {
            QCOMPARE(pageCount(f), 1);
            QCOMPARE(pageSize(f), QStringLiteral("1728 x 1221.84 pts"));
        }
        QCOMPARE(out.mergedFiles,
                 QStringList{QDir(folder).filePath("attestation-Participation-" + kDate + "-1.pdf")});
        QCOMPARE(pageCount(out.mergedFiles[0]), 6);
        QCOMPARE(out.folder, folder);
        QVERIFY(uploads().empty());

        const QString shots = qEnvironmentVariable("ATTESTATION_SHOTS");
        if (!shots.isEmpty())
            run("pdftoppm", {"-png", "-r", "36", out.mergedFiles[0], QDir(shots).filePath("run")});
    }

    void namesCollideWithinTheRunOnly()
    {
        platform::TakenNames taken;
        const QString a = unitFilePath(tmp.path(), "É é", &taken);
        const QString b = unitFilePath(tmp.path(), "E e", &taken);
        QCOMPARE(QFileInfo(a).fileName(), QStringLiteral("attest-E-e.pdf"));
        QCOMPARE(QFileInfo(b).fileName(), QStringLiteral("attest-E-e2.pdf"));
    }

    // 51 persons: lots of 50 and 1, the units removed; a second run of the
    // day continues the numbers and, clean option off, keeps its unit file.
    void lotsAndSecondRun()
    {
        QList<P> persons;
        for (int i = 0; i < 51; ++i)
            persons << P{QStringLiteral("PERSONNE %1").arg(i + 1), QString(), QString()};
        RunInputs in = inputs(persons);
        in.isAttestationCustid = false;
        RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.unitFiles.size(), 51);
        QVERIFY(out.unitFilesRemoved);
        QCOMPARE(files(), (QStringList{"attestation-Participation-" + kDate + "-1.pdf",
                                       "attestation-Participation-" + kDate + "-2.pdf"}));
        QCOMPARE(pageCount(out.mergedFiles[0]), 50);
        QCOMPARE(pageCount(out.mergedFiles[1]), 1);
        QVERIFY(uploads().empty());

        prompter.onDialog = accept({2}, false);
        out = f_attestation_manager(inputs({{"DIOP Awa", "", ""}}));
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(!out.unitFilesRemoved);
        QCOMPARE(files(), (QStringList{"attest-DIOP-Awa.pdf", "attestation-Participation-" + kDate + "-1.pdf",
                                       "attestation-Participation-" + kDate + "-2.pdf",
                                       "attestation-Participation-" + kDate + "-3.pdf"}));
    }

    void fiftyMakeOneLot()
    {
        QList<P> persons;
        for (int i = 0; i < 50; ++i)
            persons << P{QStringLiteral("PERSONNE %1").arg(i + 1), QString(), QString()};
        RunInputs in = inputs(persons);
        in.isAttestationCustid = false;
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(files(), QStringList{"attestation-Participation-" + kDate + "-1.pdf"});
        QCOMPARE(pageCount(out.mergedFiles[0]), 50);
    }

    // A lot that cannot be joined: reported, the lots written stay, and no
    // unit file is removed.
    void mergeFailure()
    {
        QVERIFY(QDir().mkpath(folder));
        QStringList units;
        QImage page(240, 170, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (int i = 0; i < 55; ++i) {
            units << QDir(folder).filePath(QStringLiteral("attest-%1.pdf").arg(i));
            QVERIFY(imaging::savePagePdf(page, units.last(), 100));
        }
        QVERIFY(testsupport::writeFile(units[52], "not a pdf"));
        const MergeResult r = mergeUnitFiles(units, folder, "Stage", kDate, true);
        QVERIFY(!r.ok);
        QVERIFY2(r.failure.startsWith("Désolé ...") &&
                     r.failure.contains("attestation-Stage-" + kDate + "-2.pdf"),
                 qPrintable(r.failure));
        QCOMPARE(r.merged, QStringList{QDir(folder).filePath("attestation-Stage-" + kDate + "-1.pdf")});
        QCOMPARE(pageCount(r.merged[0]), 50);
        for (const QString &u : units)
            QVERIFY(QFileInfo::exists(u));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath("attestation-Stage-" + kDate + "-2.pdf")));
    }

    // --- uploads -------------------------------------------------------------

    void whoIsSent()
    {
        RunInputs in = inputs({{"A", "007", ""},
                               {"B", " 1203 ", ""},
                               {"C", "12a", ""},
                               {"D", "-5", ""},
                               {"E", "1203.0", ""},
                               {"F", "", ""},
                               {"G", "12 03", ""}});
        RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        const Json sent = uploads();
        QCOMPARE(int(sent.size()), 2);
        QCOMPARE(formValue(sent[0], "custid"), QStringLiteral("007"));
        QCOMPARE(formValue(sent[1], "custid"), QStringLiteral(" 1203 "));

        standin->clearJournal();
        in.isAttestationCustid = false;
        out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(uploads().empty());
        QCOMPARE(out.unitFiles.size(), 7);
    }

    void uploadFieldsTexteAndPage()
    {
        RunInputs in = inputs({{"NDIAYE Fatou", " 1203 ", "Sénégal\tDakar"}, {"SALL Moussa", "88", ""}});
        in.CertificatSettingsRead = settingsRow(Json{{"texte0", "Attestation de participation"},
                                                     {"texte1", "a participé à l'atelier \"santé\""},
                                                     {"texte2", "organisé à Dakar"},
                                                     {"texte3", "Dakar, le 3 mars 2026"}});
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        const Json sent = uploads();
        QCOMPARE(int(sent.size()), 2);
        const Json &first = sent[0];
        QStringList keys;
        for (const auto &kv : first["form"])
            keys << QString::fromStdString(kv[0].get<std::string>());
        QCOMPARE(keys, (QStringList{"custid", "event", "eventid", "userid", "texte", "action-type"}));
        QCOMPARE(formValue(first, "event"), kEvent);
        QCOMPARE(formValue(first, "eventid"), QStringLiteral("57"));
        QCOMPARE(formValue(first, "userid"), QStringLiteral("4"));
        QCOMPARE(formValue(first, "action-type"), QStringLiteral("create"));
        QCOMPARE(
            formValue(first, "texte"),
            QStringLiteral("{\"texte0\": \"Attestation de participation\", \"identity\": \"NDIAYE Fatou, "
                           "Sénégal\\tDakar\", \"texte1\": \"a participé à l'atelier \\\"santé\\\"\", "
                           "\"custypetitre\": \"Participant\", \"texte2\": \"organisé à Dakar\", \"texte3\": "
                           "\"Dakar, le 3 mars 2026\"}"));
        QVERIFY(formValue(sent[1], "texte")
                    .contains(QStringLiteral("\"identity\": \"SALL Moussa, \", \"texte1\"")));
        const Json parts = first["parts"];
        QCOMPARE(parts.back()["name"], "certificatfile");
        QCOMPARE(parts.back()["filename"], "attestation.png");
        QCOMPARE(StandinProcess::header(first, "Authorization"), QStringLiteral("Bearer tok-admin"));

        // The page as the service keeps it: PNG, 2400 x 1697 at 300 dpi, and
        // its QR code verifies at the check address.
        const net::HttpResult got =
            net::HttpClient::get(standin->url("/ressources/certificat/ATT/1203.png"), {}, {});
        QVERIFY2(got.ok() && got.status == 200, qPrintable(got.message));
        QVERIFY(testsupport::writeFile(tmp.filePath("served.png"), got.body));
        QCOMPARE(run("file", {"-b", tmp.filePath("served.png")}).trimmed(),
                 QStringLiteral("PNG image data, 2400 x 1697, 8-bit/color RGBA, non-interlaced"));
        const QImage page = QImage::fromData(got.body, "PNG");
        const QString shots = qEnvironmentVariable("ATTESTATION_SHOTS");
        if (!shots.isEmpty())
            page.scaled(900, 636, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(QDir(shots).filePath("sent.png"));
        QCOMPARE(page.size(), QSize(2400, 1697));
        QCOMPARE(page.dotsPerMeterX(), 11811); // 300 dpi
        QCOMPARE(page.dotsPerMeterY(), 11811);
        const QList<QByteArray> codes = testsupport::decodeQr(page);
        QCOMPARE(codes.size(), 1);
        QVERIFY2(codes[0].startsWith(standin->baseUrl().toUtf8() + "?data="), codes[0].constData());
        const net::HttpResult check = net::HttpClient::get(QString::fromUtf8(codes[0]), {}, {});
        Json ids;
        QVERIFY(net::HttpResult(check).readJson(ids));
        QCOMPARE(ids["custid"], "1203");
        QCOMPARE(ids["eventid"], "57");
    }

    // action false, then a 500 with JSON: the run goes on and names them;
    // an answer that is not JSON ends it, whatever its status.
    void refusedPages()
    {
        const QString path = "/php-rest-api/api/certificat_manager.php";
        standin->script(Json::array({Json{{"path", path.toStdString()},
                                          {"status", 200},
                                          {"body", R"({"action": false, "message": "Participant inconnu"})"}},
                                     Json{{"path", path.toStdString()},
                                          {"status", 500},
                                          {"body", R"({"action": true, "message": "Erreur"})"}}}));
        RunOutcome out = f_attestation_manager(
            inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "12", ""}, {"SALL Moussa", "13", ""}}));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.refused, (QStringList{"DIOP Awa", "FALL Omar"}));
        QCOMPARE(out.message,
                 QStringLiteral(
                     "Attestations générées, mais le service a refusé la page de : \nDIOP Awa\nFALL Omar"));
        QCOMPARE(int(uploads().size()), 3);
        QCOMPARE(out.mergedFiles.size(), 1);

        QDir(folder).removeRecursively();
        standin->clearJournal();
        standin->script(Json{{"path", path.toStdString()},
                             {"status", 200},
                             {"body", "<html>ok</html>"},
                             {"contentType", "text/html"}});
        out = f_attestation_manager(inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "12", ""}}));
        QVERIFY(!out.ok);
        QVERIFY2(out.message.startsWith("Désolé ..."), qPrintable(out.message));
        QVERIFY(!out.message.contains("Félicitations"));
        QCOMPARE(files(), QStringList{"attest-DIOP-Awa.pdf"});
        QCOMPARE(int(uploads().size()), 1);
    }

    // The stand-in's own refusals: signed out (401) or an event the user may
    // not see (403), both with JSON: every page refused, the run goes on.
    void serviceRefusesTheUser_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("event");
        QTest::newRow("no token") << false << kEvent;
        QTest::newRow("event not allowed") << true << QStringLiteral("AUTRE");
    }
    void serviceRefusesTheUser()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, event);
        if (!signedIn)
            QVERIFY(store->remove("ZYV", "usertoken"));
        RunInputs in = inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "12", ""}});
        in.EVENTDATA["event"] = event.toStdString();
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.refused, (QStringList{"DIOP Awa", "FALL Omar"}));
        QCOMPARE(int(uploads().size()), 2);
        QCOMPARE(out.mergedFiles.size(), 1);
        QDir(QFileInfo(out.folder).path()).removeRecursively();
    }

    // The service unreachable: the first numeric person ends the run; the
    // pages before are done, its own file stays, no later file, no merge.
    void serviceUnreachable()
    {
        RunInputs in = inputs({{"BA Omar", "", ""},
                               {"DIOP Awa", "11", ""},
                               {"FALL Omar", "12", ""},
                               {"KANE Ali", "", ""},
                               {"SALL Moussa", "", ""}});
        in.api = testsupport::closedApiUrl();
        in.drawThreads = 4;
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY(!out.ok);
        QVERIFY2(out.message.startsWith("Désolé ..."), qPrintable(out.message));
        QCOMPARE(files(), (QStringList{"attest-BA-Omar.pdf", "attest-DIOP-Awa.pdf"}));
        QVERIFY(out.mergedFiles.isEmpty());
    }

    // --- the run around the dialog -------------------------------------------

    void refusedDialogTouchesNothing()
    {
        prompter.onDialog = nullptr; // Rejected
        const RunOutcome out = f_attestation_manager(inputs({{"DIOP Awa", "11", ""}}));
        QVERIFY(!out.ok);
        QVERIFY(out.dialogRefused);
        QVERIFY(out.message.startsWith("Désolé ..."));
        QCOMPARE(prompter.dialogTitles, QStringList{"Choisir les signataires et descriptions du document"});
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(standin->journal().empty());
    }

    void emptyListDoesNothing()
    {
        const RunOutcome out = f_attestation_manager(inputs({}));
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(prompter.dialogTitles.size(), 1);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(out.folder.isEmpty());
        QVERIFY(standin->journal().empty());
    }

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
        RunInputs in = inputs({{"DIOP Awa", "11", ""}});
        in.CertificatSettingsRead[field.toStdString()] = value.toStdString();
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY(!out.ok);
        QVERIFY2(out.message.contains(field), qPrintable(out.message));
        QCOMPARE(prompter.dialogTitles.size(), dialogOpens ? 1 : 0);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(standin->journal().empty());
    }

    void rowWithoutCusttypeNlines()
    {
        RunInputs in = inputs({{"DIOP Awa", "", ""}});
        Json nlines{
            {"identity_nlines", 2}, {"titre_nlines", 2}, {"texte1_nlines", 3}, {"custtype_nlines", 2}};
        nlines.erase("custtype_nlines");
        in.CertificatSettingsRead["texte_nlines"] = nlines.dump();
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
    }

    // Texts edited in the dialog are on the page and in texte; the next run
    // offers the settings' texts and no choice again.
    void editedTextsForThisRunOnly()
    {
        prompter.onDialog = accept({2, 1}, true, [](DialogChoixSignataires &d) {
            d.txt_description1->setPlainText("a suivi la formation\navancée");
            d.txt_description_date->setText("Thiès, le 4 avril 2026");
        });
        RunInputs in = inputs({{"DIOP Awa", "31", ""}});
        in.key = sequenceKey(5);
        RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        const QString texte = formValue(uploads()[0], "texte");
        QVERIFY2(texte.contains("\"texte1\": \"a suivi la formation\\navancée\"") &&
                     texte.contains("\"texte3\": \"Thiès, le 4 avril 2026\""),
                 qPrintable(texte));

        // The page sent is the page drawn with the edited texts and the
        // signatories in the order chosen.
        PageSetup setup;
        setup.texts = {"Attestation de participation", "a suivi la formation\navancée", "organisé à Dakar",
                       "Thiès, le 4 avril 2026"};
        setup.nlines = {2, 2, 3};
        setup.geometry = {500, 1470, 150, 60, 0};
        Json sig = Json::parse(in.CertificatSettingsRead["signataires"].get<std::string>());
        QVERIFY(chosenSignatories(sig, {2, 1}, &setup.signatories));
        setup.templateImage = imaging::resized(in.certificatTemplateImageObj, 2400, 1697);
        setup.eventQr = in.qrcodeDefautPath;
        setup.eSignePath = in.eSignePath;
        setup.event = in.EVENTDATA;
        setup.checkAddressBase = checkAddressBase(in.api);
        RunImages images(5);
        AttestationPage expected;
        QString error;
        QVERIFY2(drawAttestationPage(setup, {"DIOP Awa", "Participant", "", "31"}, images, sequenceKey(5),
                                     &expected, &error),
                 qPrintable(error));
        const net::HttpResult got =
            net::HttpClient::get(standin->url("/ressources/certificat/ATT/31.png"), {}, {});
        const QImage sent = QImage::fromData(got.body, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(sent.size(), expected.image.size());
        QVERIFY(sent == expected.image.convertToFormat(QImage::Format_ARGB32));

        // Next run: the dialog starts again from the settings.
        QString offered0, offered1, offeredDate;
        int ticked = -1;
        prompter.onDialog = [&](QDialog &dialog) {
            auto &d = static_cast<DialogChoixSignataires &>(dialog);
            offered1 = d.txt_description1->toPlainText();
            offeredDate = d.txt_description_date->text();
            ticked = d.order_list->count();
            return int(QDialog::Rejected);
        };
        out = f_attestation_manager(in);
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

QTEST_MAIN(TestAttestationRun)
#include "tst_attrun.moc"
