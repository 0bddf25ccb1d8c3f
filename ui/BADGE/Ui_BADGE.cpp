/*
 * Builds the widget tree of a main window for choosing table rows and badge print settings, and
 * gives the window its style sheet. setupUi drives everything: it makes the top bar, then a body
 * with a settings column on the left and filters above a table on the right, then the menus and
 * the status bar. Each _setup_ helper stores what it creates in public members, and its caller
 * then adds the finished widget to a layout, so a helper has to run before its result is used. Qt
 * parent links own the widgets. The quick search is the only thing connected here; the buttons,
 * lists and menu actions are left without handlers.
 */
#include "ui/BADGE/Ui_BADGE.h"

#include "modules/ui/Icons.h"

#include <QFont>

// Selectors with a # match a widget's objectName, not the C++ member, so renaming an object below
// silently drops its style. Rules without a # reach each widget of that type under the window. An
// id outranks a bare type: search_table stays transparent despite the white QLineEdit rule, and
// EffacerTable gets its red from its own rule. The pieces are adjacent literals that the compiler
// joins into one string.
const char *const BADGE_STYLESHEET =
    "QGroupBox { background-color: rgb(207, 214, 255); border: 1px solid blue; }\n"
    "QComboBox { background-color: rgb(255, 255, 255); }\n"
    // The white rule reaches the popup's list too: give the item under the
    // pointer a colour of its own, or it is drawn white on white.
    "QComboBox::item:selected { background-color: rgb(30, 60, 95); color: rgb(255, 255, 255); }\n"
    "QLineEdit { background-color: rgb(255, 255, 255); }\n"
    "QPushButton#EffacerTable { color: rgb(255, 255, 255); background-color: rgb(255, 0, 0); }\n"
    "QPushButton#EffacerTable:hover { background-color: rgb(155, 50, 50); }\n"
    "QPushButton#EffacerTable:pressed { background-color: rgb(200, 0,250); }\n"
    "QLabel#imageFooterBadge, QLabel#imageHeaderBadge { background-color: rgb(255, 255, 255);"
    " color: rgb(90, 90, 90); border: 1px solid rgb(200, 200, 200); }\n"
    "QPushButton#btn_imageFooterBadge, QPushButton#btn_imageHeaderBadge { color: rgb(255, 255, 255);"
    " background-color: rgb(98, 144, 161); border-radius: 15px; }\n"
    "QPushButton#btn_imageFooterBadge:hover, QPushButton#btn_imageHeaderBadge:hover {"
    " background-color: rgb(171, 114, 85); }\n"
    "QPushButton#btn_imageFooterBadge:pressed, QPushButton#btn_imageHeaderBadge:pressed {"
    " background-color: rgb(167, 0, 0); }\n"
    "QLabel#table_placeholder { color: rgb(150, 150, 150); font-style: italic; font-size: 13px;"
    " background-color: transparent; }\n"
    "QWidget#top_bar_widget { background-color: rgb(255, 255, 255); border-bottom: 1px solid rgb(200, 200, "
    "200); }\n"
    "QFrame#search_bar_frame { background-color: rgb(255, 255, 255); border: 2px solid rgb(160, 160, 200);"
    " border-radius: 14px; }\n"
    "QFrame#search_bar_frame QLineEdit#search_table { border: none; background: transparent;"
    " padding-left: 14px; color: rgb(60, 60, 70); font-size: 14px; }\n"
    "QPushButton#btn_search_table { background-color: rgb(30, 60, 95); color: rgb(255, 255, 255);"
    " border-top-right-radius: 18px; border-bottom-right-radius: 18px; border-top-left-radius: 0px;"
    " border-bottom-left-radius: 0px; padding: 0px 16px; }\n"
    "QPushButton#btn_search_table:hover { background-color: rgb(159, 53, 0); }\n"
    "QPushButton#btn_search_table:pressed { background-color: rgb(232, 0, 0); }\n";

namespace
{
// Used as a maximum in one direction to leave that direction free while the other stays capped, as
// with the left panel's 500 pixel width.
constexpr int UNBOUNDED = 16777215; // QWIDGETSIZE_MAX

// Returns a default application font with the given weight. The default pointSize of -1 keeps the
// application's size, because only positive values are passed on.
QFont weightFont(int weight, int pointSize = -1)
{
    QFont font;
    if (pointSize > 0)
        font.setPointSize(pointSize);
    // setBold itself sets the weight to Bold or Normal, so setWeight has to come after it to keep
    // the exact value. For example, DemiBold is below Bold: setBold(false) gives Normal, then
    // setWeight restores DemiBold.
    font.setBold(weight >= QFont::Bold);
    font.setWeight(weight);
    return font;
}

// Names and positions a widget that its caller has already created with a parent. The rectangle is
// in the parent's own coordinates and holds only because the group boxes using it have no layout;
// a layout would move the children. Returning W* keeps the concrete type, so a QLineEdit can be
// assigned to its member without a cast.
template <class W> W *placed(W *widget, const char *name, const QRect &geometry, const QSize &minimum)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    // A default QSize() is -1 by -1 and so not valid, which is how callers ask for no minimum. The
    // \"OU\" labels do this and keep just their 21 by 20 rectangle.
    if (minimum.isValid())
        widget->setMinimumSize(minimum);
    return widget;
}

// The text comes in as a QString, unlike the Latin-1 name, so accented captions such as
// \"séparés\" arrive intact.
QLabel *placedLabel(QWidget *parent, const char *name, const QRect &geometry, const QSize &minimum,
                    const QString &text)
{
    auto *label = placed(new QLabel(parent), name, geometry, minimum);
    label->setText(text);
    return label;
}

// Action name and icon, in the order of the menus.
const view::MenuIcons icones_par_action = {
    {"actionOuvrir", "folder-open"},
    {"actionQuitter", "sign-out-alt"},
    {"actionImprimer_Badge", "id-badge"},
    {"actionCreerQrcode", "qrcode"},
    {"actionEnvoyerQrcode", "paper-plane"},
    {"actionUploadEventRessources", "upload"},
    {"actionTableChargerListe", "list"},
    {"actionTableChargerPlus", "plus-circle"},
    {"actionTableChargerTout", "check-double"},
    {"actionTableImprimerPDF", "file-pdf"},
    {"actionTableImprimerEXCEL", "file-excel"},
    {"actionTableImprimerCSV", "file-csv"},
};
} // namespace

// Call it once for each window, with a non-null BADGE: a second call would build another tree and
// overwrite the pointers to the first. The order of the steps matters, since later ones use
// members that earlier ones fill.
void Ui_BADGE::setupUi(QMainWindow *BADGE)
{
    BADGE->setObjectName(QStringLiteral("BADGE"));
    BADGE->resize(1135, 645);
    BADGE->setWindowTitle(QStringLiteral("BADGE"));
    // A sheet set on the window cascades to its descendants, so the widgets created afterwards
    // need no styling call of their own.
    BADGE->setStyleSheet(QString::fromLatin1(BADGE_STYLESHEET));

    central_widget = new QWidget(BADGE);
    central_widget->setObjectName(QStringLiteral("central_widget"));
    main_layout = new QVBoxLayout(central_widget);
    main_layout->setObjectName(QStringLiteral("main_layout"));
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setSpacing(0);

    // The helper assigns top_bar_widget, which is still null before this call; the same goes for
    // body_widget and _setup_body below.
    _setup_top_bar();
    main_layout->addWidget(top_bar_widget);
    _setup_body();
    main_layout->addWidget(body_widget);
    // The indexes follow the order of the addWidget calls: 0 is the top bar, 1 the body. With
    // stretches of 0 and 1, extra window height goes to the body. Inserting a widget before either
    // one shifts these numbers.
    main_layout->setStretch(0, 0);
    main_layout->setStretch(1, 1);

    // Has to wait until here: the search widgets come from _setup_top_bar, but table is only
    // created inside _setup_body and would be null any earlier.
    view::connectSearchBar({search_bar_frame, search_bar_layout, search_table, btn_search_table}, table);

    BADGE->setCentralWidget(central_widget);
    _setup_menu(BADGE);
    _setup_statusbar(BADGE);
    // Comes last, once the central widgets, the menus and the status bar all exist.
    appliquer_police(BADGE);
}

// Copies the pointers out of the returned bar so that they stay reachable as members after this
// local value is gone. top_bar_widget has to be set before _setup_search_bar, which uses it as
// parent, and the search members have to be filled before they are handed to addSearchBarAtEnd.
void Ui_BADGE::_setup_top_bar()
{
    const view::TopBar bar = view::makeTopBar(central_widget);
    top_bar_widget = bar.top_bar_widget;
    top_bar_layout = bar.top_bar_layout;
    _setup_search_bar();
    view::addSearchBarAtEnd(bar, {search_bar_frame, search_bar_layout, search_table, btn_search_table});
}

// Creates the search widgets without connecting them, as the table they act on does not exist yet;
// setupUi does that later.
void Ui_BADGE::_setup_search_bar()
{
    const view::SearchBar search = view::makeSearchBar(top_bar_widget);
    search_bar_frame = search.search_bar_frame;
    search_bar_layout = search.search_bar_layout;
    search_table = search.search_table;
    btn_search_table = search.btn_search_table;
}

// The panels sit side by side in the order they are added. The right panel has no maximum width,
// so it takes what is left once the left one reaches its limit of 500.
void Ui_BADGE::_setup_body()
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

// Stacks three group boxes of fixed size. The width of the panel may vary from 390 to 500, and its
// height has a minimum but no limit.
void Ui_BADGE::_setup_left_panel()
{
    left_panel = new QWidget(body_widget);
    left_panel->setObjectName(QStringLiteral("left_panel"));
    left_panel->setMinimumSize(390, 500);
    left_panel->setMaximumSize(500, UNBOUNDED);
    left_panel_layout = new QVBoxLayout(left_panel);
    left_panel_layout->setObjectName(QStringLiteral("left_panel_layout"));
    left_panel_layout->setContentsMargins(10, 10, 10, 10);
    left_panel_layout->setSpacing(10);
    _setup_groupbox_selection_tableau();
    left_panel_layout->addWidget(groupBox_3);
    _setup_groupbox_parametres_badge();
    left_panel_layout->addWidget(groupBox_2);
    _setup_groupbox_badges_libres();
    left_panel_layout->addWidget(groupBox_5);
    // Takes up the spare height so that the boxes stay together at the top. They need 131 + 171 +
    // 181 = 483 pixels plus two gaps of 10, so 503 between the margins; anything beyond that goes
    // to this stretch.
    left_panel_layout->addStretch(1);
}

// Offers three ways to pick table rows: all of them, a range from BadgeDE to BadgeA, or a
// comma-separated list of line numbers. It only lays out the inputs; parsing the text and deciding
// which one wins are not done here.
void Ui_BADGE::_setup_groupbox_selection_tableau()
{
    groupBox_3 = new QGroupBox(left_panel);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    // The children are placed by pixel, so the box must not shrink under them. The rightmost edge
    // is 50 + 301 = 351 and the lowest 91 + 25 = 116, both inside 371 by 131. Check these sums
    // when moving or adding a field.
    groupBox_3->setFixedSize(371, 131);
    // Children inherit this font unless they set their own, as the two range fields do with Bold.
    groupBox_3->setFont(weightFont(QFont::Normal));
    groupBox_3->setTitle(QStringLiteral("Selection Tableau (choisir un element)"));

    BadgeDE = placed(new QLineEdit(groupBox_3), "BadgeDE", QRect(180, 41, 70, 23), QSize(70, 23));
    BadgeDE->setFont(weightFont(QFont::Bold));
    BadgeDE->setAlignment(Qt::AlignCenter);
    BadgeDE->setPlaceholderText(QStringLiteral("DE"));
    appliquer_couleur_placeholder(BadgeDE);

    ImprimerTous = placed(new QCheckBox(groupBox_3), "ImprimerTous", QRect(20, 44, 111, 17), QSize(110, 17));
    ImprimerTous->setText(QStringLiteral("Tout Selectionner"));
    ImprimerTous->setChecked(false);

    BadgeA = placed(new QLineEdit(groupBox_3), "BadgeA", QRect(280, 41, 70, 23), QSize(70, 23));
    BadgeA->setFont(weightFont(QFont::Bold));
    BadgeA->setAlignment(Qt::AlignCenter);
    BadgeA->setPlaceholderText(QStringLiteral("A"));
    appliquer_couleur_placeholder(BadgeA);

    BadgeNumToPrint =
        placed(new QLineEdit(groupBox_3), "BadgeNumToPrint", QRect(50, 91, 301, 25), QSize(300, 25));
    BadgeNumToPrint->setAlignment(Qt::AlignCenter);

    label_4 = placedLabel(groupBox_3, "label_4", QRect(210, 20, 121, 20), QSize(120, 20),
                          QStringLiteral("Tranche de  numeros"));
    label_7 = placedLabel(groupBox_3, "label_7", QRect(50, 71, 300, 20), QSize(300, 20),
                          QStringLiteral("Liste Numeros ( ligne  du tableau), séparés par des virgules"));
    // The two \"OU\" labels separate the alternatives: this one stands to the left of the number
    // list, below the range row, while label_6 fills the gap between the check box, which ends at
    // x = 131, and BadgeDE, which starts at 180.
    label_5 = placedLabel(groupBox_3, "label_5", QRect(10, 84, 21, 20), QSize(), QStringLiteral("OU"));
    label_6 = placedLabel(groupBox_3, "label_6", QRect(140, 42, 21, 20), QSize(), QStringLiteral("OU"));
}

// Holds the template list, the page formats and a header and a footer image row. Each image row
// pairs a label of 201 pixels at x = 20 with a button at x = 230, so they stay 9 pixels apart.
void Ui_BADGE::_setup_groupbox_parametres_badge()
{
    groupBox_2 = new QGroupBox(left_panel);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox_2->setFixedSize(371, 171);
    groupBox_2->setFont(weightFont(QFont::Normal));
    groupBox_2->setTitle(QStringLiteral("Parametres BADGE | CARTE"));

    // Starts without entries: no items are added here, so whoever fills the list must do so after
    // setupUi.
    BadgeTemplate =
        placed(new QComboBox(groupBox_2), "BadgeTemplate", QRect(130, 50, 221, 25), QSize(220, 25));
    label_8 = placedLabel(groupBox_2, "label_8", QRect(20, 52, 111, 20), QSize(110, 20),
                          QStringLiteral("Choisir un Template"));
    // The two formats are plain check boxes outside any button group, so Qt lets both be ticked or
    // neither. Code that reads them has to handle all four combinations.
    BadgeFormat10P =
        placed(new QCheckBox(groupBox_2), "BadgeFormat10P", QRect(30, 20, 111, 20), QSize(110, 20));
    BadgeFormat10P->setText(QStringLiteral("Format 10 / page"));
    BadgeFormat4P =
        placed(new QCheckBox(groupBox_2), "BadgeFormat4P", QRect(230, 20, 111, 20), QSize(110, 20));
    BadgeFormat4P->setText(QStringLiteral("Format 4 / page"));

    // The footer row is created before the header row although it sits lower, at y = 130 against
    // 90. Qt's default Tab order follows creation, so Tab reaches the footer button first.
    btn_imageFooterBadge =
        placed(new QPushButton(groupBox_2), "btn_imageFooterBadge", QRect(230, 130, 121, 21), QSize(120, 20));
    btn_imageFooterBadge->setFont(weightFont(QFont::Normal, 8));
    btn_imageFooterBadge->setText(QStringLiteral("Image Footer  ?"));
    // The objectName ties this label to the bordered white style in the sheet, which the other
    // labels of the box do not get.
    imageFooterBadge = placedLabel(groupBox_2, "imageFooterBadge", QRect(20, 130, 201, 21), QSize(200, 20),
                                   QStringLiteral("---"));
    imageFooterBadge->setAlignment(Qt::AlignCenter);
    imageHeaderBadge = placedLabel(groupBox_2, "imageHeaderBadge", QRect(20, 90, 201, 21), QSize(200, 20),
                                   QStringLiteral("---"));
    imageHeaderBadge->setAlignment(Qt::AlignCenter);
    btn_imageHeaderBadge =
        placed(new QPushButton(groupBox_2), "btn_imageHeaderBadge", QRect(230, 90, 121, 21), QSize(120, 20));
    btn_imageHeaderBadge->setFont(weightFont(QFont::Normal, 8));
    btn_imageHeaderBadge->setText(QStringLiteral("Image Header  ?"));
}

// Same fixed width as the two boxes above, so the column lines up. The text field ends at 10 + 341
// = 351, inside the 371.
void Ui_BADGE::_setup_groupbox_badges_libres()
{
    groupBox_5 = new QGroupBox(left_panel);
    groupBox_5->setObjectName(QStringLiteral("groupBox_5"));
    groupBox_5->setFixedSize(371, 181);
    groupBox_5->setTitle(QStringLiteral("Parametres Badges Libres"));

    badgeTexte1 = placed(new QTextEdit(groupBox_5), "badgeTexte1", QRect(10, 70, 341, 36), QSize(340, 35));
    badgeTexte1->setDocumentTitle(QString());
    badgeTexte1->setPlaceholderText(QString());
    label_14 = placedLabel(groupBox_5, "label_14", QRect(10, 50, 341, 20), QSize(340, 20),
                           QStringLiteral("Texte 1 (exemple:  Participant )"));
    checkboxBadgeLibre =
        placed(new QCheckBox(groupBox_5), "checkboxBadgeLibre", QRect(130, 27, 91, 20), QSize(90, 20));
    checkboxBadgeLibre->setText(QStringLiteral("Badge Libre"));
}

// Puts the filters above the table. The minimum widths of the panels, 390 and 700, with the body's
// side margins of 10 each, come to 1110 before the gap between them, which fits the initial window
// width of 1135.
void Ui_BADGE::_setup_right_panel()
{
    right_panel = new QWidget(body_widget);
    right_panel->setObjectName(QStringLiteral("right_panel"));
    right_panel->setMinimumSize(700, 500);
    right_panel_layout = new QVBoxLayout(right_panel);
    right_panel_layout->setObjectName(QStringLiteral("right_panel_layout"));
    right_panel_layout->setContentsMargins(0, 0, 0, 0);
    _setup_filters_widget();
    right_panel_layout->addWidget(filters_widget);
    _setup_table_panel();
    right_panel_layout->addWidget(table_panel);
}

// Two group boxes stacked by a layout, each with children placed by pixel. The boxes may grow
// wider with the panel, but their fields keep their position and size.
void Ui_BADGE::_setup_filters_widget()
{
    filters_widget = new QWidget(right_panel);
    filters_widget->setObjectName(QStringLiteral("filters_widget"));
    filters_widget->setMinimumSize(680, 100);
    filters_layout = new QVBoxLayout(filters_widget);
    filters_layout->setObjectName(QStringLiteral("filters_layout"));
    filters_layout->setContentsMargins(10, 5, 10, 10);
    filters_layout->setSpacing(9);

    groupBox_4 = new QGroupBox(filters_widget);
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    // The 660 leaves room for the last list, which ends at 430 + 211 = 641. Adding the layout's
    // side margins of 10 each gives the 680 set on filters_widget.
    groupBox_4->setMinimumSize(660, 40);
    groupBox_4->setTitle(QStringLiteral("Action Tableau 1"));
    select_statut =
        placed(new QComboBox(groupBox_4), "select_statut", QRect(160, 10, 211, 22), QSize(210, 20));
    select_custtype =
        placed(new QComboBox(groupBox_4), "select_custtype", QRect(430, 10, 211, 22), QSize(210, 20));
    filters_layout->addWidget(groupBox_4);

    groupBox = new QGroupBox(filters_widget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setMinimumSize(660, 40);
    groupBox->setTitle(QStringLiteral("Action Tableau 2"));
    TableNomColonneSetting =
        placed(new QLineEdit(groupBox), "TableNomColonneSetting", QRect(160, 8, 210, 22), QSize(210, 20));
    TableNomColonneSetting->setAlignment(Qt::AlignCenter);
    TableNomColonneSetting->setPlaceholderText(QStringLiteral("Nom colonnes séparés par ' , '"));
    appliquer_couleur_placeholder(TableNomColonneSetting);
    // Like the other lists of this panel, it is created empty and gets its items after setupUi.
    cbbox_table_setting =
        placed(new QComboBox(groupBox), "cbbox_table_setting", QRect(430, 8, 210, 22), QSize(210, 20));
    filters_layout->addWidget(groupBox);
}

// The table is created here and the quick search relies on it, so this has to have run before
// connectSearchBar.
void Ui_BADGE::_setup_table_panel()
{
    table_panel = new QWidget(right_panel);
    table_panel->setObjectName(QStringLiteral("table_panel"));
    table_panel->setMinimumSize(675, 400);
    table_panel_layout = new QVBoxLayout(table_panel);
    table_panel_layout->setObjectName(QStringLiteral("table_panel_layout"));

    // The message names the menu \"Tableau\" by its visible title, so it has to change along with
    // the title of menuTableau.
    table = new TableWithPlaceholder(
        table_panel,
        QStringLiteral("Aucune donnée chargée.\n\nUtilisez le menu \"Tableau\" pour charger une liste."));
    table->setObjectName(QStringLiteral("table"));
    table->setMinimumSize(660, 360);
    // Starts with no columns and no rows; loading code has to set the column count itself before
    // cells can be shown.
    table->setColumnCount(0);
    table->setRowCount(0);
    table_panel_layout->addWidget(table);

    _setup_table_footer();
    table_panel_layout->addWidget(table_footer_widget);
}

// One row holding the status text and the clear button. The button cannot exceed 50 pixels while
// the label's width is unlimited, so extra width goes to the label.
void Ui_BADGE::_setup_table_footer()
{
    table_footer_widget = new QWidget(table_panel);
    table_footer_widget->setObjectName(QStringLiteral("table_footer_widget"));
    table_footer_widget->setMinimumSize(660, 45);
    table_footer_layout = new QHBoxLayout(table_footer_widget);
    table_footer_layout->setObjectName(QStringLiteral("table_footer_layout"));

    in_table_now = new QLabel(table_footer_widget);
    in_table_now->setObjectName(QStringLiteral("in_table_now"));
    in_table_now->setMinimumSize(560, 20);
    in_table_now->setMaximumSize(UNBOUNDED, 40);
    in_table_now->setAlignment(Qt::AlignCenter);
    in_table_now->setText(QStringLiteral("Nothing"));
    table_footer_layout->addWidget(in_table_now);

    EffacerTable = new QPushButton(table_footer_widget);
    // This name selects the red rules in the style sheet, including those for hover and pressed.
    EffacerTable->setObjectName(QStringLiteral("EffacerTable"));
    EffacerTable->setMinimumSize(30, 30);
    EffacerTable->setMaximumSize(50, 50);
    EffacerTable->setFont(weightFont(QFont::Bold, 10));
    EffacerTable->setText(QStringLiteral("X"));
    table_footer_layout->addWidget(EffacerTable);
}

// Creates menus and actions first, then attaches them. What the user sees follows the addAction
// and addMenu calls, not the order of creation.
void Ui_BADGE::_setup_menu(QMainWindow *BADGE)
{
    menubar = new QMenuBar(BADGE);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 1135, 21));

    // The window is the parent because QMenu::addAction(QAction *) does not take ownership; each
    // action therefore lives as long as the window, not the menu. The name is also the key used in
    // icones_par_action, so both have to change together.
    auto action = [BADGE](const char *name, const char *text) {
        auto *a = new QAction(BADGE);
        a->setObjectName(QString::fromLatin1(name));
        a->setText(QString::fromUtf8(text));
        return a;
    };
    // The parent passed in owns the menu: the menu bar for a top-level one, the enclosing menu for
    // a submenu. Being a child does not make it appear; that still takes an addMenu call.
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
    actionImprimer_Badge = action("actionImprimer_Badge", "Imprimer Badge");
    menuQrCode = menu(menuElement, "menuQrCode", "QrCode");
    actionCreerQrcode = action("actionCreerQrcode", "Creer");
    actionEnvoyerQrcode = action("actionEnvoyerQrcode", "Envoyer");
    menuQrCode->addAction(actionCreerQrcode);
    menuQrCode->addAction(actionEnvoyerQrcode);
    menuImage_Badge = menu(menuElement, "menuImage_Badge", "Event ressources");
    actionUploadEventRessources = action("actionUploadEventRessources", "Upload Ressources");
    menuImage_Badge->addAction(actionUploadEventRessources);
    // Here the order is set: the print action first, then the two submenus, although menuQrCode
    // was created and filled before this point.
    menuElement->addAction(actionImprimer_Badge);
    menuElement->addMenu(menuQrCode);
    menuElement->addMenu(menuImage_Badge);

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

    menubar->addMenu(menuHome);
    menubar->addMenu(menuElement);
    menubar->addMenu(menuTableau);

    // Must follow the creation of the last action, because the pointers are read at the moment of
    // the call and would still be null before.
    _appliquer_icones_menu(BADGE);
    BADGE->setMenuBar(menubar);
}

void Ui_BADGE::_appliquer_icones_menu(QMainWindow * /*BADGE*/)
{
    // The helper receives only the listed actions and the name table. A new action therefore has
    // to be added both here and to icones_par_action, under its exact objectName, to be given an
    // icon.
    view::appliquer_icones_menu({actionOuvrir, actionQuitter, actionImprimer_Badge, actionCreerQrcode,
                                 actionEnvoyerQrcode, actionUploadEventRessources, actionTableChargerListe,
                                 actionTableChargerPlus, actionTableChargerTout, actionTableImprimerPDF,
                                 actionTableImprimerEXCEL, actionTableImprimerCSV},
                                icones_par_action);
}

// Keeps the pointer for later messages. setupUi makes no setStatusBar call of its own, so the
// window is passed to the helper.
void Ui_BADGE::_setup_statusbar(QMainWindow *BADGE)
{
    statusbar = view::makeStatusBar(BADGE);
}
