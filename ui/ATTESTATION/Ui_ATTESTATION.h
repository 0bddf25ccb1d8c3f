#pragma once
// Widget tree of the attestation screen: top bar (list model, participant
// list, next page, quick search), the left column (row selection, type and
// files), the filter lists, the table with its footer, the menus and the
// status bar. Connects only the quick search.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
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

// Set on the window before any child exists, so that it also reaches every
// dialog made with the window as parent.
extern const char *const ATTESTATION_STYLESHEET;

class Ui_ATTESTATION
{
public:
    void setupUi(QMainWindow *ATTESTATION);

    // Frame and top bar
    QWidget *central_widget = nullptr;
    QVBoxLayout *main_layout = nullptr;
    QWidget *top_bar_widget = nullptr;
    QHBoxLayout *top_bar_layout = nullptr;
    QPushButton *btn_ouvrir_modele = nullptr;
    QPushButton *btn_ouvrir = nullptr;
    QPushButton *btn_charger_plus = nullptr;
    QFrame *search_bar_frame = nullptr;
    QHBoxLayout *search_bar_layout = nullptr;
    QLineEdit *search_table = nullptr;
    QPushButton *btn_search_table = nullptr;
    QWidget *body_widget = nullptr;
    QHBoxLayout *body_layout = nullptr;

    // Left panel: row selection
    QWidget *left_panel = nullptr;
    QVBoxLayout *left_panel_layout = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QLineEdit *SelectionDE = nullptr;
    QCheckBox *SelectionnerTous = nullptr;
    QLineEdit *SelectionA = nullptr;
    QLineEdit *SelectionNum = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_9 = nullptr;

    // Left panel: type and files
    QGroupBox *groupBox_3 = nullptr;
    QComboBox *select_attestation_type = nullptr;
    QLabel *label_18 = nullptr;
    QLabel *file_data = nullptr;
    QPushButton *btn_picker_data = nullptr;
    QLabel *file_template = nullptr;
    QPushButton *btn_picker_template = nullptr;

    // Right panel
    QWidget *right_panel = nullptr;
    QVBoxLayout *right_panel_layout = nullptr;
    QWidget *filters_widget = nullptr;
    QGridLayout *filters_layout = nullptr;
    QComboBox *select_custtype = nullptr;
    QComboBox *select_gate = nullptr;
    QComboBox *select_option1 = nullptr;
    QWidget *table_panel = nullptr;
    QVBoxLayout *table_panel_layout = nullptr;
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
    QAction *actionImprimer = nullptr;

    QStatusBar *statusbar = nullptr;

private:
    void _setup_top_bar();
    void _setup_search_bar();
    void _setup_body();
    void _setup_left_panel();
    void _setup_groupbox_selection_tableau();
    void _setup_groupbox_formulaire_attestation();
    void _setup_right_panel();
    void _setup_filters_widget();
    void _setup_table_panel();
    void _setup_table_footer();
    void _setup_menu(QMainWindow *ATTESTATION);
    void _appliquer_icones_menu(QMainWindow *ATTESTATION);
    void _setup_statusbar(QMainWindow *ATTESTATION);
};
