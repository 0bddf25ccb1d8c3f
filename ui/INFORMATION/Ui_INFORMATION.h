#pragma once
// Widget tree of the information screen: top bar with the quick search, the
// row-selection and message groups on the left, the column-settings bar and
// the participant table with its footer on the right, the menus and the
// status bar. Connects only the search bar.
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
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "modules/ui/ScreenView.h"
#include "modules/ui/TableWithPlaceholder.h"

// Style sheet of the information window, set before any child exists.
extern const char *const INFORMATION_STYLESHEET;

class Ui_INFORMATION
{
public:
    void setupUi(QMainWindow *INFORMATION);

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
    QComboBox *custtype = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *label_9 = nullptr;

    // Message composition
    QGroupBox *groupBox_3 = nullptr;
    QPushButton *btn_posterInfo = nullptr;
    QTextEdit *texteMessage = nullptr;
    QLineEdit *titreMessage = nullptr;
    QLabel *countTexteMessage = nullptr;
    QLabel *countTitreMessage = nullptr;
    QPushButton *btn_picker_fileInfo = nullptr;
    QLabel *fileInfoName = nullptr;
    QPushButton *btn_picker_imageInfo = nullptr;
    QLabel *imageInfoName = nullptr;
    QPushButton *btn_tutoriel_message = nullptr;

    // Right panel: column settings, table, footer
    QWidget *right_panel = nullptr;
    QVBoxLayout *right_panel_layout = nullptr;
    QGroupBox *groupBox = nullptr;
    QLineEdit *TableNomColonneSetting = nullptr;
    QComboBox *cbbox_table_setting = nullptr;
    QVBoxLayout *table_section_layout = nullptr;
    TableWithPlaceholder *table = nullptr;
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

    QStatusBar *statusbar = nullptr;

private:
    void _setup_top_bar();
    void _setup_search_bar();
    void _setup_body();
    void _setup_left_panel();
    void _setup_groupbox_selection_tableau();
    void _setup_groupbox_publier_message();
    void _setup_right_panel();
    void _setup_table_settings_bar();
    void _setup_table_section();
    void _setup_menu(QMainWindow *INFORMATION);
    void _appliquer_icones_menu(QMainWindow *INFORMATION);
    void _setup_statusbar(QMainWindow *INFORMATION);
};
