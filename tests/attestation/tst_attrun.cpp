// The attestation run against the stand-in, with the signatory choice given
// as a value: unit files (names, page size, order of failure), merged files
// in lots of 50 (pages counted with qpdf), the clean option, the page uploads
// (fields from the journal, texte byte for byte, the PNG served back with its
// QR code read by zbar), refusals, failures, and the settings row's faults.
// No widget: the dialog in front of the run is tst_attsignatories.
//
// With ATTESTATION_SHOTS set to a folder, a short run's pages are rendered
// there with pdftoppm.
#include "attestation/attrun_fixture.h"
#include "common/QrDecode.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/ItemAttestation/AttestationFiles.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/net/HttpClient.h"

#include <thread>

using testsupport::neutral;

using namespace attestation;
using namespace attrun_fixture;

class TestAttestationRun : public QObject
{
    Q_OBJECT

    Fixture fx;
    // These two are references into fx, so fx has to be declared before them.
    QTemporaryDir &tmp = fx.tmp;
    QString &folder = fx.folder;

    RunInputs inputs(const QList<P> &persons) const { return fx.inputs(persons); }
    QStringList files() const { return fx.files(); }
    Json uploads() const { return fx.uploads(); }
    static QString formValue(const Json &entry, const char *key) { return Fixture::formValue(entry, key); }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(fx.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { fx.stop(); }
    // QtTest calls this before each test function and again before each data row, so a row does
    // not inherit the files or journal of the one before.
    void init() { QVERIFY(fx.reset()); }

    // --- files ---------------------------------------------------------------

    void unitFileNames()
    {
        QVERIFY(QDir().mkpath(folder));
        // Stands for a file left by an earlier run: the new SALL Moussa must step aside to number
        // 2, and this content must survive.
        QVERIFY(testsupport::writeFile(QDir(folder).filePath("attest-SALL-Moussa.pdf"), "old"));
        RunInputs in = inputs({{"NDIAYE Fatou", "", "Sénégal"},
                               {"NDIAYE  Fatou", "", "Sénégal"},
                               {"Ndiaye Fatou", "", "Sénégal"},
                               {"SALL Moussa", "", ""},
                               {"???", "", ""},
                               {"!!!", "", ""}});
        in.isAttestationTexte2 = false;
        // The false turns the clean option off, so the unit files are still there to be inspected
        // after the merge.
        in.choice = choice({1}, false);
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
            QCOMPARE(probe::pages(f), 1);
            // The page is 2400 x 1697 pixels laid out at 100 dpi: 2400 / 100 * 72 = 1728 points
            // wide and 1697 / 100 * 72 = 1221.84 high.
            QCOMPARE(pageSize(f), QStringLiteral("1728 x 1221.84 pts"));
        }
        QCOMPARE(out.mergedFiles,
                 QStringList{QDir(folder).filePath("attestation-Participation-" + kDate + "-1.pdf")});
        QCOMPARE(probe::pages(out.mergedFiles[0]), 6);
        QCOMPARE(out.folder, folder);
        // Nobody in the list has a custid, so nothing may be sent.
        QVERIFY(uploads().empty());

        // An aid for looking at the result by eye. Nothing is checked here, and the test does the
        // same work without it when the variable is unset.
        const QString shots = qEnvironmentVariable("ATTESTATION_SHOTS");
        if (!shots.isEmpty())
            run("pdftoppm", {"-png", "-r", "36", out.mergedFiles[0], QDir(shots).filePath("run")});
    }

    void namesCollideWithinTheRunOnly()
    {
        // Both calls share this record of names, so the second sees what the first was given.
        // Accents are folded before the comparison, which makes "É é" and "E e" the same name.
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
        // Switches the uploads off for the whole run, whatever the custids are.
        in.isAttestationCustid = false;
        RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        // The outcome still lists the 51 unit paths although the files are gone by now;
        // unitFilesRemoved is what tells a caller not to open them.
        QCOMPARE(out.unitFiles.size(), 51);
        QVERIFY(out.unitFilesRemoved);
        QCOMPARE(files(), (QStringList{"attestation-Participation-" + kDate + "-1.pdf",
                                       "attestation-Participation-" + kDate + "-2.pdf"}));
        QCOMPARE(probe::pages(out.mergedFiles[0]), 50);
        QCOMPARE(probe::pages(out.mergedFiles[1]), 1);
        QVERIFY(uploads().empty());

        in = inputs({{"DIOP Awa", "", ""}});
        in.choice = choice({2}, false);
        out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(!out.unitFilesRemoved);
        // Numbers 1 and 2 are already in the folder, so this one-person run writes number 3 and
        // leaves the earlier merged files in place.
        QCOMPARE(files(), (QStringList{"attest-DIOP-Awa.pdf", "attestation-Participation-" + kDate + "-1.pdf",
                                       "attestation-Participation-" + kDate + "-2.pdf",
                                       "attestation-Participation-" + kDate + "-3.pdf"}));
    }

    // The boundary of the lot size: exactly 50 persons must not start a second, empty lot.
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
        QCOMPARE(probe::pages(out.mergedFiles[0]), 50);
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
        // Index 52 lies in the second lot, indices 50 to 54, so the first lot can be written
        // before the failure is met.
        QVERIFY(testsupport::writeFile(units[52], "not a pdf"));
        const MergeResult r = mergeUnitFiles(units, folder, "Stage", kDate, true);
        QVERIFY(!r.ok);
        QVERIFY2(neutral(r.failure) && r.failure.contains("attestation-Stage-" + kDate + "-2.pdf"),
                 qPrintable(r.failure));
        QCOMPARE(r.merged, QStringList{QDir(folder).filePath("attestation-Stage-" + kDate + "-1.pdf")});
        QCOMPARE(probe::pages(r.merged[0]), 50);
        // The check covers the first 50 units too: their lot was merged, yet they stay because the
        // run as a whole did not succeed.
        for (const QString &u : units)
            QVERIFY(QFileInfo::exists(u));
        // The failed lot must not leave a partial file under its final name, since a later run
        // would count it when numbering.
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath("attestation-Stage-" + kDate + "-2.pdf")));
    }

    // --- uploads -------------------------------------------------------------

    void whoIsSent()
    {
        // A custid is sent when it holds nothing but digits once trimmed. A letter, a sign, a
        // decimal point or an inner space disqualifies it, and the person then gets a page without
        // an upload.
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
        // Handled as text, not as a number: the leading zeros have to survive.
        QCOMPARE(formValue(sent[0], "custid"), QStringLiteral("007"));
        // Trimmed, as the QR payload carries it.
        QCOMPARE(formValue(sent[1], "custid"), QStringLiteral("1203"));

        // Without this the two uploads of the first run would still be counted below.
        fx.standin->clearJournal();
        in.isAttestationCustid = false;
        out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(uploads().empty());
        // Whether a person is sent has no bearing on the files: all seven get one.
        QCOMPARE(out.unitFiles.size(), 7);
    }

    void uploadFieldsTexteAndPage()
    {
        // The spaces around the custid, the tab here and the quotes in description1 below are
        // there to exercise trimming and JSON escaping.
        RunInputs in = inputs({{"NDIAYE Fatou", " 1203 ", "Sénégal\tDakar"}, {"SALL Moussa", "88", ""}});
        Descriptions texts = settingsTexts();
        texts.description1 = QStringLiteral("a participé à l'atelier \"santé\"");
        // The edited texts go into both the settings row and the choice, so this test does not
        // tell which of the two is used; chosenTextsAndOrderReachThePage does.
        in.CertificatSettingsRead = settingsRow(texteItem(texts));
        in.choice = choice({1, 2}, true, texts);
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(out.refused.isEmpty());
        const Json sent = uploads();
        QCOMPARE(int(sent.size()), 2);
        const Json &first = sent[0];
        QStringList keys;
        // The journal keeps the form as a list of pairs, which preserves the order of sending and
        // lets the comparison below check it.
        for (const auto &kv : first["form"])
            keys << QString::fromStdString(kv[0].get<std::string>());
        QCOMPARE(keys, (QStringList{"custid", "event", "eventid", "userid", "texte", "action-type"}));
        QCOMPARE(formValue(first, "event"), kEvent);
        QCOMPARE(formValue(first, "eventid"), QStringLiteral("57"));
        QCOMPARE(formValue(first, "userid"), QStringLiteral("4"));
        QCOMPARE(formValue(first, "action-type"), QStringLiteral("create"));
        // Compared as text because parsing would hide the differences that matter here: key order,
        // the space after each colon and comma, the escaped tab and quotes, and accents left
        // unescaped.
        QCOMPARE(
            formValue(first, "texte"),
            QStringLiteral("{\"texte0\": \"Attestation de participation\", \"identity\": \"NDIAYE Fatou, "
                           "Sénégal\\tDakar\", \"texte1\": \"a participé à l'atelier \\\"santé\\\"\", "
                           "\"custypetitre\": \"Participant\", \"texte2\": \"organisé à Dakar\", \"texte3\": "
                           "\"Dakar, le 3 mars 2026\"}"));
        // With an empty third field the comma and space after the name remain.
        QVERIFY(formValue(sent[1], "texte")
                    .contains(QStringLiteral("\"identity\": \"SALL Moussa, \", \"texte1\"")));
        const Json parts = first["parts"];
        // The file has to be the last part of the request, after the form fields.
        QCOMPARE(parts.back()["name"], "certificatfile");
        QCOMPARE(parts.back()["filename"], "attestation.png");
        QCOMPARE(StandinProcess::header(first, "Authorization"), QStringLiteral("Bearer tok-admin"));

        // The page as the service keeps it: PNG, 2400 x 1697 at 300 dpi, and
        // its QR code verifies at the check address.
        const net::HttpResult got =
            net::HttpClient::get(fx.standin->url("/ressources/certificat/ATT/1203.png"), {}, {});
        QVERIFY2(got.ok() && got.status == 200, qPrintable(got.message));
        QVERIFY(testsupport::writeFile(tmp.filePath("served.png"), got.body));
        // Read with an outside tool, so the format is not judged by the same library that wrote
        // the page.
        QCOMPARE(run("file", {"-b", tmp.filePath("served.png")}).trimmed(),
                 QStringLiteral("PNG image data, 2400 x 1697, 8-bit/color RGBA, non-interlaced"));
        const QImage page = QImage::fromData(got.body, "PNG");
        const QString shots = qEnvironmentVariable("ATTESTATION_SHOTS");
        if (!shots.isEmpty())
            page.scaled(900, 636, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(QDir(shots).filePath("sent.png"));
        QCOMPARE(page.size(), QSize(2400, 1697));
        // 300 dots per inch divided by 0.0254 metres per inch is 11811.02, stored as a whole
        // number.
        QCOMPARE(page.dotsPerMeterX(), 11811); // 300 dpi
        QCOMPARE(page.dotsPerMeterY(), 11811);
        const QList<QByteArray> codes = testsupport::decodeQr(page);
        QCOMPARE(codes.size(), 1);
        QVERIFY2(codes[0].startsWith(fx.standin->baseUrl().toUtf8() + "?data="), codes[0].constData());
        // Follows the address in the code as a scanner would, so the payload is proved by the ids
        // the service reads from it rather than by its form.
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
        fx.standin->script(
            Json::array({Json{{"path", path.toStdString()},
                              {"status", 200},
                              {"body", R"({"action": false, "message": "Participant inconnu"})"}},
                         Json{{"path", path.toStdString()},
                              {"status", 500},
                              {"body", R"({"action": true, "message": "Erreur"})"}}}));
        RunOutcome out = f_attestation_manager(
            inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "12", ""}, {"SALL Moussa", "13", ""}}));
        // Refused pages do not make the run fail: ok stays true, and a caller has to look at
        // refused or at the message to learn of them.
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.refused, (QStringList{"DIOP Awa", "FALL Omar"}));
        QCOMPARE(out.message,
                 QStringLiteral(
                     "Attestations générées, mais le service a refusé la page de : \nDIOP Awa\nFALL Omar"));
        QCOMPARE(int(uploads().size()), 3);
        QCOMPARE(out.mergedFiles.size(), 1);

        // Emptied so that files() shows the second run alone and DIOP Awa does not receive a
        // numbered name.
        QDir(folder).removeRecursively();
        fx.standin->clearJournal();
        // Status 200 with a body that is not JSON: the status must not be enough to take the page
        // as accepted.
        fx.standin->script(Json{{"path", path.toStdString()},
                                {"status", 200},
                                {"body", "<html>ok</html>"},
                                {"contentType", "text/html"}});
        out = f_attestation_manager(inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "12", ""}}));
        QVERIFY(!out.ok);
        QVERIFY2(neutral(out.message), qPrintable(out.message));
        QVERIFY(!out.message.contains("Félicitations"));
        // The unit file is written before its upload, so the person whose upload failed has a file
        // while the next one has neither file nor request.
        QCOMPARE(files(), QStringList{"attest-DIOP-Awa.pdf"});
        QCOMPARE(int(uploads().size()), 1);
    }

    // The stand-in's own refusals: signed out (401) or an event the user may
    // not see (403), both with JSON: every page refused, the run goes on.
    void serviceRefusesTheUser_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("event");
        // The two rows reach the refusal by different routes, a missing token and a foreign event,
        // and must end alike: every page refused, the merge still done.
        QTest::newRow("no token") << false << kEvent;
        QTest::newRow("event not allowed") << true << QStringLiteral("AUTRE");
    }
    void serviceRefusesTheUser()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, event);
        // Takes the token away after the fixture set it up; the run then sends its uploads without
        // being signed in.
        if (!signedIn)
            QVERIFY(fx.store->remove("ZYV", "usertoken"));
        RunInputs in = inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "12", ""}});
        in.EVENTDATA["event"] = event.toStdString();
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.refused, (QStringList{"DIOP Awa", "FALL Omar"}));
        QCOMPARE(int(uploads().size()), 2);
        QCOMPARE(out.mergedFiles.size(), 1);
        // Starts from the folder the run reports and goes one level up, so that what this row
        // wrote is removed together with its parent.
        QDir(QFileInfo(out.folder).path()).removeRecursively();
    }

    // The service unreachable: the first numeric person ends the run; the
    // pages before are done, its own file stays, no later file, no merge.
    void serviceUnreachable()
    {
        // BA Omar has no custid and passes without the service. DIOP Awa is the first to need it,
        // and the three after him show that nothing later is written, with or without a custid.
        RunInputs in = inputs({{"BA Omar", "", ""},
                               {"DIOP Awa", "11", ""},
                               {"FALL Omar", "12", ""},
                               {"KANE Ali", "", ""},
                               {"SALL Moussa", "", ""}});
        in.api = testsupport::closedApiUrl();
        // Even with several pages in work at once, the files must appear in list order and stop at
        // the failed person.
        in.drawThreads = 4;
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY(!out.ok);
        QVERIFY2(neutral(out.message), qPrintable(out.message));
        QCOMPARE(files(), (QStringList{"attest-BA-Omar.pdf", "attest-DIOP-Awa.pdf"}));
        QVERIFY(out.mergedFiles.isEmpty());
    }

    // An upload whose answer trickles in, or that the screen gives up on,
    // ends the run in bounded time with the upload's failure.
    void uploadAnswerBounded_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("failure");
        // The time-out of 1 second is multiplied by four to bound the whole answer, which gives
        // the 4000 milliseconds in the message.
        QTest::newRow("trickling answer")
            << 1 << false << "Read timed out: no whole answer within 4000 milliseconds";
        // A time-out of 30 is long enough that the end can only come from the cancel flag.
        QTest::newRow("cancelled") << 30 << true << "transfer stopped by the caller";
    }
    void uploadAnswerBounded()
    {
        QFETCH(int, timeout);
        QFETCH(bool, cancel);
        QFETCH(QString, failure);
        // One hundred blanks at 300 ms apiece take 30 s. Every pause is shorter than the 1 s
        // time-out, so a limit on single reads would never fire; a bound on the whole answer is
        // needed.
        fx.standin->script(Json{{"path", "/php-rest-api/api/certificat_manager.php"},
                                {"status", 200},
                                {"body", std::string(100, ' ')},
                                {"slow_body_ms", 300}});
        RunInputs in = inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "12", ""}});
        in.timeout = timeout;
        // Shared between this test, the run and the thread below, which is how the stop reaches an
        // upload already waiting for its answer.
        auto flag = net::CancelFlag::make();
        in.cancel = flag;
        // Raised once the page is at the service, as a screen closing would.
        std::thread raise([&] {
            // Waits at most 500 times 20 ms, 10 s, for the upload to show in the journal, then
            // cancels in any case. In the row without cancel the loop ends at once and the thread
            // does nothing.
            for (int i = 0; cancel && i < 500 && uploads().empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (cancel)
                flag->cancel();
        });
        QElapsedTimer clock;
        clock.start();
        const RunOutcome out = f_attestation_manager(in);
        // Has to come before the first check: a failing QVERIFY2 returns from the function, and
        // destroying a thread that was not joined ends the whole program.
        raise.join();
        // By four time-outs once the page is sent, or at once when stopped;
        // the answer would take 30 s.
        QVERIFY2(clock.elapsed() < testsupport::endedBy(4000), qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!out.ok);
        QVERIFY2(out.message.startsWith("L'envoi de l'attestation a échoué :\n" + failure),
                 qPrintable(out.message));
        // One request in all: the failed upload is not tried again, and FALL Omar is never sent.
        QCOMPARE(int(uploads().size()), 1);
        QCOMPARE(files(), QStringList{"attest-DIOP-Awa.pdf"});
        QVERIFY(out.mergedFiles.isEmpty());
    }

    // --- the run around its inputs -------------------------------------------

    void emptyListDoesNothing()
    {
        // An empty list counts as success, but one without effects: no folder is made or reported,
        // and the service is not contacted.
        const RunOutcome out = f_attestation_manager(inputs({}));
        QVERIFY2(out.ok, qPrintable(out.message));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(out.folder.isEmpty());
        QVERIFY(fx.standin->journal().empty());
    }

    void settingsFaults_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("texte_item not JSON") << "texte_item"
                                             << "{texte0";
        // custtype_nlines is absent here as well, but that key is optional, as
        // rowWithoutCusttypeNlines shows; the text "600px" in place of a number is the fault.
        QTest::newRow("texte_nlines with 600px")
            << "texte_nlines"
            << R"({"identity_nlines": "600px", "titre_nlines": 2, "texte1_nlines": 3})";
        // Valid JSON of the wrong shape, so a check that it merely parses would not catch it.
        QTest::newRow("signataires a list") << "signataires"
                                            << "[1]";
        QTest::newRow("template_item without y_down")
            << "template_item"
            << R"({"y_up": 500, "border_size": 150, "qrcode_y": 60, "zyvlogo_y": 0})";
    }
    void settingsFaults()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        RunInputs in = inputs({{"DIOP Awa", "11", ""}});
        // The row keeps its nested settings as JSON text inside a string, which is why a broken
        // value can be put in without breaking the row itself.
        in.CertificatSettingsRead[field.toStdString()] = value.toStdString();
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY(!out.ok);
        // The message must name the field at fault, so that whoever keeps the settings can find
        // it.
        QVERIFY2(out.message.contains(field), qPrintable(out.message));
        // The settings are checked before anything is written or sent, so a faulty row leaves no
        // trace to tidy up.
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(fx.standin->journal().empty());
    }

    // The choice comes from the caller: one the signatory record cannot
    // satisfy ends the run before any page, file or request.
    void choiceTheRecordCannotSatisfy_data()
    {
        QTest::addColumn<std::vector<int>>("chosen");
        // Signatory 1 exists and is chosen first, so the whole choice has to be checked and not
        // just its head.
        QTest::newRow("signatory 4 absent") << std::vector<int>{1, 4};
        QTest::newRow("number out of 1 to 6") << std::vector<int>{7};
    }
    void choiceTheRecordCannotSatisfy()
    {
        QFETCH(std::vector<int>, chosen);
        RunInputs in = inputs({{"DIOP Awa", "11", ""}, {"FALL Omar", "", ""}});
        in.choice = choice(chosen);
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY(!out.ok);
        // The bad number is put last in both rows, which lets back() pick the one the message must
        // mention: 4, then 7.
        QVERIFY2(out.message.contains(QString::number(chosen.back())), qPrintable(out.message));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(fx.standin->journal().empty());
    }

    void rowWithoutCusttypeNlines()
    {
        RunInputs in = inputs({{"DIOP Awa", "", ""}});
        Json nlines{
            {"identity_nlines", 2}, {"titre_nlines", 2}, {"texte1_nlines", 3}, {"custtype_nlines", 2}};
        // The other three keys stay, so the run can only fail over the missing one; it must not.
        nlines.erase("custtype_nlines");
        in.CertificatSettingsRead["texte_nlines"] = nlines.dump();
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
    }

    // The texts of the choice are on the page and in texte, the signatories
    // in the order chosen; the settings row itself is left as it was.
    void chosenTextsAndOrderReachThePage()
    {
        Descriptions edited = settingsTexts();
        // The line break must reach the page as a new line and the texte field as the two
        // characters backslash and n.
        edited.description1 = QStringLiteral("a suivi la formation\navancée");
        edited.description_date = QStringLiteral("Thiès, le 4 avril 2026");
        RunInputs in = inputs({{"DIOP Awa", "31", ""}});
        // The signatories are given against their numeric order, so a run that sorted them would
        // draw a different page.
        in.choice = choice({2, 1}, true, edited);
        // The reference page below is drawn with a key source made the same way. If the two
        // differed, the pixel comparison at the end could not hold.
        in.key = sequenceKey(5);
        // A copy taken before the run: the edited texts belong to this run alone and must not leak
        // back into the settings row.
        const Json rowBefore = in.CertificatSettingsRead;
        const RunOutcome out = f_attestation_manager(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(in.CertificatSettingsRead, rowBefore);
        const QString texte = formValue(uploads()[0], "texte");
        QVERIFY2(texte.contains("\"texte1\": \"a suivi la formation\\navancée\"") &&
                     texte.contains("\"texte3\": \"Thiès, le 4 avril 2026\""),
                 qPrintable(texte));

        // The page sent is the page drawn with the chosen texts and the
        // signatories in the order chosen.
        PageSetup setup;
        // From here the setup is filled in by hand with what the run should derive from its
        // inputs. These values have to follow the fixture's settings row; a change there without
        // one here shows up as a pixel difference.
        setup.texts = edited;
        setup.nlines = {2, 2, 3};
        setup.geometry = {500, 1470, 150, 60, 0};
        Json sig = Json::parse(in.CertificatSettingsRead["signataires"].get<std::string>());
        // Same order as in the choice above; the reference page would otherwise have the
        // signatures swapped.
        QVERIFY(chosenSignatories(sig, {2, 1}, &setup.signatories));
        // Scaled to the full page size, as the uploaded page is 2400 x 1697 whatever the template
        // measures.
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
            net::HttpClient::get(fx.standin->url("/ressources/certificat/ATT/31.png"), {}, {});
        // QImage treats images of different formats as unequal even when their pixels match, so
        // both sides are brought to ARGB32 before comparing.
        const QImage sent = QImage::fromData(got.body, "PNG").convertToFormat(QImage::Format_ARGB32);
        // Checked first because a wrong size then fails with its numbers, where the pixel
        // comparison only says that the pages differ.
        QCOMPARE(sent.size(), expected.image.size());
        QVERIFY(sent == expected.image.convertToFormat(QImage::Format_ARGB32));
    }
};

// The pages are painted with text, and Qt's fonts need a GUI application object, so the guiless
// main would not do here.
QTEST_MAIN(TestAttestationRun)
#include "tst_attrun.moc"
