// The information screen against the stand-in: set-up, the paged list,
// the table tools and the record details.
#include <QtTest>

#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <optional>

#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "information_view_names.h"
#include "modules/context/AppContext.h"
#include "modules/platform/CredentialStore.h"
#include "modules/ui/InfoDialog.h"
#include "screens/INFORMATION_M/INFORMATION.h"

using nlohmann::ordered_json;

namespace
{

// Used in three places that must agree: the user's record in users.json, the entry in the
// credential store, and the bearer header that paging120() expects on each list request.
const char kToken[] = "tok-supervisor";
// Serves both as the filter on the journal and as the path of the scripted answers, so a changed
// route needs changing here alone.
const QString kCustRead = QStringLiteral("/php-rest-api/api/cust_read.php");
const QString kPrompt = QStringLiteral("-- Sélectionnez TYPE");
const QStringList kTypes = {kPrompt, QStringLiteral("PARTICIPANT"), QStringLiteral("VIP")};
const QString kAllLoaded = QStringLiteral("Toutes les données ont deja été chargées");
const QString kNoData = QStringLiteral("Désolé, Pas de données disponible");

// The report counts the records of one answer, not the rows in the table: the third page of E120
// says 20 while the table then holds 120.
QString loaded(int n)
{
    return QStringLiteral("RAPPORT\nDonnées Chargées avec succes\n\n Nombre Data: %1").arg(n);
}

// QVERIFY in a helper only leaves the helper. If the file cannot be opened the test is marked as
// failed, but the caller goes on to its next line. The data is flushed when `f` goes out of scope.
void writeJson(const QString &path, const ordered_json &value)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(value.dump(2)));
}

// E6: six hand-made participants for the tools and the details.
ordered_json handMade()
{
    // `last` is a JSON value so that nullptr can be passed: the key is then left out altogether
    // rather than stored as null. ordered_json keeps the keys in the order they are added, and
    // details() relies on that order in its expected text.
    auto p = [](int id, const char *first, ordered_json last, const char *photo) {
        ordered_json r = {{"custid", id}, {"event", "E6"}, {"firstname", first}};
        if (!last.is_null())
            r["lastname"] = last;
        // Odd ids are VIP, even ids PARTICIPANT, which is why details() expects PARTICIPANT for
        // record 2.
        r["custtype"] = id % 2 ? "VIP" : "PARTICIPANT";
        r["custphoto"] = photo;
        r["num_badge"] = "B-" + std::to_string(id);
        r["location"] = "";
        return r;
    };
    // The names are chosen for the tools: 1 and 3 are the same person by name, so are 2 and 6,
    // "zongo" and "Zongo" differ only by the capital, and 4 has no last name. Changing one of them
    // changes the expected ids in tools_data().
    return ordered_json::array({p(1, "Awa", "zongo", "E6-P1.jpg"), p(2, "Bruno", "Zongo", ""),
                                p(3, "Awa", "zongo", "E6-P3.jpg"), p(4, "Chantal", nullptr, ""),
                                p(5, "Désiré", "abdou", ""), p(6, "Bruno", "Zongo", "E6-P6.jpg")});
}

// Returned as a list of pairs, not a map, so a comparison checks the order of the parameters as
// well as their values.
QList<QPair<QString, QString>> expectedQuery(const char *event, int nrecord, int page)
{
    return {{"event", event},
            {"nrecord", QString::number(nrecord)},
            {"page", QString::number(page)},
            {"isdeleted", "0"},
            {"target", "Desk"}};
}

// Finds the column in the data frame but reads the texts from the widget, so it counts on both
// having their columns in the same order. An unknown name gives an empty list; a cell without an
// item gives an empty text, so that positions still match rows.
QStringList column(const INFORMATION &s, const char *name)
{
    QStringList out;
    const int c = s.list.TABLEDATAFRAME.columnIndex(name);
    if (c < 0)
        return out;
    for (int r = 0; r < s.table->rowCount(); ++r)
        out << (s.table->item(r, c) ? s.table->item(r, c)->text() : QString());
    return out;
}

} // namespace

class tst_information_screen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Must stay declared before m_standin, whose initialiser reads its path: members are built in
    // the order of their declaration.
    QTemporaryDir m_data;
    StandinProcess m_standin{StandinProcess::Options{m_data.path(), {}, {}, true}};
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    // Null until the end of initTestCase(). fresh() uses it unchecked, which holds because Qt Test
    // runs no test function once initTestCase() has failed.
    ScopedRecordingPrompter *m_prompter = nullptr;
    // Optional so that it can be built after m_home has been checked, and ended in
    // cleanupTestCase() instead of with the test object.
    std::optional<testsupport::UserFolders> m_folders;

    // The user's id 7 is the one written to users.json. Only E120, E100 and E6 have participants
    // there; another code still opens a screen, as E404 shows, because opening one sends no
    // request.
    std::unique_ptr<INFORMATION> makeScreen(const char *event = "E120", const QStringList &types = kTypes)
    {
        const ordered_json user = {{"id", 7}, {"firstname", "Sali"}, {"lastname", "Kaboré"}};
        const ordered_json eventData = {{"event", event}, {"eventname", "Salon"}};
        return std::make_unique<INFORMATION>(user, eventData, types, ordered_json{{"isSuperAdmin", false}},
                                             &AppContext::instance());
    }

    QString eventFolder(const char *event) const
    {
        return QDir(m_home.path()).filePath(QStringLiteral("Desktop/ZYV-File/") + event);
    }

    // Clears both logs together, so that the checks after it see only what the next action caused.
    // Call it after the preparing steps and just before the action under test.
    void fresh()
    {
        m_prompter->clear();
        m_standin.clearJournal();
    }

    // The one list request since the last fresh(), by its query.
    QList<QPair<QString, QString>> onlyQuery()
    {
        // With no request, or more than one, the result is a single "requests" pair holding the
        // count. It can never equal the five pairs of expectedQuery(), and calls[0] is not read
        // from an empty array.
        const ordered_json calls = m_standin.journalFor(kCustRead);
        if (calls.size() != 1)
            return {{"requests", QString::number(calls.size())}};
        return StandinProcess::pairs(calls[0]["query"]);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_data.isValid());
        m_folders.emplace(m_home.path());
        const QString d = m_data.path();
        writeJson(d + "/users.json", ordered_json::array({{{"id", 7},
                                                           {"userid", 107},
                                                           {"username", "supervisor"},
                                                           {"userrole", "SUPERVISOR"},
                                                           {"password", "demo"},
                                                           {"usertoken", kToken},
                                                           {"events", {"E120", "E100", "E6"}}}}));
        ordered_json events = ordered_json::array();
        int id = 1;
        // The ids follow the order of the list: E120 gets 1, E100 gets 2 and E6 gets 3.
        for (const char *code : {"E120", "E100", "E6"})
            events.push_back({{"eventid", id++}, {"event", code}, {"eventname", code}, {"ispublic", 1}});
        writeJson(d + "/events.json", events);
        // The sizes are picked for a page of 50: 120 ends on a partial page (50, 50, 20), 100 ends
        // on a full one (50, 50), and the six of E6 fit on one page.
        ordered_json people = handMade();
        people.push_back({{"generate", 120}, {"event", "E120"}, {"seed", 1}, {"statuses", "valid"}});
        people.push_back({{"generate", 100}, {"event", "E100"}, {"seed", 2}, {"statuses", "valid"}});
        writeJson(d + "/participants.json", people);
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));

        CredentialStore::setInstance(m_store);
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QString::fromLatin1(kToken)));
        m_prompter = new ScopedRecordingPrompter;
    }

    void cleanupTestCase()
    {
        delete m_prompter;
        CredentialStore::setInstance(nullptr);
        m_standin.stop();
        m_folders.reset();
    }

    // Qt Test calls this before each test function and again before each data row, so every row of
    // validators() and tools() starts with empty logs.
    void init() { fresh(); }

    // An ordinary test despite its name: the hooks of Qt Test are initTestCase, init, cleanup and
    // cleanupTestCase.
    void setUp()
    {
        // Removed so that the RESSOURCES folder found further down can only come from the screens
        // made here.
        QDir(eventFolder("E120")).removeRecursively();
        auto s = makeScreen();
        QVERIFY(m_standin.journal().empty());
        QVERIFY(m_prompter->calls.isEmpty()); // no tool ran, nothing said
        QVERIFY(s->isMaximized());
        // The screen is its own view: `ui` points to the Ui_INFORMATION part of the same object.
        // The cast is needed because that base need not sit at the object's own address.
        QCOMPARE(static_cast<Ui_INFORMATION *>(s.get()), s->ui);
        QCOMPARE(s->appname, QStringLiteral("ZYV"));
        QCOMPARE(s->timeout, 15);
        QCOMPARE(s->list.nrecord, 50);
        QCOMPARE(s->list.page, 1);
        QCOMPARE(s->lenTitreMessage, 80);
        QCOMPARE(s->lenTexteMessage, 500);

        // The bare view shows "999" and three dashes, as tst_ui_information checks. The zeros and
        // the four dashes prove that the screen's own set-up has run over it.
        QCOMPARE(s->ui->countTitreMessage->text(), QStringLiteral("0"));
        QCOMPARE(s->ui->countTexteMessage->text(), QStringLiteral("0"));
        QCOMPARE(s->ui->fileInfoName->text(), QStringLiteral("----"));
        QCOMPARE(s->ui->imageInfoName->text(), QStringLiteral("----"));
        QCOMPARE(s->fileInfoPath, QStringLiteral("----"));
        QCOMPARE(s->imageInfoPath, QStringLiteral("----"));

        auto items = [](QComboBox *c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        QCOMPARE(items(s->ui->custtype), kTypes);
        QCOMPARE(s->ui->custtype->currentIndex(), 0);
        // The order is part of the contract: tools_data() names the tools by these positions, 0
        // for the prompt, 1 show all, 2 duplicates, 3 sort, 4 remove.
        QCOMPARE(items(s->ui->cbbox_table_setting),
                 QStringList({"-- Choisir un element --", "AFFICHER TOUT", "VERIFIER DOUBLONS",
                              "TRIER PAR COLONNES", "RETIRER COLONNE"}));
        QCOMPARE(s->ui->cbbox_table_setting->currentIndex(), 0);
        QCOMPARE(s->ui->table->horizontalHeader()->styleSheet(),
                 QStringLiteral("::section{Background-color:rgb(50,50,250); Color:rgb(255,255,255);}"));
        QVERIFY(s->info_dialog && !s->info_dialog->isVisible() && s->info_dialog->parent() == s.get());

        // Every name of the view resolves here too (the details dialog has its own widgets).
        for (const auto &[name, cls] : informationViewNames()) {
            QObject *found = nullptr;
            int count = 0;
            for (QObject *o : s->findChildren<QObject *>(QString::fromLatin1(name))) {
                // Layouts and actions are not widgets, so their parent decides whether they belong
                // to the dialog. If the parent is no widget either, as with a nested layout, `w`
                // is null and the object counts as the view's.
                QWidget *w = qobject_cast<QWidget *>(o) ? qobject_cast<QWidget *>(o)
                                                        : qobject_cast<QWidget *>(o->parent());
                if (w && (w == s->info_dialog || s->info_dialog->isAncestorOf(w)))
                    continue;
                found = o;
                ++count;
            }
            // The count is tested first, so `found` is not read when the name was missing and is
            // still null.
            QVERIFY2(count == 1 && found->inherits(cls), name);
        }

        // The resources folder, made in one go, left alone the next time.
        const QString resources = eventFolder("E120") + QStringLiteral("/RESSOURCES");
        QVERIFY(QFileInfo(resources).isDir());
        QFile marker(resources + "/keep.txt");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        auto again = makeScreen();
        QVERIFY(QFileInfo::exists(resources + "/keep.txt"));

        // An event without types: the prompt alone.
        auto bare = makeScreen("E100", {kPrompt});
        QCOMPARE(items(bare->ui->custtype), QStringList({kPrompt}));

        // "Sujet" and "Info" do nothing.
        s->ui->actionSupprimerSujet->trigger();
        s->ui->actionSupprimerInfo->trigger();
        QVERIFY(m_prompter->calls.isEmpty());
        QVERIFY(m_standin.journal().empty());
    }

    // A resources folder that cannot be made: the screen opens all the
    // same, without a local folder, and says nothing.
    void resourcesFolderThatCannotBeMade()
    {
        // A plain file takes the place of the event folder, so no folder can be made beneath it.
        // The last check of the test makes sure that the file was not replaced to get round this.
        QVERIFY(testsupport::writeFile(eventFolder("E404"), "un fichier"));
        auto s = makeScreen("E404");
        QVERIFY(s->isVisible());
        QVERIFY(s->externeRessourcesDefaut.isEmpty());
        QVERIFY(m_prompter->calls.isEmpty());
        QVERIFY(QFileInfo(eventFolder("E404")).isFile());
    }

    // Each row gives the field's object name, the keys typed and the text that must remain.
    void validators_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("DE digits") << "SelectionDE"
                                   << "12"
                                   << "12";
        QTest::newRow("DE refuses letters, hyphens, points, blanks") << "SelectionDE"
                                                                     << "1a-.2 "
                                                                     << "12";
        QTest::newRow("A") << "SelectionA"
                           << "x9,y"
                           << "9";
        // The list field alone takes commas and blanks; in the two bound fields the rows above
        // show them refused.
        QTest::newRow("list") << "SelectionNum"
                              << "1, 4,7"
                              << "1, 4,7";
        // A typed range is not understood as one: the hyphen is dropped like the point and the
        // letter, so "1-3.b5" becomes the single number 135.
        QTest::newRow("list refuses letters, hyphens, points") << "SelectionNum"
                                                               << "1-3.b5"
                                                               << "135";
    }
    void validators()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto s = makeScreen();
        auto *edit = s->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // Keys go in one at a time, so a refused character is lost alone and those after it still
        // arrive.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    void homeMenu()
    {
        const QString folder = eventFolder("E120") + QStringLiteral("/INFORMATION");
        // Removed first, so that finding it after the trigger proves that "Ouvrir" made it before
        // asking for a file.
        QDir(folder).removeRecursively();
        auto s = makeScreen();
        fresh();
        s->ui->actionOuvrir->trigger();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(m_prompter->kinds(), QStringList({"openFileName"}));
        QCOMPARE(m_prompter->last().title, QStringLiteral("OUVRIR FICHIER"));
        // Both sides are brought to forward slashes and cleaned, since the dialog may have been
        // given native separators.
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(m_prompter->last().text)),
                 QDir::cleanPath(folder));
        QVERIFY(m_prompter->last().filter.isEmpty());
        QVERIFY(m_prompter->openedUrls.isEmpty()); // cancelled: nothing opened

        QVERIFY(s->isVisible());
        s->ui->actionQuitter->trigger();
        QVERIFY(!s->isVisible());
    }

    // 120 participants, page by page, then "Charger Tout".
    void paging120()
    {
        auto s = makeScreen();
        // Before any list has been read, both entries answer that everything is loaded and send
        // nothing: only "Charger Liste" can start the paging.
        s->ui->actionTableChargerPlus->trigger();
        s->ui->actionTableChargerTout->trigger();
        QCOMPARE(m_prompter->kinds(), QStringList({"about", "about"}));
        QCOMPARE(m_prompter->last().text, kAllLoaded);
        QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        QVERIFY(m_standin.journal().empty());

        // `page` is the page asked for, `rows` the running total in the table, and `count` the
        // size of that one answer. For the last step that is page 3, 120 rows, 20 records.
        struct Step {
            QAction *action;
            int page, rows, count;
        };
        const QList<Step> steps = {{s->ui->actionTableChargerListe, 1, 50, 50},
                                   {s->ui->actionTableChargerPlus, 2, 100, 50},
                                   {s->ui->actionTableChargerPlus, 3, 120, 20}};
        for (const Step &step : steps) {
            fresh();
            step.action->trigger();
            QCOMPARE(onlyQuery(), expectedQuery("E120", 50, step.page));
            // Index 0 exists because the comparison above has just found exactly one request.
            const ordered_json call = m_standin.journalFor(kCustRead)[0];
            QCOMPARE(StandinProcess::header(call, "Authorization"), QStringLiteral("Bearer ") + kToken);
            QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
            QCOMPARE(m_prompter->last().text, loaded(step.count));
            QCOMPARE(s->ui->table->rowCount(), step.rows);
            QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : %1 / 120").arg(step.rows));
            QCOMPARE(s->list.page, step.page);
        }
        fresh();
        // The last answer held 20 records where 50 were asked for, so there is nothing left to
        // read and "Charger Plus" replies without a request.
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(m_prompter->last().text, kAllLoaded);
        QVERIFY(m_standin.journal().empty());

        // After the last, partial page: "Charger Tout" reads everything again at once.
        s->ui->actionTableChargerTout->trigger();
        // No fresh() is needed before this, as the journal was just found empty. The whole list
        // comes as one page of 120, the total known from earlier answers; the page size must then
        // be back at 50, or later reads would ask for the wrong pages.
        QCOMPARE(onlyQuery(), expectedQuery("E120", 120, 1));
        QCOMPARE(s->ui->table->rowCount(), 120);
        QCOMPARE(s->list.nrecord, 50);
        QCOMPARE(s->list.page, 1);
        fresh();
        s->ui->actionTableChargerTout->trigger();
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(m_prompter->kinds(), QStringList({"about", "about"}));
        QCOMPARE(m_prompter->last().text, kAllLoaded);
        QVERIFY(m_standin.journal().empty());
    }

    void chargerToutAfterFirstPage()
    {
        auto s = makeScreen();
        s->ui->actionTableChargerListe->trigger();
        fresh();
        s->ui->actionTableChargerTout->trigger();
        QCOMPARE(onlyQuery(), expectedQuery("E120", 120, 1));
        QCOMPARE(m_prompter->last().text, loaded(120));
        // The full read replaces the first page instead of adding to it: 120 rows, not 170.
        QCOMPARE(s->ui->table->rowCount(), 120);
        QCOMPARE(s->list.TABLEDATA.size(), size_t(120));
        QCOMPARE(s->list.nrecord, 50);
        // Holds the size of the last answer, 120 here, while nrecord has returned to the normal
        // page size of 50.
        QCOMPARE(s->list.lastrecord, 120);
        QCOMPARE(s->list.allCount, 120LL);
    }

    // 100 participants: a full last page, then an empty one.
    void paging100()
    {
        auto s = makeScreen("E100");
        s->ui->actionTableChargerListe->trigger();
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(s->ui->table->rowCount(), 100);
        fresh();
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(onlyQuery(), expectedQuery("E100", 50, 3));
        QCOMPARE(m_prompter->last().text, QStringLiteral("RAPPORT\nDésolé, Aucune autre donnée trouvée"));
        QCOMPARE(s->ui->table->rowCount(), 100);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 100 / 100"));
        // The empty answer still moves the page on, but lastrecord keeps the 50 of the page
        // before. The list therefore does not count as finished, and the next "Charger Plus" asks
        // for page 4 instead of saying that all is loaded.
        QCOMPARE(s->list.page, 3);
        QCOMPARE(s->list.lastrecord, 50);
        fresh();
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(onlyQuery(), expectedQuery("E100", 50, 4));
    }

    void clearKeepsLastRecord()
    {
        auto s = makeScreen();
        s->ui->actionTableChargerListe->trigger();
        s->ui->EffacerTable->click();
        // Neither count can be negative, so a sum of zero means that there are no rows and no
        // columns.
        QCOMPARE(s->ui->table->rowCount() + s->ui->table->columnCount(), 0);
        QVERIFY(s->ui->table->placeholderLabel()->isVisible());
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché :  0 / 0 "));
        QCOMPARE(s->list.page, 1);
        // Clearing resets the page and the total but not lastrecord. With 50 still standing there,
        // "Charger Plus" is allowed and goes on from page 1 to page 2.
        QCOMPARE(s->list.lastrecord, 50);
        QCOMPARE(s->list.allCount, 0LL);
        fresh();
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(onlyQuery(), expectedQuery("E120", 50, 2));
        QCOMPARE(s->ui->table->rowCount(), 50); // page 2 alone
        // The id is a JSON number, so dump() gives its bare digits, which can be compared with the
        // text of the cell.
        QCOMPARE(s->list.TABLEDATAFRAME.text(0, "custid"),
                 s->list.TABLEDATA[0].value("custid", ordered_json()).dump());
    }

    void faultyAnswers()
    {
        auto s = makeScreen();
        s->ui->actionTableChargerListe->trigger();

        // itemCount without body: refused whole, nothing changes but the page.
        m_standin.script({{"path", kCustRead.toStdString()}, {"body", {{"itemCount", 3}, {"allCount", 3}}}});
        // Clears the journal and the messages but must leave the scripted answer waiting, since
        // the next trigger has to receive it.
        fresh();
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QVERIFY2(m_prompter->last().text.startsWith(QStringLiteral("RAPPORT\nError \n")),
                 qPrintable(m_prompter->last().text));
        // Some detail must follow the heading; its wording is left open.
        QVERIFY(m_prompter->last().text.size() > QStringLiteral("RAPPORT\nError \n").size());
        QCOMPARE(s->list.allCount, 120LL);
        QCOMPARE(s->list.lastrecord, 50);
        QCOMPARE(s->list.page, 1);
        QCOMPARE(s->ui->table->rowCount(), 50);
        // An override cursor holds for the whole application, so one left behind by the failed
        // read would stay on screen after it.
        QVERIFY(!QApplication::overrideCursor());

        // allCount as a text of digits is taken.
        m_standin.script({{"path", kCustRead.toStdString()},
                          {"body",
                           {{"itemCount", 1},
                            {"allCount", "7"},
                            {"body", ordered_json::array({{{"custid", 900}, {"firstname", "Zeinab"}}})}}}});
        s->ui->actionTableChargerListe->trigger();
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 1 / 7"));
        QCOMPARE(s->list.allCount, 7LL);
    }

    void offline()
    {
        auto s = makeScreen();
        s->ui->actionTableChargerListe->trigger();
        fresh();
        // The variable belongs to the whole process. It is put back right after the trigger and
        // before the checks, because a failing check leaves the function at once and would leave
        // the later tests offline.
        const QByteArray probe = qgetenv("ZYV_PROBE_URL");
        qputenv("ZYV_PROBE_URL", "http://127.0.0.1:9/");
        s->ui->actionTableChargerListe->trigger();
        qputenv("ZYV_PROBE_URL", probe);
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible"));
        QVERIFY(m_standin.journal().empty());
        // The 50 rows read before are gone: "Charger Liste" empties the table even when the read
        // then cannot take place.
        QCOMPARE(s->ui->table->rowCount(), 0);
        QVERIFY(s->ui->table->placeholderLabel()->isVisible());
    }

    void rowClick()
    {
        auto s = makeScreen("E6");
        s->ui->actionTableChargerListe->trigger();
        s->ui->SelectionNum->setText(QStringLiteral("1, 2"));
        // The signal counts rows from 0 and the field from 1, so row 2 writes "3". It replaces the
        // earlier "1, 2" instead of adding to it.
        emit s->ui->table->cellClicked(2, 3);
        QCOMPARE(s->ui->SelectionNum->text(), QStringLiteral("3"));
    }

    void tools_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("ids"); // custid column afterwards; empty: unchanged
        const QStringList all = {"1", "2", "3", "4", "5", "6"};
        const QString noName = QStringLiteral("Désolé, Aucun nom de colonne indiqué");
        const QString bad = QStringLiteral("Désolé, un nom de colonne donné est invalide");
        QTest::newRow("sort, empty field") << 3 << "" << noName << all;
        QTest::newRow("prompt, empty field") << 0 << "" << noName << all;
        // A trailing comma leaves an empty second name, which is invalid. Blanks alone are invalid
        // too, whereas a truly empty field gets the message about a missing name.
        QTest::newRow("trailing comma") << 3 << "LASTNAME," << bad << all;
        QTest::newRow("blanks only") << 3 << "   " << bad << all;
        // One unknown name refuses the whole request: the table is not sorted by the valid one.
        QTest::newRow("one name unknown") << 3 << "lastname, ville" << bad << all;
        QTest::newRow("prompt, valid name") << 0 << "lastname"
                                            << "" << all;
        // Capitals first, missing last; ties keep their order.
        QTest::newRow("sort by title in capitals")
            << 3 << "LASTNAME"
            << "Données Triées affichées avec succes" << QStringList{"2", "6", "5", "1", "3", "4"};
        // Names are matched without regard to case or blanks, so "Last Name" finds lastname. The
        // order equals that of the row above because those who share a last name, 2 with 6 and 1
        // with 3, share the first name as well.
        QTest::newRow("sort by two, typed with blanks")
            << 3 << "Last Name, First Name"
            << "Données Triées affichées avec succes" << QStringList{"2", "6", "5", "1", "3", "4"};
        // Awa gives 1 and 3, Bruno 2 and 6, then Chantal 4 and Désiré 5; the id settles the order
        // inside each pair.
        QTest::newRow("sort by first name then id")
            << 3 << "firstname,custid"
            << "Données Triées affichées avec succes" << QStringList{"1", "3", "2", "6", "4", "5"};
        // Both members of a pair are kept, and they stay in table order: 1, 2, 3, 6 and not 1, 3,
        // 2, 6.
        QTest::newRow("duplicates keep every row in order")
            << 2 << "firstname, lastname"
            << "Données Doublons affichées avec succes" << QStringList{"1", "2", "3", "6"};
        // A column named twice counts once. By first name alone, the pairs are again 1 with 3 and
        // 2 with 6.
        QTest::newRow("duplicates, names repeated")
            << 2 << "FIRSTNAME,firstname"
            << "Données Doublons affichées avec succes" << QStringList{"1", "2", "3", "6"};
        QTest::newRow("show all") << 1 << ""
                                  << "Données affichées avec succes" << all;
        QTest::newRow("remove") << 4 << "custphoto, NUM_BADGE"
                                << "Colonnes retirées avec succes" << all;
    }
    void tools()
    {
        QFETCH(int, tool);
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(QStringList, ids);
        auto s = makeScreen("E6");
        s->ui->actionTableChargerListe->trigger();
        // Copied before the tool runs, to show afterwards that only the removal changes the
        // columns.
        const std::vector<std::string> columns = s->list.TABLEDATAFRAME.columns();
        // The box already stands at 0, and setting the same index emits no change. It is moved to
        // 1 first, and the message from that is wiped by the fresh() below.
        if (tool == 0) {
            s->ui->cbbox_table_setting->setCurrentIndex(1);
        }
        s->ui->TableNomColonneSetting->setText(field);
        fresh();
        s->ui->cbbox_table_setting->setCurrentIndex(tool);
        QCOMPARE(m_prompter->calls.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(m_prompter->last().kind, QStringLiteral("about"));
            QCOMPARE(m_prompter->last().text, message);
        }
        QCOMPARE(column(*s, "custid"), ids);
        QCOMPARE(s->ui->cbbox_table_setting->currentIndex(), tool);
        QCOMPARE(s->list.TABLEDATA.size(), size_t(6)); // the loaded records never change
        if (tool == 4) {
            QCOMPARE(s->list.TABLEDATAFRAME.columnIndex("custphoto"), -1);
            QCOMPARE(s->list.TABLEDATAFRAME.columnIndex("num_badge"), -1);
            QCOMPARE(s->list.TABLEDATAFRAME.columns().size(), columns.size() - 2);
            QCOMPARE(s->ui->table->columnCount(), int(columns.size()) - 2);
        } else {
            QCOMPARE(s->list.TABLEDATAFRAME.columns(), columns);
        }
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : %1 / 6").arg(ids.size()));
        // Choosing the current entry again runs nothing.
        fresh();
        s->ui->cbbox_table_setting->setCurrentIndex(tool);
        QVERIFY(m_prompter->calls.isEmpty());
    }

    // The order ends with 0 because the box starts there, so each step is a real change of index.
    // The field holds a valid name throughout: the missing rows are reported whatever has been
    // typed.
    void toolsWithoutRows()
    {
        auto s = makeScreen("E6");
        s->ui->TableNomColonneSetting->setText(QStringLiteral("lastname"));
        for (int tool : {1, 2, 3, 4, 0}) {
            fresh();
            s->ui->cbbox_table_setting->setCurrentIndex(tool);
            QCOMPARE(m_prompter->last().text, kNoData);
        }
        // A duplicate check that finds none empties the table; only a read brings it back.
        s->ui->actionTableChargerListe->trigger();
        // Every custid is unique, so the check is certain to find no duplicate.
        s->ui->TableNomColonneSetting->setText(QStringLiteral("custid"));
        s->ui->cbbox_table_setting->setCurrentIndex(2);
        QCOMPARE(s->ui->table->rowCount(), 0);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché :  0 / 0 "));
        fresh();
        s->ui->cbbox_table_setting->setCurrentIndex(1);
        QCOMPARE(m_prompter->last().text, kNoData);
        s->ui->actionTableChargerListe->trigger();
        QCOMPARE(s->ui->table->rowCount(), 6);
    }

    void details()
    {
        auto s = makeScreen("E6");
        s->ui->actionTableChargerListe->trigger();
        s->ui->TableNomColonneSetting->setText(QStringLiteral("lastname"));
        s->ui->cbbox_table_setting->setCurrentIndex(3); // Bruno Zongo (2) now first
        fresh();
        // Row 0 after the sort is record 2, not the first one loaded, so the dialog must follow
        // the order shown. The column clicked makes no difference.
        emit s->ui->table->cellDoubleClicked(0, 2);
        QVERIFY(s->info_dialog->isVisible());
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Bruno Zongo"));
        const QString text = s->info_dialog->text_edit->toPlainText();
        // The keys come in record order, in capitals and with underscores as blanks. The empty
        // location is shown as available, and the photo and event keys are left out. Only the
        // start is compared, so text may follow.
        QVERIFY2(text.startsWith(QStringLiteral("CUSTID : 2\n\nFIRSTNAME : Bruno\n\nLASTNAME : Zongo\n\n"
                                                "CUSTTYPE : PARTICIPANT\n\nNUM BADGE : B-2\n\n"
                                                "LOCATION : \U0001F4CD Disponible")),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("CUSTPHOTO")) && !text.contains(QStringLiteral("EVENT")));
        QVERIFY(m_standin.journal().empty()); // no photo: no image at all

        // A header-click sort: the row shown fourth is still its own record.
        emit s->ui->table->cellDoubleClicked(3, 0);
        // The sorted order is 2, 6, 5, 1, 3, 4, so row 3 is record 1. It has a photo, so the photo
        // and then the QR image are fetched, both under the event's folder.
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Awa zongo"));
        QStringList fetched;
        for (const ordered_json &e : m_standin.journal())
            fetched << QString::fromStdString(e["path"].get<std::string>());
        QCOMPARE(fetched,
                 QStringList({"/ressources/useritem/E6/E6-P1.jpg", "/ressources/qrimage/E6/E6-Cust-1.png"}));

        const int idCol = s->list.TABLEDATAFRAME.columnIndex("custid");
        // Sorts the widget alone and leaves the data frame as it was, so row numbers of the two no
        // longer agree.
        s->ui->table->sortItems(idCol, Qt::DescendingOrder);
        emit s->ui->table->cellDoubleClicked(0, 0);
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Bruno Zongo"));
        // The id is the check that counts: looking up row 0 in the data frame would give record 2,
        // whose title is also "Bruno Zongo".
        QVERIFY(s->info_dialog->text_edit->toPlainText().startsWith(QStringLiteral("CUSTID : 6\n\n")));
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(tst_information_screen)
#include "tst_information_screen.moc"
