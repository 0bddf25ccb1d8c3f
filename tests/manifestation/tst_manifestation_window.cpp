#include "manifestation/manifestation_fixture.h"
#include "modules/file_exporter/FileExporter.h"
#include "modules/manifestation/Mo_manifestation_api.h"
#include "screens/manifestation/ManifestationView.h"
#include "ui/screenshot.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

using namespace manifestation_fixture;

namespace
{

// Gives one comparable text for widgets of different classes, so viewMembers can use the same
// check for each row. A line edit joins its content and its placeholder with a bar: an empty
// search field reads "|Recherche rapide...".
QString textOf(QObject *o)
{
    if (auto *b = qobject_cast<QPushButton *>(o))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    if (auto *m = qobject_cast<QMenu *>(o))
        return m->title();
    if (auto *e = qobject_cast<QLineEdit *>(o))
        return e->text() + QStringLiteral("|") + e->placeholderText();
    // Frames, the table and the central widget have no text of their own, so their rows expect an
    // empty one.
    return QString();
}

// Spells out the characters above ASCII as numbers, so a wrong accent or symbol that looks right
// on screen still shows in a failed comparison. "Prêt" gives "U+00EA".
QString codePoints(const QString &text)
{
    QStringList out;
    // UCS-4 keeps a symbol beyond U+FFFF in one piece; the UTF-16 units of the string would give
    // two surrogates for U+1F4E5.
    for (uint c : text.toUcs4())
        if (c > 0x7f)
            out << QStringLiteral("U+") +
                       QString::number(c, 16).rightJustified(4, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

} // namespace

// The submissions view and window: the widgets, sizes, menus and style;
// the construction with its folders; the search button and the menu entries.
class tst_manifestation_window : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewMembers_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("emoji"); // code points above ASCII
        // The member name also serves as the row name, so a failure tells which widget is wrong.
        // Rows in plain ASCII leave out the last argument and expect no code points.
        auto row = [](const char *m, const char *c, const char *o, const QString &t, const char *e = "") {
            QTest::newRow(m) << m << c << o << t << e;
        };
        row("centralWidget", "QWidget", "", "");
        row("menuHome", "QMenu", "", "Home");
        row("actionOpen", "QAction", "", "Ouvrir");
        row("actionQuit", "QAction", "", "Quitter");
        row("menuElement", "QMenu", "", "Element");
        row("headerFrame", "QFrame", "", "");
        row("btnLoad", "QPushButton", "", QStringLiteral("\U0001F4E5 Charger Soumissions"), "U+1F4E5");
        row("btnDownload", "QPushButton", "", QStringLiteral("\U0001F4C4 Télécharger resumés"),
            "U+1F4C4 U+00E9 U+00E9 U+00E9");
        row("btnOrganize", "QPushButton", "", QStringLiteral("\U0001F5C2 Organiser resumés"),
            "U+1F5C2 U+00E9");
        // The object names are part of the contract with the style sheet, which selects
        // #searchFrame, #leftPanel, QLabel#title and QLineEdit#search_table. A renamed widget
        // would silently lose its look.
        row("searchFrame", "QFrame", "searchFrame", "");
        row("headerSearch", "QLineEdit", "search_table", "|Recherche rapide...");
        row("btnHeaderSearch", "QPushButton", "", QStringLiteral("\U0001F50D"), "U+1F50D");
        row("leftPanel", "QFrame", "leftPanel", "");
        row("lblTitle", "QLabel", "title", "MANIFESTATION");
        row("lblTotal", "QLabel", "", "Total : ---");
        row("lblDownloaded", "QLabel", "", QStringLiteral("Téléchargés : ---"), "U+00E9 U+00E9 U+00E9");
        row("lblCountry", "QLabel", "", "Pays : ---");
        row("lblAxis", "QLabel", "", "Axes : ---");
        row("table", "QTableWidget", "", "");
        row("lblStatus", "QLabel", "", QStringLiteral("Prêt - --- soumissions"), "U+00EA");
    }
    void viewMembers()
    {
        QFETCH(QString, member);
        QFETCH(QString, className);
        QFETCH(QString, objectName);
        QFETCH(QString, text);
        QFETCH(QString, emoji);
        ManifestationView v;
        // Runs in parallel with names below: entry i of one belongs to entry i of the other, so a
        // widget must be added to both at the same position.
        QObject *const members[] = {v.centralWidget, v.menuHome,    v.actionOpen,   v.actionQuit,
                                    v.menuElement,   v.headerFrame, v.btnLoad,      v.btnDownload,
                                    v.btnOrganize,   v.searchFrame, v.headerSearch, v.btnHeaderSearch,
                                    v.leftPanel,     v.lblTitle,    v.lblTotal,     v.lblDownloaded,
                                    v.lblCountry,    v.lblAxis,     v.table,        v.lblStatus};
        const char *const names[] = {"centralWidget", "menuHome",    "actionOpen",   "actionQuit",
                                     "menuElement",   "headerFrame", "btnLoad",      "btnDownload",
                                     "btnOrganize",   "searchFrame", "headerSearch", "btnHeaderSearch",
                                     "leftPanel",     "lblTitle",    "lblTotal",     "lblDownloaded",
                                     "lblCountry",    "lblAxis",     "table",        "lblStatus"};
        QObject *o = nullptr;
        for (std::size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
            if (member == QLatin1String(names[i]))
                o = members[i];
        // Stays null when a row names a member that is not in the list, so a misspelt row fails
        // here instead of crashing further on.
        QVERIFY(o);
        // The meta-object gives the actual class, so replacing a widget with a subclass that has
        // its own Q_OBJECT fails too.
        QCOMPARE(QString::fromLatin1(o->metaObject()->className()), className);
        QCOMPARE(o->objectName(), objectName);
        QCOMPARE(textOf(o), text);
        // Applied to the expected text and not to the widget. It guards the literals of this file,
        // which the comparison above then carries over to the widget.
        QCOMPARE(codePoints(text), emoji);
        if (auto *a = qobject_cast<QAction *>(o)) {
            QCOMPARE(a->parent(), &v);
            QVERIFY(a->shortcut().isEmpty() && a->icon().isNull());
        }
    }

    void viewSizesMenusAndLayout()
    {
        ManifestationView v;
        QCOMPARE(v.windowTitle(), QStringLiteral("ZYV - Manifestation"));
        QCOMPARE(v.size(), QSize(1600, 900));
        QCOMPARE(v.minimumSize(), QSize(1100, 650));

        QStringList bar;
        for (QAction *a : v.menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{"Home", "Element"}));
        const QList<QAction *> home = v.menuHome->actions();
        // Three, because the separator between the two entries is an action as well.
        QCOMPARE(home.size(), 3);
        QCOMPARE(home[0], v.actionOpen);
        QVERIFY(home[1]->isSeparator());
        QCOMPARE(home[2], v.actionQuit);
        QVERIFY(v.menuElement->actions().isEmpty());

        // Header: three buttons, free space, the search frame.
        auto *header = qobject_cast<QHBoxLayout *>(v.headerFrame->layout());
        QVERIFY(header);
        // The stretch counts as an item, so three buttons, the free space and the search frame
        // make five. The free space at index 3 is what pushes the search to the right.
        QCOMPARE(header->count(), 5);
        QCOMPARE(header->itemAt(0)->widget(), v.btnLoad);
        QCOMPARE(header->itemAt(1)->widget(), v.btnDownload);
        QCOMPARE(header->itemAt(2)->widget(), v.btnOrganize);
        QVERIFY(header->itemAt(3)->spacerItem());
        QCOMPARE(header->itemAt(4)->widget(), v.searchFrame);
        for (QPushButton *b : {v.btnLoad, v.btnDownload, v.btnOrganize})
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(v.btnHeaderSearch->cursor().shape(), Qt::ArrowCursor);
        // Equal minimum and maximum fix the width, so the layout can neither stretch nor squeeze
        // it. The left panel is held at 240 in the same way.
        QCOMPARE(v.btnHeaderSearch->minimumWidth(), 40);
        QCOMPARE(v.btnHeaderSearch->maximumWidth(), 40);
        QCOMPARE(v.leftPanel->minimumWidth(), 240);
        QCOMPARE(v.leftPanel->maximumWidth(), 240);

        // Narrowed to its minimum, the header keeps its height and the search its widths.
        v.resize(v.minimumSize());
        v.show();
        // The layout is applied when the window is shown; before that the heights and positions
        // below would not be the final ones.
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QCOMPARE(v.headerFrame->height(), 60);
        QVERIFY(v.searchFrame->width() >= 350);
        QVERIFY(v.headerSearch->width() >= 250);
        // Both rectangles are relative to the header, so they can be compared directly: at the
        // smallest width the last button still ends before the search begins.
        QVERIFY(v.btnOrganize->geometry().right() < v.searchFrame->geometry().left());

        // Left panel texts in order, under the title.
        QStringList panel;
        // Direct children only, which leaves out labels nested in other widgets. They come in the
        // order they were added to the panel.
        for (QLabel *l : v.leftPanel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            panel << l->text();
        QCOMPARE(panel, (QStringList{"MANIFESTATION", "STATISTIQUES", "Total : ---",
                                     QStringLiteral("Téléchargés : ---"), "Pays : ---", "Axes : ---"}));

        QCOMPARE(v.table->verticalHeader()->defaultSectionSize(), 40);
        QVERIFY(!v.table->wordWrap());
        QCOMPARE(v.table->textElideMode(), Qt::ElideRight);
        QCOMPARE(v.table->rowCount(), 0);
        QCOMPARE(v.table->columnCount(), 0);
        QCOMPARE(v.lblStatus->parentWidget(), v.statusBar());
    }

    void viewStyleRulesInOrder()
    {
        ManifestationView v;
        QStringList selectors;
        // Each rule ends with a closing brace, so splitting there and keeping what precedes the
        // opening brace leaves the selectors. The blank piece after the last rule is dropped.
        QString sheet = v.styleSheet();
        for (const QString &rule : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts))
            if (!rule.trimmed().isEmpty())
                selectors << rule.section(QLatin1Char('{'), 0, 0).trimmed();
        // The order matters as much as the names: between rules of equal weight the later one
        // wins, so moving a rule can change the look without changing its text.
        QCOMPARE(selectors,
                 (QStringList{"QWidget", "QFrame", "QLabel", "QLabel#title", "#leftPanel", "#searchFrame",
                              "QLineEdit#search_table", "QLineEdit#search_table:focus", "QPushButton",
                              "QPushButton:hover", "QPushButton:pressed", "QTableWidget",
                              "QTableWidget::item", "QTableWidget::item:selected",
                              "QHeaderView::section:horizontal", "QHeaderView::section:vertical"}));
        // The two blues differ only in green, 100 against 109. Both are expected, so neither may
        // be merged into the other.
        QVERIFY(sheet.contains(QStringLiteral("border:2px solid rgb(50,100,158)")));
        QVERIFY(sheet.contains(QStringLiteral("border:2px solid rgb(50,109,158)")));
        QVERIFY(sheet.contains(QStringLiteral("background:rgb(23,59,108); color:white; border:none; "
                                              "border-right:1px solid rgb(53,91,142); padding:10px; "
                                              "font-weight:bold;font-size:15px;")));
        // A box opened over the window takes its look: the style sheet reaches it.
        QWidget child(&v);
        // Applies the style sheet to the child without showing it, so that its palette can be
        // read.
        child.ensurePolished();
        QCOMPARE(child.palette().color(QPalette::Window), QColor(244, 247, 251));
    }

    void constructionMakesTheDocumentsFolderOnce()
    {
        Fixture f;
        QVERIFY2(f.start(), qPrintable(f.standin.errorString()));
        // The code of the event becomes one level of this path, which is why
        // failedConstructionThrows tests codes that are no plain folder name.
        const QString resumes =
            QDir(f.desktop()).filePath(QStringLiteral("ZYV-File/EV01/MANIFESTATION/RESUMES"));
        // Neither starting the fixture nor anything before it has made the folder, so its presence
        // later is the work of the constructor.
        QVERIFY(!QFileInfo::exists(resumes));
        auto w = f.window(eventRecord("EV01"));
        QCOMPARE(w->LOCALE_FOLDER_RESUMES, resumes);
        QVERIFY(QFileInfo(resumes).isDir());
        QVERIFY(w->isVisible() && w->isMaximized());
        QCOMPARE(w->appname, QStringLiteral("ZYV"));
        QCOMPARE(w->timeout, 15);
        QCOMPARE(w->api->timeout, 15);
        QCOMPARE(w->api->apiurl, w->apiUrl);
        QCOMPARE(w->apiUrl, f.standin.url(QStringLiteral("/php-rest-api/api/")));
        QVERIFY(w->exporter);
        QCOMPARE(w->context, &AppContext::instance());
        QCOMPARE(w->GATEDATA, QStringList{"PORTE A"});
        // Construction loads nothing: submissions, options and the data frame stay empty until a
        // load, and the counters keep their dashes.
        QVERIFY(w->currentSubmissions.empty() && w->db_options.empty() && w->default_options.empty());
        QVERIFY(w->DATAFRAME.isEmpty() && w->DATAFRAME.columns().empty());
        QCOMPARE(w->lblTotal->text(), QStringLiteral("Total : ---"));

        // A second window finds the folder and makes nothing; neither sends a request.
        QFile marker(QDir(resumes).filePath(QStringLiteral("déjà là.pdf")));
        // Emptying or remaking the folder would lose this file, so finding it again proves that
        // the second window left the content alone. Its accents also exercise names outside ASCII.
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        auto second = f.window(eventRecord("EV01"));
        QCOMPARE(QDir(resumes).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"déjà là.pdf"});
        // Covers both windows, since the journal and the prompter's calls were not cleared in
        // between.
        QVERIFY(f.standin.journal().empty());
        QVERIFY(f.prompter.calls.isEmpty());
    }

    void failedConstructionThrows_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("blockDesktop");
        QTest::addColumn<QString>("error");
        // Two kinds of bad code: one contains a separator, the other has none but still names the
        // parent folder. Both must be refused with the same message.
        QTest::newRow("event code with a separator")
            << "../EV01" << false << QStringLiteral("ne peut pas servir de nom de dossier");
        QTest::newRow("event code ..")
            << ".." << false << QStringLiteral("ne peut pas servir de nom de dossier");
        QTest::newRow("folder cannot be made") << "EV01" << true << QStringLiteral("ne peut pas être créé");
    }
    void failedConstructionThrows()
    {
        QFETCH(QString, event);
        QFETCH(bool, blockDesktop);
        QFETCH(QString, error);
        Fixture f;
        if (blockDesktop)
            QVERIFY(
                testsupport::writeFile(QDir(f.desktop()).filePath(QStringLiteral("ZYV-File")), "un fichier"));
        QString what;
        try {
            f.window(eventRecord(event.toUtf8().constData()));
        } catch (const std::runtime_error &e) {
            what = QString::fromUtf8(e.what());
        }
        // The text stays empty when nothing is thrown, so this one check covers both a missing
        // exception and a wrong message.
        QVERIFY2(what.contains(error), qPrintable(what));
        QVERIFY(!QFileInfo::exists(QDir(f.home.path()).filePath(QStringLiteral("EV01"))));
    }

    void searchButtonEmptiesTheFieldAndShowsEveryRow()
    {
        Fixture f;
        QVERIFY(f.start());
        auto w = f.window();
        // Fills the table directly, so the search is tested without a load.
        w->populateTable(
            Json::parse(R"([{"ID":1,"nom":"Dupont"},{"ID":2,"nom":"Martin"},{"ID":3,"nom":"Dupuis"}])"));
        // "dupo" keeps Dupont alone: Martin has nothing of it and Dupuis shares only "dup". The
        // lower-case letters also show that case is ignored.
        QTest::keyClicks(w->headerSearch, QStringLiteral("dupo"));
        QCOMPARE(w->table->isRowHidden(1), true);
        QCOMPARE(w->table->isRowHidden(2), true);
        QTest::mouseClick(w->btnHeaderSearch, Qt::LeftButton);
        QVERIFY(w->headerSearch->text().isEmpty());
        for (int r = 0; r < 3; ++r)
            QVERIFY(!w->table->isRowHidden(r));
        // Filtering and resetting work on the rows already in the table and ask nothing of the
        // server.
        QVERIFY(f.standin.journal().empty());
    }

    void ouvrirMakesTheFolderAgainAndStartsThere()
    {
        Fixture f;
        QVERIFY(f.start());
        auto w = f.window(eventRecord("EV01"));
        const QString screen = QDir(f.desktop()).filePath(QStringLiteral("ZYV-File/EV01/MANIFESTATION"));
        // The constructor made this folder, so it is removed here to see whether opening brings it
        // back for the dialog to start in.
        QVERIFY(QDir(screen).removeRecursively());
        const QString chosen = QDir(screen).filePath(QStringLiteral("export.pdf"));
        f.prompter.fileAnswers.enqueue(chosen);
        w->actionOpen->trigger();
        QVERIFY(QFileInfo(screen).isDir());
        QCOMPARE(f.prompter.kinds(), (QStringList{"openFileName", "openUrl"}));
        QCOMPARE(f.prompter.calls[0].title, QStringLiteral("OUVRIR FICHIER"));
        // Cleaned on both sides, so a trailing or doubled separator does not matter.
        QCOMPARE(QDir::cleanPath(f.prompter.calls[0].text), QDir::cleanPath(screen));
        QCOMPARE(f.prompter.calls[0].filter, QString());
        QCOMPARE(f.prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(chosen)});

        // Cancelled, or no program for the file: nothing more, no message.
        f.prompter.clear();
        // No answer is queued this time, which the prompter treats as a cancelled choice.
        w->actionOpen->trigger();
        QCOMPARE(f.prompter.kinds(), QStringList{"openFileName"});
        f.prompter.clear();
        // The system refuses to open the file. The recorded calls must then be the same as for a
        // success, with no warning added.
        f.prompter.openUrlResult = false;
        f.prompter.fileAnswers.enqueue(chosen);
        w->actionOpen->trigger();
        QCOMPARE(f.prompter.kinds(), (QStringList{"openFileName", "openUrl"}));
    }

    void quitterClosesWithoutAQuestion()
    {
        Fixture f;
        QVERIFY(f.start());
        QWidget parent;
        auto w = f.window();
        // Checked first, so that the window being hidden afterwards is an effect of the menu
        // entry.
        QVERIFY(w->isVisible());
        w->actionQuit->trigger();
        QVERIFY(!w->isVisible());
        QVERIFY(f.prompter.calls.isEmpty());
    }
};

// The generated main() creates the application object that widgets need before any of them is
// built.
QTEST_MAIN(tst_manifestation_window)
#include "tst_manifestation_window.moc"
