// Recipients, the message check, the counters, the pickers and the post to
// info_create.php, read back from the stand-in's journal.
#include <QtTest>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <optional>

#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/UploadFaults.h"
#include "common/testsupport.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/context/AppContext.h"
#include "modules/platform/CredentialStore.h"
#include "screens/INFORMATION_M/INFORMATION.h"

using nlohmann::ordered_json;

namespace
{

const char kToken[] = "tok-supervisor";
const QString kPost = QStringLiteral("/php-rest-api/api/info_create.php");
const QString kPrompt = QStringLiteral("-- Sélectionnez TYPE");
// The order matters, since the tests choose a type by its index in the combo box: 0 is the prompt
// and means no type, 2 is VIP.
const QStringList kTypes = {kPrompt, QStringLiteral("PARTICIPANT"), QStringLiteral("VIP")};
const QString kBadRange =
    QStringLiteral("Désolé...\n\nAction impossible. Tranche des numeros incorrecte !!!");
const QString kBadList = QStringLiteral("Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!");
// Ends with a line break because the reason follows it. The recipient tests therefore compare the
// start of the message, and for this text also require something after it.
const QString kInvalidList =
    QStringLiteral("Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n");
const QString kNothing =
    QStringLiteral("Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n\n"
                   "1) Cliquez dans une ligne du tableau pour une selection individuelle;\n\n"
                   "2) Cochez la case 'Selectionner Tous' pour selectionner tout le tableau;\n\n"
                   "3) Indiquez une plage de selection en indiquant les numeros (voir tableau) dans les "
                   "cases 'DE' et 'A';\n\n"
                   "4) Indiquez une liste de numeros à selectionner dans la case 'Liste Numeros'.");
const QString kIncomplete = QStringLiteral("Désolé ... \nAction impossible, Données incompletes à poster");
const QString kTextTooLong =
    QStringLiteral("Désolé ... Action impossible, \nMessage trop long. MAXIMUM 500 caracteres");
const QString kTitleTooLong =
    QStringLiteral("Désolé ... Action impossible, \nSujet/Titre trop long. MAXIMUM 80 caracteres");
// Also a prefix: the detail of the failure comes after the line break, so tests look at the start
// of the message or ask for more text behind it.
const QString kDbError = QStringLiteral("Désolé ... Erreur survenue sur la base de données\n");
const QString kOffline =
    QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible");

void writeJson(const QString &path, const ordered_json &value)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(value.dump(2)));
}

// E10: ten participants, ids 101 to 110 but the fourth, "007". E2: the
// second has no first name.
ordered_json people()
{
    // Two people occur twice: Awa Zongo as 101 and 107, Bruno Diallo as 102 and 108. The duplicate
    // and sorting tests rest on these pairs, so changing a name here changes the ids they expect.
    const char *first[] = {"Awa",   "Bruno", "Chantal", "Désiré",  "Élodie",
                           "Fatou", "Awa",   "Bruno",   "Ibrahim", "Jean"};
    const char *last[] = {"Zongo",     "Diallo", "Traoré", "Kaboré", "Sawadogo",
                          "Ouédraogo", "Zongo",  "Diallo", "Barry",  "Sow"};
    ordered_json out = ordered_json::array();
    for (int i = 0; i < 10; ++i) {
        // The fourth id is the text "007" while the others are numbers. The screen has to read it
        // as 7, and the expected lists hold 7 where 104 would have stood.
        ordered_json r = {{"custid", i == 3 ? ordered_json("007") : ordered_json(101 + i)},
                          {"event", "E10"},
                          {"firstname", first[i]},
                          {"lastname", last[i]},
                          {"custtype", i % 3 ? "PARTICIPANT" : "VIP"}};
        out.push_back(r);
    }
    out.push_back({{"custid", 201}, {"event", "E2"}, {"firstname", "Kadi"}, {"lastname", "Bamba"}});
    // This record has an id but no first name. It is the second row of E2, and a selection that
    // includes it is expected to be refused with a mention of "ligne 2".
    out.push_back({{"custid", 202}, {"event", "E2"}, {"lastname", "Sans Prénom"}});
    return out;
}

// Creates the file or replaces its contents, and returns the full path. The name goes through
// fromUtf8, so accented names in the source reach the disk correctly.
QString fileOf(const QString &dir, const char *name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(QString::fromUtf8(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Files this process holds open. The posts run on pool threads, each with
// its event dispatcher's own descriptor while it lives: they are let go first.
int openFiles()
{
    // Waiting lets the pool threads end and give back their descriptors; otherwise two counts
    // could differ with nothing leaked. The count comes from Linux's /proc and includes the
    // descriptor used for the listing itself, so only the difference between two counts means
    // something.
    QThreadPool::globalInstance()->waitForDone();
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
        .size();
}

} // namespace

class tst_information_post : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_data;
    QTemporaryDir m_files;
    // Members are initialised in the order of their declaration, so m_data has to stay above this
    // one: its path is read here.
    StandinProcess m_standin{StandinProcess::Options{m_data.path(), {}, {}, true}};
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    // Owned by the class by hand: made at the end of the set-up and deleted in the clean-up.
    // fresh() uses it without a null check, so loaded() cannot be called before it exists.
    ScopedRecordingPrompter *m_prompter = nullptr;
    std::optional<testsupport::UserFolders> m_folders;
    QString m_pdf, m_png;

    // Builds a screen for one event, loads its list through the menu action, then forgets the
    // prompts and requests this caused, so a test sees what it triggers itself. E10 gives ten
    // rows, E2 two. The user's id is 7, and that is the userid expected in the posts, not the 107
    // of users.json.
    std::unique_ptr<INFORMATION> loaded(const char *event = "E10")
    {
        const ordered_json user = {{"id", 7}, {"firstname", "Sali"}, {"lastname", "Kaboré"}};
        auto s = std::make_unique<INFORMATION>(user, ordered_json{{"event", event}}, kTypes,
                                               ordered_json::object(), &AppContext::instance());
        s->ui->actionTableChargerListe->trigger();
        fresh();
        return s;
    }

    void fresh()
    {
        m_prompter->clear();
        m_standin.clearJournal();
        m_standin.clearScripts();
    }

    // A message that the check accepts, to the whole event.
    static void compose(INFORMATION &s)
    {
        // The ticked box makes the recipient the event code itself, "E10", and wins over a range
        // or a list; tests that need another selection untick it first. It also serves as a
        // marker: a stored post unticks it, so a box still ticked afterwards shows that nothing
        // was reset.
        s.ui->SelectionnerTous->setChecked(true);
        s.ui->titreMessage->setText(QStringLiteral("RÉUNION"));
        s.ui->texteMessage->setPlainText(QStringLiteral("Rendez-vous à 9h, salle B."));
    }

    ordered_json onlyPost()
    {
        // Gives a null value when there were no posts or several, so a double send is caught as
        // well as an absent one. Check for null before reading fields where the message should be
        // clear.
        const ordered_json calls = m_standin.journalFor(kPost);
        return calls.size() == 1 ? calls[0] : ordered_json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_data.isValid() && m_files.isValid());
        m_folders.emplace(m_home.path());
        const QString d = m_data.path();
        // The supervisor has both events, the viewer E10 alone. serviceRefusals switches to the
        // viewer's token to get a refusal based on the role rather than on an unknown token.
        writeJson(d + "/users.json", ordered_json::array({{{"id", 7},
                                                           {"userid", 107},
                                                           {"username", "supervisor"},
                                                           {"userrole", "SUPERVISOR"},
                                                           {"password", "demo"},
                                                           {"usertoken", kToken},
                                                           {"events", {"E10", "E2"}}},
                                                          {{"id", 8},
                                                           {"userid", 108},
                                                           {"username", "viewer"},
                                                           {"userrole", "VIEWER"},
                                                           {"password", "demo"},
                                                           {"usertoken", "tok-viewer"},
                                                           {"events", {"E10"}}}}));
        writeJson(d + "/events.json",
                  ordered_json::array({{{"eventid", 1}, {"event", "E10"}, {"ispublic", 1}},
                                       {{"eventid", 2}, {"event", "E2"}, {"ispublic", 1}}}));
        writeJson(d + "/custtypes.json",
                  ordered_json::array({{{"custtype", "VIP"}, {"event", "E10"}},
                                       {{"custtype", "PARTICIPANT"}, {"event", "E10"}}}));
        writeJson(d + "/participants.json", people());
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));
        CredentialStore::setInstance(m_store);
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QString::fromLatin1(kToken)));
        QVERIFY(m_store->set(QStringLiteral("ZYV"), QStringLiteral("apptoken"), QStringLiteral("app-tok")));
        m_prompter = new ScopedRecordingPrompter;

        QFile pdf(QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo/attachments/programme.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        m_pdf = fileOf(m_files.path(), "programme.pdf", pdf.readAll());
        QFile png(QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo/attachments/programme.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        // The copy gets a name with a space and an accent, so the multipart test can check that
        // such a file name reaches the service unchanged.
        m_png = fileOf(m_files.path(), "affiche été.png", png.readAll());
    }

    void cleanupTestCase()
    {
        delete m_prompter;
        CredentialStore::setInstance(nullptr);
        m_standin.stop();
        m_folders.reset();
    }

    // QtTest calls this before each test and each data row, so a script or a prompt left by one
    // row cannot reach the next.
    void init() { fresh(); }

    // Columns are the tick box, the range ends, the list of row numbers, the index in kTypes, then
    // the expected customer and the expected refusal. An empty refusal means the selection is
    // accepted. Read together, the rows give the precedence: the box, a complete range, the list,
    // the type.
    void recipients_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("refusal"); // a refusal starts with this
        QTest::newRow("all wins over range and list") << true << "2"
                                                      << "3"
                                                      << "4" << 0 << "E10"
                                                      << "";
        // Row numbers start at 1 and both ends are included. The ids are wrapped in commas on both
        // sides, and "007" appears as 7.
        QTest::newRow("range whole table") << false << "1"
                                           << "10"
                                           << "" << 0 << ",101,102,103,7,105,106,107,108,109,110,"
                                           << "";
        QTest::newRow("range of one") << false << "2"
                                      << "2"
                                      << "" << 0 << ",102,"
                                      << "";
        QTest::newRow("range from 0") << false << "0"
                                      << "5"
                                      << "" << 0 << "" << kBadRange;
        QTest::newRow("range reversed") << false << "3"
                                        << "2"
                                        << "" << 0 << "" << kBadRange;
        QTest::newRow("range past the end") << false << "4"
                                            << "11"
                                            << "" << 0 << "" << kBadRange;
        // Numbers are taken in the order typed and not merged: 3,1,3 gives 103,101,103, so a row
        // named twice is sent twice.
        QTest::newRow("list in order, repeats kept") << false << ""
                                                     << ""
                                                     << "3,1,3" << 0 << ",103,101,103,"
                                                     << "";
        QTest::newRow("list with blanks") << false << ""
                                          << ""
                                          << " 3 , 1,3 " << 0 << ",103,101,103,"
                                          << "";
        QTest::newRow("list with 0") << false << ""
                                     << ""
                                     << "2,0" << 0 << "" << kBadList;
        QTest::newRow("list past the end") << false << ""
                                           << ""
                                           << "11" << 0 << "" << kBadList;
        QTest::newRow("list, empty piece") << false << ""
                                           << ""
                                           << "1,,2" << 0 << "" << kInvalidList;
        QTest::newRow("list, trailing comma") << false << ""
                                              << ""
                                              << "1," << 0 << "" << kInvalidList;
        QTest::newRow("list, blank between digits") << false << ""
                                                    << ""
                                                    << "1 2" << 0 << "" << kInvalidList;
        // The 0 alone would give the "incorrecte" text, as in "2,0" above. The empty piece wins
        // because the whole list is read before a number is checked against the table.
        QTest::newRow("list read whole before checks") << false << ""
                                                       << ""
                                                       << "0,,1" << 0 << "" << kInvalidList;
        // Rows 4 to 6 are 7, 105 and 106. The list asks for row 1, whose id 101 is absent: with
        // both range ends filled, the list is ignored.
        QTest::newRow("range decides over list") << false << "4"
                                                 << "6"
                                                 << "1" << 0 << ",7,105,106,"
                                                 << "";
        // With one end empty the range does not count, and the list is empty too, so the type
        // decides. The customer is then its plain name, without the commas that surround ids.
        QTest::newRow("incomplete range, a type") << false << "4"
                                                  << ""
                                                  << "" << 2 << "VIP"
                                                  << "";
        QTest::newRow("incomplete range, the prompt") << false << "4"
                                                      << ""
                                                      << "" << 0 << "" << kNothing;
        QTest::newRow("nothing") << false << ""
                                 << ""
                                 << "" << 0 << "" << kNothing;
    }
    void recipients()
    {
        QFETCH(bool, all);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, list);
        QFETCH(int, type);
        QFETCH(QString, customer);
        QFETCH(QString, refusal);
        auto s = loaded();
        QCOMPARE(s->ui->table->rowCount(), 10);
        s->ui->SelectionnerTous->setChecked(all);
        s->ui->SelectionDE->setText(from);
        s->ui->SelectionA->setText(to);
        s->ui->SelectionNum->setText(list);
        s->ui->custtype->setCurrentIndex(type);
        // Called directly, without a post, so the selection rules are tested apart from the
        // message check and the network.
        const information::Recipients r = s->f_selectionCustomer();
        QCOMPARE(r.customer, customer);
        QCOMPARE(r.isCustomer, refusal.isEmpty());
        QVERIFY2(refusal.isEmpty() ? r.message.isEmpty() : r.message.startsWith(refusal),
                 qPrintable(r.message));
        // The start alone would also match a message with no reason, so the length is checked too.
        if (refusal == kInvalidList)
            QVERIFY(r.message.size() > kInvalidList.size()); // the failure follows
        // The ids come from the records already loaded; choosing recipients must not contact the
        // service.
        QVERIFY(m_standin.journal().empty());
    }

    // One screen goes through all the steps and each step starts from the state the last one left,
    // so the order of the blocks is part of the test. The row numbers typed by the user must
    // follow the table as displayed, whatever sorted or reduced it.
    void recipientsFollowTheRowsShown()
    {
        auto s = loaded();
        // Sorted by the tools: row 1 is now Barry (109), row 10 the second Zongo (107).
        s->ui->TableNomColonneSetting->setText(QStringLiteral("lastname"));
        // By last name the table runs Barry 109, Diallo 102 and 108, and so on down to Zongo 101
        // and 107. Rows 10 and 1 are therefore 107 and 109, in the order typed.
        s->ui->cbbox_table_setting->setCurrentIndex(3);
        s->ui->SelectionNum->setText(QStringLiteral("10,1"));
        QCOMPARE(s->f_selectionCustomer().customer, QStringLiteral(",107,109,"));

        // A header click: the rows in the order shown.
        const int idCol = s->list.TABLEDATAFRAME.columnIndex("custid");
        s->ui->table->sortItems(idCol, Qt::DescendingOrder);
        s->ui->SelectionNum->setText(QStringLiteral("1"));
        const QString firstShown = s->ui->table->item(0, idCol)->text();
        // The expected id is read from the first cell rather than written down, so the test does
        // not depend on whether the column sorts as text or as numbers. toInt turns "007" into 7,
        // as the screen does.
        QCOMPARE(s->f_selectionCustomer().customer, QStringLiteral(",%1,").arg(firstShown.toInt()));

        // Duplicates: only the rows it left count.
        s->ui->TableNomColonneSetting->setText(QStringLiteral("firstname, lastname"));
        s->ui->cbbox_table_setting->setCurrentIndex(2);
        // Four rows stay because both copies of each pair are shown: 101 with 107, 102 with 108.
        // The Diallo pair comes first, which is the order of the earlier sort by last name and not
        // that of the header click.
        QCOMPARE(s->ui->table->rowCount(), 4);
        s->ui->SelectionDE->setText(QStringLiteral("1"));
        s->ui->SelectionA->setText(QStringLiteral("4"));
        QCOMPARE(s->f_selectionCustomer().customer,
                 QStringLiteral(",102,108,101,107,")); // in the sorted order
        // The range is checked against the four rows shown, not the ten loaded: 5 would have been
        // accepted before.
        s->ui->SelectionA->setText(QStringLiteral("5"));
        QCOMPARE(s->f_selectionCustomer().message, kBadRange);

        // The id column removed from view: the records still give the ids.
        s->ui->cbbox_table_setting->setCurrentIndex(1);
        // The column is named before the tool is chosen in the combo box, as in the steps above,
        // because choosing the entry is what applies it.
        s->ui->TableNomColonneSetting->setText(QStringLiteral("custid"));
        s->ui->cbbox_table_setting->setCurrentIndex(4);
        QCOMPARE(s->list.TABLEDATAFRAME.columnIndex("custid"), -1);
        // SelectionDE still holds 1 from above, so the range is 1 to 4 on the restored table: 101,
        // 102, 103 and 7.
        s->ui->SelectionA->setText(QStringLiteral("4"));
        QCOMPARE(s->f_selectionCustomer().customer, QStringLiteral(",101,102,103,7,"));

        // Rows hidden by the search keep their numbers.
        s->ui->search_table->setText(QStringLiteral("Fatou"));
        QVERIFY(s->ui->table->isRowHidden(0));
        QCOMPARE(s->f_selectionCustomer().customer, QStringLiteral(",101,102,103,7,"));
    }

    // Covers refusals that depend on the table's contents rather than on what was typed: no rows
    // at all, then a row whose record is incomplete. The last part checks that a click on the post
    // button shows the same refusal.
    void recipientRefusals()
    {
        // An empty table, even with "Tout Selectionner".
        auto s = loaded();
        s->ui->EffacerTable->click();
        s->ui->SelectionnerTous->setChecked(true);
        QCOMPARE(s->f_selectionCustomer().message,
                 QStringLiteral("Désolé ...\nAction impossible, Tableau vide."));

        // A record that cannot give an id: both forms refuse, naming the row.
        auto two = loaded("E2");
        two->ui->SelectionDE->setText(QStringLiteral("1"));
        two->ui->SelectionA->setText(QStringLiteral("2"));
        information::Recipients r = two->f_selectionCustomer();
        QVERIFY(!r.isCustomer && r.customer.isEmpty());
        QVERIFY2(r.message.startsWith(kBadRange + QLatin1Char('\n')) &&
                     r.message.contains(QStringLiteral("ligne 2")),
                 qPrintable(r.message));
        // Clearing one end is enough to make the range incomplete, so the list decides even though
        // SelectionA still holds 2.
        two->ui->SelectionDE->clear();
        two->ui->SelectionNum->setText(QStringLiteral("1,2"));
        r = two->f_selectionCustomer();
        QVERIFY2(r.message.startsWith(kInvalidList) && r.message.contains(QStringLiteral("ligne 2")),
                 qPrintable(r.message));

        // A refused selection is shown, and nothing is posted.
        two->ui->titreMessage->setText(QStringLiteral("TITRE"));
        two->ui->texteMessage->setPlainText(QStringLiteral("Texte"));
        fresh();
        two->ui->btn_posterInfo->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().text, r.message);
        QVERIFY(m_standin.journalFor(kPost).empty());
    }

    // The accepted lengths are 2 to 80 for the title and 3 to 500 for the text. The null string ok
    // stands for no refusal, and check() compares the whole message rather than its start.
    void check_data()
    {
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("refusal");
        const QString ok;
        QTest::newRow("title of 1") << "T"
                                    << "abc" << kIncomplete;
        QTest::newRow("no title") << ""
                                  << "abc" << kIncomplete;
        QTest::newRow("title of 2") << "TI"
                                    << "abc" << ok;
        QTest::newRow("text of 2") << "TI"
                                   << "ab" << kIncomplete;
        QTest::newRow("text of 3") << "TI"
                                   << "abc" << ok;
        QTest::newRow("80 and 500") << QString(80, 'T') << QString(500, 'x') << ok;
        QTest::newRow("title of 81") << QString(81, 'T') << "abc" << kTitleTooLong;
        QTest::newRow("text of 501") << "TI" << QString(501, 'x') << kTextTooLong;
        // This row and the next fix the order of the checks: too short, then text too long, then
        // title too long. A title of 1 with a text of 600 is reported as incomplete.
        QTest::newRow("incomplete before too long") << "T" << QString(600, 'x') << kIncomplete;
        QTest::newRow("text too long before title") << QString(90, 'T') << QString(600, 'x') << kTextTooLong;
        // Blanks count and are not trimmed, so two of them reach the minimum of 2.
        QTest::newRow("two blanks as a title") << "  "
                                               << "abc" << ok;
        QTest::newRow("line break is one") << "TI"
                                           << "a\nb" << ok;
        QTest::newRow("emoji is one") << QString::fromUtf8("\xF0\x9F\x98\x80T") << "abc" << ok;
        // Each emoji takes two UTF-16 units, so this title has a size() of 160 and still passes.
        // Lengths are counted in characters; a check on QString::size() would refuse it.
        QTest::newRow("80 emoji") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80) << "abc" << ok;
        QTest::newRow("81 emoji") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(81) << "abc"
                                  << kTitleTooLong;
    }
    void check()
    {
        QFETCH(QString, titre);
        QFETCH(QString, texte);
        QFETCH(QString, refusal);
        auto s = loaded();
        s->ui->titreMessage->setText(titre);
        s->ui->texteMessage->setPlainText(texte);
        const information::MessageCheck c = s->f_verificationMessage();
        QCOMPARE(c.isInfo, refusal.isEmpty());
        QCOMPARE(c.message, refusal);
        // A refused message returns empty fields besides the reason, so a caller cannot pick up
        // text that failed the check.
        QCOMPARE(c.titre, refusal.isEmpty() ? titre : QString());
        QCOMPARE(c.texte, refusal.isEmpty() ? texte : QString());
    }

    void counters()
    {
        auto s = loaded();
        s->ui->titreMessage->setText(QString(80, 'T'));
        QCOMPARE(s->ui->countTitreMessage->text(), QStringLiteral("80"));
        QVERIFY(m_prompter->calls.isEmpty());
        // The field does not cut at 80: the 81st character goes in, the counter shows it and a
        // warning appears. The post's own check is what refuses the length.
        QTest::keyClick(s->ui->titreMessage, Qt::Key_A);
        QCOMPARE(s->ui->countTitreMessage->text(), QStringLiteral("81"));
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("Avertissement ... \nNombre Maximum de caracteres atteint, qui est de 80 "));
        QTest::keyClick(s->ui->titreMessage, Qt::Key_B);
        QCOMPARE(m_prompter->count("about"), 2);
        QTest::keyClick(s->ui->titreMessage, Qt::Key_Backspace);
        QTest::keyClick(s->ui->titreMessage, Qt::Key_Backspace);
        // Each change that leaves the title above 80 warns, even a deletion: 81 warns, 82 warns,
        // back to 81 warns, back to 80 does not. That makes three.
        QCOMPARE(m_prompter->count("about"), 3); // 81 warns, 80 does not
        QCOMPARE(s->ui->countTitreMessage->text(), QStringLiteral("80"));

        fresh();
        // 499 letters and one emoji are 500 characters but 501 UTF-16 units, so no warning may
        // appear. In the next step a closing line break counts as one and takes the text to 501.
        s->ui->texteMessage->setPlainText(QString(499, 'x') + QString::fromUtf8("\xF0\x9F\x98\x80"));
        QCOMPARE(s->ui->countTexteMessage->text(), QStringLiteral("500"));
        QVERIFY(m_prompter->calls.isEmpty());
        s->ui->texteMessage->setPlainText(QString(500, 'x') + QLatin1Char('\n'));
        QCOMPARE(s->ui->countTexteMessage->text(), QStringLiteral("501"));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("Avertissement ... \nNombre Maximum de caracteres atteint, qui est de 500 "));
    }

    void tutorial()
    {
        auto s = loaded();
        s->ui->btn_tutoriel_message->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        // The text is compared whole, line breaks and spaces included, so a change of wording in
        // the screen has to be repeated here. The neighbouring literals are joined by the
        // preprocessor's usual rules, so each must carry its own trailing space.
        QCOMPARE(
            m_prompter->last().text,
            QStringLiteral(
                "TUTORIEL DE REDACTION D'UN MESSAGE RESPECTANT LES BONNES NORMES: \n\nDANS LE TITRE DU "
                "MESSAGE: "
                "\n1) Longeur maximum du titre du message : 80 caracteres ;\n2) Ecrire le titre du message "
                "en "
                "majuscule ;\n\nDANS LE TEXTE DU MESSAGE: \n1) Longeur maximum du texte du message : 500 "
                "caracteres ;\n2) S'il ya un email, ecrire le mot libre email:..... ;\n3) S'il ya un "
                "téléphone, "
                "ecrire le mot libre phone:+...... ;\n4) S'il ya un whatsapp, ecrire le mot libre "
                "whatsapp:+...... ;\n5) S'il ya un site web, ecrire le mot libre https://...... ;\n\nNB: "
                "QU'EST "
                "CE QU'UN MOT LIBRE ?\nun mot libre est un mot qui n'est directement collé à rien, sans "
                "parenthese, ni tiret, ni point, rien d'autre que de l'espace à gauche et à droite.\n"));
    }

    void pickers()
    {
        auto s = loaded();
        // Answers are queued before the click because the prompter uses them while the click is
        // still running: the question first, then the file dialog. A path with no file chosen is
        // the text "----", which the label shows too.
        m_prompter->questionAnswers.enqueue(true);
        m_prompter->fileAnswers.enqueue(m_pdf);
        s->ui->btn_picker_fileInfo->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"question", "openFileName"}));
        QVERIFY(m_prompter->calls[0].text.startsWith(QStringLiteral(
            "Assurez vous que votre fichier à importer soit de type Document (PDF, WORD, EXCEL, ...)")));
        QCOMPARE(m_prompter->calls[1].filter, QStringLiteral("*.pdf *.PDF"));
        QCOMPARE(s->fileInfoPath, m_pdf);
        QCOMPARE(s->ui->fileInfoName->text(), QStringLiteral("programme.pdf"));

        // Yes, then a cancelled dialog: the choice stays.
        m_prompter->questionAnswers.enqueue(true);
        s->ui->btn_picker_fileInfo->click();
        QCOMPARE(s->fileInfoPath, m_pdf);
        // No: the choice goes.
        m_prompter->questionAnswers.enqueue(false);
        s->ui->btn_picker_fileInfo->click();
        QCOMPARE(s->fileInfoPath, QStringLiteral("----"));
        QCOMPARE(s->ui->fileInfoName->text(), QStringLiteral("----"));

        // The image picker takes any file, a PDF too.
        fresh();
        m_prompter->questionAnswers.enqueue(true);
        m_prompter->fileAnswers.enqueue(m_pdf);
        s->ui->btn_picker_imageInfo->click();
        QVERIFY(m_prompter->calls[0].text.startsWith(
            QStringLiteral("Assurez vous que votre fichier à importer soit de type IMAGE.")));
        QVERIFY(m_prompter->calls[1].filter.isEmpty());
        QCOMPARE(s->ui->imageInfoName->text(), QStringLiteral("programme.pdf"));
    }

    void postFormEncoded()
    {
        auto s = loaded();
        compose(*s);
        // Without this the box would win and the customer would be "E10" instead of the listed
        // ids.
        s->ui->SelectionnerTous->setChecked(false);
        s->ui->SelectionNum->setText(QStringLiteral("3, 1,3"));
        const int filesBefore = openFiles();
        const QDateTime before = QDateTime::currentDateTimeUtc();
        s->ui->btn_posterInfo->click();
        const ordered_json post = onlyPost();
        QVERIFY(!post.is_null());
        QVERIFY(StandinProcess::header(post, "Content-Type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(StandinProcess::header(post, "Authorization"), QStringLiteral("Bearer ") + kToken);
        const auto form = StandinProcess::pairs(post["form"]);
        QStringList names;
        for (const auto &p : form)
            names << p.first;
        // The names are compared as a list, so the order of the fields counts as well as their
        // presence. The checks below then use positions in that order: 3 is the customer, 7 the
        // date.
        QCOMPARE(names, QStringList({"event", "titre", "message", "customer", "image", "document", "userid",
                                     "dateadd", "isdeleted"}));
        QCOMPARE(form[0].second, QStringLiteral("E10"));
        QCOMPARE(form[1].second, QStringLiteral("RÉUNION"));
        QCOMPARE(form[2].second, QStringLiteral("Rendez-vous à 9h, salle B."));
        QCOMPARE(form[3].second, QStringLiteral(",103,101,103,"));
        // Both fields are sent even with no file attached, with empty values.
        QVERIFY(form[4].second.isEmpty() && form[5].second.isEmpty());
        QCOMPARE(form[6].second, QStringLiteral("7"));
        QCOMPARE(form[8].second, QStringLiteral("0"));
        const QDateTime sent = QDateTime::fromString(form[7].second, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // Two digits for the day, the month and each part of the time give 10 + 1 + 8 = 19
        // characters, so a date without leading zeros fails here.
        QVERIFY2(sent.isValid() && form[7].second.size() == 19, qPrintable(form[7].second));
        QDateTime sentUtc = sent;
        // The text carries no zone, so fromString reads it as local time. Relabelling keeps the
        // clock reading and calls it UTC, which is what the screen sends; without this, a machine
        // two hours off would show a gap of 7200 seconds.
        sentUtc.setTimeSpec(Qt::UTC);
        QVERIFY(qAbs(sentUtc.secsTo(before)) < 60);

        // Stored: the answer shown, then the selection reset; the message stays.
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QVERIFY(m_prompter->last().text.startsWith(QStringLiteral("Message enregistré")));
        QVERIFY(s->ui->SelectionNum->text().isEmpty());
        QCOMPARE(s->ui->titreMessage->text(), QStringLiteral("RÉUNION"));
        QCOMPARE(s->ui->texteMessage->toPlainText(), QStringLiteral("Rendez-vous à 9h, salle B."));
        QCOMPARE(s->ui->fileInfoName->text(), QStringLiteral("----"));
        QVERIFY(!QApplication::overrideCursor());
        // The same number of open files as before the click shows that the post left no descriptor
        // behind.
        QCOMPARE(openFiles(), filesBefore);
    }

    void postMultipart_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("image");
        QTest::newRow("document") << true << false;
        QTest::newRow("image") << false << true;
        QTest::newRow("both") << true << true;
    }
    void postMultipart()
    {
        QFETCH(bool, document);
        QFETCH(bool, image);
        auto s = loaded();
        compose(*s);
        s->ui->SelectionnerTous->setChecked(false);
        s->ui->custtype->setCurrentIndex(2);
        // The path and the label are set directly, as the picker would leave them, to keep its
        // dialogs out of the recorded prompts.
        if (document)
            s->fileInfoPath = m_pdf, s->ui->fileInfoName->setText(QStringLiteral("programme.pdf"));
        if (image)
            s->imageInfoPath = m_png, s->ui->imageInfoName->setText(QStringLiteral("affiche été.png"));
        const int filesBefore = openFiles();
        s->ui->btn_posterInfo->click();
        const ordered_json post = onlyPost();
        QVERIFY(StandinProcess::header(post, "Content-Type").startsWith("multipart/form-data"));
        QStringList parts;
        for (const auto &p : post["parts"]) {
            // Each part becomes one text, name|filename|size. A plain field has no file name and
            // gives "event||", while a file gives its size, so the list below compares all parts
            // at once and in order.
            parts << QString::fromStdString(
                p["name"].get<std::string>() + "|" + p["filename"].get<std::string>() + "|" +
                (p["filename"].get<std::string>().empty() ? std::string()
                                                          : std::to_string(p["size"].get<long long>())));
            // No part has a content type of its own.
            const auto headers = StandinProcess::pairs(p["headers"]);
            QCOMPARE(headers.size(), 1);
            QCOMPARE(headers[0].first, QStringLiteral("Content-Disposition"));
        }
        // The nine fields come first, including empty ones named image and document; the files
        // follow under those same names, the document before the image. With a document attached,
        // that name therefore appears twice.
        QStringList expected = {"event||",    "titre||",  "message||", "customer||", "image||",
                                "document||", "userid||", "dateadd||", "isdeleted||"};
        if (document)
            expected << QStringLiteral("document|programme.pdf|%1").arg(QFileInfo(m_pdf).size());
        if (image)
            expected << QStringLiteral("image|affiche été.png|%1").arg(QFileInfo(m_png).size());
        QCOMPARE(parts, expected);
        const auto form = StandinProcess::pairs(post["form"]);
        QCOMPARE(form[3].second, QStringLiteral("VIP"));
        QVERIFY(form[4].second.isEmpty() && form[5].second.isEmpty());
        QVERIFY(m_prompter->last().text.startsWith(QStringLiteral("Message enregistré")));
        // A stored post takes the type back to the prompt, while the chosen file stays for the
        // next message.
        QCOMPARE(s->ui->custtype->currentIndex(), 0);
        QCOMPARE(openFiles(), filesBefore);
        QVERIFY(!QApplication::overrideCursor());
        // The choice survives the post.
        QCOMPARE(s->fileInfoPath, document ? m_pdf : QStringLiteral("----"));
    }

    // Rows give the raw answer of the service, the text expected in the prompt and whether the
    // selection is reset. Only a statut equal to 1 resets it, whether written as 1, "1" or 1.0; 0
    // and 2 show the message and leave the selection.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown"); // exact, or the start when it ends with "…"
        QTest::addColumn<bool>("reset");
        QTest::newRow("statut 1") << QByteArray(R"({"message":"Publié","statut":1})") << "Publié" << true;
        QTest::newRow("statut \"1\"")
            << QByteArray(R"({"message":"Publié","statut":"1"})") << "Publié" << true;
        QTest::newRow("statut 1.0") << QByteArray(R"({"message":"Publié","statut":1.0})") << "Publié" << true;
        QTest::newRow("statut 0") << QByteArray(R"({"message":"Refusé","statut":0})") << "Refusé" << false;
        QTest::newRow("statut 2") << QByteArray(R"({"message":"Autre","statut":2})") << "Autre" << false;
        QTest::newRow("markup shown as it is")
            << QByteArray(R"({"message":"<b>Publié</b>","statut":0})") << "<b>Publié</b>" << false;
        // The message is valid and already read when the statut turns out to be absent, so the
        // prompt holds both: "Vu", then the database error and its detail. When the message itself
        // cannot be read, the error stands alone.
        QTest::newRow("no statut") << QByteArray(R"({"message":"Vu"})") << "Vu" + kDbError + "…" << false;
        QTest::newRow("statut not a number")
            << QByteArray(R"({"message":"Vu","statut":"oui"})") << "Vu" + kDbError + "…" << false;
        QTest::newRow("message not a text")
            << QByteArray(R"({"message":5,"statut":1})") << kDbError + "…" << false;
        QTest::newRow("not JSON") << QByteArray("<html>erreur</html>") << kDbError + "…" << false;
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(bool, reset);
        auto s = loaded();
        compose(*s);
        m_standin.script({{"path", kPost.toStdString()}, {"body", body.toStdString()}});
        s->ui->btn_posterInfo->click();
        QCOMPARE(m_standin.journalFor(kPost).size(), size_t(1));
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        const QString text = m_prompter->last().text;
        // U+2026 marks a prefix: it is removed before the comparison. Since shown is one character
        // longer than the prefix, the size check asks for at least two characters of detail.
        if (shown.endsWith(QChar(0x2026)))
            QVERIFY2(text.startsWith(shown.chopped(1)) && text.size() > shown.size(), qPrintable(text));
        else
            QCOMPARE(text, shown);
        // compose() ticked the box, so it is unticked exactly when the answer led to a reset.
        QCOMPARE(s->ui->SelectionnerTous->isChecked(), !reset);
        QVERIFY(!QApplication::overrideCursor());
    }

    // One screen posts under three tokens in turn. It must read the token from the store at each
    // post and not keep the one it was built with, or the last two answers would be successes.
    void serviceRefusals()
    {
        // The stand-in's own checks: a known type passes, an unknown id does not.
        auto s = loaded();
        compose(*s);
        s->ui->SelectionnerTous->setChecked(false);
        s->ui->SelectionNum->setText(QStringLiteral("2"));
        s->ui->btn_posterInfo->click();
        QVERIFY(m_prompter->last().text.startsWith(QStringLiteral("Message enregistré")));

        // Without a valid token: 401, statut 0, read like any answer.
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QStringLiteral("tok-unknown")));
        // The first post cleared the list, so a selection is needed again before the refused
        // posts; the box must then remain ticked.
        s->ui->SelectionnerTous->setChecked(true);
        s->ui->btn_posterInfo->click();
        QVERIFY(m_prompter->last().text.startsWith(QStringLiteral("Non autorisé")));
        QVERIFY(s->ui->SelectionnerTous->isChecked());
        // A VIEWER may not post.
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QStringLiteral("tok-viewer")));
        s->ui->btn_posterInfo->click();
        QVERIFY(m_prompter->last().text.startsWith(QStringLiteral("Accès refusé")));
        // The store is shared by the class, so the supervisor's token has to be put back for the
        // tests that follow.
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QString::fromLatin1(kToken)));
    }

    void timeouts_data()
    {
        QTest::addColumn<bool>("attached");
        QTest::newRow("form: 15 s") << false;
        QTest::newRow("multipart: 30 s") << true;
    }
    void timeouts()
    {
        QFETCH(bool, attached);
        auto s = loaded();
        compose(*s);
        if (attached)
            s->imageInfoPath = m_png;
        // The post with a file is answered within its time-out, the form never.
        m_standin.script({{"path", kPost.toStdString()}, {"delay_ms", attached ? 20000 : 60000}});
        const int filesBefore = openFiles();
        QElapsedTimer clock;
        clock.start();
        s->ui->btn_posterInfo->click();
        const qint64 ms = clock.elapsed();
        const QString text = m_prompter->last().text;
        if (attached) {
            QVERIFY2(text.startsWith(QStringLiteral("Message enregistré")), qPrintable(text));
            // Shows that the answer was truly delayed; an early success would mean the script had
            // not been applied.
            QVERIFY(ms >= 19000);
        } else {
            QVERIFY2(text.startsWith(kDbError), qPrintable(text));
            QVERIFY2(ms >= 14000 && ms < testsupport::endedBy(15000), qPrintable(QString::number(ms)));
        }
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(openFiles(), filesBefore);
    }

    // The connection probe still succeeds here, so the post is tried and fails at the service
    // itself: the database error with a detail, not the offline text.
    void unreachableAfterProbe()
    {
        const QByteArray service = qgetenv("ZYV_SERVICE_URL");
        // The address is changed only while the screen is built and loaded, then put back before
        // the post. The test relies on the screen keeping the address it started with.
        qputenv("ZYV_SERVICE_URL", "http://127.0.0.1:9");
        auto s = loaded();
        qputenv("ZYV_SERVICE_URL", service);
        // The list read failed too; give the table rows by hand.
        s->list.TABLEDATA = {RecordTable::Record{{"custid", 1}, {"firstname", "A"}, {"lastname", "B"}}};
        s->list.TABLEDATAFRAME = listing::shownTable(s->list.TABLEDATA);
        listing::f_showTableData(*s, s->list.TABLEDATAFRAME);
        compose(*s);
        fresh();
        s->ui->btn_posterInfo->click();
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QVERIFY2(m_prompter->last().text.startsWith(kDbError) &&
                     m_prompter->last().text.size() > kDbError.size(),
                 qPrintable(m_prompter->last().text));
        QVERIFY(s->ui->SelectionnerTous->isChecked());
        QVERIFY(!QApplication::overrideCursor());
    }

    void unreadableAttachment()
    {
        auto s = loaded();
        compose(*s);
        // The file is created and then removed, so the path is well formed but leads nowhere, like
        // a file deleted after it was picked.
        const QString gone = fileOf(m_files.path(), "parti.pdf", "%PDF-1.4");
        s->fileInfoPath = gone;
        QVERIFY(QFile::remove(gone));
        s->ui->btn_posterInfo->click();
        // The attachment is tested before anything is sent, and the message gives the file name
        // alone, without its folder. The choice itself is kept.
        QCOMPARE(
            m_prompter->last().text,
            QStringLiteral("Désolé ... \nAction impossible, fichier introuvable ou illisible : parti.pdf"));
        QVERIFY(m_standin.journalFor(kPost).empty());
        QVERIFY(s->ui->SelectionnerTous->isChecked());
        QCOMPARE(s->fileInfoPath, gone);
        // A folder is not a file.
        s->fileInfoPath = m_files.path();
        s->ui->btn_posterInfo->click();
        QVERIFY(m_prompter->last().text.startsWith(
            QStringLiteral("Désolé ... \nAction impossible, fichier introuvable")));
        // The check's refusals come first.
        s->ui->titreMessage->setText(QStringLiteral("T"));
        // The folder is still set as the attachment, so this click has two reasons to refuse. The
        // message check is the one shown.
        s->ui->btn_posterInfo->click();
        QCOMPARE(m_prompter->last().text, kIncomplete);
        QVERIFY(m_standin.journalFor(kPost).empty());
    }

    // An answer that trickles in, one byte at a time: the failure comes
    // within four times the time-out (counted once the files are sent), the
    // cursor is back and nothing is reset.
    void tricklingAnswer_data()
    {
        // With the time-out at 1, a form gets 4 × 1 = 4 s. A post with a file has twice the
        // time-out, as 30 s against 15 s in timeouts(), hence 4 × 2 = 8 s.
        QTest::addColumn<bool>("attached");
        QTest::addColumn<QString>("failure");
        QTest::newRow("form: 4 s") << false << "Operation timed out after 4";
        QTest::newRow("multipart: 8 s once sent")
            << true << "Read timed out: no whole answer within 8000 milliseconds of sending the body";
    }
    void tricklingAnswer()
    {
        QFETCH(bool, attached);
        QFETCH(QString, failure);
        auto s = loaded();
        s->timeout = 1;
        compose(*s);
        if (attached)
            s->fileInfoPath = m_pdf;
        // One byte every half second means the connection is not silent for as long as the
        // time-out of 1 s, so a limit on silence alone would not end the wait. The whole body of
        // more than 40 bytes would take over 20 s, well past both limits.
        m_standin.script({{"path", kPost.toStdString()},
                          {"status", 200},
                          {"body", R"({"message": "Message enregistré", "statut": 1})"},
                          {"slow_body_ms", 500}});
        QElapsedTimer clock;
        clock.start();
        s->ui->btn_posterInfo->click();
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms < testsupport::endedBy(attached ? 8000 : 4000), qPrintable(QString::number(ms)));
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        // The detail follows the database error directly, so the start of the message also shows
        // which limit ended the post.
        QVERIFY2(m_prompter->last().text.startsWith(kDbError + failure), qPrintable(m_prompter->last().text));
        QVERIFY(s->ui->SelectionnerTous->isChecked());
        QVERIFY(!QApplication::overrideCursor());
    }

    // While the post waits for its answer the window keeps painting (timers
    // run), and raising its close request, as a close or a logout does,
    // stops the post within a few seconds instead of at its deadline (a
    // minute and more here).
    void closeRequestStopsAWaitingPost()
    {
        auto s = loaded();
        // Large enough that the time-out plays no part: the post must end because of the request
        // made after one second.
        s->timeout = 30;
        compose(*s);
        s->fileInfoPath = m_pdf;
        m_standin.script({{"path", kPost.toStdString()},
                          {"status", 200},
                          {"body", R"({"message": "Message enregistré", "statut": 1})"},
                          {"slow_body_ms", 500}});
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(50);
        // Both timers can fire only if the click, which returns when the post is over, keeps
        // handling events while it waits. Having the screen as context drops the call if the
        // screen goes away first.
        QTimer::singleShot(1000, s.get(), [&] { s->closeRequest->cancel(); });
        QElapsedTimer clock;
        clock.start();
        s->ui->btn_posterInfo->click();
        const qint64 ms = clock.elapsed();
        // The answer would take 25 s.
        QVERIFY2(ms >= 1000 && ms < 1000 + testsupport::kStopWithinMs, qPrintable(QString::number(ms)));
        // A 50 ms timer can tick about 20 times in the first second; half of that is asked, to
        // allow for a slow machine.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QVERIFY(m_prompter->last().text.startsWith(kDbError));
        QVERIFY(s->ui->SelectionnerTous->isChecked());
        QVERIFY(!QApplication::overrideCursor());
    }

    // An attachment past 2 GiB goes whole, read from the disk as it is
    // sent: the service counts every byte, memory stays flat.
    void attachmentOver2GiB()
    {
        auto s = loaded();
        compose(*s);
        const QString big = QDir(m_files.path()).filePath("grand programme.pdf");
        // 2,147,483,649 bytes, two more than a signed 32-bit number can hold, so a size kept in an
        // int anywhere on the way would show. The cast makes the shift itself 64-bit.
        const qint64 size = (qint64(2) << 30) + 1;
        QVERIFY(uploads::sparseFile(big, size));
        s->fileInfoPath = big;
        m_standin.script({{"path", kPost.toStdString()},
                          {"discard_body", true},
                          {"body", R"({"message": "Message enregistré", "statut": 1})"}});
        // The peak is reset before the base is read, so the growth measured belongs to the post.
        // It has to stay under 64 MiB, far below the file's size, which rules out loading the file
        // into memory.
        uploads::resetPeakMemory();
        const qint64 before = uploads::residentMemory();
        s->ui->btn_posterInfo->click();
        const qint64 grown = uploads::peakMemory() - before;
        // Removed before the checks, because a failed QCOMPARE leaves the function at once and
        // would leave the file in place for the later tests.
        QFile::remove(big);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Message enregistré"));
        const ordered_json post = onlyPost();
        // Files come after the plain fields, so the last part is the attachment.
        QCOMPARE(post["parts"].back()["filename"].get<std::string>(), std::string("grand programme.pdf"));
        QCOMPARE(post["parts"].back()["size"].get<qint64>(), size);
        QCOMPARE(StandinProcess::pairs(post["form"])[0].second, QStringLiteral("E10"));
        QVERIFY2(grown < 64 << 20, qPrintable(QString::number(grown)));
    }

    // An attachment that shrinks while it is sent stops the post before the
    // service can answer: the failure names the file, nothing is reset.
    void attachmentShrinksWhileSent()
    {
        auto s = loaded();
        compose(*s);
        const QString file = QDir(m_files.path()).filePath("rapport.pdf");
        QVERIFY(uploads::sparseFile(file, 256 << 20));
        s->fileInfoPath = file;
        // Read at 64 MiB per second, the 256 MiB take about four seconds, which leaves time to cut
        // the file while most of it is still to be sent.
        m_standin.script({{"path", kPost.toStdString()},
                          {"discard_body", true},
                          {"read_bytes_per_s", 64 << 20},
                          {"body", R"({"message": "Message enregistré", "statut": 1})"}});
        {
            // The inner block limits the life of the helper to the click, so it is finished with
            // the file before that is removed. done() proves the cut took place; without it a
            // failure could have another cause.
            uploads::ShrinkWhenReceived shrink(m_standin, kPost, file, 8 << 20, 1 << 20);
            s->ui->btn_posterInfo->click();
            QVERIFY(shrink.done());
        }
        QFile::remove(file);
        const QString text = m_prompter->last().text;
        // Here the message holds the full path, in the platform's own separators, whereas
        // unreadableAttachment expects the bare name.
        QVERIFY2(text.startsWith(kDbError) && text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Message enregistré")));
        QVERIFY(s->ui->SelectionnerTous->isChecked());
        QVERIFY(!QApplication::overrideCursor());
    }

    void offline()
    {
        auto s = loaded();
        // If the table were examined first, the refusal would be "Tableau vide". Getting the
        // offline text instead shows that the connection is tested before the recipients.
        s->ui->EffacerTable->click(); // an empty table is not even looked at
        compose(*s);
        fresh();
        const QByteArray probe = qgetenv("ZYV_PROBE_URL");
        // Set after the screen is loaded, so the probe's address has to be read at the time of the
        // post, unlike the service's address in unreachableAfterProbe.
        qputenv("ZYV_PROBE_URL", "http://127.0.0.1:9/");
        s->ui->btn_posterInfo->click();
        // Put back before the checks: a failed one returns at once and would leave the later tests
        // offline.
        qputenv("ZYV_PROBE_URL", probe);
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().text, kOffline);
        QVERIFY(m_standin.journal().empty());
    }
};

// The screens are widgets, so a full QApplication is needed here, and with it a display or an
// offscreen platform.
QTEST_MAIN(tst_information_post)
#include "tst_information_post.moc"
