// The information view on its own: names, menus, first state, geometry,
// focus order, colours and the quick search.
#include <QtTest>

#include "badge/badge_view_names.h" // menuOutline
#include "common/RecordingPrompter.h"
#include "information_view_names.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/listing/ListScreen.h"
#include "ui/INFORMATION/Ui_INFORMATION.h"
#include "ui/screenshot.h"

#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>

using Record = RecordTable::Record;

// The view on a window that the table filler can fill.
class ViewWindow : public QMainWindow, public Ui_INFORMATION, public ListScreen
{
    Q_OBJECT
public:
    // The order is fixed: the widgets exist only once setupUi() has run, and Data_() is handed the
    // window that holds them.
    ViewWindow()
    {
        setupUi(this);
        HomeItem::Data_(*this);
    }
    // The interface asks for a changeable widget from a const method, hence the cast; the windows
    // in these tests are never const objects.
    QWidget *listWindow() const override { return const_cast<ViewWindow *>(this); }
    TableWithPlaceholder *listTable() const override { return table; }
    QLabel *listCountLabel() const override { return in_table_now; }

    // Puts the records in place without any request. The shown table is derived from them and the
    // total is set to their number before the table is drawn, since the drawing call also receives
    // the window with its list state. A second call replaces the rows, as quickSearch() shows with
    // 6 and then 12.
    void fill(const std::vector<Record> &records)
    {
        list.TABLEDATA = records;
        list.TABLEDATAFRAME = listing::shownTable(records);
        list.allCount = static_cast<long long>(records.size());
        listing::f_showTableData(*this, list.TABLEDATAFRAME);
    }

public slots:
    void f_cell_changed_function() {}
};

namespace
{

// The values depend only on the index, so tests can name rows in advance. For i = 7: id 8, first
// name 7 % 6 = 1, Bruno, last name (7 / 2) % 6 = 3, Sawadogo, and PARTICIPANT since 7 % 3 is not
// 0. Twelve records hold each first name twice, six rows apart.
std::vector<Record> participants(int n)
{
    const char *first[] = {"Awa", "Bruno", "Chantal", "Désiré", "Élodie", "Fatou"};
    const char *last[] = {"Ouédraogo", "Kaboré", "Traoré", "Sawadogo", "Zongo", "Diallo"};
    std::vector<Record> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Record{{"custid", i + 1},
                             {"firstname", first[i % 6]},
                             {"lastname", last[(i / 2) % 6]},
                             {"custtype", i % 3 ? "PARTICIPANT" : "VIP"},
                             {"email", "p" + std::to_string(i + 1) + "@salon.test"}});
    return out;
}

// The view's attribute for each name of the names table.
QHash<QString, QObject *> attributes(const Ui_INFORMATION &ui)
{
    // Lets windowAndNames() check that a name found in the window is the very object the view's
    // member points to. A widget entered here but not in informationViewNames(), or the other way
    // round, shows up as a difference in size. A name listed twice collapses into one entry and
    // shows up the same way.
    QHash<QString, QObject *> a;
    const QList<QPair<const char *, QObject *>> list = {
        {"central_widget", ui.central_widget},
        {"main_layout", ui.main_layout},
        {"top_bar_widget", ui.top_bar_widget},
        {"top_bar_layout", ui.top_bar_layout},
        {"search_bar_frame", ui.search_bar_frame},
        {"search_bar_layout", ui.search_bar_layout},
        {"search_table", ui.search_table},
        {"btn_search_table", ui.btn_search_table},
        {"body_widget", ui.body_widget},
        {"body_layout", ui.body_layout},
        {"left_panel", ui.left_panel},
        {"left_panel_layout", ui.left_panel_layout},
        {"groupBox_4", ui.groupBox_4},
        {"SelectionDE", ui.SelectionDE},
        {"SelectionnerTous", ui.SelectionnerTous},
        {"SelectionA", ui.SelectionA},
        {"SelectionNum", ui.SelectionNum},
        {"label_4", ui.label_4},
        {"label_7", ui.label_7},
        {"label_5", ui.label_5},
        {"custtype", ui.custtype},
        {"label_6", ui.label_6},
        {"label_8", ui.label_8},
        {"label_9", ui.label_9},
        {"groupBox_3", ui.groupBox_3},
        {"btn_posterInfo", ui.btn_posterInfo},
        {"texteMessage", ui.texteMessage},
        {"titreMessage", ui.titreMessage},
        {"countTexteMessage", ui.countTexteMessage},
        {"countTitreMessage", ui.countTitreMessage},
        {"btn_picker_fileInfo", ui.btn_picker_fileInfo},
        {"fileInfoName", ui.fileInfoName},
        {"btn_picker_imageInfo", ui.btn_picker_imageInfo},
        {"imageInfoName", ui.imageInfoName},
        {"btn_tutoriel_message", ui.btn_tutoriel_message},
        {"right_panel", ui.right_panel},
        {"right_panel_layout", ui.right_panel_layout},
        {"groupBox", ui.groupBox},
        {"TableNomColonneSetting", ui.TableNomColonneSetting},
        {"cbbox_table_setting", ui.cbbox_table_setting},
        {"table_section_layout", ui.table_section_layout},
        {"table", ui.table},
        {"table_footer_layout", ui.table_footer_layout},
        {"in_table_now", ui.in_table_now},
        {"EffacerTable", ui.EffacerTable},
        {"menubar", ui.menubar},
        {"menuHome", ui.menuHome},
        {"menuElement", ui.menuElement},
        {"menuSuppression", ui.menuSuppression},
        {"menuTableau", ui.menuTableau},
        {"actionOuvrir", ui.actionOuvrir},
        {"actionQuitter", ui.actionQuitter},
        {"actionSupprimerSujet", ui.actionSupprimerSujet},
        {"actionSupprimerInfo", ui.actionSupprimerInfo},
        {"actionTableChargerListe", ui.actionTableChargerListe},
        {"actionTableChargerPlus", ui.actionTableChargerPlus},
        {"actionTableChargerTout", ui.actionTableChargerTout},
        {"statusbar", ui.statusbar},
    };
    for (const auto &[name, object] : list)
        a.insert(QString::fromLatin1(name), object);
    return a;
}

// Widgets of `group` that take the keyboard focus, in the order Tab visits them.
QList<QWidget *> focusChainOf(QWidget *window, QWidget *group)
{
    // The focus chain is a ring, so the walk starts after the window and ends when it comes round
    // to it again. Only direct children of the group count, which leaves out the inner parts of
    // text fields and combo boxes; labels drop out for lack of a Tab focus policy.
    QList<QWidget *> out;
    QWidget *w = window->nextInFocusChain();
    while (w && w != window) {
        if (w->parentWidget() == group && (w->focusPolicy() & Qt::TabFocus) && !out.contains(w))
            out << w;
        w = w->nextInFocusChain();
    }
    return out;
}

// The point is in pixels of the grabbed image, which match widget coordinates when the device
// pixel ratio is 1.
QRgb pixelOf(QWidget *widget, const QPoint &at)
{
    return widget->grab().toImage().pixel(at);
}

} // namespace

// No state is kept between the tests: each builds its own window. Those on the fresh look use a
// plain QMainWindow with the bare view; those that need rows use ViewWindow, with a prompter
// declared before it so that it outlives the window.
class tst_ui_information : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowAndNames()
    {
        QMainWindow w;
        Ui_INFORMATION ui;
        ui.setupUi(&w);
        QCOMPARE(w.objectName(), QStringLiteral("INFORMATION"));
        QCOMPARE(w.windowTitle(), QStringLiteral("INFORMATION"));
        QCOMPARE(w.size(), QSize(1121, 609));
        QCOMPARE(w.styleSheet(), QString::fromLatin1(INFORMATION_STYLESHEET));
        QCOMPARE(w.centralWidget(), ui.central_widget);
        QCOMPARE(w.menuBar(), ui.menubar);
        QCOMPARE(w.statusBar(), ui.statusbar);

        const QHash<QString, QObject *> attrs = attributes(ui);
        QCOMPARE(attrs.size(), informationViewNames().size());
        for (const auto &[name, cls] : informationViewNames()) {
            const QList<QObject *> found = w.findChildren<QObject *>(QString::fromLatin1(name));
            // Three checks on each name: it occurs once in the whole window, it has the expected
            // class, and it is the object behind the view's own member. The first must come before
            // first() is read.
            QVERIFY2(found.size() == 1, name);
            QVERIFY2(found.first()->inherits(cls), name);
            QVERIFY2(found.first() == attrs.value(QString::fromLatin1(name)), name);
        }

        // Once shown, never smaller than what the layout needs.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.width() >= w.minimumSizeHint().width() && w.height() >= w.minimumSizeHint().height());
    }

    void menus()
    {
        QMainWindow w;
        Ui_INFORMATION ui;
        ui.setupUi(&w);
        QCOMPARE(menuOutline(ui.menubar->actions()), QString::fromLatin1(expectedInformationMenus()));
        // Picks the actions by the start of their object name, which leaves out the menus' own
        // actions. The seven are two for the home menu, two for removal and three for loading the
        // table.
        const QList<QAction *> actions =
            w.findChildren<QAction *>(QRegularExpression(QStringLiteral("^action")));
        QCOMPARE(actions.size(), 7);
        for (QAction *a : actions) {
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            QVERIFY2(a->shortcut().isEmpty() && !a->isCheckable(), qPrintable(a->objectName()));
        }
        for (QMenu *m : w.findChildren<QMenu *>())
            for (QAction *a : m->actions())
                QVERIFY2(!a->isSeparator(), qPrintable(m->objectName()));
        // The two removal actions exist but sit in no menu.
        QCOMPARE(ui.actionSupprimerSujet->text(), QStringLiteral("Sujet"));
        QCOMPARE(ui.actionSupprimerInfo->text(), QStringLiteral("Info"));
        QVERIFY(ui.actionSupprimerSujet->associatedWidgets().isEmpty());
        QVERIFY(ui.actionSupprimerInfo->associatedWidgets().isEmpty());
        QVERIFY(ui.menuSuppression->actions().isEmpty());
    }

    // The state straight after setupUi(). The INFORMATION screen then overwrites part of it, such
    // as the "999" counters and the three dashes, so a change here need not be visible in the
    // running screen.
    void initialState()
    {
        QMainWindow w;
        Ui_INFORMATION ui;
        ui.setupUi(&w);
        const QList<QPair<QWidget *, QString>> texts = {
            {ui.countTexteMessage, "999"},
            {ui.countTitreMessage, "999"},
            {ui.fileInfoName, "---"},
            {ui.imageInfoName, "---"},
            {ui.btn_picker_fileInfo, "Ficher Document ?"},
            {ui.btn_picker_imageInfo, "Image Photo  ?"},
            {ui.btn_posterInfo, "POSTER"},
            {ui.btn_tutoriel_message, "Voir tutoriel redaction"},
            {ui.label_7, "Liste Numeros ( ligne  du tableau), séparés par des virgules"},
            {ui.label_8, "Selectionner un type utilisateur"},
            {ui.label_9, "Tranche de numeros"},
            {ui.label_4, "OU"},
            {ui.SelectionnerTous, "Tout Selectionner"},
            {ui.in_table_now, "Nothing"},
            {ui.EffacerTable, "X"},
            {ui.titreMessage, "TITRE MESSAGE ICI - 80 CARACTERES MAXIMUM"},
            {ui.texteMessage, "MESSAGE A POSTER ICI - 500 CARACTERES MAXIMUM"},
            {ui.SelectionDE, "DE"},
            {ui.SelectionA, "A"},
            {ui.TableNomColonneSetting, "Nom colonnes séparés par ' , '"},
            {ui.search_table, "Recherche rapide..."},
        };
        for (const auto &[widget, expected] : texts) {
            // Stays empty for a widget of a kind not handled below. As every expected text is
            // non-empty, such an entry fails instead of passing unseen.
            QString shown;
            if (auto *l = qobject_cast<QLabel *>(widget))
                shown = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(widget))
                shown = b->text();
            else if (auto *e = qobject_cast<QLineEdit *>(widget))
                shown = e->text().isEmpty() ? e->placeholderText() : QStringLiteral("<text>");
            else if (auto *t = qobject_cast<QTextEdit *>(widget))
                shown = t->toPlainText().isEmpty() ? t->placeholderText() : QStringLiteral("<text>");
            QCOMPARE(shown, expected);
        }
        QCOMPARE(ui.fileInfoName->alignment(), Qt::AlignCenter);
        QCOMPARE(ui.imageInfoName->alignment(), Qt::AlignCenter);
        QCOMPARE(
            ui.table->placeholderLabel()->text(),
            QStringLiteral("Aucune donnée chargée.\n\nUtilisez le menu \"Tableau\" pour charger une liste."));
        QCOMPARE(ui.table->rowCount() + ui.table->columnCount(), 0);
        // The view leaves both boxes empty; their entries come from the screen's own set-up.
        QCOMPARE(ui.custtype->count() + ui.cbbox_table_setting->count(), 0);
        QVERIFY(!ui.SelectionnerTous->isChecked());
        QVERIFY(ui.groupBox->title().isEmpty());
        QCOMPARE(ui.groupBox_4->title(), QStringLiteral("Selection Tableau (choisir un element)"));
        QCOMPARE(ui.groupBox_3->title(), QStringLiteral("Publier un Message / Info"));
        QVERIFY(ui.SelectionDE->font().bold() && ui.SelectionA->font().bold());
        QVERIFY(ui.btn_posterInfo->font().bold() && ui.btn_posterInfo->font().italic());
        QVERIFY(!ui.texteMessage->acceptRichText());
        // This is QLineEdit's default maximum, so the 80 characters named in the placeholder are
        // not enforced by the widget itself.
        QCOMPARE(ui.titreMessage->maxLength(), 32767); // no limit of its own
    }

    // A pasted picture or formatting never reaches the message text.
    void messagePastesPlainText()
    {
        QMainWindow w;
        Ui_INFORMATION ui;
        ui.setupUi(&w);
        // Offers the same message as HTML with a picture and as plain text, so the field has a
        // real choice. The clipboard takes ownership of the object, so it is not deleted here.
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>Bonjour</b> <img src=\"data:image/png;base64,AAAA\"> à tous"));
        mime->setText(QStringLiteral("Bonjour à tous"));
        QApplication::clipboard()->setMimeData(mime);
        ui.texteMessage->paste();
        QCOMPARE(ui.texteMessage->toPlainText(), QStringLiteral("Bonjour à tous"));
        // U+FFFC is the character a text document holds in place of an embedded picture; finding
        // it would mean that the image had come in.
        QVERIFY(!ui.texteMessage->toPlainText().contains(QChar(0xFFFC)));
    }

    // 200 by 200 is less than the layout needs, so the window must grow and still meet every lower
    // bound. 1900 by 1100 puts the upper bounds to the test, such as the 600 of the left panel.
    void geometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << QSize(200, 200);
        QTest::newRow("nominal") << QSize(1121, 609);
        QTest::newRow("large") << QSize(1900, 1100);
    }
    void geometry()
    {
        QFETCH(QSize, size);
        ScopedRecordingPrompter prompter;
        ViewWindow w;
        w.fill(participants(12));
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Both groups keep the same size at all three window sizes; the panels around them take up
        // the difference.
        QCOMPARE(w.groupBox_4->size(), QSize(391, 171));
        QCOMPARE(w.groupBox_3->size(), QSize(391, 331));
        QVERIFY(w.left_panel->width() >= 410 && w.left_panel->width() <= 600);
        QVERIFY(w.left_panel->height() >= 542);
        QVERIFY(w.right_panel->width() >= 660 && w.right_panel->height() >= 520);
        QCOMPARE(w.top_bar_widget->height(), 60);
        QVERIFY(w.search_bar_frame->width() >= 420);
        // right() is the last pixel inside the frame, not the one after it, so exactly 15 pixels
        // stay free. In a bar 1121 wide it would be 1105, and 1105 + 15 = 1121 - 1.
        QCOMPARE(w.search_bar_frame->geometry().right() + 15, w.top_bar_widget->width() - 1);
        QVERIFY(w.table->width() >= 640 && w.table->height() >= 400);
        QVERIFY(w.in_table_now->height() >= 20 && w.in_table_now->height() <= 30);
        QVERIFY(w.EffacerTable->width() >= 25 && w.EffacerTable->width() <= 30);
        // Given relative to the group box and equal for all three sizes: these two fields do not
        // stretch with the window.
        QCOMPARE(w.TableNomColonneSetting->geometry(), QRect(110, 8, 201, 24));
        QCOMPARE(w.cbbox_table_setting->geometry(), QRect(340, 8, 221, 25));
        // Both groups whole, one above the other, inside the left panel.
        QVERIFY(w.groupBox_4->geometry().bottom() < w.groupBox_3->y());
        QVERIFY(w.groupBox_3->geometry().bottom() < w.left_panel->height());
        // The table takes what the bar and the footer leave.
        QVERIFY(w.table->height() > w.right_panel->height() - w.groupBox->height() - 60);

        // Direct children only, because the inner parts of a text field always overlap the field
        // itself.
        const QList<QWidget *> kids =
            w.groupBox_3->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j)
                QVERIFY2(!kids[i]->geometry().intersects(kids[j]->geometry()),
                         qPrintable(kids[i]->objectName() + " / " + kids[j]->objectName()));
        for (QWidget *kid : kids)
            QVERIFY2(w.groupBox_3->rect().contains(kid->geometry()), qPrintable(kid->objectName()));

        // The data tag keeps the three pictures apart. The result is not checked here;
        // maximisedScreenshot() is the test that requires a picture to be saved.
        saveScreenshot(&w, QStringLiteral("information-view-") + QTest::currentDataTag());
    }

    void maximisedScreenshot()
    {
        ScopedRecordingPrompter prompter;
        ViewWindow w;
        w.fill(participants(12));
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!saveScreenshot(&w, QStringLiteral("information-view-maximised")).isEmpty());
    }

    // The window need not be shown, since the chain is complete once the view is built. The lists
    // follow Tab order, not position: the "Tout Selectionner" box comes between the two bounds,
    // and the post button before the fields it sends.
    void focusOrder()
    {
        QMainWindow w;
        Ui_INFORMATION ui;
        ui.setupUi(&w);
        QCOMPARE(focusChainOf(&w, ui.groupBox_4),
                 (QList<QWidget *>{ui.SelectionDE, ui.SelectionnerTous, ui.SelectionA, ui.SelectionNum,
                                   ui.custtype}));
        QCOMPARE(
            focusChainOf(&w, ui.groupBox_3),
            (QList<QWidget *>{ui.btn_posterInfo, ui.texteMessage, ui.titreMessage, ui.btn_picker_fileInfo,
                              ui.btn_picker_imageInfo, ui.btn_tutoriel_message}));
    }

    void colours()
    {
        QMainWindow w;
        Ui_INFORMATION ui;
        ui.setupUi(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The points have to fall on bare background. This one is 8 pixels above the lower edge of
        // a group 171 high, so a widget moved there would change the colour read.
        QCOMPARE(QColor(pixelOf(ui.groupBox_4, QPoint(200, 163))), QColor(207, 214, 255));
        QCOMPARE(QColor(pixelOf(ui.groupBox_3, QPoint(200, 320))), QColor(207, 214, 255));
        QCOMPARE(QColor(pixelOf(ui.btn_posterInfo, QPoint(12, 20))), QColor(0, 0, 255));
        // Gives the pressed look without a click: setDown() emits neither pressed() nor clicked().
        ui.btn_posterInfo->setDown(true);
        QCOMPARE(QColor(pixelOf(ui.btn_posterInfo, QPoint(12, 20))), QColor(232, 0, 0));
        ui.btn_posterInfo->setDown(false);
        QCOMPARE(QColor(pixelOf(ui.fileInfoName, QPoint(3, 3))), QColor(250, 240, 240));
        QCOMPARE(QColor(pixelOf(ui.imageInfoName, QPoint(3, 3))), QColor(250, 240, 240));
        QCOMPARE(QColor(pixelOf(ui.top_bar_widget, QPoint(5, 5))), QColor(255, 255, 255));
    }

    void quickSearch()
    {
        ScopedRecordingPrompter prompter;
        ViewWindow w;
        // Six records and no more, for the sake of the search for "awa" below: the seventh and
        // eighth would have the last name Sawadogo, which contains it too.
        w.fill(participants(6)); // Awa, Bruno, Chantal, Désiré, Élodie, Fatou
        auto hidden = [&w] {
            QList<int> rows;
            for (int r = 0; r < w.table->rowCount(); ++r)
                if (w.table->isRowHidden(r))
                    rows << r;
            return rows;
        };
        // Typed in capitals to show that case does not matter: only Bruno, row 1, stays visible.
        QTest::keyClicks(w.search_table, QStringLiteral("BR"));
        QCOMPARE(hidden(), (QList<int>{0, 2, 3, 4, 5}));
        // Adds to what is already typed, making "BRX", which no row contains, so all six are
        // hidden.
        QTest::keyClicks(w.search_table, QStringLiteral("X"));
        QCOMPARE(hidden().size(), 6);
        // The blanks around the word are ignored, so only row 0 is left.
        w.search_table->setText(QStringLiteral("  awa "));
        QCOMPARE(hidden(), (QList<int>{1, 2, 3, 4, 5}));

        // A row shown by hand is hidden again by the button.
        w.table->setRowHidden(1, false);
        w.btn_search_table->click();
        QCOMPARE(hidden(), (QList<int>{1, 2, 3, 4, 5}));

        // Rows filled after the search are filtered at once.
        w.search_table->setText(QStringLiteral("fatou"));
        w.fill(participants(12));
        QCOMPARE(w.table->rowCount(), 12);
        // Column 1 is the first name, after the id. With twelve records Fatou stands at rows 5 and
        // 11, and those two alone may be visible.
        for (int r = 0; r < 12; ++r)
            QCOMPARE(w.table->isRowHidden(r), w.table->item(r, 1)->text() != QStringLiteral("Fatou"));

        // Blanks alone count as an empty search and bring every row back.
        w.search_table->setText(QStringLiteral("   "));
        QVERIFY(hidden().isEmpty());
        w.search_table->setText(QStringLiteral("Fatou"));
        // The rows hidden by the line before must return when the field is emptied, without a
        // press of the button.
        w.search_table->clear();
        QVERIFY(hidden().isEmpty());
    }
};

QTEST_MAIN(tst_ui_information)
#include "tst_ui_information.moc"
