/*
 * Builds the main window from code, with a scrollable button column beside a centred logo and a
 * footer below them. setupUi makes the central widget and its vertical layout, then calls private
 * steps that each fill one area and store what they create in the public fields. The steps depend
 * on fields set by earlier ones, so their order matters. Object names link the widgets to the
 * style sheet, and a table drives the creation of the side buttons.
 */
#include "ui/ZYV/Ui_ZYV.h"

#include <QFont>
#include <QSpacerItem>

// The names after # must match the object names set below. A new side button has to be added to
// all three selector lists, or it keeps the default look. The :pressed rule must stay after
// :hover: both match a button held down under the pointer, and the later one wins, giving rgb(167,
// 0, 0).
const char *const ZYV_STYLESHEET =
    "QPushButton#btn_accueil, QPushButton#btn_badge, QPushButton#btn_activity, QPushButton#btn_info,"
    " QPushButton#btn_attestation, QPushButton#btn_manifestation, QPushButton#btn_ressources,"
    " QPushButton#btn_compte {"
    " color: rgb(255, 255, 255); background-color: rgb(98, 144, 161); font-size: 14px; font-weight: bold; }"
    "QPushButton#btn_accueil:hover, QPushButton#btn_badge:hover, QPushButton#btn_activity:hover,"
    " QPushButton#btn_info:hover, QPushButton#btn_attestation:hover, QPushButton#btn_manifestation:hover,"
    " QPushButton#btn_ressources:hover, QPushButton#btn_compte:hover {"
    " background-color: rgb(171, 114, 85); }"
    "QPushButton#btn_accueil:pressed, QPushButton#btn_badge:pressed, QPushButton#btn_activity:pressed,"
    " QPushButton#btn_info:pressed, QPushButton#btn_attestation:pressed,"
    " QPushButton#btn_manifestation:pressed, QPushButton#btn_ressources:pressed,"
    " QPushButton#btn_compte:pressed {"
    " background-color: rgb(167, 0, 0); }"
    "QGroupBox#dashboard_groupBox { border: 3px solid rgb(200, 50, 200); background-color: rgb(255, 255, "
    "255); }"
    "QLabel#footer_label {"
    " color: rgb(255, 255, 255); background-color: rgb(100, 100, 255); font-size: 12px; font-weight: bold; }";

// Contains an accented letter, so it has to be decoded as UTF-8, unlike the other texts here,
// which go through fromLatin1.
const char *const ZYV_FOOTER_TEXT =
    "ZYV PRO - Contact : contact@tamvero.com - Tél / WhatsApp : +33 6 00 00 00 00"
    " - Tamvero, Paris, France";

namespace
{
// As a maximum width or height it means no limit in that direction.
constexpr int UNBOUNDED = 16777215; // QWIDGETSIZE_MAX

// The side buttons, top to bottom; one more pair gives one more button.
struct SideButton {
    // Pointer to member: says which Ui_ZYV field receives the button, so one loop can fill them
    // all.
    QPushButton *Ui_ZYV::*member;
    // Becomes the object name, which the style sheet selects by.
    const char *name;
    const char *text;
};
const SideButton SIDE_BUTTONS[] = {
    {&Ui_ZYV::btn_accueil, "btn_accueil", "ACCUEIL"},
    {&Ui_ZYV::btn_badge, "btn_badge", "BADGE"},
    {&Ui_ZYV::btn_activity, "btn_activity", "ACTIVITE"},
    {&Ui_ZYV::btn_info, "btn_info", "INFORMATION"},
    {&Ui_ZYV::btn_attestation, "btn_attestation", "ATTESTATION"},
    {&Ui_ZYV::btn_manifestation, "btn_manifestation", "MANIFESTATION"},
    {&Ui_ZYV::btn_ressources, "btn_ressources", "RESSOURCES"},
    {&Ui_ZYV::btn_compte, "btn_compte", "COMPTE"},
};
} // namespace

void Ui_ZYV::setupUi(QMainWindow *ZYV)
{
    ZYV->setObjectName(QStringLiteral("ZYV"));
    ZYV->resize(1337, 773);
    ZYV->setWindowTitle(QStringLiteral("ZYV"));
    // Set on the window, so it also reaches the child widgets created later.
    ZYV->setStyleSheet(QString::fromLatin1(ZYV_STYLESHEET));

    central_widget = new QWidget(ZYV);
    central_widget->setObjectName(QStringLiteral("central_widget"));
    main_layout = new QVBoxLayout(central_widget);
    main_layout->setObjectName(QStringLiteral("main_layout"));

    // The vertical layout stacks items in the order they are added: swapping these two calls would
    // put the footer on top. Both need central_widget and main_layout to exist.
    _setup_body();
    _setup_footer();
    ZYV->setCentralWidget(central_widget);
    _setup_menu(ZYV);
    _setup_statusbar(ZYV);
}

void Ui_ZYV::_setup_body()
{
    body_widget = new QWidget(central_widget);
    body_widget->setObjectName(QStringLiteral("body_widget"));
    body_layout = new QHBoxLayout(body_widget);
    body_layout->setObjectName(QStringLiteral("body_layout"));

    // Must come before addWidget, because this call creates dashboard_groupBox.
    _setup_dashboard();
    body_layout->addWidget(dashboard_groupBox);
    // Two equal spacers centre the logo column in the width left over.
    body_layout->addItem(new QSpacerItem(141, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    _setup_logos();
    body_layout->addLayout(logos_column_layout);
    body_layout->addItem(new QSpacerItem(141, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    main_layout->addWidget(body_widget);
}

void Ui_ZYV::_setup_dashboard()
{
    dashboard_groupBox = new QGroupBox(body_widget);
    dashboard_groupBox->setObjectName(QStringLiteral("dashboard_groupBox"));
    dashboard_groupBox->setTitle(QStringLiteral("ACCUEIL"));
    dashboard_groupBox->setMinimumSize(200, 500);
    dashboard_groupBox->setMaximumSize(280, UNBOUNDED);
    dashboard_outer_layout = new QVBoxLayout(dashboard_groupBox);
    dashboard_outer_layout->setObjectName(QStringLiteral("dashboard_outer_layout"));
    dashboard_outer_layout->setContentsMargins(10, 25, 10, 10);

    dashboard_scroll_area = new QScrollArea(dashboard_groupBox);
    dashboard_scroll_area->setObjectName(QStringLiteral("dashboard_scroll_area"));
    // Lets the scroll area stretch its content to the visible size, which gives the spacer at the
    // end of the column spare height to absorb.
    dashboard_scroll_area->setWidgetResizable(true);
    dashboard_scroll_area->setFrameShape(QFrame::NoFrame);
    dashboard_scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Eight buttons at 35 pixels, seven gaps of 10 and margins of 5 and 10 need at least 280 + 70
    // + 15 = 365 pixels; the bar appears when less height is visible.
    dashboard_scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    dashboard_scroll_content = new QWidget;
    dashboard_scroll_content->setObjectName(QStringLiteral("dashboard_scroll_content"));
    dashboard_layout = new QVBoxLayout(dashboard_scroll_content);
    dashboard_layout->setObjectName(QStringLiteral("dashboard_layout"));
    dashboard_layout->setContentsMargins(5, 5, 5, 10);
    dashboard_layout->setSpacing(10);

    for (const SideButton &b : SIDE_BUTTONS) {
        auto *button = new QPushButton(dashboard_scroll_content);
        button->setMinimumSize(180, 35);
        button->setMaximumSize(240, 50);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.text));
        // For the first row this sets btn_accueil, for the last btn_compte.
        this->*(b.member) = button;
        dashboard_layout->addWidget(button);
    }
    // Takes the spare height below the last button, so the column stays packed at the top.
    dashboard_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Called once the content has its layout, as QScrollArea requires for the content to show
    // properly.
    dashboard_scroll_area->setWidget(dashboard_scroll_content);
    dashboard_outer_layout->addWidget(dashboard_scroll_area);
}

void Ui_ZYV::_setup_logos()
{
    // Has no parent yet; _setup_body adopts it through addLayout.
    logos_column_layout = new QVBoxLayout;
    logos_column_layout->setObjectName(QStringLiteral("logos_column_layout"));

    logos_widget = new QWidget(body_widget);
    logos_widget->setObjectName(QStringLiteral("logos_widget"));
    logos_widget->setMinimumSize(500, 500);
    logos_widget->setMaximumSize(600, UNBOUNDED);
    logos_layout = new QVBoxLayout(logos_widget);
    logos_layout->setObjectName(QStringLiteral("logos_layout"));

    // This spacer and its twin below the logo share the spare height equally, keeping the logo
    // centred vertically.
    logos_layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Expanding));
    event_logo = new AspectRatioLabel(logos_widget);
    event_logo->setObjectName(QStringLiteral("event_logo"));
    event_logo->setMinimumSize(440, 440);
    event_logo->setMaximumSize(480, 480);
    logos_layout->addWidget(event_logo);
    logos_layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Expanding));

    logos_column_layout->addWidget(logos_widget);
}

void Ui_ZYV::_setup_footer()
{
    footer_widget = new QWidget(central_widget);
    footer_widget->setObjectName(QStringLiteral("footer_widget"));
    // The minimum width of 1090 also limits how narrow the window can be made, as it counts in the
    // central layout.
    footer_widget->setMinimumSize(1090, 35);
    footer_widget->setMaximumSize(UNBOUNDED, 50);
    footer_layout = new QHBoxLayout(footer_widget);
    footer_layout->setObjectName(QStringLiteral("footer_layout"));
    // With no top or bottom margin, the logo's minimum height of 50 just fits the footer's maximum
    // of 50.
    footer_layout->setContentsMargins(10, 0, 10, 0);
    footer_layout->setSpacing(10);

    zyv_logo = new AspectRatioLabel(footer_widget);
    zyv_logo->setObjectName(QStringLiteral("zyv_logo"));
    zyv_logo->setMinimumSize(50, 50);
    zyv_logo->setMaximumSize(80, 80);
    footer_layout->addWidget(zyv_logo, 0);

    footer_label = new QLabel(footer_widget);
    footer_label->setObjectName(QStringLiteral("footer_label"));
    QFont font;
    font.setPointSize(10);
    font.setBold(true);
    font.setWeight(75);
    footer_label->setFont(font);
    footer_label->setAlignment(Qt::AlignCenter);
    footer_label->setText(footer_text);
    // Stretch 1 against the logo's 0 gives the label the spare width, so its text is centred in
    // the space beside the logo, not across the whole footer.
    footer_layout->addWidget(footer_label, 1);

    main_layout->addWidget(footer_widget);
}

void Ui_ZYV::_setup_menu(QMainWindow *ZYV)
{
    menubar = new QMenuBar(ZYV);
    menubar->setObjectName(QStringLiteral("menubar"));
    menuHome = new QMenu(menubar);
    menuHome->setObjectName(QStringLiteral("menuHome"));
    menuHome->setTitle(QStringLiteral("Home"));
    ZYV->setMenuBar(menubar);

    // The window is the parent of each action and deletes it. Texts are read as Latin-1, so keep
    // them plain ASCII: an accent saved as UTF-8 would show as two wrong characters.
    auto makeAction = [ZYV](const char *name, const char *text) {
        auto *action = new QAction(ZYV);
        action->setObjectName(QString::fromLatin1(name));
        action->setText(QString::fromLatin1(text));
        return action;
    };
    actionOuvrir = makeAction("actionOuvrir", "Ouvrir");
    actionQuitter = makeAction("actionQuitter", "Quitter");
    actionDocumentation = makeAction("actionDocumentation", "Documentation");
    actionRestart = makeAction("actionRestart", "Redemarrer");
    actionLogOut = makeAction("actionLogOut", "Deconnexion");

    // The menu shows entries in the order of these calls, not of creation: actionQuitter is made
    // second but listed last.
    menuHome->addAction(actionOuvrir);
    menuHome->addAction(actionDocumentation);
    menuHome->addAction(actionRestart);
    menuHome->addAction(actionLogOut);
    menuHome->addAction(actionQuitter);
    // Puts the menu itself in the bar; being a child of menubar is not enough to make it appear.
    menubar->addAction(menuHome->menuAction());
}

void Ui_ZYV::_setup_statusbar(QMainWindow *ZYV)
{
    statusbar = new QStatusBar(ZYV);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    // The window takes ownership of the bar and places it along its bottom edge, below the central
    // widget and its footer.
    ZYV->setStatusBar(statusbar);
}
