/*
 * Builds the activity window's widget tree in code and leaves pointers to the pieces in fields
 * that are null until setupUi has filled them. Control runs from the top bar to the body, the
 * search wiring, the menus and the status bar; later steps parent their widgets to containers made
 * by earlier ones, so the order decides which pointers can be used. Qt's parent-child ownership
 * frees the tree with the window, and nothing is deleted by hand. Object names tie the pieces
 * together: the style sheet selects by them and connectSlotsByName looks slots up by them.
 */
#include "ui/ACTIVITE/Ui_ACTIVITE.h"

#include <QFont>

// Qt reads "::hover" and "::pressed" as the states ":hover" and ":pressed".
const char *const ACTIVITE_STYLESHEET =
    "/* ------------------------------------------------------------------ */\n"
    "QPushButton#btn_imprimer, QPushButton#publierMotResponsable { color: rgb(255, 255, 255);"
    " background-color: rgb(0, 0, 255); border-radius: 10px; }\n"
    "QPushButton#btn_imprimer::hover, QPushButton#publierMotResponsable::hover {"
    " background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_imprimer::pressed, QPushButton#publierMotResponsable::pressed {"
    " background-color: rgb(232, 0, 0); }\n"
    "/* ------------------------------------------------------------------ */\n"
    "QPushButton#btn_ouvrir, QPushButton#btn_charger_plus { color: rgb(255, 255, 255);"
    " background-color: rgb(150, 50, 100); border-radius: 10px; }\n"
    "QPushButton#btn_ouvrir::hover, QPushButton#btn_charger_plus::hover { background-color: rgb(159, 53, 0); "
    "}\n"
    "QPushButton#btn_ouvrir::pressed, QPushButton#btn_charger_plus::pressed {"
    " background-color: rgb(232, 0, 0); }\n"
    "/* ------------------------------------------------------------------ */\n"
    "QPushButton#EffacerTable { color: rgb(255, 255, 255); background-color: rgb(255, 0, 0); }\n"
    "QPushButton#EffacerTable::hover { background-color: rgb(155, 50, 50); }\n"
    "QPushButton#EffacerTable::pressed { background-color: rgb(200, 0,250); }\n"
    "/* ------------------------------------------------------------------ */\n"
    "QLabel#fileSujetName, QLabel#fileCorrectionName, QLabel#fileInfoName, QLabel#file_template {"
    " background-color: rgb(250, 230, 230); color: rgb(0, 0, 0); }\n"
    "QComboBox { background-color: rgb(255, 255, 255); }\n"
    "/* ------------------------------------------------------------------ */\n"
    "QPushButton#btn_picker_template, QPushButton#btn_picker_imageInfo { color: rgb(255, 255, 255);"
    " background-color: rgb(255, 0, 0); border-radius: 15px; }\n"
    "QPushButton#btn_picker_template::hover, QPushButton#btn_picker_imageInfo::hover {"
    " background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_picker_template::pressed, QPushButton#btn_picker_imageInfo::pressed {"
    " background-color: rgb(100, 0, 100); }\n"
    "/* ------------------------------------------------------------------ */\n"
    "QGroupBox { background-color: rgb(207, 214, 255); border: 1px solid blue; }\n"
    "/* ------------------------------------------------------------------ */\n"
    "/* Nouvelle barre du haut (recherche) */\n"
    "QWidget#top_bar_widget { background-color: rgb(255, 255, 255); border-bottom: 1px solid rgb(200, 200, "
    "200); }\n"
    "QFrame#search_bar_frame { background-color: rgb(255, 255, 255); border: 2px solid rgb(160, 160, 200);"
    " border-radius: 14px; }\n"
    "QFrame#search_bar_frame QLineEdit#search_table { border: none; background: transparent;"
    " padding-left: 14px; color: rgb(60, 60, 70); font-size: 14px; }\n"
    "QPushButton#btn_search_table { background-color: rgb(30, 60, 95); color: rgb(255, 255, 255);"
    " border-top-right-radius: 18px; border-bottom-right-radius: 18px; border-top-left-radius: 0px;"
    " border-bottom-left-radius: 0px; padding: 0px 16px; }\n"
    "QPushButton#btn_search_table::hover { background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_search_table::pressed { background-color: rgb(232, 0, 0); }\n";

// The keys spell the object names that _setup_menu gives its actions, so a renamed action has to
// be renamed here as well. The two deletion actions have entries although they are put in no menu.
const view::MenuIcons Ui_ACTIVITE::icones_par_action = {
    {"actionOuvrir", "folder-open"},
    {"actionQuitter", "sign-out-alt"},
    {"actionSupprimerSujet", "trash-alt"},
    {"actionSupprimerInfo", "trash-alt"},
    {"actionTableChargerListe", "list"},
    {"actionTableChargerPlus", "plus-circle"},
    {"actionTableChargerTout", "check-double"},
    {"actionTableImprimerPDF", "file-pdf"},
    {"actionTableImprimerEXCEL", "file-excel"},
    {"actionTableImprimerCSV", "file-csv"},
};

namespace
{
// setMaximumSize takes width and height together; this value fills the direction that should stay
// unlimited, as in (500, UNBOUNDED) for a panel limited in width only.
constexpr int UNBOUNDED = 16777215; // QWIDGETSIZE_MAX

// Returns the pointer with its own type, so that creating, naming and storing fit in one
// assignment: a QVBoxLayout comes back as QVBoxLayout, not as QObject. A null widget is
// dereferenced, so pass a fresh object.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// For labels inside a group box without a layout: the rectangle is in the parent's coordinates and
// nothing moves the label later. The minimum must not exceed the rectangle, because Qt enlarges a
// widget that is smaller than its minimum.
QLabel *placedLabel(QWidget *parent, const char *name, const QRect &geometry, const QSize &minimum,
                    const QString &text)
{
    auto *label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setMinimumSize(minimum);
    named(label, name);
    label->setText(text);
    return label;
}

// Makes both ends of the row range, so that they differ only in name, position and hint. The
// parent owns the field; the caller keeps the pointer.
QLineEdit *rangeField(QWidget *parent, const char *name, const QRect &geometry, const QString &placeholder)
{
    auto *edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    edit->setMinimumSize(50, 25);
    // A default QFont carries no settings of its own, so only the weight set here is fixed; family
    // and size still come from the parent's font. setBold and setWeight write the same attribute
    // and the later call decides.
    QFont font;
    font.setBold(true);
    font.setWeight(75);
    edit->setFont(font);
    edit->setAlignment(Qt::AlignCenter);
    named(edit, name);
    edit->setPlaceholderText(placeholder);
    appliquer_couleur_placeholder(edit);
    return edit;
}

// The list starts empty, as no item is added in this code. The minimum equals the 210 by 25
// rectangle that the callers pass, so the size they ask for is kept.
QComboBox *chooser(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *combo = new QComboBox(parent);
    combo->setGeometry(geometry);
    combo->setMinimumSize(210, 25);
    return named(combo, name);
}
} // namespace

// Expects a live window, which is dereferenced at once, and is meant to run once per view: a
// second run would overwrite the fields with a second tree.
void Ui_ACTIVITE::setupUi(QMainWindow *ACTIVITE)
{
    ACTIVITE->setObjectName(QStringLiteral("ACTIVITE"));
    ACTIVITE->setEnabled(true);
    ACTIVITE->resize(1120, 600);
    ACTIVITE->setWindowTitle(QStringLiteral("ACTIVITE"));
    // Set on the window, the sheet reaches all its descendants, including dialogs parented to it.
    // Its QGroupBox and QComboBox rules name no object and so apply there too. The text is decoded
    // as Latin-1, so an accented letter saved as UTF-8 in it would turn into two characters.
    ACTIVITE->setStyleSheet(QString::fromLatin1(ACTIVITE_STYLESHEET));

    central_widget = named(new QWidget(ACTIVITE), "central_widget");
    main_layout = named(new QVBoxLayout(central_widget), "main_layout");
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    // The top bar must exist before it can be added: top_bar_widget is null until this call
    // returns. The same holds for body_widget two lines below.
    _setup_top_bar();
    main_layout->addWidget(top_bar_widget);
    _setup_body();
    main_layout->addWidget(body_widget);
    // Stretch is given by position and ignored for a position that does not exist yet, so it
    // follows both addWidget calls. Item 0, the top bar, keeps its height and item 1, the body,
    // takes the rest.
    main_layout->setStretch(0, 0);
    main_layout->setStretch(1, 1);

    // Has to wait for the body: the search widgets come from _setup_top_bar, but table is null
    // until _setup_right_panel has run.
    view::connectSearchBar({search_bar_frame, search_bar_layout, search_table, btn_search_table}, table);

    // From here on the window owns the central widget and resizes it, which in turn drives the
    // nested layouts.
    ACTIVITE->setCentralWidget(central_widget);
    _setup_menu(ACTIVITE);
    _setup_statusbar(ACTIVITE);
    // Searches the children that exist at this moment, so it comes after the widgets, menus and
    // actions. A window slot such as on_EffacerTable_clicked is connected by name alone; renaming
    // the button would drop that connection without a compile error.
    QMetaObject::connectSlotsByName(ACTIVITE);
    // The fixed geometries assume the 8-point window font.
    appliquer_police(ACTIVITE);
}

// Copies the pieces of the shared bar into the fields first, because _setup_search_bar reads
// top_bar_widget as its parent. Only then can the search pieces be handed back to the helper
// together with the bar.
void Ui_ACTIVITE::_setup_top_bar()
{
    const view::TopBar bar = view::makeTopBar(central_widget);
    top_bar_widget = bar.top_bar_widget;
    top_bar_layout = bar.top_bar_layout;
    _setup_search_bar();
    view::addSearchBarAtEnd(bar, {search_bar_frame, search_bar_layout, search_table, btn_search_table});
}

// Creates the pieces and stores them, without adding them to the bar's layout or connecting them;
// _setup_top_bar does the first and setupUi the second. No object name is set here, though the
// style sheet selects search_bar_frame, search_table and btn_search_table by name.
void Ui_ACTIVITE::_setup_search_bar()
{
    const view::SearchBar search = view::makeSearchBar(top_bar_widget);
    search_bar_frame = search.search_bar_frame;
    search_bar_layout = search.search_bar_layout;
    search_table = search.search_table;
    btn_search_table = search.btn_search_table;
}

// Left panel first, right panel second: the order of addWidget is the order on screen. Their
// minimum widths of 380 and 690 plus 20 of side margins make 1090, which leaves 30 of the initial
// 1120 for spacing and growth.
void Ui_ACTIVITE::_setup_body()
{
    body_widget = named(new QWidget(central_widget), "body_widget");
    body_layout = named(new QHBoxLayout(body_widget), "body_layout");
    body_layout->setContentsMargins(10, 6, 10, 6);
    _setup_left_panel();
    body_layout->addWidget(left_panel);
    _setup_right_panel();
    body_layout->addWidget(right_panel);
}

// Stacks the two fixed-size group boxes from the top. Each helper fills its field before the
// matching addWidget reads it.
void Ui_ACTIVITE::_setup_left_panel()
{
    left_panel = named(new QWidget(body_widget), "left_panel");
    left_panel->setMinimumSize(380, 480);
    left_panel->setMaximumSize(500, UNBOUNDED);
    left_panel_layout = named(new QVBoxLayout(left_panel), "left_panel_layout");
    left_panel_layout->setContentsMargins(10, 10, 10, 10);
    left_panel_layout->setSpacing(10);
    _setup_groupbox_selection_tableau();
    left_panel_layout->addWidget(groupBox_4);
    _setup_groupbox_reservee();
    left_panel_layout->addWidget(groupBox_3);
    // Takes up the spare height. Without it, the layout would spread that height around the boxes,
    // which cannot grow.
    left_panel_layout->addStretch(1);
}

// Three stacked items, toolbar, table and footer; the stretch calls at the end count on that
// order.
void Ui_ACTIVITE::_setup_right_panel()
{
    right_panel = named(new QWidget(body_widget), "right_panel");
    right_panel->setMinimumSize(690, 480);
    right_panel_layout = named(new QVBoxLayout(right_panel), "right_panel_layout");
    right_panel_layout->setContentsMargins(0, 0, 0, 0);
    _setup_toolbar_widget();
    right_panel_layout->addWidget(toolbar_widget);

    table = new TableWithPlaceholder(
        right_panel,
        QStringLiteral("Aucune donnée chargée.\n\nUtilisez le menu \"Tableau\" pour charger une liste."));
    table->setMinimumSize(670, 330);
    named(table, "table");
    table->setColumnCount(0);
    table->setRowCount(0);
    right_panel_layout->addWidget(table);

    _setup_table_footer();
    right_panel_layout->addWidget(table_footer_widget);
    // Positions 0 and 2 stay at their preferred height while position 1, the table, gets what is
    // left. An item inserted before the table would shift these numbers.
    right_panel_layout->setStretch(0, 0);
    right_panel_layout->setStretch(1, 1);
    right_panel_layout->setStretch(2, 0);
}

// Offers three ways to pick rows, separated by the two "OU" labels: all of them, a range, or a
// typed list of numbers. Only the widgets are made here; nothing reads or checks the input.
void Ui_ACTIVITE::_setup_groupbox_selection_tableau()
{
    groupBox_4 = new QGroupBox(left_panel);
    // The children have absolute positions and no layout, so the box must not change size. The
    // widest reach is 351 of 361 pixels, and the number field ends at 80 + 25 = 105 of 121.
    groupBox_4->setFixedSize(361, 121);
    QFont font;
    font.setBold(false);
    font.setWeight(50);
    groupBox_4->setFont(font);
    named(groupBox_4, "groupBox_4");
    groupBox_4->setTitle(QStringLiteral("Selection Tableau (choisir un element)"));

    // Creation order is also the default tab order: start of the range, the check box, end of the
    // range, then the number list.
    SelectionDE = rangeField(groupBox_4, "SelectionDE", QRect(220, 30, 51, 25), QStringLiteral("DE"));

    SelectionnerTous = new QCheckBox(groupBox_4);
    SelectionnerTous->setGeometry(20, 30, 120, 20);
    SelectionnerTous->setMinimumSize(120, 20);
    SelectionnerTous->setChecked(false);
    named(SelectionnerTous, "SelectionnerTous");
    SelectionnerTous->setText(QStringLiteral("Tout Selectionner"));

    SelectionA = rangeField(groupBox_4, "SelectionA", QRect(290, 30, 51, 25), QStringLiteral("A"));

    SelectionNum = new QLineEdit(groupBox_4);
    SelectionNum->setEnabled(true);
    SelectionNum->setGeometry(50, 80, 291, 25);
    SelectionNum->setMinimumSize(290, 25);
    // Only the size is set, so the weight is inherited from the group box, which was given the
    // normal one above.
    QFont numFont;
    numFont.setPointSize(10);
    SelectionNum->setFont(numFont);
    SelectionNum->setAlignment(Qt::AlignCenter);
    named(SelectionNum, "SelectionNum");

    // Sits between the check box, which ends at x = 140, and the first range field at x = 220: 190
    // + 25 = 215.
    label_4 = placedLabel(groupBox_4, "label_4", QRect(190, 30, 25, 20), QSize(25, 20), QStringLiteral("OU"));
    label_7 = placedLabel(groupBox_4, "label_7", QRect(40, 60, 311, 20), QSize(310, 20),
                          QStringLiteral("Liste Numeros ( ligne  du tableau), séparés par des virgules"));
    label_5 = placedLabel(groupBox_4, "label_5", QRect(20, 80, 25, 20), QSize(25, 20), QStringLiteral("OU"));
    label_9 = placedLabel(groupBox_4, "label_9", QRect(230, 10, 121, 20), QSize(120, 20),
                          QStringLiteral("Tranche de numeros"));
}

void Ui_ACTIVITE::_setup_groupbox_reservee()
{
    groupBox_3 = new QGroupBox(left_panel);
    groupBox_3->setFixedSize(361, 331);
    groupBox_3->setTitle(QString());
    named(groupBox_3, "groupBox_3");
}

// Holds two group boxes in a vertical layout, while their contents are placed by coordinates. A
// wider window therefore widens the boxes but leaves the fields where they are.
void Ui_ACTIVITE::_setup_toolbar_widget()
{
    toolbar_widget = new QWidget(right_panel);
    toolbar_widget->setMinimumSize(670, 100);
    toolbar_widget->setMaximumSize(UNBOUNDED, 200);
    named(toolbar_widget, "toolbar_widget");
    toolbar_layout = named(new QVBoxLayout(toolbar_widget), "toolbar_layout");
    toolbar_layout->setContentsMargins(10, 5, 10, 10);
    toolbar_layout->setSpacing(9);

    groupBox_2 = new QGroupBox(toolbar_widget);
    groupBox_2->setMinimumSize(651, 41);
    named(groupBox_2, "groupBox_2");
    groupBox_2->setTitle(QStringLiteral("Action Tableau 1"));
    // Starting at x = 150 leaves the left part to the group title. The second chooser ends at 410
    // + 210 = 620, inside the 651 minimum width of the box.
    select_gate = chooser(groupBox_2, "select_gate", QRect(150, 7, 210, 25));
    select_option1 = chooser(groupBox_2, "select_option1", QRect(410, 7, 210, 25));
    toolbar_layout->addWidget(groupBox_2);

    groupBox = new QGroupBox(toolbar_widget);
    groupBox->setMinimumSize(651, 41);
    named(groupBox, "groupBox");
    groupBox->setTitle(QStringLiteral("Action Tableau 2"));
    TableNomColonneSetting = new QLineEdit(groupBox);
    TableNomColonneSetting->setGeometry(150, 8, 210, 25);
    TableNomColonneSetting->setMinimumSize(210, 25);
    TableNomColonneSetting->setAlignment(Qt::AlignCenter);
    named(TableNomColonneSetting, "TableNomColonneSetting");
    TableNomColonneSetting->setPlaceholderText(QStringLiteral("Nom colonnes séparés par ' , '"));
    appliquer_couleur_placeholder(TableNomColonneSetting);
    cbbox_table_setting = chooser(groupBox, "cbbox_table_setting", QRect(410, 8, 210, 25));
    toolbar_layout->addWidget(groupBox);
    // When the toolbar is higher than its rows need, the surplus collects below them.
    toolbar_layout->addStretch(1);
}

// The label may widen without limit and the button stops at 40 pixels, so extra width goes to the
// label.
void Ui_ACTIVITE::_setup_table_footer()
{
    table_footer_widget = new QWidget(right_panel);
    table_footer_widget->setMinimumSize(470, 40);
    named(table_footer_widget, "table_footer_widget");
    table_footer_layout = named(new QHBoxLayout(table_footer_widget), "table_footer_layout");

    in_table_now = new QLabel(table_footer_widget);
    in_table_now->setMinimumSize(620, 20);
    in_table_now->setMaximumSize(UNBOUNDED, 30);
    in_table_now->setAlignment(Qt::AlignCenter);
    named(in_table_now, "in_table_now");
    in_table_now->setText(QStringLiteral("Nothing"));
    table_footer_layout->addWidget(in_table_now);

    EffacerTable = new QPushButton(table_footer_widget);
    EffacerTable->setMinimumSize(25, 25);
    EffacerTable->setMaximumSize(40, 40);
    QFont font;
    font.setPointSize(10);
    font.setBold(true);
    font.setWeight(75);
    EffacerTable->setFont(font);
    named(EffacerTable, "EffacerTable");
    EffacerTable->setText(QStringLiteral("X"));
    table_footer_layout->addWidget(EffacerTable);
}

// Actions belong to the window and not to a menu, so those added to no menu live as long as the
// window.
void Ui_ACTIVITE::_setup_menu(QMainWindow *ACTIVITE)
{
    menubar = named(new QMenuBar(ACTIVITE), "menubar");
    // Only a starting size: once setMenuBar has run, the window's own layout places the bar.
    menubar->setGeometry(QRect(0, 0, 1120, 21));

    auto action = [ACTIVITE](const char *name, const char *text) {
        auto *a = named(new QAction(ACTIVITE), name);
        a->setText(QString::fromUtf8(text));
        return a;
    };
    // The parent matters because addMenu does not take ownership of a menu; the parent given here
    // is what frees it.
    auto menu = [](QWidget *parent, const char *name, const char *title) {
        auto *m = named(new QMenu(parent), name);
        m->setTitle(QString::fromUtf8(title));
        return m;
    };

    menuHome = menu(menubar, "menuHome", "Home");
    actionOuvrir = action("actionOuvrir", "Ouvrir");
    actionQuitter = action("actionQuitter", "Quitter");
    menuHome->addAction(actionOuvrir);
    menuHome->addAction(actionQuitter);

    menuElement = menu(menubar, "menuElement", "Element");
    menuSuppression = menu(menuElement, "menuSuppression", "Suppression");
    // Kept on the view, in no menu.
    actionSupprimerSujet = action("actionSupprimerSujet", "Sujet");
    actionSupprimerInfo = action("actionSupprimerInfo", "Info");
    menuElement->addMenu(menuSuppression);

    menuTableau = menu(menubar, "menuTableau", "Tableau");
    actionTableChargerListe = action("actionTableChargerListe", "Charger Liste");
    actionTableChargerPlus = action("actionTableChargerPlus", "Charger Plus");
    actionTableChargerTout = action("actionTableChargerTout", "Charger Tout");
    menuImprimer = menu(menuTableau, "menuImprimer", "Imprimer");
    actionTableImprimerPDF = action("actionTableImprimerPDF", "PDF");
    actionTableImprimerEXCEL = action("actionTableImprimerEXCEL", "EXCEL");
    actionTableImprimerCSV = action("actionTableImprimerCSV", "CSV");
    menuImprimer->addAction(actionTableImprimerPDF);
    menuImprimer->addAction(actionTableImprimerEXCEL);
    menuImprimer->addAction(actionTableImprimerCSV);
    menuTableau->addAction(actionTableChargerListe);
    menuTableau->addAction(actionTableChargerPlus);
    menuTableau->addAction(actionTableChargerTout);
    menuTableau->addMenu(menuImprimer);

    // The order of these calls is the order of the titles from left to right.
    menubar->addMenu(menuHome);
    menubar->addMenu(menuElement);
    menubar->addMenu(menuTableau);

    // Runs after the last action is created, since the helper receives the pointers as they are at
    // this point.
    _appliquer_icones_menu(ACTIVITE);
    ACTIVITE->setMenuBar(menubar);
}

// The parameter has no name because the actions are reached through the fields.
void Ui_ACTIVITE::_appliquer_icones_menu(QMainWindow * /*ACTIVITE*/)
{
    view::appliquer_icones_menu({actionOuvrir, actionQuitter, actionSupprimerSujet, actionSupprimerInfo,
                                 actionTableChargerListe, actionTableChargerPlus, actionTableChargerTout,
                                 actionTableImprimerPDF, actionTableImprimerEXCEL, actionTableImprimerCSV},
                                icones_par_action);
}

// Passes the window itself, not the central widget, and keeps the returned pointer for later use.
void Ui_ACTIVITE::_setup_statusbar(QMainWindow *ACTIVITE)
{
    statusbar = view::makeStatusBar(ACTIVITE);
}
