/*
 * Holds what the badge view is expected to contain, in two forms a test can compare: pairs of
 * object name and class name, and the menus as one line of text. menuOutline() writes live actions
 * in the notation expectedBadgeMenus() uses, so the two strings can be compared directly. The
 * functions are inline, which lets several sources include the header without duplicate
 * definitions.
 */
#pragma once
// Object names of the badge view and the class each one must resolve to.
#include <QList>
#include <QPair>

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The pairs point to string literals and own nothing.
inline const QList<QPair<const char *, const char *>> &badgeViewNames()
{
    // Qt compares object names exactly, including case, so the mixed spellings have to stay as
    // they are. TableWithPlaceholder is the one class here that does not come from Qt.
    static const QList<QPair<const char *, const char *>> names = {
        {"central_widget", "QWidget"},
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
        {"groupBox_3", "QGroupBox"},
        {"BadgeDE", "QLineEdit"},
        {"ImprimerTous", "QCheckBox"},
        {"BadgeA", "QLineEdit"},
        {"BadgeNumToPrint", "QLineEdit"},
        {"label_4", "QLabel"},
        {"label_7", "QLabel"},
        {"label_5", "QLabel"},
        {"label_6", "QLabel"},
        {"groupBox_2", "QGroupBox"},
        {"BadgeTemplate", "QComboBox"},
        {"label_8", "QLabel"},
        {"BadgeFormat10P", "QCheckBox"},
        {"BadgeFormat4P", "QCheckBox"},
        {"btn_imageFooterBadge", "QPushButton"},
        {"imageFooterBadge", "QLabel"},
        {"imageHeaderBadge", "QLabel"},
        {"btn_imageHeaderBadge", "QPushButton"},
        {"groupBox_5", "QGroupBox"},
        {"badgeTexte1", "QTextEdit"},
        {"label_14", "QLabel"},
        {"checkboxBadgeLibre", "QCheckBox"},
        {"right_panel", "QWidget"},
        {"right_panel_layout", "QVBoxLayout"},
        {"filters_widget", "QWidget"},
        {"filters_layout", "QVBoxLayout"},
        {"groupBox_4", "QGroupBox"},
        {"select_statut", "QComboBox"},
        {"select_custtype", "QComboBox"},
        {"groupBox", "QGroupBox"},
        {"TableNomColonneSetting", "QLineEdit"},
        {"cbbox_table_setting", "QComboBox"},
        {"table_panel", "QWidget"},
        {"table_panel_layout", "QVBoxLayout"},
        {"table", "TableWithPlaceholder"},
        {"table_footer_widget", "QWidget"},
        {"table_footer_layout", "QHBoxLayout"},
        {"in_table_now", "QLabel"},
        {"EffacerTable", "QPushButton"},
        {"menubar", "QMenuBar"},
        {"menuHome", "QMenu"},
        {"menuElement", "QMenu"},
        {"menuQrCode", "QMenu"},
        {"menuImage_Badge", "QMenu"},
        {"menuTableau", "QMenu"},
        {"menuImprimer", "QMenu"},
        {"actionOuvrir", "QAction"},
        {"actionQuitter", "QAction"},
        {"actionImprimer_Badge", "QAction"},
        {"actionCreerQrcode", "QAction"},
        {"actionEnvoyerQrcode", "QAction"},
        {"actionUploadEventRessources", "QAction"},
        {"actionTableChargerListe", "QAction"},
        {"actionTableChargerPlus", "QAction"},
        {"actionTableChargerTout", "QAction"},
        {"actionTableImprimerPDF", "QAction"},
        {"actionTableImprimerEXCEL", "QAction"},
        {"actionTableImprimerCSV", "QAction"},
        {"statusbar", "QStatusBar"},
    };
    return names;
}

// The window's menus as text: "Home[Ouvrir,Quitter]" and so on, submenus
// nested, so that one comparison checks order, nesting and texts.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

// Calls itself for each submenu and stops at actions without one. An empty menu gives "Title[]",
// an empty list gives an empty string, and a separator without text leaves an empty part, as in
// "A,,B". Commas and brackets inside texts are not escaped.
inline QString menuOutline(const QList<QAction *> &actions)
{
    QStringList parts;
    for (QAction *a : actions) {
        // A submenu is named by its menu's title, a plain action by its own text; a mnemonic "&"
        // would be kept in either.
        if (a->menu())
            parts << a->menu()->title() + QLatin1Char('[') + menuOutline(a->menu()->actions()) +
                         QLatin1Char(']');
        else
            parts << a->text();
    }
    return parts.join(QLatin1Char(','));
}

// The adjacent literals form one string, joined inside "Upload Ressources", so the space at the
// end of the first piece matters. The deepest level is two menus down, as in
// Tableau[...,Imprimer[PDF,EXCEL,CSV]].
inline const char *expectedBadgeMenus()
{
    return "Home[Ouvrir,Quitter],Element[Imprimer Badge,QrCode[Creer,Envoyer],Event ressources[Upload "
           "Ressources]],Tableau[Charger Liste,Charger Plus,Charger Tout,Imprimer[PDF,EXCEL,CSV]]";
}
