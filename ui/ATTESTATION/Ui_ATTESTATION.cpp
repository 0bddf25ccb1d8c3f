/*
 * Builds the attestation window's widget tree: a top bar with three file buttons and the search, a
 * left panel for row selection and the form, a right panel with filters and table, then menus and
 * status bar. setupUi calls the builders in that order and they pass results through the class
 * fields, each filled before it is added to a layout or handed on. The small local helpers set
 * name, position, font and text in one place. Fixed group boxes position their children by
 * coordinates, everything around them is held by layouts. The search bar is the only thing setupUi
 * connects.
 */
#include "ui/ATTESTATION/Ui_ATTESTATION.h"

#include "modules/ui/Icons.h"

#include <QFont>

// Rules with "#" match object names, so they hold only while the names set by the builders stay
// the same. The text is read as Latin-1 in setupUi and therefore has to stay free of UTF-8
// accents.
const char *const ATTESTATION_STYLESHEET =
    "QWidget#top_bar_widget { background-color: rgb(255, 255, 255); border-bottom: 1px solid rgb(200, 200, "
    "200); }\n"
    "QPushButton#btn_ouvrir_modele, QPushButton#btn_ouvrir, QPushButton#btn_charger_plus {"
    " color: rgb(255, 255, 255); background-color: rgb(30, 60, 95); border-radius: 10px;"
    " padding: 8px 15px 8px 15px; text-align: left; font-size: 8pt; }\n"
    "QPushButton#btn_ouvrir_modele:hover, QPushButton#btn_ouvrir:hover, QPushButton#btn_charger_plus:hover {"
    " background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_ouvrir_modele:pressed, QPushButton#btn_ouvrir:pressed,"
    " QPushButton#btn_charger_plus:pressed { background-color: rgb(232, 0, 0); }\n"
    "QFrame#search_bar_frame { background-color: rgb(255, 255, 255); border: 2px solid rgb(160, 160, 200);"
    " border-radius: 14px; }\n"
    "QFrame#search_bar_frame QLineEdit#search_table { border: none; background: transparent;"
    " padding-left: 14px; color: rgb(60, 60, 70); font-size: 14px; }\n"
    "QPushButton#btn_search_table { background-color: rgb(30, 60, 95); color: rgb(255, 255, 255);"
    " border-top-right-radius: 18px; border-bottom-right-radius: 18px; border-top-left-radius: 0px;"
    " border-bottom-left-radius: 0px; padding: 0px 16px; }\n"
    "QPushButton#btn_search_table:hover { background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_search_table:pressed { background-color: rgb(232, 0, 0); }\n"
    // The screen's own group boxes only: the dialogs it opens keep their look.
    "QWidget#central_widget QGroupBox { background-color: rgb(207, 214, 255); border: 1px solid blue; }\n"
    "QLabel#file_template, QLabel#file_data { background-color: rgb(250, 230, 230); color: rgb(0, 0, 0); }\n"
    "QComboBox#select_custtype, QComboBox#select_gate, QComboBox#select_option1,"
    " QComboBox#select_attestation_type { background-color: rgb(250, 230, 230); color: rgb(0, 0, 0); }\n"
    "QPushButton#btn_picker_template, QPushButton#btn_picker_data { color: rgb(255, 255, 255);"
    " background-color: rgb(255, 0, 0); border-radius: 15px; }\n"
    "QPushButton#btn_picker_template:hover, QPushButton#btn_picker_data:hover {"
    " background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_picker_template:pressed, QPushButton#btn_picker_data:pressed {"
    " background-color: rgb(100, 0, 100); }\n"
    "QPushButton#EffacerTable { color: rgb(255, 255, 255); background-color: rgb(255, 0, 0);"
    " border-radius: 0px; }\n"
    "QPushButton#EffacerTable:hover { background-color: rgb(155, 50, 50); }\n"
    "QPushButton#EffacerTable:pressed { background-color: rgb(200, 0, 250); }\n"
    "QLabel#table_placeholder { color: rgb(150, 150, 150); font-style: italic; font-size: 13px;"
    " background-color: transparent; }\n";

namespace
{
// Stands for "no limit" in one direction when setMaximumSize is used to restrict the other, as
// with the 600 pixel width of the left panel or the 30 pixel height of the footer label.
constexpr int UNBOUNDED = 16777215; // QWIDGETSIZE_MAX

// Sets only what is asked for, and the rest is inherited from the parent widget's font.
// weightFont(QFont::Bold) fixes the weight and lets the size follow the window, while
// weightFont(QFont::Normal, 10) fixes both.
QFont weightFont(int weight, int pointSize = -1)
{
    QFont font;
    // The default of -1 means "leave the size alone"; Qt rejects point sizes of zero or less with
    // a warning.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // Both calls write the weight, so the order counts: setWeight comes last and keeps the exact
    // value, even one that is neither normal nor bold.
    font.setBold(weight >= QFont::Bold);
    font.setWeight(weight);
    return font;
}

// Names and positions a child of a box that has no layout, and returns it with its own type so
// that creation and storage stay in one expression. The rectangle counts from the parent's top
// left corner.
template <class W> W *placed(W *widget, const char *name, const QRect &geometry, const QSize &minimum)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    // A default QSize() is invalid (-1 by -1) and serves callers as "no minimum", as for the two
    // "OU" labels. Passed on to Qt it would cause a warning about negative sizes.
    if (minimum.isValid())
        widget->setMinimumSize(minimum);
    return widget;
}

// The text is set after the geometry and does not resize the label, so a caption longer than its
// rectangle is cut off.
QLabel *placedLabel(QWidget *parent, const char *name, const QRect &geometry, const QSize &minimum,
                    const QString &text)
{
    auto *label = placed(new QLabel(parent), name, geometry, minimum);
    label->setText(text);
    return label;
}

// Unlike the placed widgets, these buttons get only a minimum size, because the top bar's layout
// decides their position. The parent owns the button, and the caller still has to add it to that
// layout.
QPushButton *topButton(QWidget *parent, const char *name, const QSize &minimum, const char *text,
                       const char *icon)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(minimum);
    button->setText(QString::fromUtf8(text));
    // The icon is asked for in white to stand out on the dark blue, rgb(30, 60, 95), that the
    // style sheet gives these buttons.
    button->setIcon(Icons::require(QString::fromLatin1(icon), Qt::white));
    button->setFont(weightFont(QFont::Bold, 9));
    return button;
}

// Visible in this source file only. The keys are the object names given in _setup_menu, so both
// places change together.
const view::MenuIcons icones_par_action = {
    {"actionOuvrir", "folder-open"},
    {"actionQuitter", "sign-out-alt"},
    {"actionImprimer", "print"},
};
} // namespace

// The window must not be null. Widgets are freed through their Qt parents, so the pointers kept in
// the fields are good only as long as the window lives.
void Ui_ATTESTATION::setupUi(QMainWindow *ATTESTATION)
{
    ATTESTATION->setObjectName(QStringLiteral("ATTESTATION"));
    ATTESTATION->resize(1120, 594);
    ATTESTATION->setWindowTitle(QStringLiteral("ATTESTATION"));
    // Applied before any child exists; children created later under the window pick the sheet up
    // through their parent.
    ATTESTATION->setStyleSheet(QString::fromLatin1(ATTESTATION_STYLESHEET));

    central_widget = new QWidget(ATTESTATION);
    // The style sheet colours group boxes only below an object of this name; under another name
    // both boxes would lose their background and border.
    central_widget->setObjectName(QStringLiteral("central_widget"));
    main_layout = new QVBoxLayout(central_widget);
    main_layout->setObjectName(QStringLiteral("main_layout"));
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    _setup_top_bar();
    main_layout->addWidget(top_bar_widget);
    _setup_body();
    main_layout->addWidget(body_widget);
    // Position 0 is the top bar and position 1 the body, so all extra height goes to the body.
    // Both must already be in the layout, as Qt ignores a stretch for a missing position.
    main_layout->setStretch(0, 0);
    main_layout->setStretch(1, 1);

    // Needs pointers from two builders: the search pieces from _setup_top_bar and the table from
    // _setup_table_panel, which runs inside _setup_body. Any earlier, table would still be null.
    view::connectSearchBar({search_bar_frame, search_bar_layout, search_table, btn_search_table}, table);

    ATTESTATION->setCentralWidget(central_widget);
    _setup_menu(ATTESTATION);
    _setup_statusbar(ATTESTATION);
    appliquer_police(ATTESTATION);
}

// The three buttons go into the layout before the search bar is handed to the helper, which is the
// order in which they are built. top_bar_widget has to be copied out first, as the buttons and the
// search bar use it as their parent.
void Ui_ATTESTATION::_setup_top_bar()
{
    const view::TopBar bar = view::makeTopBar(central_widget);
    top_bar_widget = bar.top_bar_widget;
    top_bar_layout = bar.top_bar_layout;
    // The two blanks at the start of the caption are part of the text and widen the gap to the
    // icon.
    btn_ouvrir_modele = topButton(top_bar_widget, "btn_ouvrir_modele", QSize(150, 26),
                                  "  MODELE FICHIER EXCEL", "file-excel");
    top_bar_layout->addWidget(btn_ouvrir_modele);
    btn_ouvrir =
        topButton(top_bar_widget, "btn_ouvrir", QSize(130, 26), "  OUVRIR CUST LISTE", "folder-open");
    top_bar_layout->addWidget(btn_ouvrir);
    btn_charger_plus =
        topButton(top_bar_widget, "btn_charger_plus", QSize(120, 26), "  CHARGER PLUS", "plus-circle");
    top_bar_layout->addWidget(btn_charger_plus);
    _setup_search_bar();
    view::addSearchBarAtEnd(bar, {search_bar_frame, search_bar_layout, search_table, btn_search_table});
}

// Only creates and stores the four pieces; the caller puts them into the bar. They must be in the
// fields when this returns, because both addSearchBarAtEnd and connectSearchBar are given them
// from there.
void Ui_ATTESTATION::_setup_search_bar()
{
    const view::SearchBar search = view::makeSearchBar(top_bar_widget);
    search_bar_frame = search.search_bar_frame;
    search_bar_layout = search.search_bar_layout;
    search_table = search.search_table;
    btn_search_table = search.btn_search_table;
}

// Puts the panels side by side. Minimum widths of 380 and 680 plus the 20 pixels of side margins
// add up to 1080, so the initial width of 1120 leaves 40 for the spacing and for growth.
void Ui_ATTESTATION::_setup_body()
{
    body_widget = new QWidget(central_widget);
    body_widget->setObjectName(QStringLiteral("body_widget"));
    body_layout = new QHBoxLayout(body_widget);
    body_layout->setObjectName(QStringLiteral("body_layout"));
    body_layout->setContentsMargins(10, 6, 10, 6);
    _setup_left_panel();
    body_layout->addWidget(left_panel);
    _setup_right_panel();
    body_layout->addWidget(right_panel);
}

// Adds the selection box above the form box; each builder has to run before its box is added,
// since the field is null until then.
void Ui_ATTESTATION::_setup_left_panel()
{
    left_panel = new QWidget(body_widget);
    left_panel->setObjectName(QStringLiteral("left_panel"));
    left_panel->setMinimumSize(380, 480);
    left_panel->setMaximumSize(600, UNBOUNDED);
    left_panel_layout = new QVBoxLayout(left_panel);
    left_panel_layout->setObjectName(QStringLiteral("left_panel_layout"));
    left_panel_layout->setContentsMargins(10, 10, 10, 10);
    left_panel_layout->setSpacing(10);
    _setup_groupbox_selection_tableau();
    left_panel_layout->addWidget(groupBox_4);
    _setup_groupbox_formulaire_attestation();
    left_panel_layout->addWidget(groupBox_3);
    // Absorbs leftover height, so that the two boxes of fixed size stay together at the top.
    left_panel_layout->addStretch(1);
}

// Gives three alternatives for choosing rows: the check box for all, DE and A for a range, or a
// list of numbers. Nothing here keeps them exclusive or validates what is typed.
void Ui_ATTESTATION::_setup_groupbox_selection_tableau()
{
    groupBox_4 = new QGroupBox(left_panel);
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    // Fixed because the children do not move with the box. On the upper row the range fields span
    // 220 to 271 and 290 to 341; the number field below ends at 50 + 291 = 341, in line with them.
    groupBox_4->setFixedSize(361, 121);
    // Children inherit this normal weight, which is why the two range fields set bold for
    // themselves.
    groupBox_4->setFont(weightFont(QFont::Normal));
    groupBox_4->setTitle(QStringLiteral("Selection Tableau (choisir un element)"));

    SelectionDE = placed(new QLineEdit(groupBox_4), "SelectionDE", QRect(220, 30, 51, 20), QSize(50, 20));
    SelectionDE->setFont(weightFont(QFont::Bold));
    SelectionDE->setAlignment(Qt::AlignCenter);
    SelectionDE->setPlaceholderText(QStringLiteral("DE"));
    appliquer_couleur_placeholder(SelectionDE);

    SelectionnerTous =
        placed(new QCheckBox(groupBox_4), "SelectionnerTous", QRect(20, 30, 111, 17), QSize(110, 17));
    SelectionnerTous->setChecked(false);
    SelectionnerTous->setText(QStringLiteral("Tout Selectionner"));

    SelectionA = placed(new QLineEdit(groupBox_4), "SelectionA", QRect(290, 30, 51, 20), QSize(50, 20));
    SelectionA->setFont(weightFont(QFont::Bold));
    SelectionA->setAlignment(Qt::AlignCenter);
    SelectionA->setPlaceholderText(QStringLiteral("A"));
    appliquer_couleur_placeholder(SelectionA);

    SelectionNum = placed(new QLineEdit(groupBox_4), "SelectionNum", QRect(50, 80, 291, 25), QSize(290, 25));
    SelectionNum->setFont(weightFont(QFont::Normal, 10));
    SelectionNum->setAlignment(Qt::AlignCenter);

    // 190 + 21 = 211 keeps the word clear of the range field at 220. The invalid QSize() leaves
    // the label without a minimum.
    label_4 = placedLabel(groupBox_4, "label_4", QRect(190, 30, 21, 20), QSize(), QStringLiteral("OU"));
    label_7 = placedLabel(groupBox_4, "label_7", QRect(40, 60, 311, 20), QSize(311, 20),
                          QStringLiteral("Liste Numeros ( ligne  du tableau), séparés par des virgules"));
    label_5 = placedLabel(groupBox_4, "label_5", QRect(20, 80, 21, 20), QSize(), QStringLiteral("OU"));
    label_9 = placedLabel(groupBox_4, "label_9", QRect(230, 10, 121, 20), QSize(120, 20),
                          QStringLiteral("Tranche de numeros"));
}

// Three rows at y = 10, 50 and 90: the attestation type, the data file and the template file. In
// the file rows the label ends at 10 + 221 = 231 and the button starts at 240. No signal is
// connected, and the chooser gets no items here.
void Ui_ATTESTATION::_setup_groupbox_formulaire_attestation()
{
    groupBox_3 = new QGroupBox(left_panel);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    groupBox_3->setFixedSize(361, 345);
    groupBox_3->setTitle(QString());

    select_attestation_type =
        placed(new QComboBox(groupBox_3), "select_attestation_type", QRect(120, 10, 231, 25), QSize(230, 25));
    label_18 = placedLabel(groupBox_3, "label_18", QRect(20, 10, 101, 20), QSize(100, 20),
                           QStringLiteral("Type Attestation"));
    // Starts as dashes rather than empty; the sheet styles this label and file_template by name.
    file_data =
        placedLabel(groupBox_3, "file_data", QRect(10, 50, 221, 21), QSize(220, 20), QStringLiteral("---"));
    file_data->setAlignment(Qt::AlignCenter);
    btn_picker_data =
        placed(new QPushButton(groupBox_3), "btn_picker_data", QRect(240, 50, 111, 21), QSize(110, 20));
    btn_picker_data->setFont(weightFont(QFont::Normal, 8));
    btn_picker_data->setText(QStringLiteral("Excel Data ?"));
    file_template = placedLabel(groupBox_3, "file_template", QRect(10, 90, 221, 21), QSize(220, 20),
                                QStringLiteral("---"));
    file_template->setAlignment(Qt::AlignCenter);
    btn_picker_template =
        placed(new QPushButton(groupBox_3), "btn_picker_template", QRect(240, 90, 111, 21), QSize(110, 20));
    btn_picker_template->setFont(weightFont(QFont::Normal, 8));
    btn_picker_template->setText(QStringLiteral("Template ?"));
}

// The filters come first and keep their height, the table panel second with all the stretch. Their
// minimum heights of 45 and 400 leave 35 of the panel's 480 for spacing.
void Ui_ATTESTATION::_setup_right_panel()
{
    right_panel = new QWidget(body_widget);
    right_panel->setObjectName(QStringLiteral("right_panel"));
    right_panel->setMinimumSize(680, 480);
    right_panel_layout = new QVBoxLayout(right_panel);
    right_panel_layout->setObjectName(QStringLiteral("right_panel_layout"));
    right_panel_layout->setContentsMargins(0, 0, 0, 0);
    _setup_filters_widget();
    right_panel_layout->addWidget(filters_widget);
    _setup_table_panel();
    right_panel_layout->addWidget(table_panel);
    right_panel_layout->setStretch(0, 0);
    right_panel_layout->setStretch(1, 1);
}

// One grid row with three choosers and an empty fourth column. At minimum width the choosers take
// 3 x 190, the two gaps 60 and the margins 10, together 640 of the 650 reserved.
void Ui_ATTESTATION::_setup_filters_widget()
{
    filters_widget = new QWidget(right_panel);
    filters_widget->setObjectName(QStringLiteral("filters_widget"));
    filters_widget->setMinimumSize(650, 45);
    filters_layout = new QGridLayout(filters_widget);
    filters_layout->setObjectName(QStringLiteral("filters_layout"));
    filters_layout->setContentsMargins(5, 5, 5, 0);
    filters_layout->setHorizontalSpacing(30);
    filters_layout->setVerticalSpacing(5);
    // Uses filters_widget and filters_layout through this, so both have to be set before the first
    // call. The left alignment keeps a chooser at its own width instead of filling its grid cell.
    auto combo = [this](const char *name, int column) {
        auto *box = new QComboBox(filters_widget);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumSize(190, 30);
        filters_layout->addWidget(box, 0, column, Qt::AlignLeft);
        return box;
    };
    select_custtype = combo("select_custtype", 0);
    select_gate = combo("select_gate", 1);
    select_option1 = combo("select_option1", 2);
    // Column 3 holds no widget; as the only column with a stretch factor it takes the spare width
    // and keeps the choosers at the left.
    filters_layout->setColumnStretch(3, 1);
}

// Table and footer share a panel of their own, so the right panel has just two items to balance.
// table is created here and later passed to the search wiring in setupUi.
void Ui_ATTESTATION::_setup_table_panel()
{
    table_panel = new QWidget(right_panel);
    table_panel->setObjectName(QStringLiteral("table_panel"));
    table_panel->setMinimumSize(660, 400);
    table_panel_layout = new QVBoxLayout(table_panel);
    table_panel_layout->setObjectName(QStringLiteral("table_panel_layout"));
    // The literal contains accented letters, so the source has to stay in the encoding the
    // compiler expects, or the hint shows wrong characters.
    table = new TableWithPlaceholder(
        table_panel,
        QStringLiteral("Aucune donnée chargée.\n\nUtilisez les boutons en haut pour charger une liste."));
    table->setMinimumSize(640, 100);
    table->setObjectName(QStringLiteral("table"));
    table->setColumnCount(0);
    table->setRowCount(0);
    table_panel_layout->addWidget(table);
    _setup_table_footer();
    table_panel_layout->addWidget(table_footer_widget);
}

// The label's 560 and the button's 40 make 600 of the 640 minimum, which leaves 40 for margins and
// spacing. The button is capped at 50 pixels, so a wider window lengthens the label only.
void Ui_ATTESTATION::_setup_table_footer()
{
    table_footer_widget = new QWidget(table_panel);
    table_footer_widget->setObjectName(QStringLiteral("table_footer_widget"));
    table_footer_widget->setMinimumSize(640, 40);
    table_footer_layout = new QHBoxLayout(table_footer_widget);
    table_footer_layout->setObjectName(QStringLiteral("table_footer_layout"));

    in_table_now = new QLabel(table_footer_widget);
    in_table_now->setObjectName(QStringLiteral("in_table_now"));
    in_table_now->setMinimumSize(560, 20);
    in_table_now->setMaximumSize(UNBOUNDED, 30);
    in_table_now->setAlignment(Qt::AlignCenter);
    in_table_now->setText(QStringLiteral("Nothing"));
    table_footer_layout->addWidget(in_table_now);

    EffacerTable = new QPushButton(table_footer_widget);
    EffacerTable->setObjectName(QStringLiteral("EffacerTable"));
    EffacerTable->setMinimumSize(40, 30);
    EffacerTable->setMaximumSize(50, 40);
    EffacerTable->setFont(weightFont(QFont::Bold, 10));
    EffacerTable->setText(QStringLiteral("X"));
    table_footer_layout->addWidget(EffacerTable);
}

// Creates the actions, fills the menus, then hands the bar to the window, which becomes its owner.
// Action parents are the window itself, so an action outlives the menu that shows it.
void Ui_ATTESTATION::_setup_menu(QMainWindow *ATTESTATION)
{
    menubar = new QMenuBar(ATTESTATION);
    menubar->setObjectName(QStringLiteral("menubar"));

    auto action = [ATTESTATION](const char *name, const char *text) {
        auto *a = new QAction(ATTESTATION);
        a->setObjectName(QString::fromLatin1(name));
        a->setText(QString::fromUtf8(text));
        return a;
    };
    // Takes the parent separately because adding a menu to a bar does not transfer ownership.
    // Captions go through fromUtf8, so accents are possible in them, while names are plain ASCII.
    auto menu = [](QWidget *parent, const char *name, const char *title) {
        auto *m = new QMenu(parent);
        m->setObjectName(QString::fromLatin1(name));
        m->setTitle(QString::fromUtf8(title));
        return m;
    };

    menuHome = menu(menubar, "menuHome", "Home");
    actionOuvrir = action("actionOuvrir", "Ouvrir");
    actionQuitter = action("actionQuitter", "Quitter");
    menuHome->addAction(actionOuvrir);
    menuHome->addAction(actionQuitter);
    menuElement = menu(menubar, "menuElement", "Element");
    actionImprimer = action("actionImprimer", "Imprimer");
    menuElement->addAction(actionImprimer);
    menubar->addMenu(menuHome);
    menubar->addMenu(menuElement);

    // Comes after all three actions exist, because their pointers are copied into the helper's
    // list at the call.
    _appliquer_icones_menu(ATTESTATION);
    ATTESTATION->setMenuBar(menubar);
}

// The window argument stays unnamed since the list is built from the fields alone. A new action
// needs an entry both in this list and in the icon map.
void Ui_ATTESTATION::_appliquer_icones_menu(QMainWindow * /*ATTESTATION*/)
{
    view::appliquer_icones_menu({actionOuvrir, actionQuitter, actionImprimer}, icones_par_action);
}

// Called after _setup_menu and independent of it: the helper needs only the window.
void Ui_ATTESTATION::_setup_statusbar(QMainWindow *ATTESTATION)
{
    statusbar = view::makeStatusBar(ATTESTATION);
}
