#pragma once
// Widget tree of the activity screen: top bar with the quick search, the
// row-selection group and an empty reserved group on the left, the gate and
// option-1 choosers, the table tools, the activity table with its footer,
// the menus and the status bar. Connects only the search bar.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

#include "modules/ui/ScreenView.h"
#include "modules/ui/TableWithPlaceholder.h"

// Style sheet of the activity window.
extern const char *const ACTIVITE_STYLESHEET;

class Ui_ACTIVITE
{
public:
    void setupUi(QMainWindow *ACTIVITE);

    // Action name -> icon name, in the order of the menus.
    static const view::MenuIcons icones_par_action;

    // Frame and top bar
    QWidget *central_widget = nullptr;
    QVBoxLayout *main_layout = nullptr;
    QWidget *top_bar_widget = nullptr;
    QHBoxLayout *top_bar_layout = nullptr;
    QFrame *search_bar_frame = nullptr;
    QHBoxLayout *search_bar_layout = nullptr;
    QLineEdit *search_table = nullptr;
    QPushButton *btn_search_table = nullptr;

    // Body and left panel
    QWidget *body_widget = nullptr;
    QHBoxLayout *body_layout = nullptr;
    QWidget *left_panel = nullptr;
    QVBoxLayout *left_panel_layout = nullptr;

    // Row selection
    QGroupBox *groupBox_4 = nullptr;
    QLineEdit *SelectionDE = nullptr;
    QCheckBox *SelectionnerTous = nullptr;
    QLineEdit *SelectionA = nullptr;
    QLineEdit *SelectionNum = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_9 = nullptr;

    // Reserved, empty
    QGroupBox *groupBox_3 = nullptr;

    // Right panel: action bar, table, footer
    QWidget *right_panel = nullptr;
    QVBoxLayout *right_panel_layout = nullptr;
    QWidget *toolbar_widget = nullptr;
    QVBoxLayout *toolbar_layout = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QComboBox *select_gate = nullptr;
    QComboBox *select_option1 = nullptr;
    QGroupBox *groupBox = nullptr;
    QLineEdit *TableNomColonneSetting = nullptr;
    QComboBox *cbbox_table_setting = nullptr;
    TableWithPlaceholder *table = nullptr;
    QWidget *table_footer_widget = nullptr;
    QHBoxLayout *table_footer_layout = nullptr;
    QLabel *in_table_now = nullptr;
    QPushButton *EffacerTable = nullptr;

    // Menus
    QMenuBar *menubar = nullptr;
    QMenu *menuHome = nullptr;
    QAction *actionOuvrir = nullptr;
    QAction *actionQuitter = nullptr;
    QMenu *menuElement = nullptr;
    QMenu *menuSuppression = nullptr;
    QAction *actionSupprimerSujet = nullptr;
    QAction *actionSupprimerInfo = nullptr;
    QMenu *menuTableau = nullptr;
    QAction *actionTableChargerListe = nullptr;
    QAction *actionTableChargerPlus = nullptr;
    QAction *actionTableChargerTout = nullptr;
    QMenu *menuImprimer = nullptr;
    QAction *actionTableImprimerPDF = nullptr;
    QAction *actionTableImprimerEXCEL = nullptr;
    QAction *actionTableImprimerCSV = nullptr;

    QStatusBar *statusbar = nullptr;

private:
    void _setup_top_bar();
    void _setup_search_bar();
    void _setup_body();
    void _setup_left_panel();
    void _setup_right_panel();
    void _setup_groupbox_selection_tableau();
    void _setup_groupbox_reservee();
    void _setup_toolbar_widget();
    void _setup_table_footer();
    void _setup_menu(QMainWindow *ACTIVITE);
    void _appliquer_icones_menu(QMainWindow *ACTIVITE);
    void _setup_statusbar(QMainWindow *ACTIVITE);
};
