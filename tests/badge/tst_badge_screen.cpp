#include <QtTest>

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <optional>

#include "badge_view_names.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/context/AppContext.h"
#include "modules/platform/CredentialStore.h"
#include "modules/ui/InfoDialog.h"
#include "screens/BADGE_M/BADGE.h"
#include "ui/screenshot.h"

using nlohmann::ordered_json;

using testsupport::writeJson;

namespace
{

const char kEvent[] = "E26";
// Appears in users.json and in the credential store; paging() then looks for it in the bearer
// header of each list request.
const char kToken[] = "tok-adminplus";
const QString kCustRead = QStringLiteral("/php-rest-api/api/cust_read.php");
// The first entry is a prompt, not a type. As a filter it means every type, and typeFilter()
// expects it to be sent as an empty value.
const QStringList kTypes = {QStringLiteral("-- Sélectionnez TYPE"), QStringLiteral("PARTICIPANT"),
                            QStringLiteral("VIP"), QStringLiteral("INTERVENANT")};
// The number in this report is the size of the page just read, so the first and second pages both
// produce this text.
const QString kLoaded600 = QStringLiteral("RAPPORT\nDonnées Chargées avec succes\n\n Nombre Data: 600");

// Three hand-made participants, then 1,497 generated ones: 1,500 in all.
ordered_json participants()
{
    ordered_json hand = ordered_json::array();
    // This record is loaded first and opened by rowClickAndDetails(). It carries what the details
    // must hide or rewrite: a key in mixed case, coordinates and a token, whose value is searched
    // for in the dialog's text.
    hand.push_back({{"custid", 1},
                    {"EventID", 26},
                    {"event", kEvent},
                    {"firstname", "Zoé"},
                    {"lastname", "Aaron"},
                    {"custtype", "VIP"},
                    {"num_badge", "A-1"},
                    {"custphoto", "E26-P1.jpg"},
                    {"location", "12.3714,-1.5197"},
                    {"Apptoken", "never-shown"}});
    // The empty photo is the case in which opening the details must fetch no image at all.
    hand.push_back({{"custid", 2},
                    {"event", kEvent},
                    {"firstname", "Éric"},
                    {"lastname", "Zongo"},
                    {"custtype", "PARTICIPANT"},
                    {"custphoto", ""}});
    // "PassWord" in mixed case checks that credential columns are recognised whatever their case.
    hand.push_back({{"custid", 3},
                    {"event", kEvent},
                    {"firstname", "Ali"},
                    {"lastname", "Barry"},
                    {"custtype", "INTERVENANT"},
                    {"custphoto", "E26-P3.jpg"},
                    {"PassWord", "x"}});
    hand.push_back({{"generate", 1497},
                    {"event", kEvent},
                    {"seed", 26},
                    {"statuses", "valid"},
                    {"custtypes", {"PARTICIPANT", "VIP", "INTERVENANT"}}});
    return hand;
}

// Keeps the parameters as an ordered list of pairs, so comparing with expectedQuery() also checks
// their order and would show a repeated or extra parameter.
QList<QPair<QString, QString>> queryOf(const ordered_json &entry)
{
    return StandinProcess::pairs(entry["query"]);
}

QList<QPair<QString, QString>> expectedQuery(int nrecord, int page, const QString &custtype, int isvalidated,
                                             int isdeleted)
{
    // All values are text, as they travel in the address. Event and target are the same for each
    // list request of this screen; the caller supplies the rest.
    return {{"event", kEvent},
            {"nrecord", QString::number(nrecord)},
            {"page", QString::number(page)},
            {"custtype", custtype},
            {"isvalidated", QString::number(isvalidated)},
            {"isdeleted", QString::number(isdeleted)},
            {"target", "Desk"}};
}

// Runs a reader script from the source tree and parses what it prints. A timeout after 60 seconds
// or a non-zero exit gives an empty document; the caller then finds no rows, and its row count
// check fails.
QJsonDocument runPython(const QString &script, const QString &arg)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(ZYV_SOURCE_DIR "/tests/badge/") + script, arg});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// A JSON value that is not a string becomes an empty text here, so the reader script has to
// deliver its cells as strings.
QStringList textsOf(const QJsonArray &row)
{
    QStringList out;
    for (const QJsonValue &v : row)
        out << v.toString();
    return out;
}

} // namespace

class tst_badge_screen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Declared before m_standin because that member's initialiser takes this path.
    QTemporaryDir m_data;
    StandinProcess m_standin{StandinProcess::Options{m_data.path(), {}, {}, true}};
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    // Created at the end of initTestCase() and deleted in cleanupTestCase(), so one recorder
    // serves all tests and init() only empties it.
    ScopedRecordingPrompter *m_prompter = nullptr;
    std::optional<testsupport::UserFolders> m_folders;

    // The user is not a super-administrator here. The screen gets the type list but loads no
    // participants by itself.
    std::unique_ptr<BADGE> makeScreen()
    {
        const ordered_json user = {{"id", 1}, {"firstname", "Awa"}, {"lastname", "Ouédraogo"}};
        const ordered_json event = {{"event", kEvent},
                                    {"eventid", 26},
                                    {"eventname", "Salon 2026"},
                                    {"eventlogo", "logo.png"},
                                    {"eventdate", "2026-03-12"},
                                    {"city", "Ouagadougou"},
                                    {"country", "Burkina Faso"},
                                    {"address", "Avenue Kwame Nkrumah"},
                                    {"phone", "+226 25 00 00 00"},
                                    {"email", "contact@salon.test"}};
        const ordered_json param = {{"isSuperAdmin", false}};
        return std::make_unique<BADGE>(user, event, kTypes, param, &AppContext::instance());
    }

    // E26 is written out here and has to stay equal to kEvent, from which the screen takes the
    // folder name.
    QString desktop() const { return QDir(m_home.path()).filePath(QStringLiteral("Desktop/ZYV-File/E26")); }

    // Leaves page 1 loaded, 600 of 1,500 records, and forgets the report and the request of that
    // load, so the next box or journal entry belongs to the test.
    std::unique_ptr<BADGE> loadedScreen()
    {
        auto s = makeScreen();
        s->ui->actionTableChargerListe->trigger();
        m_prompter->clear();
        m_standin.clearJournal();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_data.isValid());
        // Redirects the user folders to the temporary home before any screen exists, because a new
        // screen already creates its resources folder there.
        m_folders.emplace(m_home.path());

        const QString d = m_data.path();
        // The user is given the event by name in "events"; the token is what links the program's
        // requests to this user.
        writeJson(d + "/users.json", ordered_json::array({{{"id", 1},
                                                           {"userid", 101},
                                                           {"username", "adminplus"},
                                                           {"userrole", "ADMINPLUS"},
                                                           {"password", "demo"},
                                                           {"usertoken", kToken},
                                                           {"events", {kEvent}}}}));
        writeJson(d + "/events.json", ordered_json::array({{{"eventid", 26},
                                                            {"event", kEvent},
                                                            {"eventname", "Salon 2026"},
                                                            {"eventlogo", "logo.png"},
                                                            {"ekey", "k"},
                                                            {"ispublic", 1}}}));
        writeJson(d + "/participants.json", participants());
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));

        CredentialStore::setInstance(m_store);
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QString::fromLatin1(kToken)));
        AppContext::instance().set_current_event(ordered_json{{"event", kEvent}});
        m_prompter = new ScopedRecordingPrompter;
    }

    void cleanupTestCase()
    {
        // Ends the recording before the store, the process and the folder redirection are taken
        // away, in the reverse order of their creation.
        delete m_prompter;
        CredentialStore::setInstance(nullptr);
        m_standin.stop();
        m_folders.reset();
    }

    void init()
    {
        // Only boxes and requests are reset between tests. Files stay, so tests that depend on a
        // missing folder remove it themselves.
        m_prompter->clear();
        m_standin.clearJournal();
    }

    void construction()
    {
        // Starts without the event folder, so that finding RESSOURCES below proves the constructor
        // made it.
        QDir(desktop()).removeRecursively();
        auto s = makeScreen();
        QVERIFY(m_standin.journal().empty());
        QVERIFY(m_prompter->calls.isEmpty());
        QVERIFY(s->isMaximized());
        // One view object: the window's own members are the widgets shown.
        QCOMPARE(static_cast<Ui_BADGE *>(s.get()), s->ui);
        // The search covers the whole window, so this also rules out a second table hidden
        // somewhere, and the next check ties the one found to the member.
        QCOMPARE(s->findChildren<TableWithPlaceholder *>().size(), 1);
        QCOMPARE(s->findChild<TableWithPlaceholder *>(QStringLiteral("table")), s->table);

        auto items = [](QComboBox *c) {
            QStringList out;
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
            return out;
        };
        QCOMPARE(items(s->ui->select_custtype), kTypes);
        // The first entry ends with a blank, and the comparison is exact. The order matters as
        // well: statusFilter() picks the entries by index.
        QCOMPARE(items(s->ui->select_statut),
                 QStringList({"-- Sélectionnez STATUT ", "Attente", "Valide", "Brouillon", "Corbeille"}));
        QCOMPARE(items(s->ui->cbbox_table_setting),
                 QStringList({"-- Choisir un element --", "AFFICHER TOUT", "VERIFIER DOUBLONS",
                              "TRIER PAR COLONNES", "RETIRER COLONNE"}));
        QCOMPARE(s->ui->select_custtype->currentIndex(), 0);
        QCOMPARE(s->ui->select_statut->currentIndex(), 0);
        // Stays empty until one of the two format boxes is ticked; formatBoxesAndFreeBadge()
        // covers what fills it.
        QCOMPARE(s->ui->BadgeTemplate->count(), 0);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Nothing"));
        QVERIFY(s->ui->table->placeholderLabel()->isVisible());
        QVERIFY(s->ui->ImprimerTous->isEnabled() && s->ui->BadgeNumToPrint->isEnabled());
        QCOMPARE(s->ui->table->horizontalHeader()->styleSheet(),
                 QStringLiteral("::section{Background-color:rgb(50,50,250); Color:rgb(255,255,255);}"));
        QCOMPARE(s->appname, QStringLiteral("ZYV"));
        QCOMPARE(s->timeout, 30);

        // List state: "Valide" and every type, nothing loaded.
        QCOMPARE(s->list.page, 1);
        // The page size. With 1,500 records it gives pages of 600, 600 and 300, on which the
        // figures in paging() rest.
        QCOMPARE(s->list.nrecord, 600);
        QCOMPARE(s->list.lastrecord, 0);
        QCOMPARE(s->list.allCount, 0LL);
        QVERIFY(s->list.TABLEDATA.empty());
        // Together with cust_isdeleted 0 this is the "Valide" filter, although the status box
        // still shows its prompt.
        QCOMPARE(s->cust_isvalidated, 1);
        QCOMPARE(s->cust_isdeleted, 0);
        QVERIFY(s->cust_custtype.isEmpty());
        // Row and column of the last click as text; two empty texts mean that no cell has been
        // clicked yet.
        QCOMPARE(s->tableCurrentCell, QStringList({QString(), QString()}));
        // The details dialog is built with the screen, hidden, and owned by it as a child, so it
        // goes when the screen goes.
        QVERIFY(s->info_dialog && !s->info_dialog->isVisible() && s->info_dialog->parent() == s.get());

        // Resources folder and the four image pairs.
        const QString resources = QDir(desktop()).filePath(QStringLiteral("RESSOURCES"));
        QVERIFY(QFileInfo(resources).isDir());
        QCOMPARE(s->externeRessourcesDefaut, QDir::toNativeSeparators(resources));
        const QString eventitem = m_standin.url(QStringLiteral("/ressources/eventitem/"));
        // Each member holds two entries: first the local file in native notation, then the address
        // of the same image on the service. Both use the event code in the file name, for example
        // E26-badgeheader.png.
        const QList<QPair<QStringList, QString>> pairs = {{s->imageFooterBadgePath, "-badgefooter.png"},
                                                          {s->imageFooterBadgePath2, "-badgefooter2.png"},
                                                          {s->imageHeaderBadgePath, "-badgeheader.png"},
                                                          {s->imageHeaderBadgePath2, "-badgeheader2.png"}};
        for (const auto &[pair, suffix] : pairs)
            QCOMPARE(pair, QStringList({QDir::toNativeSeparators(resources + "/E26" + suffix),
                                        eventitem + "E26/E26" + suffix}));
        QVERIFY(s->c_PhotoIDDefault.endsWith(QStringLiteral("ressources/images/PhotoID.png")));

        // Every name of the view resolves to its class.
        for (const auto &[name, cls] : badgeViewNames()) {
            // The recursive search also reaches into the details dialog, which may use the same
            // object names. Its widgets, its direct children and objects below its widgets are
            // skipped, so the count covers the screen's own view.
            QList<QObject *> found;
            for (QObject *o : s->findChildren<QObject *>(QString::fromLatin1(name)))
                if (!s->info_dialog->isAncestorOf(qobject_cast<QWidget *>(o)) &&
                    o->parent() != s->info_dialog &&
                    !(o->parent() && s->info_dialog->isAncestorOf(qobject_cast<QWidget *>(o->parent()))))
                    found << o;
            // Zero means a name got lost and two means it is ambiguous; the name is printed in
            // either case.
            QVERIFY2(found.size() == 1, name);
            QVERIFY2(found.first()->inherits(cls), name);
        }
        QCOMPARE(menuOutline(s->ui->menubar->actions()), QString::fromUtf8(expectedBadgeMenus()));

        // Opening again changes nothing in an existing resources folder.
        QFile marker(resources + "/keep.txt");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        auto again = makeScreen();
        QVERIFY(QFileInfo::exists(resources + "/keep.txt"));
        QVERIFY(m_standin.journal().empty());
    }

    void validators_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("DE digits") << "BadgeDE"
                                   << "12"
                                   << "12";
        // Refused characters are dropped one at a time while the rest is kept: "1a-,2 " leaves
        // "12". The comma and the blank are allowed in the list field, but not here.
        QTest::newRow("DE letter dash comma blank") << "BadgeDE"
                                                    << "1a-,2 "
                                                    << "12";
        QTest::newRow("A letters") << "BadgeA"
                                   << "x9y"
                                   << "9";
        QTest::newRow("list") << "BadgeNumToPrint"
                              << "1, 4,7"
                              << "1, 4,7";
        // The dash disappears without separating anything, so "1-3" ends up as the number 13: the
        // list field has no notation for ranges.
        QTest::newRow("list dash letter") << "BadgeNumToPrint"
                                          << "1-3,b5"
                                          << "13,5";
    }
    void validators()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto s = makeScreen();
        auto *edit = s->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // Typing goes through the validator key by key, whereas setText() would put the text in
        // unchecked.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
        // Both ends of the range share one validator object, so a change to it affects both
        // fields.
        QCOMPARE(s->ui->BadgeDE->validator(), s->ui->BadgeA->validator());
    }

    void formatBoxesAndFreeBadge()
    {
        auto s = makeScreen();
        // The first entry of either list is a placeholder. The 4P format offers five templates and
        // the 10P format seven.
        const QStringList t4 = {":::", "Template 1", "Template 2", "Template 3", "Template 4", "Template 5"};
        const QStringList t10 = {":::",        "Template 1", "Template 2", "Template 3",
                                 "Template 4", "Template 5", "Template 6", "Template 7"};
        auto items = [&] {
            QStringList out;
            for (int i = 0; i < s->ui->BadgeTemplate->count(); ++i)
                out << s->ui->BadgeTemplate->itemText(i);
            return out;
        };
        s->ui->BadgeFormat4P->setChecked(true);
        QCOMPARE(items(), t4);
        // Ticking one format unticks the other, and the list is replaced, not extended: eight
        // entries, not fourteen.
        s->ui->BadgeFormat10P->setChecked(true);
        QVERIFY(!s->ui->BadgeFormat4P->isChecked());
        QCOMPARE(items(), t10);
        s->ui->BadgeFormat4P->setChecked(true);
        QVERIFY(!s->ui->BadgeFormat10P->isChecked());
        QCOMPARE(items(), t4);
        // With neither format ticked, the list is emptied, placeholder included.
        s->ui->BadgeFormat4P->setChecked(false);
        QCOMPARE(items(), QStringList());

        s->ui->ImprimerTous->setChecked(true);
        s->ui->BadgeNumToPrint->setText(QStringLiteral("3"));
        s->ui->BadgeDE->setText(QStringLiteral("1"));
        s->ui->BadgeA->setText(QStringLiteral("5"));
        // The free badge withdraws "all" and the number list, both cleared and disabled, but
        // leaves the range fields as typed.
        s->ui->checkboxBadgeLibre->setChecked(true);
        QVERIFY(!s->ui->ImprimerTous->isChecked() && !s->ui->ImprimerTous->isEnabled());
        QVERIFY(s->ui->BadgeNumToPrint->text().isEmpty() && !s->ui->BadgeNumToPrint->isEnabled());
        QCOMPARE(s->ui->BadgeDE->text(), QStringLiteral("1"));
        QCOMPARE(s->ui->BadgeA->text(), QStringLiteral("5"));
        // Unticking makes the two controls usable again; whether their former content returns is
        // not checked.
        s->ui->checkboxBadgeLibre->setChecked(false);
        QVERIFY(s->ui->ImprimerTous->isEnabled() && s->ui->BadgeNumToPrint->isEnabled());

        // Both image buttons answer with the same notice, one box each, and send nothing.
        s->ui->btn_imageHeaderBadge->click();
        s->ui->btn_imageFooterBadge->click();
        QCOMPARE(m_prompter->count("about"), 2);
        QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, Bouton déactivé"));
        QVERIFY(m_standin.journal().empty());
    }

    void statusFilter_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("isdeleted");
        QTest::addColumn<int>("isvalidated");
        // The four statuses are the combinations of two flags, selected by position in the box:
        // "Attente" is 0 and 0, "Corbeille" is 1 and 1. Entry 0 is the prompt and is tried at the
        // end of each run.
        QTest::newRow("Attente") << 1 << 0 << 0;
        QTest::newRow("Valide") << 2 << 0 << 1;
        QTest::newRow("Brouillon") << 3 << 1 << 0;
        QTest::newRow("Corbeille") << 4 << 1 << 1;
    }
    void statusFilter()
    {
        QFETCH(int, entry);
        QFETCH(int, isdeleted);
        QFETCH(int, isvalidated);
        auto s = loadedScreen();
        s->list.page = 3; // a fresh load starts again at page 1
        // Changing the box is enough to trigger the load. Exactly one request must follow, for
        // page 1 despite the 3 set above.
        s->ui->select_statut->setCurrentIndex(entry);
        const ordered_json calls = m_standin.journalFor(kCustRead);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(queryOf(calls[0]), expectedQuery(600, 1, QString(), isvalidated, isdeleted));
        QCOMPARE(s->cust_isdeleted, isdeleted);
        QCOMPARE(s->cust_isvalidated, isvalidated);
        // Every participant of the fixture is valid: other statuses list nobody.
        const bool valid = entry == 2;
        QCOMPARE(m_prompter->last().text,
                 valid ? kLoaded600 : QStringLiteral("RAPPORT\nDésolé, Aucune autre donnée trouvée"));
        QCOMPARE(s->ui->table->rowCount(), valid ? 600 : 0);
        // The empty label has its own spacing, with two blanks before the first zero and one at
        // the end, and its total is 0, not the 1,500 of the earlier load.
        QCOMPARE(s->ui->in_table_now->text(), valid ? QStringLiteral("Total Affiché : 600 / 1500")
                                                    : QStringLiteral("Total Affiché :  0 / 0 "));

        // Back to the prompt: refused, nothing changes.
        m_prompter->clear();
        m_standin.clearJournal();
        const int rows = s->ui->table->rowCount();
        // Going back fires the same change signal as a real choice. The screen answers with a box,
        // and the box stays on the prompt while the table and flags keep the last valid status.
        s->ui->select_statut->setCurrentIndex(0);
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, sélection invalide"));
        QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        QVERIFY(m_standin.journal().empty());
        QCOMPARE(s->ui->table->rowCount(), rows);
        QCOMPARE(s->cust_isdeleted, isdeleted);
        QCOMPARE(s->ui->select_statut->currentIndex(), 0);
    }

    void typeFilter()
    {
        auto s = loadedScreen();
        // One request again, now with the type filled in and the default flags of "Valide".
        s->ui->select_custtype->setCurrentText(QStringLiteral("VIP"));
        ordered_json calls = m_standin.journalFor(kCustRead);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(queryOf(calls[0]), expectedQuery(600, 1, QStringLiteral("VIP"), 1, 0));
        // One hand-made VIP and 499 generated ones, all within a single page of 600.
        QCOMPARE(s->ui->table->rowCount(), 500);
        for (std::size_t r = 0; r < s->list.TABLEDATAFRAME.rowCount(); ++r)
            QCOMPARE(s->list.TABLEDATAFRAME.text(r, "custtype"), std::string("VIP"));

        // The prompt means every type: sent as an empty value, list reloaded.
        m_standin.clearJournal();
        // Unlike the status prompt, this one is a valid choice: it lifts the type filter and
        // reloads.
        s->ui->select_custtype->setCurrentIndex(0);
        calls = m_standin.journalFor(kCustRead);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(queryOf(calls[0]), expectedQuery(600, 1, QString(), 1, 0));
        QCOMPARE(s->ui->table->rowCount(), 600);
        QVERIFY(s->cust_custtype.isEmpty());
    }

    void paging()
    {
        // With nothing loaded, 0 of 0 records count as everything being loaded, so both actions
        // give the "already loaded" text.
        auto s = makeScreen();
        // Nothing loaded yet: both refused, nothing sent.
        s->ui->actionTableChargerPlus->trigger();
        s->ui->actionTableChargerTout->trigger();
        QCOMPARE(m_prompter->count("about"), 2);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Toutes les données ont deja été chargées"));
        QVERIFY(m_standin.journal().empty());

        struct Step {
            QAction *action;
            // "rows" is the total shown after the step, while "lastrecord" is the size of the last
            // page only: 600, 1,200 and 1,500 rows against 600, 600 and 300.
            int page, rows, lastrecord;
            QString report;
        };
        const QList<Step> steps = {
            {s->ui->actionTableChargerListe, 1, 600, 600, kLoaded600},
            {s->ui->actionTableChargerPlus, 2, 1200, 600, kLoaded600},
            {s->ui->actionTableChargerPlus, 3, 1500, 300,
             QStringLiteral("RAPPORT\nDonnées Chargées avec succes\n\n Nombre Data: 300")},
        };
        for (const Step &step : steps) {
            m_prompter->clear();
            m_standin.clearJournal();
            step.action->trigger();
            const ordered_json calls = m_standin.journalFor(kCustRead);
            // Each step sends a single request, so pages already shown are not read again.
            QCOMPARE(calls.size(), size_t(1));
            QCOMPARE(queryOf(calls[0]), expectedQuery(600, step.page, QString(), 1, 0));
            // Header names are compared without regard to case, the token exactly.
            bool bearer = false;
            for (const auto &[k, v] : StandinProcess::pairs(calls[0]["headers"]))
                bearer = bearer || (k.compare("Authorization", Qt::CaseInsensitive) == 0 &&
                                    v == QStringLiteral("Bearer ") + kToken);
            QVERIFY(bearer);
            QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
            QCOMPARE(m_prompter->last().text, step.report);
            QCOMPARE(s->ui->table->rowCount(), step.rows);
            QCOMPARE(s->list.lastrecord, step.lastrecord);
            QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : %1 / 1500").arg(step.rows));
        }
        m_prompter->clear();
        m_standin.clearJournal();
        // All 1,500 records are shown, so the refusal must come without asking the service for a
        // fourth page.
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(m_prompter->last().text, QStringLiteral("Toutes les données ont deja été chargées"));
        QVERIFY(m_standin.journalFor(kCustRead).empty());

        // Clear: empty table, placeholder, "Charger Plus" refused, "Charger Liste" reads page 1.
        s->ui->EffacerTable->click();
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché :  0 / 0 "));
        QCOMPARE(s->ui->table->rowCount(), 0);
        // The columns go too, not only the rows, which leaves the table blank under its
        // placeholder.
        QCOMPARE(s->ui->table->columnCount(), 0);
        QVERIFY(s->ui->table->placeholderLabel()->isVisible());
        QVERIFY(s->list.TABLEDATA.empty());
        s->ui->actionTableChargerPlus->trigger();
        QVERIFY(m_standin.journalFor(kCustRead).empty());
        s->ui->actionTableChargerListe->trigger();
        // The journal has not been cleared since before the button was pressed. A single entry
        // therefore also shows that neither clearing nor the refused "Charger Plus" sent a list
        // request.
        const ordered_json calls = m_standin.journalFor(kCustRead);
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(queryOf(calls[0]), expectedQuery(600, 1, QString(), 1, 0));
    }

    void chargerTout()
    {
        auto s = loadedScreen();
        s->ui->actionTableChargerTout->trigger();
        const ordered_json calls = m_standin.journalFor(kCustRead);
        QCOMPARE(calls.size(), size_t(1));
        // Everything is asked for as one page whose size is the total known from the first load,
        // which is why that load has to come first.
        QCOMPARE(queryOf(calls[0]), expectedQuery(1500, 1, QString(), 1, 0));
        // The larger size is meant for this one request; later loads go back to pages of 600.
        QCOMPARE(s->list.nrecord, 600);
        QCOMPARE(s->ui->table->rowCount(), 1500);
        // The 1,500 records replace the 600 already loaded. Adding them would give 2,100.
        QCOMPARE(s->list.TABLEDATA.size(), size_t(1500));
        QSet<QString> ids;
        for (std::size_t r = 0; r < s->list.TABLEDATAFRAME.rowCount(); ++r)
            ids.insert(QString::fromStdString(s->list.TABLEDATAFRAME.text(r, "custid")));
        // Counts distinct ids, so a record listed twice in place of another would show up although
        // the row count is right.
        QCOMPARE(ids.size(), 1500);
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("RAPPORT\nDonnées Chargées avec succes\n\n Nombre Data: 1500"));
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 1500 / 1500"));

        // Credential keys never become columns, whatever their case; the
        // records keep them.
        for (const std::string &c : s->list.TABLEDATAFRAME.columns()) {
            // Lowered first, because the fixture has "Apptoken" and "PassWord" in mixed case, and
            // the comparison is with lower-case names.
            const QString lower = QString::fromStdString(c).toLower();
            QVERIFY2(lower != "password" && lower != "usertoken" && lower != "apptoken", c.c_str());
        }
        for (int c = 0; c < s->ui->table->columnCount(); ++c)
            QVERIFY(!s->ui->table->horizontalHeaderItem(c)->text().contains(QStringLiteral("TOKEN")));
        // Record 0 is the hand-made one with the token. The filter works on the data frame's
        // columns and leaves the raw records whole.
        QVERIFY(s->list.TABLEDATA[0].contains("Apptoken"));
    }

    void offline()
    {
        auto s = loadedScreen();
        const QByteArray probe = qgetenv("ZYV_PROBE_URL");
        qputenv("ZYV_PROBE_URL", "http://127.0.0.1:9/");
        s->ui->actionTableChargerListe->trigger();
        // Put back before the first check, because a failing check leaves the function at once and
        // the following tests would then run offline.
        qputenv("ZYV_PROBE_URL", probe);
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QCOMPARE(m_prompter->last().text,
                 QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible"));
        QVERIFY(m_standin.journalFor(kCustRead).empty());
        // The 600 rows loaded before are gone: the list is emptied even though the reload itself
        // is refused.
        QCOMPARE(s->ui->table->rowCount(), 0);
    }

    void rowClickAndDetails()
    {
        auto s = loadedScreen();
        QTableWidget *t = s->ui->table;
        // Rows count from 0 and the list field from 1, so row 2 is written as "3"; the remembered
        // cell keeps the raw row and column.
        s->f_table_cellClicked(2, 4);
        QCOMPARE(s->ui->BadgeNumToPrint->text(), QStringLiteral("3"));
        QCOMPARE(s->tableCurrentCell, QStringList({"2", "4"}));

        // Record 0: photo, location, a hidden key in capitals, a credential.
        emit t->cellDoubleClicked(0, 1);
        QVERIFY(s->info_dialog->isVisible());
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Zoé Aaron"));
        const QString text = s->info_dialog->text_edit->toPlainText();
        // Labels are the keys in capitals with underscores as blanks, so num_badge reads NUM
        // BADGE. A location is only reported as available, without its coordinates.
        QVERIFY2(text.startsWith(
                     QStringLiteral("CUSTID : 1\n\nFIRSTNAME : Zoé\n\nLASTNAME : Aaron\n\n"
                                    "CUSTTYPE : VIP\n\nNUM BADGE : A-1\n\nLOCATION : \U0001F4CD Disponible")),
                 qPrintable(text));
        // Covers names and values alike: the hidden keys, the raw coordinates and the token's
        // content must all be missing from the text.
        for (const char *hidden : {"EVENTID", "EVENT :", "CUSTPHOTO", "APPTOKEN", "12.3714", "never-shown"})
            QVERIFY2(!text.contains(QLatin1String(hidden)), hidden);
        QStringList fetched;
        for (const ordered_json &e : m_standin.journal())
            fetched << QString::fromStdString(e["path"].get<std::string>());
        // Opening the details fetches the photo first, then the participant's QR image; the order
        // is part of the check.
        QCOMPARE(fetched, QStringList({"/ressources/useritem/E26/E26-P1.jpg",
                                       "/ressources/qrimage/E26/E26-Cust-1.png"}));

        // Record 1 has an empty photo: no image at all.
        m_standin.clearJournal();
        emit t->cellDoubleClicked(1, 0);
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Éric Zongo"));
        // The QR image is skipped together with the missing photo, so the journal stays empty.
        QVERIFY(m_standin.journal().empty());

        // After a header-click sort, the shown row still opens its own record.
        const int lastnameCol = s->list.TABLEDATAFRAME.columnIndex("lastname");
        const int firstnameCol = s->list.TABLEDATAFRAME.columnIndex("firstname");
        QVERIFY(lastnameCol >= 0 && firstnameCol >= 0);
        t->sortItems(lastnameCol, Qt::DescendingOrder);
        // The first row, one further down and the last of 600. The dialog's title is compared with
        // the names shown in the same row, so a lookup by row number in the unsorted records would
        // fail.
        for (int row : {0, 7, 599}) {
            emit t->cellDoubleClicked(row, 0);
            QCOMPARE(s->info_dialog->title_label->text(), t->item(row, firstnameCol)->text() +
                                                              QLatin1Char(' ') +
                                                              t->item(row, lastnameCol)->text());
        }
        // Aaron was first as loaded. This confirms that the sort moved the rows and that the loop
        // above tested a changed order.
        QVERIFY(t->item(0, lastnameCol)->text() != QStringLiteral("Aaron"));
        s->info_dialog->hide();
    }

    void tableTools()
    {
        auto empty = makeScreen();
        // Entry 1 would show everything, but without data the box only answers with a notice.
        empty->ui->cbbox_table_setting->setCurrentIndex(1);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, Pas de données disponible"));

        auto s = loadedScreen();
        // Column names are matched without regard to case or surrounding blanks: " Email , CITY"
        // removes email and city.
        s->ui->TableNomColonneSetting->setText(QStringLiteral(" Email , CITY"));
        // Picks "RETIRER COLONNE", which reads the names from the text field, so the field has to
        // be filled before the box is changed.
        s->ui->cbbox_table_setting->setCurrentIndex(4);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Données Triées affichées avec succes"));
        QVERIFY(!s->list.TABLEDATAFRAME.hasColumn("email") && !s->list.TABLEDATAFRAME.hasColumn("city"));
        QCOMPARE(s->ui->table->columnCount(), int(s->list.TABLEDATAFRAME.columnCount()));
        // The comma at the end leaves an empty second name, which makes the whole request invalid
        // although custid exists.
        s->ui->TableNomColonneSetting->setText(QStringLiteral("custid,"));
        s->ui->cbbox_table_setting->setCurrentIndex(3);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, un nom de colonne donné est invalide"));
        // "AFFICHER TOUT" brings back the removed columns, so removal affects the shown data frame
        // and not the loaded records.
        s->ui->cbbox_table_setting->setCurrentIndex(1);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Données affichées avec succes"));
        QVERIFY(s->list.TABLEDATAFRAME.hasColumn("email"));
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 600 / 1500"));
        QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
    }

    void exports()
    {
        const QString folder = QDir(desktop()).filePath(QStringLiteral("BADGE/LISTE"));
        // The file names asserted below depend on which files already exist, so the folder has to
        // start empty.
        QDir(folder).removeRecursively();

        auto empty = makeScreen();
        for (QAction *a : {empty->ui->actionTableImprimerCSV, empty->ui->actionTableImprimerEXCEL,
                           empty->ui->actionTableImprimerPDF}) {
            m_prompter->clear();
            a->trigger();
            QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, Aucune donnée disponible à imprimer"));
            QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        }
        // A refused export must not leave a file behind, not even an empty one.
        QVERIFY(QDir(folder).isEmpty());

        auto s = loadedScreen();
        s->ui->TableNomColonneSetting->setText(QStringLiteral("matricule"));
        s->ui->cbbox_table_setting->setCurrentIndex(4); // exports write the shown table
        // Taken after the column was removed; the same list supplies the expected header and the
        // order of the cells in the files.
        const std::vector<std::string> columns = s->list.TABLEDATAFRAME.columns();

        // A taken name gets a number, counted separately for each kind of file: the third CSV is
        // -2 although an Excel file was written in between. The first names have two blanks after
        // E26, the numbered ones a single blank, and the PDF number follows without a dash.
        const QList<QPair<QAction *, QString>> runs = {
            {s->ui->actionTableImprimerCSV, "E26  Liste.csv"},
            {s->ui->actionTableImprimerCSV, "E26 Liste-1.csv"},
            {s->ui->actionTableImprimerEXCEL, "E26  Liste.xlsx"},
            {s->ui->actionTableImprimerCSV, "E26 Liste-2.csv"},
            {s->ui->actionTableImprimerPDF, "E26  Liste Simple.pdf"},
            {s->ui->actionTableImprimerPDF, "E26 Liste Simple1.pdf"},
        };
        for (const auto &[action, name] : runs) {
            m_prompter->clear();
            action->trigger();
            // The last box's text is printed with the name, so an export that failed shows its own
            // reason.
            QVERIFY2(QFileInfo::exists(QDir(folder).filePath(name)),
                     qPrintable(name + " " + m_prompter->last().text));
            QCOMPARE(m_prompter->last().text, QStringLiteral("Félicitations ... Liste imprimée avec succes"));
            QCOMPARE(m_prompter->last().title,
                     name.endsWith(".pdf") ? QStringLiteral("ZYVSCHOOLing") : QStringLiteral("ZYV"));
        }

        // Read back, apart from the program.
        QStringList header;
        for (const std::string &c : columns)
            header << QString::fromStdString(c);
        QVERIFY(!header.contains("matricule") && !header.contains("password"));
        for (const QString &name : {QStringLiteral("E26  Liste.csv"), QStringLiteral("E26  Liste.xlsx")}) {
            const QJsonObject file =
                runPython(QStringLiteral("read_list.py"), QDir(folder).filePath(name)).object();
            const QJsonArray rows = file["rows"].toArray();
            // One header row and the 600 participants shown, not all 1,500.
            QCOMPARE(rows.size(), 601);
            QCOMPARE(textsOf(rows[0].toArray()), header);
            // The first three rows, one further on and the last. The header takes row 0 of the
            // file, so record 599 is read from row 600.
            for (int r : {0, 1, 2, 17, 599}) {
                QStringList expected;
                for (const std::string &c : columns)
                    expected << QString::fromStdString(s->list.TABLEDATAFRAME.text(std::size_t(r), c));
                QStringList got = textsOf(rows[r + 1].toArray());
                // A row read back may be shorter when its last cells are empty; it is filled up
                // with empty texts so that only real differences count.
                while (got.size() < expected.size())
                    got << QString();
                QCOMPARE(got, expected);
            }
            if (name.endsWith(".csv")) {
                // The CSV must start without a byte order mark and end its lines with CR LF.
                QVERIFY(!file["bom"].toBool());
                QVERIFY(file["crlf"].toBool());
            } else {
                QCOMPARE(file["sheets"].toArray().first().toString(), QStringLiteral("Sheet1"));
            }
        }
        QProcess pdftotext;
        // The dash as output name makes pdftotext write to standard output, so no text file is
        // left in the export folder.
        pdftotext.start(
            QStringLiteral("pdftotext"),
            {QDir(folder).filePath(QStringLiteral("E26  Liste Simple.pdf")), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString pdfText = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The PDF is only checked for two known last names; its layout is not compared.
        QVERIFY(pdfText.contains(QStringLiteral("Aaron")));
        QVERIFY(pdfText.contains(QStringLiteral("Zongo")));
    }

    void homeMenu()
    {
        const QString folder = QDir(desktop()).filePath(QStringLiteral("BADGE"));
        QDir(folder).removeRecursively();
        auto s = makeScreen();
        // No answer is waiting in the prompter, so the file dialog counts as cancelled: the folder
        // is made and the dialog asked for, but nothing is opened.
        s->ui->actionOuvrir->trigger();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(m_prompter->kinds(), QStringList({"openFileName"}));
        QCOMPARE(m_prompter->last().title, QStringLiteral("OUVRIR FICHIER"));
        // For a file dialog the recorded text is the path it starts from. Separators are
        // normalised before comparing, since the program may use the native ones.
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(m_prompter->last().text)), folder);
        QVERIFY(m_prompter->openedUrls.isEmpty());

        const QString file = QDir(folder).filePath(QStringLiteral("a.pdf"));
        // The queued answer plays the user's choice. The file is not created by this test; only
        // the address handed over for opening is compared.
        m_prompter->fileAnswers.enqueue(file);
        s->ui->actionOuvrir->trigger();
        QCOMPARE(m_prompter->openedUrls, QList<QUrl>({QUrl::fromLocalFile(file)}));

        QVERIFY(s->isVisible());
        s->ui->actionQuitter->trigger();
        QVERIFY(!s->isVisible());
        // Quitting closes the window directly, without a question to confirm.
        QCOMPARE(m_prompter->count("question"), 0);
    }

    // The screen as the user sees it with the first 600 participants.
    void screenshot()
    {
        auto s = loadedScreen();
        // The screen opens maximised, so it is returned to its normal state before the fixed size
        // is set.
        s->showNormal();
        s->resize(1500, 860);
        // Lets the pending resize and layout events run, so the picture shows the final size.
        QCoreApplication::processEvents();
        const QString path = saveScreenshot(s.get(), QStringLiteral("badge_screen"));
        QVERIFY(!path.isEmpty());
        qInfo("screenshot: %s", qPrintable(path));
    }
};

QTEST_MAIN(tst_badge_screen)
#include "tst_badge_screen.moc"
