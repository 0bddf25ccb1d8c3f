/*
 * Holds what the tests expect of the information view: a table pairing object names with Qt class
 * names, and a one-line text of its menu tree. A test can walk the table, look up each name and
 * compare the class found, then compare the menus with the text. Both are plain data behind inline
 * functions, so several test programs can include them.
 */
#pragma once
// Object names of the information view and the class each one must resolve
// to; the screen's tests use the same table.
#include <QList>
#include <QPair>

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The entries are char pointers: compare their contents, as == would compare addresses.
inline const QList<QPair<const char *, const char *>> &informationViewNames()
{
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
        {"groupBox_4", "QGroupBox"},
        {"SelectionDE", "QLineEdit"},
        {"SelectionnerTous", "QCheckBox"},
        {"SelectionA", "QLineEdit"},
        {"SelectionNum", "QLineEdit"},
        {"label_4", "QLabel"},
        {"label_7", "QLabel"},
        {"label_5", "QLabel"},
        {"custtype", "QComboBox"},
        {"label_6", "QLabel"},
        {"label_8", "QLabel"},
        {"label_9", "QLabel"},
        {"groupBox_3", "QGroupBox"},
        {"btn_posterInfo", "QPushButton"},
        {"texteMessage", "QTextEdit"},
        {"titreMessage", "QLineEdit"},
        {"countTexteMessage", "QLabel"},
        {"countTitreMessage", "QLabel"},
        {"btn_picker_fileInfo", "QPushButton"},
        {"fileInfoName", "QLabel"},
        {"btn_picker_imageInfo", "QPushButton"},
        {"imageInfoName", "QLabel"},
        {"btn_tutoriel_message", "QPushButton"},
        {"right_panel", "QWidget"},
        {"right_panel_layout", "QVBoxLayout"},
        {"groupBox", "QGroupBox"},
        {"TableNomColonneSetting", "QLineEdit"},
        {"cbbox_table_setting", "QComboBox"},
        {"table_section_layout", "QVBoxLayout"},
        {"table", "TableWithPlaceholder"},
        {"table_footer_layout", "QHBoxLayout"},
        {"in_table_now", "QLabel"},
        {"EffacerTable", "QPushButton"},
        {"menubar", "QMenuBar"},
        {"menuHome", "QMenu"},
        {"menuElement", "QMenu"},
        {"menuSuppression", "QMenu"},
        {"menuTableau", "QMenu"},
        {"actionOuvrir", "QAction"},
        {"actionQuitter", "QAction"},
        {"actionSupprimerSujet", "QAction"},
        {"actionSupprimerInfo", "QAction"},
        {"actionTableChargerListe", "QAction"},
        {"actionTableChargerPlus", "QAction"},
        {"actionTableChargerTout", "QAction"},
        {"statusbar", "QStatusBar"},
    };
    return names;
}

inline const char *expectedInformationMenus()
{
    // Brackets hold the entries of the menu named before them, and commas separate neighbours.
    // Suppression sits inside Element with empty brackets: the table above has its two actions,
    // but this text expects neither of them in the menu.
    return "Home[Ouvrir,Quitter],Element[Suppression[]],Tableau[Charger Liste,Charger Plus,Charger Tout]";
}
