/*
 * Builds and lays out the widgets of one main window, storing a pointer to each in the object so
 * that other code can reach them. setupUi drives the private steps in a fixed order: top bar, body
 * with its two panels, search connection, menu bar, status bar, font, then the connection of slots
 * by name. Each step reads pointers stored by earlier ones as parents or arguments, so moving a
 * call can pass on a null pointer. Layouts size the panels, while the controls inside the group
 * boxes sit at fixed pixel positions. Qt parents own what is made here, so the stored pointers are
 * valid only while the window's widgets live.
 */
#include "ui/INFORMATION/Ui_INFORMATION.h"

#include <QFont>
#include <QMetaObject>

// Rules select by object name (`#name`), so renaming a widget with setObjectName silently drops
// its colours. The adjacent literals join into one string, which setupUi reads as Latin-1; keep it
// plain ASCII, or UTF-8 accents would turn into wrong characters.
const char *const INFORMATION_STYLESHEET =
    "/* ------------------------------------------------------------------ */\n"
    "QPushButton#btn_posterInfo, QPushButton#btn_tutoriel_message { color: rgb(255, 255, 255);"
    " background-color: rgb(0, 0, 255); border-radius: 10px; }\n"
    "QPushButton#btn_posterInfo::hover, QPushButton#btn_tutoriel_message::hover {"
    " background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_posterInfo::pressed, QPushButton#btn_tutoriel_message::pressed {"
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
    "QLabel#fileSujetName, QLabel#fileCorrectionName, QLabel#fileInfoName, QLabel#imageInfoName {"
    " background-color: rgb(250, 240, 240); color: rgb(0, 0, 0); }\n"
    "/* ------------------------------------------------------------------ */\n"
    "QPushButton#btn_picker_fileInfo, QPushButton#btn_picker_imageInfo { color: rgb(255, 255, 255);"
    " background-color: rgb(255, 0, 0); border-radius: 15px; }\n"
    "QPushButton#btn_picker_fileInfo::hover, QPushButton#btn_picker_imageInfo::hover {"
    " background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_picker_fileInfo::pressed, QPushButton#btn_picker_imageInfo::pressed {"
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
    "QPushButton#btn_search_table::pressed { background-color: rgb(232, 0, 0); }\n"
    "/* ------------------------------------------------------------------ */\n";

namespace
{
// Lets a maximum size limit one direction only: 600 by UNBOUNDED caps the left panel's width but
// not its height, and UNBOUNDED by 30 caps the footer label's height but not its width.
constexpr int UNBOUNDED = 16777215; // QWIDGETSIZE_MAX

// A new font with only the given properties set, point size first, weight last.
QFont buttonFont(int pointSize, bool bold, int weight, bool italic = false)
{
    // A default-constructed QFont takes the application font, and properties not set explicitly
    // can still be inherited from the parent widget.
    QFont font;
    // Zero or a negative size leaves the point size unset; callers pass -1 for this, since
    // setPointSize accepts only positive values.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // setBold itself picks a weight, so the explicit setWeight has to come after it to have the
    // last word.
    font.setBold(bold);
    if (italic)
        font.setItalic(true);
    font.setWeight(weight);
    return font;
}

// Positions a widget by hand inside a parent that has no layout; the rectangle is in the parent's
// coordinates. It returns the same pointer with its own type, so creation, placing and assignment
// fit in one statement. A minimum larger than the rectangle would make Qt enlarge the widget; in
// the calls here it is equal or smaller, such as 60x20 for a 61x20 field.
template <class W> W *placed(W *widget, const QRect &geometry, const QSize &minimum)
{
    widget->setGeometry(geometry);
    widget->setMinimumSize(minimum);
    return widget;
}

// Makes a label at a fixed place. The object name is read as Latin-1 and so should stay ASCII,
// while the text is already a QString and may hold accents.
QLabel *captionLabel(QWidget *parent, const char *name, const QRect &geometry, const QSize &minimum,
                     const QString &text)
{
    auto *label = placed(new QLabel(parent), geometry, minimum);
    label->setObjectName(QString::fromLatin1(name));
    label->setText(text);
    return label;
}

// Action name and icon, in the order of the menus.
const view::MenuIcons icones_par_action = {
    {"actionOuvrir", "folder-open"},
    {"actionQuitter", "sign-out-alt"},
    {"actionSupprimerSujet", "trash-alt"},
    {"actionSupprimerInfo", "trash-alt"},
    {"actionTableChargerListe", "list"},
    {"actionTableChargerPlus", "plus-circle"},
    {"actionTableChargerTout", "check-double"},
};
} // namespace

// Fills every public pointer of the object, which are null until this runs. The window must not be
// null, as it is used at once. A second call would build another set of widgets and point the
// members at those instead.
void Ui_INFORMATION::setupUi(QMainWindow *INFORMATION)
{
    INFORMATION->setObjectName(QStringLiteral("INFORMATION"));
    INFORMATION->setEnabled(true);
    INFORMATION->resize(1121, 609);
    INFORMATION->setWindowTitle(QStringLiteral("INFORMATION"));
    INFORMATION->setStyleSheet(QString::fromLatin1(INFORMATION_STYLESHEET));

    central_widget = new QWidget(INFORMATION);
    central_widget->setObjectName(QStringLiteral("central_widget"));
    // Constructing a layout with a widget installs it there, and widgets added to it later become
    // children of that widget.
    main_layout = new QVBoxLayout(central_widget);
    main_layout->setObjectName(QStringLiteral("main_layout"));
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    // This step stores top_bar_widget, which the next line reads; the same pairing of setup call
    // and addWidget is used for the body and both panels.
    _setup_top_bar();
    main_layout->addWidget(top_bar_widget);
    _setup_body();
    main_layout->addWidget(body_widget);
    // The indexes follow the order of the addWidget calls: 0 is the top bar, 1 the body. With
    // stretches 0 and 1, extra height goes to the body, so inserting a widget before either means
    // renumbering these lines.
    main_layout->setStretch(0, 0);
    main_layout->setStretch(1, 1);

    // Needs both the search widgets from the top bar and the table from the body, so it can't move
    // above _setup_body, where table is still null.
    view::connectSearchBar({search_bar_frame, search_bar_layout, search_table, btn_search_table}, table);

    // The window takes ownership of the central widget and sizes it from here on.
    INFORMATION->setCentralWidget(central_widget);
    _setup_menu(INFORMATION);
    _setup_statusbar(INFORMATION);
    appliquer_police(INFORMATION);
    // Looks through the window's existing children and connects signals to slots named
    // on_<objectName>_<signal>. It has to stay after the widgets and actions are made and named,
    // or they would not be found.
    QMetaObject::connectSlotsByName(INFORMATION);
}

// Stores the bar's pointers before making the search bar, because _setup_search_bar uses
// top_bar_widget as its parent. The search bar can only be added at the end once its four pointers
// are filled in.
void Ui_INFORMATION::_setup_top_bar()
{
    const view::TopBar bar = view::makeTopBar(central_widget);
    top_bar_widget = bar.top_bar_widget;
    top_bar_layout = bar.top_bar_layout;
    _setup_search_bar();
    view::addSearchBarAtEnd(bar, {search_bar_frame, search_bar_layout, search_table, btn_search_table});
}

// The helper returns a small struct of pointers; copying them into the members keeps them
// reachable after the local struct is gone.
void Ui_INFORMATION::_setup_search_bar()
{
    const view::SearchBar search = view::makeSearchBar(top_bar_widget);
    search_bar_frame = search.search_bar_frame;
    search_bar_layout = search.search_bar_layout;
    search_table = search.search_table;
    btn_search_table = search.btn_search_table;
}

// No stretch is set, so the panels' own limits share out the width. The minimums need 410 + 660
// plus 20 of side margins, 1090 in all before the gap between the panels, which fits the starting
// width of 1121. The left panel stops growing at 600, and width beyond that goes to the right
// panel.
void Ui_INFORMATION::_setup_body()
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

void Ui_INFORMATION::_setup_left_panel()
{
    left_panel = new QWidget(body_widget);
    left_panel->setObjectName(QStringLiteral("left_panel"));
    // 10 + 171 + 20 + 331 + 10: both groups whole at the smallest height.
    left_panel->setMinimumSize(410, 542);
    // Only the width is capped; the height follows the window.
    left_panel->setMaximumSize(600, UNBOUNDED);
    left_panel_layout = new QVBoxLayout(left_panel);
    left_panel_layout->setObjectName(QStringLiteral("left_panel_layout"));
    left_panel_layout->setContentsMargins(10, 10, 10, 10);
    left_panel_layout->setSpacing(20);
    _setup_groupbox_selection_tableau();
    left_panel_layout->addWidget(groupBox_4);
    _setup_groupbox_publier_message();
    left_panel_layout->addWidget(groupBox_3);
    // Takes up the height left over below the two fixed-size groups, keeping them at the top. In a
    // panel 642 high it fills the 100 pixels beyond the 542 the groups and margins need.
    left_panel_layout->addStretch(1);
}

// Offers several ways to choose rows, joined by "OU" labels: tick everything, give a range from DE
// to A, list row numbers, or pick a user type. Only the controls are made here; no rule decides
// which one wins when several are filled in, and the type list starts without entries.
void Ui_INFORMATION::_setup_groupbox_selection_tableau()
{
    groupBox_4 = new QGroupBox(left_panel);
    groupBox_4->setFixedSize(391, 171);
    // Child widgets inherit the group's font, so setting normal weight here gives the group's
    // controls a plain base; the two range fields are made bold one by one.
    QFont groupFont;
    groupFont.setBold(false);
    groupFont.setWeight(QFont::Normal);
    groupBox_4->setFont(groupFont);
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    groupBox_4->setTitle(QStringLiteral("Selection Tableau (choisir un element)"));

    // The -1 leaves the size alone, so only the weight differs from the surrounding text.
    const QFont bold = buttonFont(-1, true, QFont::Bold);

    // The range fields share one row: DE covers x 220 to 280 and A starts at 300, leaving a gap of
    // 19 pixels. Widening DE means moving A as well.
    SelectionDE = placed(new QLineEdit(groupBox_4), QRect(220, 30, 61, 20), QSize(60, 20));
    SelectionDE->setFont(bold);
    SelectionDE->setAlignment(Qt::AlignCenter);
    SelectionDE->setObjectName(QStringLiteral("SelectionDE"));
    SelectionDE->setPlaceholderText(QStringLiteral("DE"));
    appliquer_couleur_placeholder(SelectionDE);

    // Made between the two range fields, which matters for the keyboard: Qt's default tab order
    // follows creation order, so Tab goes from DE to this box and then to A.
    SelectionnerTous = placed(new QCheckBox(groupBox_4), QRect(30, 30, 120, 18), QSize(120, 18));
    SelectionnerTous->setChecked(false);
    SelectionnerTous->setObjectName(QStringLiteral("SelectionnerTous"));
    SelectionnerTous->setText(QStringLiteral("Tout Selectionner"));

    SelectionA = placed(new QLineEdit(groupBox_4), QRect(300, 30, 61, 20), QSize(60, 20));
    SelectionA->setFont(bold);
    SelectionA->setAlignment(Qt::AlignCenter);
    SelectionA->setObjectName(QStringLiteral("SelectionA"));
    SelectionA->setPlaceholderText(QStringLiteral("A"));
    appliquer_couleur_placeholder(SelectionA);

    SelectionNum = new QLineEdit(groupBox_4);
    SelectionNum->setEnabled(true);
    placed(SelectionNum, QRect(50, 80, 311, 25), QSize(310, 25));
    // Only the point size is set, so the weight still comes from the group's font.
    QFont ten;
    ten.setPointSize(10);
    SelectionNum->setFont(ten);
    SelectionNum->setAlignment(Qt::AlignCenter);
    SelectionNum->setObjectName(QStringLiteral("SelectionNum"));

    label_4 =
        captionLabel(groupBox_4, "label_4", QRect(190, 30, 22, 20), QSize(22, 20), QStringLiteral("OU"));
    // The accented text is written with QStringLiteral, which makes UTF-16 at compile time, so the
    // source must be read as UTF-8.
    label_7 = captionLabel(groupBox_4, "label_7", QRect(60, 60, 311, 20), QSize(310, 20),
                           QStringLiteral("Liste Numeros ( ligne  du tableau), séparés par des virgules"));
    label_5 = captionLabel(groupBox_4, "label_5", QRect(20, 80, 22, 20), QSize(22, 20), QStringLiteral("OU"));

    custtype = placed(new QComboBox(groupBox_4), QRect(50, 130, 311, 25), QSize(310, 25));
    custtype->setObjectName(QStringLiteral("custtype"));

    label_6 =
        captionLabel(groupBox_4, "label_6", QRect(20, 130, 22, 20), QSize(22, 20), QStringLiteral("OU"));
    label_8 = captionLabel(groupBox_4, "label_8", QRect(140, 110, 171, 20), QSize(170, 20),
                           QStringLiteral("Selectionner un type utilisateur"));
    label_9 = captionLabel(groupBox_4, "label_9", QRect(240, 10, 210, 20), QSize(210, 20),
                           QStringLiteral("Tranche de numeros"));
}

// The group has no layout, so its controls are fitted together by hand. Downwards, the title field
// covers y 89 to 119, the message 130 to 250, and the tutorial button starts at 253; making one
// taller means moving those below it and perhaps raising the group's fixed height of 331, which
// also enters the left panel's minimum of 542.
void Ui_INFORMATION::_setup_groupbox_publier_message()
{
    groupBox_3 = new QGroupBox(left_panel);
    groupBox_3->setFixedSize(391, 331);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    groupBox_3->setTitle(QStringLiteral("Publier un Message / Info"));

    const QFont small = buttonFont(8, false, QFont::Normal);

    btn_posterInfo = placed(new QPushButton(groupBox_3), QRect(230, 270, 141, 41), QSize(140, 40));
    btn_posterInfo->setFont(buttonFont(8, true, QFont::Bold, true));
    btn_posterInfo->setObjectName(QStringLiteral("btn_posterInfo"));
    btn_posterInfo->setText(QStringLiteral("POSTER"));

    texteMessage = placed(new QTextEdit(groupBox_3), QRect(17, 130, 341, 121), QSize(340, 120));
    // Plain text only: what the field shows is what is counted and posted.
    texteMessage->setAcceptRichText(false);
    // The style sheet and the lookup of slots by name both work from object names, so treat these
    // strings as identifiers and change them together with whatever refers to them.
    texteMessage->setObjectName(QStringLiteral("texteMessage"));
    texteMessage->setPlaceholderText(QStringLiteral("MESSAGE A POSTER ICI - 500 CARACTERES MAXIMUM"));

    titreMessage = placed(new QLineEdit(groupBox_3), QRect(17, 89, 341, 31), QSize(340, 30));
    titreMessage->setObjectName(QStringLiteral("titreMessage"));
    titreMessage->setPlaceholderText(QStringLiteral("TITRE MESSAGE ICI - 80 CARACTERES MAXIMUM"));
    appliquer_couleur_placeholder(titreMessage);

    // 29 wide: room for four digits.
    countTexteMessage = captionLabel(groupBox_3, "countTexteMessage", QRect(360, 230, 29, 17), QSize(22, 17),
                                     QStringLiteral("999"));
    // Both counters start at x 360, just past the fields, which end at 357, and their 29 pixels
    // reach 388 in a group 391 wide. There is almost no room to widen them further.
    countTitreMessage = captionLabel(groupBox_3, "countTitreMessage", QRect(360, 110, 29, 17), QSize(22, 17),
                                     QStringLiteral("999"));

    // Each picker button shares a row with the label to its left: the label covers x 20 to 240 and
    // the button starts at 250. The second row repeats this 32 pixels lower.
    btn_picker_fileInfo = placed(new QPushButton(groupBox_3), QRect(250, 24, 121, 21), QSize(120, 20));
    btn_picker_fileInfo->setFont(small);
    btn_picker_fileInfo->setObjectName(QStringLiteral("btn_picker_fileInfo"));
    btn_picker_fileInfo->setText(QStringLiteral("Ficher Document ?"));

    fileInfoName = placed(new QLabel(groupBox_3), QRect(20, 24, 221, 21), QSize(220, 20));
    fileInfoName->setAlignment(Qt::AlignCenter);
    fileInfoName->setObjectName(QStringLiteral("fileInfoName"));
    fileInfoName->setText(QStringLiteral("---"));

    btn_picker_imageInfo = placed(new QPushButton(groupBox_3), QRect(250, 56, 121, 21), QSize(120, 20));
    btn_picker_imageInfo->setFont(small);
    btn_picker_imageInfo->setObjectName(QStringLiteral("btn_picker_imageInfo"));
    btn_picker_imageInfo->setText(QStringLiteral("Image Photo  ?"));

    imageInfoName = placed(new QLabel(groupBox_3), QRect(20, 56, 221, 21), QSize(220, 20));
    imageInfoName->setAlignment(Qt::AlignCenter);
    imageInfoName->setObjectName(QStringLiteral("imageInfoName"));
    imageInfoName->setText(QStringLiteral("---"));

    btn_tutoriel_message = placed(new QPushButton(groupBox_3), QRect(16, 253, 143, 31), QSize(140, 30));
    btn_tutoriel_message->setFont(small);
    btn_tutoriel_message->setObjectName(QStringLiteral("btn_tutoriel_message"));
    btn_tutoriel_message->setText(QStringLiteral("Voir tutoriel redaction"));
}

// Stacks the settings bar above the table section. The bar is a widget and goes in with addWidget;
// the table section is a bare layout, so it needs addLayout, which hands it over to
// right_panel_layout.
void Ui_INFORMATION::_setup_right_panel()
{
    right_panel = new QWidget(body_widget);
    right_panel->setObjectName(QStringLiteral("right_panel"));
    right_panel->setMinimumSize(660, 520);
    right_panel_layout = new QVBoxLayout(right_panel);
    right_panel_layout->setObjectName(QStringLiteral("right_panel_layout"));
    right_panel_layout->setContentsMargins(0, 0, 0, 0);
    _setup_table_settings_bar();
    right_panel_layout->addWidget(groupBox);
    _setup_table_section();
    right_panel_layout->addLayout(table_section_layout);
}

// The controls are placed by hand, so no layout reports the space they need; the minimum of 640x40
// keeps them visible. The lowest edge is the combo box at 8 + 25 = 33, and the rightmost is 340 +
// 221 = 561.
void Ui_INFORMATION::_setup_table_settings_bar()
{
    groupBox = new QGroupBox(right_panel);
    groupBox->setMinimumSize(640, 40);
    groupBox->setTitle(QString());
    groupBox->setObjectName(QStringLiteral("groupBox"));

    TableNomColonneSetting = placed(new QLineEdit(groupBox), QRect(110, 8, 201, 24), QSize(200, 24));
    TableNomColonneSetting->setAlignment(Qt::AlignCenter);
    TableNomColonneSetting->setObjectName(QStringLiteral("TableNomColonneSetting"));
    TableNomColonneSetting->setPlaceholderText(QStringLiteral("Nom colonnes séparés par ' , '"));
    appliquer_couleur_placeholder(TableNomColonneSetting);

    cbbox_table_setting = placed(new QComboBox(groupBox), QRect(340, 8, 221, 25), QSize(220, 25));
    cbbox_table_setting->setObjectName(QStringLiteral("cbbox_table_setting"));
}

void Ui_INFORMATION::_setup_table_section()
{
    // Made without a parent because _setup_right_panel adds it to the panel's layout afterwards.
    // The widgets below therefore name right_panel as their parent themselves.
    table_section_layout = new QVBoxLayout();
    table_section_layout->setObjectName(QStringLiteral("table_section_layout"));

    table = new TableWithPlaceholder(
        right_panel,
        QStringLiteral("Aucune donnée chargée.\n\nUtilisez le menu \"Tableau\" pour charger une liste."));
    table->setMinimumSize(640, 400);
    table->setObjectName(QStringLiteral("table"));
    // The table starts with neither columns nor rows; code that loads data has to set both.
    table->setColumnCount(0);
    table->setRowCount(0);
    table_section_layout->addWidget(table);

    table_footer_layout = new QHBoxLayout();
    table_footer_layout->setObjectName(QStringLiteral("table_footer_layout"));

    in_table_now = new QLabel(right_panel);
    in_table_now->setMinimumSize(570, 20);
    // The button beside it can't grow past 30 pixels, so this label, unlimited in width, takes the
    // rest of the footer.
    in_table_now->setMaximumSize(UNBOUNDED, 30);
    in_table_now->setAlignment(Qt::AlignCenter);
    in_table_now->setObjectName(QStringLiteral("in_table_now"));
    in_table_now->setText(QStringLiteral("Nothing"));
    table_footer_layout->addWidget(in_table_now);

    EffacerTable = new QPushButton(right_panel);
    EffacerTable->setMinimumSize(25, 25);
    EffacerTable->setMaximumSize(30, 30);
    EffacerTable->setFont(buttonFont(10, true, QFont::Bold));
    EffacerTable->setObjectName(QStringLiteral("EffacerTable"));
    EffacerTable->setText(QStringLiteral("X"));
    table_footer_layout->addWidget(EffacerTable);

    table_section_layout->addLayout(table_footer_layout);
}

// Actions belong to the window and top-level menus to the menu bar, so Qt deletes them along with
// it. Making a menu or an action does not show it: it appears only through addMenu or addAction,
// and the order of those calls is the order on screen.
void Ui_INFORMATION::_setup_menu(QMainWindow *INFORMATION)
{
    menubar = new QMenuBar(INFORMATION);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 1121, 21));

    // The object names given here are the same strings as the keys in icones_par_action, so rename
    // them in both places. Names are read as Latin-1, visible texts as UTF-8, so only the texts
    // may hold accents.
    auto action = [INFORMATION](const char *name, const char *text) {
        auto *a = new QAction(INFORMATION);
        a->setObjectName(QString::fromLatin1(name));
        a->setText(QString::fromUtf8(text));
        return a;
    };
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
    menuSuppression = menu(menuElement, "menuSuppression", "Suppression");
    // Made, shown in no menu, connected to nothing.
    actionSupprimerSujet = action("actionSupprimerSujet", "Sujet");
    actionSupprimerInfo = action("actionSupprimerInfo", "Info");
    menuElement->addMenu(menuSuppression);

    menuTableau = menu(menubar, "menuTableau", "Tableau");
    actionTableChargerListe = action("actionTableChargerListe", "Charger Liste");
    actionTableChargerPlus = action("actionTableChargerPlus", "Charger Plus");
    actionTableChargerTout = action("actionTableChargerTout", "Charger Tout");
    menuTableau->addAction(actionTableChargerListe);
    menuTableau->addAction(actionTableChargerPlus);
    menuTableau->addAction(actionTableChargerTout);

    // Sets the order from left to right: Home, Element, Tableau.
    menubar->addMenu(menuHome);
    menubar->addMenu(menuElement);
    menubar->addMenu(menuTableau);

    // Runs after all seven actions exist, since it passes their pointers on; called earlier it
    // would pass null ones.
    _appliquer_icones_menu(INFORMATION);
    // The window takes ownership of the menu bar and lays it out across its own width, replacing
    // the geometry given above.
    INFORMATION->setMenuBar(menubar);
}

// The window isn't needed, so the parameter is left unnamed. The list of actions and
// icones_par_action hold the same seven entries in the same order; a new action that should carry
// an icon has to be added to both.
void Ui_INFORMATION::_appliquer_icones_menu(QMainWindow * /*INFORMATION*/)
{
    view::appliquer_icones_menu({actionOuvrir, actionQuitter, actionSupprimerSujet, actionSupprimerInfo,
                                 actionTableChargerListe, actionTableChargerPlus, actionTableChargerTout},
                                icones_par_action);
}

// Leaves the making of the bar to the shared helper and keeps the returned pointer, so that other
// code can reach it through this object.
void Ui_INFORMATION::_setup_statusbar(QMainWindow *INFORMATION)
{
    statusbar = view::makeStatusBar(INFORMATION);
}
