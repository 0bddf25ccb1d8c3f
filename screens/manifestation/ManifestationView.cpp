/*
 * Builds the widgets of the manifestation window and styles them, without any behaviour: no signal
 * is connected here, and the counters start as "---". The widgets that other code needs are kept
 * as members, while plain containers stay local. The window stacks a header above a centre row,
 * which holds a fixed side panel and the table. Style rules find several widgets by object name,
 * so the names set in initUi and the selectors in the table of rules must change together.
 */
#include "screens/manifestation/ManifestationView.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// Pairs of selector and declarations. Between type selectors of equal weight the later rule wins,
// so the order matters: a QLabel is also a QFrame and a QWidget, and gets its transparent
// background only because its rule comes after theirs. Rules with an object name outrank the plain
// type rules.
const char *const kStyleRules[][2] = {
    {"QWidget", "background:rgb(244,247,251); font-size:12px; color:rgb(34,34,34);"},
    {"QFrame", "background:white; border:none;"},
    {"QLabel", "background:transparent;"},
    {"QLabel#title",
     "background:transparent; color:rgb(23,59,108); font-size:22px; font-weight:700; padding:6px;"},
    {"#leftPanel", "background:white; border:2px solid rgb(50,109,158); border-radius:8px;"},
    {"#searchFrame", "background:white; border:2px solid rgb(200,200,250); border-radius:8px;"},
    {"QLineEdit#search_table",
     "background:white; border:none; padding-left:10px; min-height:26px;font-size: 14px;"},
    {"QLineEdit#search_table:focus", "border:none;"},
    {"QPushButton",
     "background:rgb(23,59,108); color:white; border:none; border-radius:8px; padding:4px 8px; "
     "min-height:23px; font-weight:bold;"},
    {"QPushButton:hover", "background:rgb(43,95,174);"},
    {"QPushButton:pressed", "background:rgb(16,48,90);"},
    {"QTableWidget", "background:white; border:2px solid rgb(50,100,158); border-radius:8px; "
                     "gridline-color:rgb(232,238,247); alternate-background-color:rgb(249,251,254); "
                     "selection-background-color:rgb(216,231,255); selection-color:black;font-size:14px;"},
    {"QTableWidget::item", "padding:8px;"},
    {"QTableWidget::item:selected", "background:rgb(216,231,255); color:black;"},
    {"QHeaderView::section:horizontal", "background:rgb(23,59,108); color:white; border:none; "
                                        "border-right:1px solid rgb(53,91,142); padding:10px; "
                                        "font-weight:bold;font-size:15px;"},
    {"QHeaderView::section:vertical", "padding:15px;font-size:14px;"},
};

} // namespace

ManifestationView::ManifestationView(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("ZYV - Manifestation"));
    // Initial size; the user can shrink the window down to the minimum below.
    resize(1600, 900);
    setMinimumSize(1100, 650);
    initUi();
    initStyle();
}

QString ManifestationView::styleSheetText()
{
    QString sheet;
    // Each pair becomes one line, for example "QFrame { background:white; border:none; }".
    for (const auto &rule : kStyleRules)
        sheet += QString::fromUtf8(rule[0]) + QStringLiteral(" { ") + QString::fromUtf8(rule[1]) +
                 QStringLiteral(" }\n");
    return sheet;
}

void ManifestationView::initUi()
{
    // 1. Central widget.
    centralWidget = new QWidget(this);
    // Hands the widget to the main window, which then owns it. The member has the same name as
    // QMainWindow::centralWidget() and hides it inside this class.
    setCentralWidget(centralWidget);
    auto *root = new QVBoxLayout(centralWidget);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // 2. Menus.
    menuHome = menuBar()->addMenu(QStringLiteral("Home"));
    // The window is the parent of both actions; a menu only lists an action added this way and
    // does not own it.
    actionOpen = new QAction(QStringLiteral("Ouvrir"), this);
    actionQuit = new QAction(QStringLiteral("Quitter"), this);
    menuHome->addAction(actionOpen);
    menuHome->addSeparator();
    menuHome->addAction(actionQuit);
    // Left without entries here.
    menuElement = menuBar()->addMenu(QStringLiteral("Element"));

    // 3. Header: the actions at the left, the quick search at the right.
    headerFrame = new QFrame;
    headerFrame->setFixedHeight(60);
    // Most widgets from here on are created without a parent and receive one when their layout is
    // attached to a widget of the window. One that is never added to a layout would have no owner.
    auto *headerLayout = new QHBoxLayout(headerFrame);
    headerLayout->setContentsMargins(8, 6, 8, 6);
    headerLayout->setSpacing(6);
    btnLoad = new QPushButton(QStringLiteral("\U0001F4E5 Charger Soumissions"));
    btnDownload = new QPushButton(QStringLiteral("\U0001F4C4 Télécharger resumés"));
    btnOrganize = new QPushButton(QStringLiteral("\U0001F5C2 Organiser resumés"));
    for (QPushButton *button : {btnLoad, btnDownload, btnOrganize}) {
        button->setCursor(Qt::PointingHandCursor);
        headerLayout->addWidget(button);
    }
    // Takes up the free width, which keeps the buttons at the left and the search box at the
    // right.
    headerLayout->addStretch();

    searchFrame = new QFrame;
    // Matches the #searchFrame rule, which draws the border around field and button together; the
    // field's own rule removes its border.
    searchFrame->setObjectName(QStringLiteral("searchFrame"));
    searchFrame->setMinimumWidth(350);
    auto *searchLayout = new QHBoxLayout(searchFrame);
    searchLayout->setContentsMargins(5, 5, 5, 5);
    searchLayout->setSpacing(4);
    headerSearch = new QLineEdit;
    headerSearch->setObjectName(QStringLiteral("search_table"));
    headerSearch->setPlaceholderText(QStringLiteral("Recherche rapide..."));
    headerSearch->setMinimumWidth(250);
    // The field takes the extra width inside the frame, while the search button stays at 40
    // pixels.
    headerSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnHeaderSearch = new QPushButton(QStringLiteral("\U0001F50D"));
    btnHeaderSearch->setFixedWidth(40);
    searchLayout->addWidget(headerSearch);
    searchLayout->addWidget(btnHeaderSearch);
    headerLayout->addWidget(searchFrame);
    root->addWidget(headerFrame);

    // 4. Centre.
    auto *centerWidget = new QWidget;
    auto *centerLayout = new QHBoxLayout(centerWidget);
    centerLayout->setContentsMargins(10, 10, 10, 10);
    centerLayout->setSpacing(12);
    // The header's height is fixed at 60, so any height the window gains goes to this row.
    root->addWidget(centerWidget);

    // 5. Left panel.
    leftPanel = new QFrame;
    leftPanel->setObjectName(QStringLiteral("leftPanel"));
    // With the panel fixed, a wider window gives its extra width to the table column.
    leftPanel->setFixedWidth(240);
    auto *leftLayout = new QVBoxLayout(leftPanel);
    leftLayout->setContentsMargins(12, 12, 12, 12);
    leftLayout->setSpacing(10);
    lblTitle = new QLabel(QStringLiteral("MANIFESTATION"));
    // Selects the QLabel#title rule; the other labels of the panel keep the general style.
    lblTitle->setObjectName(QStringLiteral("title"));
    lblTitle->setAlignment(Qt::AlignCenter);
    leftLayout->addWidget(lblTitle);
    leftLayout->addSpacing(20);
    leftLayout->addSpacing(20);
    auto *statsTitle = new QLabel(QStringLiteral("STATISTIQUES"));
    statsTitle->setAlignment(Qt::AlignCenter);
    leftLayout->addWidget(statsTitle);
    // The dashes stand until real figures are set through these members.
    lblTotal = new QLabel(QStringLiteral("Total : ---"));
    lblDownloaded = new QLabel(QStringLiteral("Téléchargés : ---"));
    lblCountry = new QLabel(QStringLiteral("Pays : ---"));
    lblAxis = new QLabel(QStringLiteral("Axes : ---"));
    for (QLabel *label : {lblTotal, lblDownloaded, lblCountry, lblAxis})
        leftLayout->addWidget(label);
    // Keeps the labels together at the top of the panel instead of spreading them over its height.
    leftLayout->addStretch();
    centerLayout->addWidget(leftPanel);

    // 6. Content column, 7. table.
    auto *contentWidget = new QWidget;
    auto *contentLayout = new QVBoxLayout(contentWidget);
    contentLayout->addSpacing(10);
    table = new QTableWidget;
    // The table starts without rows or columns; this height applies to rows added later.
    table->verticalHeader()->setDefaultSectionSize(40);
    // Without wrapping, a long text stays on one line and ends in an ellipsis, so it does not need
    // a taller row.
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    contentLayout->addWidget(table);
    centerLayout->addWidget(contentWidget);

    // 8. Status bar.
    lblStatus = new QLabel(QStringLiteral("Prêt - --- soumissions"));
    // A permanent widget is not covered by temporary status messages, and the stretch of 1 lets it
    // use the width of the bar.
    statusBar()->addPermanentWidget(lblStatus, 1);
}

void ManifestationView::initStyle()
{
    // Set on the window, the sheet reaches all its descendants, including widgets added after this
    // call.
    setStyleSheet(styleSheetText());
}
