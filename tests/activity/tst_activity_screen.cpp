#include <QtTest>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <optional>

#include "badge/badge_view_names.h" // menuOutline
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/context/AppContext.h"
#include "modules/net/HttpClient.h"
#include "modules/platform/CredentialStore.h"
#include "modules/ui/InfoDialog.h"
#include "screens/ACTIVITE_M/ACTIVITE.h"
#include "ui/screenshot.h"

using nlohmann::ordered_json;

namespace
{

const char kEvent[] = "EVT7";
const char kToken[] = "tok-supervisor";
const QString kRead = QStringLiteral("/php-rest-api/api/activity_read.php");
// Entry 0 is the prompt, which the screen sends as an empty filter, so the generated scans use
// entries 1 to 4. The same list fills the combo box, hence its expected count of 5.
const QStringList kGates = {"-- Sélectionnez GATE", "Entrée principale", "Salle A", "Salle B", "Restaurant"};
// The last option contains a comma on purpose of the filter checks: it has to travel as one value
// and match as a whole.
const QStringList kOptions = {"-- Sélectionnez OPTION1", "Atelier IA", "Atelier Énergie",
                              "Atelier Santé, nutrition"};
const QString kAllLoaded = QStringLiteral("Toutes les données ont deja été chargées");
const QString kNoConnection =
    QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible");

// Builds the success report for n records. The comparison is exact, so the accents, the blank
// lines and the space before "Nombre" must match what the screen writes, character for character.
QString loaded(int n)
{
    return QStringLiteral("RAPPORT\n\nDonnées Chargées avec succes\n\n Nombre Data: %1").arg(n);
}

// 120 scans of EVT7, most recent first. Scan i: gate i % 4, option-1 i % 3;
// the first 100 repeat 40 participants, the last 20 are alone; scan 0 has a
// photo, a location and a hidden key in capitals, scan 3 a photo and no
// participant id, scan 5 a user token.
std::vector<ordered_json> scans()
{
    // The position of a scan in this vector is also its id minus 5000, a link that scanById relies
    // on. Inserting or reordering entries among the first 120 would break that lookup and many
    // literal counts below.
    std::vector<ordered_json> out;
    for (int i = 0; i < 120; ++i) {
        ordered_json r = ordered_json::object();
        r["activityid"] = 5000 + i;
        r["event"] = kEvent;
        // Capitals and lower case mixed, so that hiding this field in the details dialog has to
        // work whatever the case of its name.
        if (i == 0)
            r["EventId"] = 7;
        // For scan 3 the key is left out altogether, not set to null. Elsewhere i % 40 makes scans
        // 0, 40 and 80 share participant 1, while scan 100 gets the unique id 1100.
        if (i != 3)
            r["custid"] = i < 100 ? 1 + i % 40 : 1000 + i;
        r["firstname"] = "Prénom" + std::to_string(i);
        r["lastname"] = "Nom" + std::to_string(i);
        r["email"] = "p" + std::to_string(i) + "@exemple.org";
        r["country"] = "Burkina Faso";
        r["city"] = "Ouagadougou";
        r["custtype"] = i % 2 ? "VIP" : "PARTICIPANT";
        r["custphoto"] = i == 0 ? "P1.jpg" : i == 3 ? "P3.jpg" : "";
        // The 1 + skips the prompt at index 0. Scan 8, for example, gets kGates[1] "Entrée
        // principale" and kOptions[3] "Atelier Santé, nutrition".
        r["gate"] = kGates[1 + i % 4].toStdString();
        r["option1"] = kOptions[1 + i % 3].toStdString();
        char date[32];
        // Times fall strictly as i grows, so load order and descending date agree. Scan 0 is
        // 2025-11-22 18:59, scan 5 is 18:14, scan 6 is 17:59, scan 59 is 09:14, and scan 60 starts
        // again at 18:59 on the 21st.
        std::snprintf(date, sizeof date, "2025-11-%02d %02d:%02d:00", 22 - i / 60, 18 - (i % 60) / 6,
                      59 - (i % 6) * 9);
        r["date_scan"] = date;
        r["scanby"] = "agent";
        // Scans 1 and 2 carry the two forms of a missing position, an empty string and an empty
        // object. From scan 3 on the last digit of i ends the longitude, so scan 42 has -1.52,
        // which lets a test tell which scan's map was opened.
        r["location"] = i == 0   ? R"({"latitude": 5.35, "longitude": -4.02})"
                        : i == 1 ? ""
                        : i == 2 ? "{}"
                                 : R"({"latitude": 12.37, "longitude": -1.5)" + std::to_string(i % 10) + "}";
        r["isdeleted"] = 0;
        // The value is a marker that can be searched for: scan 5 lies in the first page of 50, so
        // finding it in the dialog or an export would show that the token column got through.
        if (i == 5)
            r["usertoken"] = "tok-of-scan-5";
        out.push_back(r);
    }
    // EVT8: the location column under another case.
    for (int i = 0; i < 2; ++i)
        out.push_back({{"activityid", 9000 + i},
                       {"event", "EVT8"},
                       {"custid", 1},
                       {"firstname", "A"},
                       {"lastname", "B"},
                       {"Location", R"({"latitude": 1.5, "longitude": 2})"},
                       {"date_scan", "2025-01-01 10:00:00"}});
    return out;
}

// QVERIFY returns from this helper alone when the file can't be opened; the caller carries on with
// the test already marked as failed. The dump is UTF-8, as the accented names need.
void writeJson(const QString &path, const ordered_json &value)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(value.dump(2)));
}

// Gives the exact list of fields a read by the screen must send. The comparison covers the order
// too, and an unset filter is expected as a field with an empty value, not as a missing field.
QList<QPair<QString, QString>> query(int nrecord, int page, const QString &gate = QString(),
                                     const QString &option1 = QString())
{
    return {{"event", kEvent},
            {"option1", option1},
            {"gate", gate},
            {"nrecord", QString::number(nrecord)},
            {"page", QString::number(page)},
            {"isdeleted", "0"},
            {"target", "Desk"}};
}

// Records whether the wait cursor was still set when each box came.
class CursorPrompter : public ScopedRecordingPrompter
{
public:
    // Has one entry per message box, in the order they came. Tests empty it separately from the
    // recorded calls.
    QList<bool> waitCursorAtBox;
    void message(QWidget *parent, Kind kind, const QString &title, const QString &text) override
    {
        // QApplication::overrideCursor returns null when no override is active. The sample is
        // taken before handing on to the base class, which records the box for the other checks.
        waitCursorAtBox << (QApplication::overrideCursor() != nullptr);
        RecordingPrompter::message(parent, kind, title, text);
    }
};

// Pairs each object name with the class it must inherit. view() looks these up by string, so
// renaming a widget or changing its type in the form fails there. The names matter beyond the code
// because the style sheet selects by them, as with QPushButton#EffacerTable.
QList<QPair<const char *, const char *>> viewNames()
{
    return {{"central_widget", "QWidget"},
            {"main_layout", "QVBoxLayout"},
            {"top_bar_widget", "QWidget"},
            {"top_bar_layout", "QHBoxLayout"},
            {"search_bar_frame", "QFrame"},
            {"search_bar_layout", "QHBoxLayout"},
            {"search_table", "QLineEdit"},
            {"btn_search_table", "QPushButton"},
            {"body_widget", "QWidget"},
            {"body_layout", "QHBoxLayout"},
            {"left_panel", "QWidget"},
            {"left_panel_layout", "QVBoxLayout"},
            {"groupBox_4", "QGroupBox"},
            {"SelectionDE", "QLineEdit"},
            {"SelectionnerTous", "QCheckBox"},
            {"SelectionA", "QLineEdit"},
            {"SelectionNum", "QLineEdit"},
            {"label_4", "QLabel"},
            {"label_7", "QLabel"},
            {"label_5", "QLabel"},
            {"label_9", "QLabel"},
            {"groupBox_3", "QGroupBox"},
            {"right_panel", "QWidget"},
            {"right_panel_layout", "QVBoxLayout"},
            {"toolbar_widget", "QWidget"},
            {"toolbar_layout", "QVBoxLayout"},
            {"groupBox_2", "QGroupBox"},
            {"select_gate", "QComboBox"},
            {"select_option1", "QComboBox"},
            {"groupBox", "QGroupBox"},
            {"TableNomColonneSetting", "QLineEdit"},
            {"cbbox_table_setting", "QComboBox"},
            {"table", "TableWithPlaceholder"},
            {"table_footer_widget", "QWidget"},
            {"table_footer_layout", "QHBoxLayout"},
            {"in_table_now", "QLabel"},
            {"EffacerTable", "QPushButton"},
            {"menubar", "QMenuBar"},
            {"menuHome", "QMenu"},
            {"menuElement", "QMenu"},
            {"menuSuppression", "QMenu"},
            {"menuTableau", "QMenu"},
            {"menuImprimer", "QMenu"},
            {"actionOuvrir", "QAction"},
            {"actionQuitter", "QAction"},
            {"actionSupprimerSujet", "QAction"},
            {"actionSupprimerInfo", "QAction"},
            {"actionTableChargerListe", "QAction"},
            {"actionTableChargerPlus", "QAction"},
            {"actionTableChargerTout", "QAction"},
            {"actionTableImprimerPDF", "QAction"},
            {"actionTableImprimerEXCEL", "QAction"},
            {"actionTableImprimerCSV", "QAction"},
            {"statusbar", "QStatusBar"}};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each one and
// before each data row. The service process, the credential store and the temporary folders live
// for the whole run, while each test builds its own screen.
class tst_activity_screen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Has to stay declared before m_standin, whose initialiser reads this path. Members are built
    // in declaration order, so swapping the two would read a folder that does not exist yet.
    QTemporaryDir m_data;
    StandinProcess m_standin{StandinProcess::Options{m_data.path(), {}, {}, true}};
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    // Owned by the fixture: created at the end of initTestCase and deleted first in
    // cleanupTestCase.
    CursorPrompter *m_prompter = nullptr;
    // Optional so that the redirected folders can be set up once m_home is known to be valid, and
    // released explicitly before that directory is destroyed.
    std::optional<testsupport::UserFolders> m_folders;
    // The same records the service is given, kept in memory so that expectations can be worked out
    // independently of the screen.
    std::vector<ordered_json> m_scans = scans();

    // Builds a fresh screen without loading anything. The argument changes only the event code,
    // which selects the scans; the rest of the record stays that of event 7. The caller owns the
    // result, and the window goes away with it at the end of the test.
    std::unique_ptr<ACTIVITE> makeScreen(const char *event = kEvent)
    {
        const ordered_json user = {{"id", 3}, {"firstname", "Awa"}, {"lastname", "Ouédraogo"}};
        const ordered_json eventRecord = {{"event", event},
                                          {"eventid", 7},
                                          {"eventname", "Forum 7"},
                                          {"eventlogo", "logo.png"},
                                          {"city", "Ouagadougou"},
                                          {"country", "Burkina Faso"},
                                          {"address", "Avenue 7"},
                                          {"phone", "+226 25 00 00 07"},
                                          {"email", "forum7@exemple.org"}};
        return std::make_unique<ACTIVITE>(user, eventRecord, QStringList{"-- Sélectionnez TYPE"}, kGates,
                                          kOptions, ordered_json::object(), &AppContext::instance());
    }

    // Returns a screen showing the first 50 scans, or the 120 of them when asked. "Charger Tout"
    // comes after "Charger Liste" because it is refused while nothing is loaded.
    std::unique_ptr<ACTIVITE> loadedScreen(bool all = false)
    {
        auto s = makeScreen();
        s->ui->actionTableChargerListe->trigger();
        if (all)
            s->ui->actionTableChargerTout->trigger();
        // The traces of the loading itself are wiped, so that a later count or "last" entry refers
        // only to what the test does next.
        m_prompter->clear();
        m_prompter->waitCursorAtBox.clear();
        m_standin.clearJournal();
        return s;
    }

    // Gives the fields of the latest read request. When nothing was sent it returns an empty list,
    // since back() on an empty array is undefined; comparing that with query() then fails cleanly.
    QList<QPair<QString, QString>> lastQuery() const
    {
        const ordered_json calls = m_standin.journalFor(kRead);
        return calls.empty() ? QList<QPair<QString, QString>>()
                             : StandinProcess::pairs(calls.back()["query"]);
    }

    // Where the screen's files are expected, per event code, under the temporary home and not the
    // real one.
    QString desktop() const { return QDir(m_home.path()).filePath(QStringLiteral("Desktop/ZYV-File/EVT7")); }

    // Row of the widget -> the activityid it shows.
    static QString shownId(const ACTIVITE &s, int row)
    {
        return s.ui->table->item(row, s.list.TABLEDATAFRAME.columnIndex("activityid"))->text();
    }
    // Turns an id back into its scan: "5049" gives m_scans[49]. Valid for 5000 to 5119; the EVT8
    // ids from 9000 do not fit this rule.
    const ordered_json &scanById(const QString &id) const { return m_scans[std::size_t(id.toInt() - 5000)]; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_data.isValid());
        // The redirection comes before any screen is built, so that exports go into the temporary
        // home.
        m_folders.emplace(m_home.path());
        const QString d = m_data.path();
        // The first user may see both events and supplies the token the screen uses. The second
        // has a valid token but only event ZZZ, which is what separates a 403 from a 401 in
        // standinEndpoint.
        writeJson(d + "/users.json", ordered_json::array({{{"id", 3},
                                                           {"userid", 103},
                                                           {"username", "superviseur"},
                                                           {"userrole", "SUPERVISOR"},
                                                           {"password", "demo"},
                                                           {"usertoken", kToken},
                                                           {"events", {kEvent, "EVT8"}}},
                                                          {{"id", 4},
                                                           {"userid", 104},
                                                           {"username", "ailleurs"},
                                                           {"userrole", "SUPERVISOR"},
                                                           {"password", "demo"},
                                                           {"usertoken", "tok-elsewhere"},
                                                           {"events", {"ZZZ"}}}}));
        writeJson(d + "/events.json",
                  ordered_json::array({{{"eventid", 7},
                                        {"event", kEvent},
                                        {"eventname", "Forum 7"},
                                        {"eventlogo", "logo.png"},
                                        {"ekey", "k"},
                                        {"ispublic", 1}},
                                       {{"eventid", 8}, {"event", "EVT8"}, {"ekey", "k8"}}}));
        // The scans of both events go into the same file, so the service has to filter by event
        // for a count of 120 or 2 to come out.
        ordered_json list = ordered_json::array();
        for (const auto &r : m_scans)
            list.push_back(r);
        writeJson(d + "/activity.json", list);
        // The data files have to be written by now. Should the process fail to start, its own
        // error text becomes the failure message.
        QVERIFY2(m_standin.start(), qPrintable(m_standin.errorString()));

        CredentialStore::setInstance(m_store);
        // The requests of the screen are expected to carry this stored token as their bearer;
        // paging() compares the header with it.
        QVERIFY(
            m_store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"), QString::fromLatin1(kToken)));
        AppContext::instance().set_current_event(ordered_json{{"event", kEvent}});
        m_prompter = new CursorPrompter;
    }

    void cleanupTestCase()
    {
        delete m_prompter;
        // The store is taken out of its global place again before the fixture and its own
        // reference go away.
        CredentialStore::setInstance(nullptr);
        m_standin.stop();
        m_folders.reset();
    }

    void init()
    {
        // Scripts are cleared too, because an answer prepared by a test that stopped early would
        // otherwise be served to the next one.
        m_prompter->clear();
        m_prompter->waitCursorAtBox.clear();
        m_standin.clearJournal();
        m_standin.clearScripts();
    }

    void view()
    {
        auto s = makeScreen();
        for (const auto &[name, cls] : viewNames()) {
            // The info dialog is a child of the screen, so findChildren reaches inside it as well.
            // Its widgets are dropped by the ancestor test. Layouts and actions are not widgets,
            // so the cast gives null for them and the parent comparison handles those directly
            // under the dialog.
            QList<QObject *> found;
            for (QObject *o : s->findChildren<QObject *>(QString::fromLatin1(name)))
                if (!s->info_dialog->isAncestorOf(qobject_cast<QWidget *>(o)) &&
                    o->parent() != s->info_dialog)
                    found << o;
            // Exactly one match is wanted: zero means the name is gone, two would make a lookup by
            // name ambiguous.
            QVERIFY2(found.size() == 1, name);
            QVERIFY2(found.first()->inherits(cls), name);
        }
        QCOMPARE(s->objectName(), QStringLiteral("ACTIVITE"));
        // The outline fixes the order and nesting of the menus in one string. The empty brackets
        // after "Suppression" mean that this menu is there but offers nothing.
        QCOMPARE(menuOutline(s->ui->menubar->actions()),
                 QStringLiteral("Home[Ouvrir,Quitter],Element[Suppression[]],Tableau[Charger Liste,Charger "
                                "Plus,Charger Tout,Imprimer[PDF,EXCEL,CSV]]"));
        QCOMPARE(s->ui->menuTableau->actions().last()->menu(), s->ui->menuImprimer);
        // Ten is also the number of QAction entries in viewNames(). The loop then checks that each
        // name in the map leads to an existing action with an icon.
        QCOMPARE(Ui_ACTIVITE::icones_par_action.size(), std::size_t(10));
        for (const auto &[name, icon] : Ui_ACTIVITE::icones_par_action) {
            auto *a = s->findChild<QAction *>(QString::fromLatin1(name));
            QVERIFY2(a && !a->icon().isNull(), name);
        }
        // The action exists with its text but is attached to no widget, in keeping with the empty
        // "Suppression" menu in the outline.
        QCOMPARE(s->ui->actionSupprimerSujet->text(), QStringLiteral("Sujet"));
        QVERIFY(s->ui->actionSupprimerSujet->associatedWidgets().isEmpty() ||
                s->ui->actionSupprimerSujet->associatedWidgets() == QList<QWidget *>{});
        QCOMPARE(
            s->ui->table->placeholderLabel()->text(),
            QStringLiteral("Aucune donnée chargée.\n\nUtilisez le menu \"Tableau\" pour charger une liste."));
        QCOMPARE(s->ui->label_7->text(),
                 QStringLiteral("Liste Numeros ( ligne  du tableau), séparés par des virgules"));
        QVERIFY(s->styleSheet().contains(QStringLiteral("QPushButton#EffacerTable::pressed")));

        // The constructor leaves the window maximized, so it has to go back to normal before a
        // chosen size can apply.
        s->showNormal();
        // "::pressed" of the sheet paints the pressed button as ":pressed" would.
        s->resize(1120, 600);
        // Lets the layout settle; the size of the button is copied to the reference just below.
        QCoreApplication::processEvents();
        // A second button is painted from a minimal sheet that uses the ordinary ":pressed"
        // spelling. With the same object name, text, font and size, the two pictures can be
        // compared pixel by pixel.
        QWidget reference;
        reference.setStyleSheet(QStringLiteral(
            "QPushButton#EffacerTable { color: rgb(255, 255, 255); background-color: rgb(255, 0, 0); }\n"
            "QPushButton#EffacerTable:pressed { background-color: rgb(200, 0,250); }\n"));
        auto *button = new QPushButton(QStringLiteral("X"), &reference);
        button->setObjectName(QStringLiteral("EffacerTable"));
        button->setFont(s->ui->EffacerTable->font());
        button->setFixedSize(s->ui->EffacerTable->size());
        reference.show();
        // setDown changes the look without emitting pressed or clicked, so taking the picture does
        // not clear the table. The fixed image format keeps a difference in pixel layout from
        // counting as a difference in colour.
        auto shot = [](QPushButton *b, bool down) {
            b->setDown(down);
            const QImage image = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
            b->setDown(false);
            return image;
        };
        QCOMPARE(shot(s->ui->EffacerTable, true), shot(button, true));
        QCOMPARE(shot(s->ui->EffacerTable, false), shot(button, false));
        // Guards the two comparisons above: if the pressed and released pictures were equal, they
        // would prove nothing about the pressed rule.
        QVERIFY(shot(button, true) != shot(button, false));
        // From the smallest to the largest window the two group boxes and the top bar keep their
        // size, while the left panel may vary between 380 and 500 pixels.
        for (const QSize size : {QSize(1120, 600), QSize(1500, 900), QSize(1900, 1200)}) {
            s->resize(size);
            QCoreApplication::processEvents();
            QCOMPARE(s->ui->groupBox_4->size(), QSize(361, 121));
            QCOMPARE(s->ui->groupBox_3->size(), QSize(361, 331));
            QCOMPARE(s->ui->top_bar_widget->height(), 60);
            QVERIFY(s->ui->left_panel->width() >= 380 && s->ui->left_panel->width() <= 500);
        }
    }

    void construction()
    {
        auto s = makeScreen();
        // Opening the screen must neither contact the service nor bring up a box; reading starts
        // with a menu action or a filter.
        QVERIFY(m_standin.journal().empty());
        QVERIFY(m_prompter->calls.isEmpty());
        QVERIFY(s->isMaximized());
        QCOMPARE(s->windowTitle(), QStringLiteral("ACTIVITE"));
        QCOMPARE(s->ui->select_gate->currentText(), kGates.first());
        QCOMPARE(s->ui->select_option1->currentText(), kOptions.first());
        // Equal counts show that the prompt comes from the list passed in and that the screen adds
        // none of its own.
        QCOMPARE(s->ui->select_gate->count(), kGates.size());
        QCOMPARE(s->ui->cbbox_table_setting->currentText(), QStringLiteral("-- Choisir un element --"));
        // Five entries, counting the prompt. tableTools() and exports() pick entries by index, 1
        // to 4, so reordering this list changes what they run.
        QCOMPARE(s->c_tableSettingItem.size(), 5);
        // isVisible holds only when the ancestors are shown too, so this also proves that the
        // constructor shows the window.
        QVERIFY(s->ui->table->placeholderLabel()->isVisible());
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Nothing"));
        QCOMPARE(s->appname, QStringLiteral("ZYV"));
        QCOMPARE(s->timeout, 15);
        // Page size 50 and page 1 are the starting point for the expected requests throughout.
        QCOMPARE(s->list.nrecord, 50);
        QCOMPARE(s->list.page, 1);
        QVERIFY(s->gate_selected.isEmpty() && s->option1_selected.isEmpty());
        // The dialog is created with the screen but hidden, and belongs to it through the parent
        // link.
        QVERIFY(s->info_dialog && !s->info_dialog->isVisible() && s->info_dialog->parent() == s.get());
        QVERIFY(s->c_MapBase.startsWith(QStringLiteral("https://")));
    }

    void validators_data()
    {
        // The two range fields keep digits alone, while the list field also keeps commas and
        // blanks. A rejected character is dropped by itself: "1a ,2" leaves "12" in a range field,
        // and "1-3,b5" leaves "13,5" in the list.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("DE digits") << "SelectionDE"
                                   << "12"
                                   << "12";
        QTest::newRow("DE letters, blank, comma") << "SelectionDE"
                                                  << "1a ,2"
                                                  << "12";
        QTest::newRow("A letters") << "SelectionA"
                                   << "x9y"
                                   << "9";
        QTest::newRow("list") << "SelectionNum"
                              << "1, 4,7"
                              << "1, 4,7";
        QTest::newRow("list letters and dash") << "SelectionNum"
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
        // Typed key by key because QLineEdit applies its validator to keyboard input but not to
        // setText.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
        // Emptying a field by keyboard passes through the validator as well, so one that called
        // empty text invalid would trap the user with the old value.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(edit->text().isEmpty());
    }

    // Each step: the action, then the query sent (none when refused), the
    // report, the rows shown and the footer.
    void paging_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QList<int>>("queries"); // nrecord, page per request; -1: no request
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("empty"); // a scripted empty answer for the second action

        // 120 scans in pages of 50 give 50, 50 and 20. The fourth action is refused without a
        // request, as the whole list is already shown.
        QTest::newRow("three pages then refused")
            << QStringList{"liste", "plus", "plus", "plus"} << QList<int>{50, 1, 50, 2, 50, 3, -1, -1}
            << QStringList{loaded(50), loaded(50), loaded(20), kAllLoaded} << QList<int>{50, 100, 120, 120}
            << QString();
        // "Charger Tout" asks for one page as large as the known total, 120 records on page 1, and
        // replaces the table. A new "Charger Liste" goes back to 50, so the large size must not
        // stick.
        QTest::newRow("charger tout then liste")
            << QStringList{"liste", "tout", "plus", "tout", "liste"}
            << QList<int>{50, 1, 120, 1, -1, -1, -1, -1, 50, 1}
            << QStringList{loaded(50), loaded(120), kAllLoaded, kAllLoaded, loaded(50)}
            << QList<int>{50, 120, 120, 120, 50} << QString();
        // An empty answer is a success and still moves the page on: the third action asks for page
        // 3, whose 20 scans make 70 rows. A failed read behaves differently, as failedRead()
        // shows.
        QTest::newRow("empty page") << QStringList{"liste", "plus", "plus"} << QList<int>{50, 1, 50, 2, 50, 3}
                                    << QStringList{loaded(50),
                                                   QStringLiteral(
                                                       "RAPPORT\n\nDésolé, Aucune autre donnée trouvée"),
                                                   loaded(20)}
                                    << QList<int>{50, 50, 70} << QStringLiteral("empty");
        // With nothing loaded the total is still zero, so both actions are refused with the same
        // words as at the end of a list.
        QTest::newRow("nothing loaded")
            << QStringList{"plus", "tout"} << QList<int>{-1, -1, -1, -1}
            << QStringList{kAllLoaded, kAllLoaded} << QList<int>{0, 0} << QString();
    }
    void paging()
    {
        QFETCH(QStringList, actions);
        QFETCH(QList<int>, queries);
        QFETCH(QStringList, reports);
        QFETCH(QList<int>, rows);
        QFETCH(QString, empty);
        auto s = makeScreen();
        for (int i = 0; i < actions.size(); ++i) {
            // Cleared per step, so that each action is judged by its own single box and its own
            // request.
            m_prompter->clear();
            m_standin.clearJournal();
            // The script replaces one answer; the third action already gets the real page again.
            // It states an allCount of 120 so that the total stays plausible and further pages
            // remain allowed.
            if (i == 1 && !empty.isEmpty())
                m_standin.script(
                    {{"path", kRead.toStdString()},
                     {"body", {{"itemCount", 0}, {"allCount", 120}, {"body", ordered_json::array()}}}});
            const QString a = actions[i];
            (a == "liste"  ? s->ui->actionTableChargerListe
             : a == "plus" ? s->ui->actionTableChargerPlus
                           : s->ui->actionTableChargerTout)
                ->trigger();
            const QString step = QStringLiteral("step %1 %2").arg(i).arg(a);
            // One box per action, whether it loaded, found nothing or was refused.
            QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
            QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
            QVERIFY2(m_prompter->last().text == reports[i],
                     qPrintable(step + ": " + m_prompter->last().text));
            // The list is flat, two numbers per action: step 1 reads entries 2 and 3.
            const int nrecord = queries[2 * i], page = queries[2 * i + 1];
            const ordered_json calls = m_standin.journalFor(kRead);
            if (nrecord < 0) {
                QVERIFY2(calls.empty(), qPrintable(step));
            } else {
                QCOMPARE(calls.size(), std::size_t(1));
                QCOMPARE(StandinProcess::pairs(calls[0]["query"]), query(nrecord, page));
                QCOMPARE(StandinProcess::header(calls[0], "Authorization"),
                         QStringLiteral("Bearer ") + kToken);
            }
            QVERIFY2(s->ui->table->rowCount() == rows[i], qPrintable(step));
            // Skipped for an empty table, whose footer has another text.
            if (rows[i] > 0)
                QCOMPARE(s->ui->in_table_now->text(),
                         QStringLiteral("Total Affiché : %1 / 120").arg(rows[i]));
            // Holds after "Charger Tout" too, although that request asked for 120.
            QCOMPARE(s->list.nrecord, 50);
        }
        if (s->ui->table->rowCount() > 0) {
            // Load order: most recent first, as the service sends them.
            QCOMPARE(shownId(*s, 0), QStringLiteral("5000"));
            // Clearing also forgets the totals and the columns, so "Charger Plus" is refused
            // afterwards just as on a new screen, instead of fetching the page after the last one.
            s->ui->EffacerTable->click();
            QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché :  0 / 0 "));
            QCOMPARE(s->ui->table->columnCount(), 0);
            QVERIFY(s->ui->table->placeholderLabel()->isVisible());
            m_standin.clearJournal();
            s->ui->actionTableChargerPlus->trigger();
            QCOMPARE(m_prompter->last().text, kAllLoaded);
            QVERIFY(m_standin.journalFor(kRead).empty());
        }
    }

    void failedRead_data()
    {
        // Three failures at different depths: no answer at all, an answer that can't be parsed,
        // and valid JSON that lacks the list of records.
        QTest::addColumn<QString>("kind");
        QTest::newRow("closed connection") << "close";
        QTest::newRow("not JSON") << "text";
        QTest::newRow("no body") << "nobody";
    }
    void failedRead()
    {
        QFETCH(QString, kind);
        auto s = loadedScreen();
        ordered_json script = {{"path", kRead.toStdString()}};
        if (kind == "close")
            script["close"] = true;
        else if (kind == "text")
            script["body"] = "<html>pas du JSON</html>";
        else
            script["body"] = {{"itemCount", 50}, {"allCount", 999}};
        m_standin.script(script);
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        QVERIFY2(m_prompter->last().text.startsWith(QStringLiteral("RAPPORT\n\nError \n")),
                 qPrintable(m_prompter->last().text));
        // Something must follow the heading, so the user gets a reason. Its wording is left open
        // because it differs with the kind of failure.
        QVERIFY(m_prompter->last().text.size() > QStringLiteral("RAPPORT\n\nError \n").size());
        // The wait cursor has to be taken off on the error path too, and before the report is
        // shown.
        QCOMPARE(m_prompter->waitCursorAtBox, QList<bool>({false}));
        // Rows, total, last record and footer stay as the first page left them.
        QCOMPARE(s->ui->table->rowCount(), 50);
        QCOMPARE(s->list.allCount, 120LL);
        QCOMPARE(s->list.lastrecord, 50);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 50 / 120"));
        // The page that failed is asked again.
        m_standin.clearJournal();
        s->ui->actionTableChargerPlus->trigger();
        QCOMPARE(lastQuery(), query(50, 2));
        QCOMPARE(s->ui->table->rowCount(), 100);
    }

    // An event record without its code: the read fails in the report and
    // nothing goes out.
    void eventWithoutCode_data()
    {
        QTest::addColumn<QByteArray>("eventRecord");
        // In the second row the record is an array holding the code, so looking up a key in it
        // fails in another way than a missing key does. The report must name 'event' in both
        // cases.
        QTest::newRow("no event key") << QByteArray(R"({"eventid": 7, "eventname": "Forum 7"})");
        QTest::newRow("not an object") << QByteArray(R"(["EVT7"])");
    }
    void eventWithoutCode()
    {
        QFETCH(QByteArray, eventRecord);
        // Built directly, since makeScreen() puts an event code into the record it passes.
        ACTIVITE s(ordered_json{{"id", 3}}, ordered_json::parse(eventRecord.toStdString()),
                   QStringList{"-- Sélectionnez TYPE"}, kGates, kOptions, ordered_json::object(),
                   &AppContext::instance());
        s.ui->actionTableChargerListe->trigger();
        QCOMPARE(m_prompter->kinds(), QStringList({"about"}));
        const QString text = m_prompter->last().text;
        QVERIFY2(text.startsWith(QStringLiteral("RAPPORT\n\nError \n")) &&
                     text.contains(QStringLiteral("'event'")),
                 qPrintable(text));
        QCOMPARE(m_prompter->waitCursorAtBox, QList<bool>({false}));
        // The failure comes before any read request is sent, not from a refusal by the service.
        QVERIFY(m_standin.journalFor(kRead).empty());
        QCOMPARE(s.ui->table->rowCount(), 0);
    }

    void filters()
    {
        auto s = loadedScreen();
        s->ui->select_option1->setCurrentText(QStringLiteral("Atelier Santé, nutrition"));
        // Choosing an option reads at once, from page 1. "Atelier Santé, nutrition" is option 3,
        // held by the scans with i % 3 = 2, which is 40 of 120.
        QCOMPARE(lastQuery(), query(50, 1, QString(), QStringLiteral("Atelier Santé, nutrition")));
        QCOMPARE(s->ui->table->rowCount(), 40);
        m_standin.clearJournal();
        s->ui->select_gate->setCurrentText(QStringLiteral("Entrée principale"));
        // One change gives one request, and the option chosen earlier goes along with the new
        // gate.
        QCOMPARE(m_standin.journalFor(kRead).size(), std::size_t(1));
        QCOMPARE(lastQuery(), query(50, 1, QStringLiteral("Entrée principale"),
                                    QStringLiteral("Atelier Santé, nutrition")));
        // Scans 0 mod 4 and 2 mod 3: every twelfth from 8.
        QCOMPARE(s->ui->table->rowCount(), 10);
        // The total after the slash counts the filtered list, not the 120 scans of the event.
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 10 / 10"));
        for (std::size_t r = 0; r < s->list.TABLEDATAFRAME.rowCount(); ++r) {
            QCOMPARE(s->list.TABLEDATAFRAME.text(r, "gate"), std::string("Entrée principale"));
            QCOMPARE(s->list.TABLEDATAFRAME.text(r, "option1"), std::string("Atelier Santé, nutrition"));
        }
        // The prompt sends an empty value; the other filter stays.
        m_standin.clearJournal();
        s->ui->select_gate->setCurrentIndex(0);
        QCOMPARE(lastQuery(), query(50, 1, QString(), QStringLiteral("Atelier Santé, nutrition")));
        QVERIFY(s->gate_selected.isEmpty());
        QCOMPARE(s->ui->table->rowCount(), 40);
    }

    void offline()
    {
        auto s = loadedScreen();
        // The probe address is what the screen's connection check uses here. Pointing it at a
        // closed port makes the check fail while the service itself stays reachable, so an empty
        // journal proves that the screen held the request back.
        const QByteArray probe = qgetenv("ZYV_PROBE_URL");
        qputenv("ZYV_PROBE_URL",
                QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::closedPort()).toUtf8());
        s->ui->actionTableChargerPlus->trigger();
        // Page and page size must not move when an action is refused for lack of a connection, or
        // the next load would start in the wrong place.
        QCOMPARE(s->list.page, 1);
        s->ui->actionTableChargerTout->trigger();
        QCOMPARE(s->list.nrecord, 50);
        // By now the table has been emptied along with its totals, unlike after a failed read,
        // where the loaded rows stay.
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché :  0 / 0 "));
        s->ui->actionTableChargerListe->trigger();
        // The former address comes back before the last load, which has to go through again as an
        // ordinary first page.
        qputenv("ZYV_PROBE_URL", probe);
        QCOMPARE(m_prompter->kinds(), QStringList({"about", "about", "about"}));
        for (const auto &call : m_prompter->calls)
            QCOMPARE(call.text, kNoConnection);
        QVERIFY(m_standin.journalFor(kRead).empty());
        QCOMPARE(s->ui->table->rowCount(), 0);
        s->ui->actionTableChargerListe->trigger();
        QCOMPARE(lastQuery(), query(50, 1));
    }

    void rowClickAndDetails()
    {
        auto s = loadedScreen();
        QTableWidget *t = s->ui->table;
        QCOMPARE(t->horizontalHeader()->styleSheet(),
                 QStringLiteral("::section{Background-color:rgb(50,50,250); Color:rgb(255,255,255);}"));
        // Filled beforehand to show that a click replaces the list with the clicked line number
        // and does not append. Row 4 counts from zero, so the field shows 5.
        s->ui->SelectionNum->setText(QStringLiteral("1, 2"));
        emit t->cellClicked(4, 2);
        QCOMPARE(s->ui->SelectionNum->text(), QStringLiteral("5"));

        const int firstCol = s->list.TABLEDATAFRAME.columnIndex("firstname");
        // Double-clicking any column but the location opens the details of the row. Column names
        // appear in capitals, with underscores turned into blanks, as in "DATE SCAN".
        emit t->cellDoubleClicked(0, firstCol);
        QVERIFY(s->info_dialog->isVisible());
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Prénom0 Nom0"));
        const QString text = s->info_dialog->text_edit->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral(
                     "ACTIVITYID : 5000\n\nCUSTID : 1\n\nFIRSTNAME : Prénom0\n\nLASTNAME : Nom0\n\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("DATE SCAN : 2025-11-22")));
        QVERIFY(text.contains(QStringLiteral("LOCATION : \U0001F4CD Disponible")));
        // Internal fields and the raw coordinates must stay out of the text; the location is
        // reduced to a note that it is available.
        for (const char *hidden : {"EVENTID", "EVENT :", "CUSTPHOTO", "5.35", "USERTOKEN"})
            QVERIFY2(!text.contains(QLatin1String(hidden)), hidden);
        QStringList fetched;
        for (const ordered_json &e : m_standin.journal())
            fetched << QString::fromStdString(e["path"].get<std::string>());
        // The photo is asked for first, then the QR image, whose name is made from the event code
        // and the participant id, here 1.
        QCOMPARE(fetched, QStringList({"/ressources/useritem/EVT7/P1.jpg",
                                       "/ressources/qrimage/EVT7/EVT7-Cust-1.png"}));
        QVERIFY(m_prompter->calls.isEmpty());

        // No photo: no picture asked for.
        m_standin.clearJournal();
        emit t->cellDoubleClicked(1, firstCol);
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Prénom1 Nom1"));
        // Scan 1 does have a participant id, 2, so this shows that the QR image is left out as
        // well when there is no photo.
        QVERIFY(m_standin.journal().empty());

        // A photo without a participant id: the photo alone, the id's
        // paragraph empty.
        emit t->cellDoubleClicked(3, firstCol);
        QVERIFY(m_prompter->calls.isEmpty());
        QCOMPARE(s->info_dialog->title_label->text(), QStringLiteral("Prénom3 Nom3"));
        // The heading stays because the column exists thanks to the other scans; only the value is
        // missing.
        QVERIFY(s->info_dialog->text_edit->toPlainText().contains(QStringLiteral("CUSTID : \n")));
        QCOMPARE(m_standin.journal().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_standin.journal()[0]["path"].get<std::string>()),
                 QStringLiteral("/ressources/useritem/EVT7/P3.jpg"));

        // The location column opens the map, no dialog.
        const int locCol = s->list.TABLEDATAFRAME.columnIndex("location");
        s->info_dialog->hide();
        m_prompter->clear();
        emit t->cellDoubleClicked(0, locCol);
        QCOMPARE(m_prompter->openedUrls.size(), 1);
        // Compared in fully encoded form, so an address that was escaped differently would fail.
        QCOMPARE(m_prompter->openedUrls.first().toString(QUrl::FullyEncoded),
                 s->c_MapBase + QStringLiteral("/maps?q=5.35,-4.02"));
        QVERIFY(!s->info_dialog->isVisible());
        for (int row : {1, 2}) // "" and "{}": nothing at all
            emit t->cellDoubleClicked(row, locCol);
        // Still the single call from scan 0: missing coordinates bring neither a map nor a
        // message.
        QCOMPARE(m_prompter->calls.size(), 1);

        // After a header-click sort the clicked row's own scan is shown.
        t->sortItems(s->list.TABLEDATAFRAME.columnIndex("activityid"), Qt::DescendingOrder);
        // In descending id order these rows are scans 49, 42 and 9. They stay clear of scans 0 to
        // 2, whose locations are special, and their longitudes end in 9, 2 and 9, not in a zero
        // that a number would lose.
        for (int row : {0, 7, 40}) {
            const ordered_json &scan = scanById(shownId(*s, row));
            emit t->cellDoubleClicked(row, firstCol);
            QCOMPARE(s->info_dialog->title_label->text(),
                     QString::fromStdString(scan["firstname"].get<std::string>() + " " +
                                            scan["lastname"].get<std::string>()));
            m_prompter->openedUrls.clear();
            emit t->cellDoubleClicked(row, locCol);
            const QString location = QString::fromStdString(scan["location"].get<std::string>());
            // Takes what follows the last blank and drops the closing brace: "-1.59}" becomes
            // "-1.59".
            const QString lng = location.mid(location.lastIndexOf(' ') + 1).chopped(1);
            QCOMPARE(m_prompter->openedUrls.size(), 1);
            QCOMPARE(m_prompter->openedUrls.first().query(), QStringLiteral("q=12.37,") + lng);
        }
        // Confirms that the sort really moved the rows; otherwise the loop above would pass
        // without testing anything.
        QVERIFY(shownId(*s, 0) != QStringLiteral("5000"));
        s->info_dialog->hide();
    }

    // A location column named in capitals still opens the map.
    void locationColumnInOtherCase()
    {
        auto s = makeScreen("EVT8");
        s->ui->actionTableChargerListe->trigger();
        QCOMPARE(s->ui->table->rowCount(), 2);
        m_prompter->clear();
        emit s->ui->table->cellDoubleClicked(0, s->list.TABLEDATAFRAME.columnIndex("Location"));
        QCOMPARE(m_prompter->openedUrls.size(), 1);
        // The whole-number longitude 2 has to appear as "2", without a decimal part.
        QCOMPARE(m_prompter->openedUrls.first().query(), QStringLiteral("q=1.5,2"));
    }

    void tableTools()
    {
        auto s = loadedScreen(true);
        QCOMPARE(s->ui->table->rowCount(), 120);
        s->ui->search_table->setText(QStringLiteral("Nom11")); // tools act on hidden rows too

        // Blanks after the comma and the capitals in "GATE" are there to show that the names are
        // trimmed and matched without regard to case.
        s->ui->TableNomColonneSetting->setText(QStringLiteral("custid, GATE"));
        s->ui->cbbox_table_setting->setCurrentIndex(2);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Données Doublons affichées avec succes"));
        QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        // Independent count: a scan stays when another has its participant and gate.
        QStringList expected;
        // The bound of 120 keeps the two EVT8 scans out. Reading custid with a null default gives
        // scan 3 a value to compare; no other scan has null, so it counts as unique.
        for (std::size_t i = 0; i < m_scans.size() && i < 120; ++i)
            for (std::size_t j = 0; j < 120; ++j)
                if (i != j &&
                    m_scans[i].value("custid", ordered_json()) ==
                        m_scans[j].value("custid", ordered_json()) &&
                    m_scans[i]["gate"] == m_scans[j]["gate"]) {
                    expected << QString::number(m_scans[i]["activityid"].get<int>());
                    break;
                }
        // As 40 is a multiple of 4, scans i and i + 40 share participant and gate, so the first
        // 100 scans form groups of two or three. Scan 3 has no id and drops out, though 43 and 83
        // still match each other; the last 20 are unique. That leaves 99.
        QCOMPARE(expected.size(), 99);
        QStringList kept;
        for (std::size_t r = 0; r < s->list.TABLEDATAFRAME.rowCount(); ++r)
            kept << QString::fromStdString(s->list.TABLEDATAFRAME.text(r, "activityid"));
        // Lists are compared in order, so the tool must also keep the load order.
        QCOMPARE(kept, expected);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché : 99 / 120"));

        s->ui->TableNomColonneSetting->setText(QStringLiteral("date_scan"));
        // Sorting works on the 99 rows now shown and does not bring the others back.
        s->ui->cbbox_table_setting->setCurrentIndex(3);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Données Triées affichées avec succes"));
        QCOMPARE(s->ui->table->rowCount(), 99);
        for (std::size_t r = 1; r < s->list.TABLEDATAFRAME.rowCount(); ++r)
            QVERIFY(s->list.TABLEDATAFRAME.text(r - 1, "date_scan") <=
                    s->list.TABLEDATAFRAME.text(r, "date_scan"));
        // Dates fall as the index rises, so the oldest scan of those shown is number 99.
        QCOMPARE(shownId(*s, 0), QStringLiteral("5099"));

        // A page read after a tool shows the whole list again, in load order.
        s->ui->actionTableChargerListe->trigger();
        QCOMPARE(s->ui->table->rowCount(), 50);
        QCOMPARE(shownId(*s, 0), QStringLiteral("5000"));
        QCOMPARE(shownId(*s, 49), QStringLiteral("5049"));

        // A duplicates check that keeps nothing; then even "AFFICHER TOUT" is refused.
        s->ui->TableNomColonneSetting->setText(QStringLiteral("activityid"));
        s->ui->cbbox_table_setting->setCurrentIndex(2);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Données Doublons affichées avec succes"));
        QCOMPARE(s->ui->table->rowCount(), 0);
        QCOMPARE(s->ui->in_table_now->text(), QStringLiteral("Total Affiché :  0 / 0 "));
        s->ui->cbbox_table_setting->setCurrentIndex(1);
        QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, Pas de données disponible"));
    }

    void exports()
    {
        const QString folder = QDir(desktop()).filePath(QStringLiteral("ACTIVITE/LISTE"));
        // Leftovers would spoil both the check that nothing was created and the numbering of
        // repeated exports.
        QDir(folder).removeRecursively();
        auto empty = makeScreen();
        for (QAction *a : {empty->ui->actionTableImprimerCSV, empty->ui->actionTableImprimerEXCEL,
                           empty->ui->actionTableImprimerPDF}) {
            m_prompter->clear();
            a->trigger();
            QCOMPARE(m_prompter->last().text, QStringLiteral("Désolé, Aucune donnée disponible à imprimer"));
            QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        }
        // A refused export must not even create its folder.
        QVERIFY(!QFileInfo::exists(folder));

        auto s = loadedScreen();
        // A shown table without a field the PDF list reads: refused, naming it.
        s->ui->TableNomColonneSetting->setText(QStringLiteral("custid"));
        // Entry 4 takes the named column out of the shown table, and entry 1 further down brings
        // the full table back.
        s->ui->cbbox_table_setting->setCurrentIndex(4);
        m_prompter->clear();
        s->ui->actionTableImprimerPDF->trigger();
        QCOMPARE(m_prompter->last().title, QStringLiteral("Tamvero Zyv"));
        QVERIFY2(m_prompter->last().text.startsWith(QStringLiteral("Désolé")) &&
                     m_prompter->last().text.contains(QStringLiteral("custid")),
                 qPrintable(m_prompter->last().text));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("EVT7  Liste Simple.pdf"))));
        s->ui->cbbox_table_setting->setCurrentIndex(1);

        s->ui->TableNomColonneSetting->setText(QStringLiteral("date_scan"));
        s->ui->cbbox_table_setting->setCurrentIndex(3); // exports write the shown table
        const QList<QPair<QAction *, QString>> runs = {
            {s->ui->actionTableImprimerCSV, "EVT7  Liste.csv"},
            {s->ui->actionTableImprimerCSV, "EVT7 Liste-1.csv"},
            {s->ui->actionTableImprimerEXCEL, "EVT7  Liste.xlsx"},
        };
        for (const auto &[action, name] : runs) {
            m_prompter->clear();
            action->trigger();
            QVERIFY2(QFileInfo::exists(QDir(folder).filePath(name)), qPrintable(name));
            QCOMPARE(m_prompter->last().text, QStringLiteral("Félicitations ... Liste imprimée avec succes"));
            QCOMPARE(m_prompter->last().title, QStringLiteral("ZYV"));
        }
        const QString csv =
            QString::fromUtf8(testsupport::readFile(QDir(folder).filePath("EVT7  Liste.csv")));
        // Rows end in a carriage return and line feed, and the last ending would give an empty
        // entry, hence the skip.
        const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QStringList header;
        for (const std::string &c : s->list.TABLEDATAFRAME.columns())
            header << QString::fromStdString(c);
        QCOMPARE(lines.first(), header.join(','));
        // Scan 5 is among the exported rows, so its absent token shows that the column was
        // removed, not that the record was missing.
        QVERIFY(!csv.contains(QStringLiteral("usertoken")) && !csv.contains(QStringLiteral("tok-of-scan-5")));
        // One header line and 50 scans.
        QCOMPARE(lines.size(), 51);
        QVERIFY(lines[1].startsWith(QStringLiteral("5049,"))); // the oldest of the 50 first
        QProcess unzip;
        // An xlsx file is a zip archive; -p writes the contents of its parts to standard output so
        // they can be searched as text. The tool must be installed: waitForFinished returns false
        // when the program could not start.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), QDir(folder).filePath("EVT7  Liste.xlsx")});
        QVERIFY(unzip.waitForFinished(60000));
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(xml.contains(QStringLiteral("date_scan")) && xml.contains(QStringLiteral("Prénom49")));
        QVERIFY(!xml.contains(QStringLiteral("tok-of-scan-5")));

        // One gate: the PDF list is written.
        s->ui->select_gate->setCurrentText(QStringLiteral("Salle A"));
        m_prompter->clear();
        s->ui->actionTableImprimerPDF->trigger();
        QCOMPARE(m_prompter->last().title, QStringLiteral("ZYVSCHOOLing"));
        QCOMPARE(m_prompter->last().text, QStringLiteral("Félicitations ... Liste imprimée avec succes"));
        QProcess pdftotext;
        // The final "-" sends the extracted text to standard output instead of a file.
        pdftotext.start(
            QStringLiteral("pdftotext"),
            {QDir(folder).filePath(QStringLiteral("EVT7  Liste Simple.pdf")), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY(pdf.contains(QStringLiteral("Nom1")) && pdf.contains(QStringLiteral("Effectif : 30")));
    }

    void homeMenu()
    {
        const QString folder = QDir(desktop()).filePath(QStringLiteral("ACTIVITE"));
        QDir(folder).removeRecursively();
        auto s = makeScreen();
        s->ui->actionOuvrir->trigger();
        // The folder is created before the file box opens, so that the box has somewhere to start.
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(m_prompter->kinds(), QStringList({"openFileName"}));
        QCOMPARE(m_prompter->last().title, QStringLiteral("OUVRIR FICHIER"));
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(m_prompter->last().text)), folder);
        QVERIFY(m_prompter->openedUrls.isEmpty()); // cancelled: nothing opened
        const QString file = QDir(folder).filePath(QStringLiteral("a.pdf"));
        // A queued answer stands for the user's choice. The file need not exist, since opening it
        // is only recorded.
        m_prompter->fileAnswers.enqueue(file);
        s->ui->actionOuvrir->trigger();
        QCOMPARE(m_prompter->openedUrls, QList<QUrl>({QUrl::fromLocalFile(file)}));

        s->ui->actionTableChargerListe->trigger();
        // Quitting closes the window without asking, even with a list loaded.
        s->ui->actionQuitter->trigger();
        QVERIFY(!s->isVisible());
        QCOMPARE(m_prompter->count("question"), 0);
    }

    // The endpoint itself: tokens, exact filters, paging.
    void standinEndpoint()
    {
        // Talks to the service without the screen, to prove that the rules the other tests lean on
        // are really enforced there. An empty token means that no Authorization header is sent.
        auto get = [&](const QString &token, const net::FieldList &q) {
            net::HeaderList h;
            if (!token.isEmpty())
                h.push_back({QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token});
            return net::HttpClient::get(m_standin.url(kRead), q, h, net::RequestOptions::seconds(5));
        };
        auto fields = [](const QString &gate, const QString &option1, int nrecord, int page) {
            return net::FieldList{{"event", kEvent},
                                  {"option1", option1},
                                  {"gate", gate},
                                  {"nrecord", QString::number(nrecord)},
                                  {"page", QString::number(page)},
                                  {"isdeleted", "0"}};
        };
        // No token and an unknown token are refused as unidentified, whereas a known user without
        // this event is refused as not allowed.
        QCOMPARE(get(QString(), fields({}, {}, 50, 1)).status, 401);
        QCOMPARE(get(QStringLiteral("wrong"), fields({}, {}, 50, 1)).status, 401);
        QCOMPARE(get(QStringLiteral("tok-elsewhere"), fields({}, {}, 50, 1)).status, 403);
        auto body = [&](const net::FieldList &q) {
            return ordered_json::parse(get(QString::fromLatin1(kToken), q).body.toStdString());
        };
        // Page 3 of 50 starts at index 100, so its first id is 5100 and 20 records remain. Page 4
        // is past the end and gives an empty list, not an error.
        ordered_json a = body(fields({}, {}, 50, 3));
        QCOMPARE(a["itemCount"].get<int>(), 20);
        QCOMPARE(a["allCount"].get<int>(), 120);
        QCOMPARE(a["body"][0]["activityid"].get<int>(), 5100);
        QCOMPARE(body(fields({}, {}, 50, 4))["itemCount"].get<int>(), 0);
        // "Salle" and "Atelier Santé" are only the beginnings of real values, so a service
        // matching by part would return records here.
        QCOMPARE(body(fields(QStringLiteral("Salle"), {}, 50, 1))["allCount"].get<int>(), 0);
        QCOMPARE(body(fields({}, QStringLiteral("Atelier Santé"), 50, 1))["allCount"].get<int>(), 0);
        QCOMPARE(body(fields(QStringLiteral("Salle A"), {}, 50, 1))["allCount"].get<int>(), 30);
    }

    void screenshot()
    {
        auto s = loadedScreen();
        s->showNormal();
        // A fixed size instead of the maximized window makes the picture independent of the
        // display it runs on.
        s->resize(1400, 800);
        QCoreApplication::processEvents();
        const QString path = saveScreenshot(s.get(), QStringLiteral("activity_screen"));
        QVERIFY(!path.isEmpty());
        qInfo("screenshot: %s", qPrintable(path));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_activity_screen)
#include "tst_activity_screen.moc"
