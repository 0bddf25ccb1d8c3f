#pragma once
// Widget tree of the badge screen: top bar with the quick search, the left
// column of badge settings, the filters, the participant table with its
// footer, the menus and the status bar. Connects only the search bar.
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFont>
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

// Style sheet of the badge window, set before any child exists so that it
// also reaches every dialog made with the window as parent.
extern const char *const BADGE_STYLESHEET;

class Ui_BADGE
{
public:
    void setupUi(QMainWindow *BADGE);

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
    QGroupBox *groupBox_3 = nullptr;
    QLineEdit *BadgeDE = nullptr;
    QCheckBox *ImprimerTous = nullptr;
    QLineEdit *BadgeA = nullptr;
    QLineEdit *BadgeNumToPrint = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;

    // Badge parameters
    QGroupBox *groupBox_2 = nullptr;
    QComboBox *BadgeTemplate = nullptr;
    QLabel *label_8 = nullptr;
    QCheckBox *BadgeFormat10P = nullptr;
    QCheckBox *BadgeFormat4P = nullptr;
    QPushButton *btn_imageFooterBadge = nullptr;
    QLabel *imageFooterBadge = nullptr;
    QLabel *imageHeaderBadge = nullptr;
    QPushButton *btn_imageHeaderBadge = nullptr;

    // Free badges
    QGroupBox *groupBox_5 = nullptr;
    QTextEdit *badgeTexte1 = nullptr;
    QLabel *label_14 = nullptr;
    QCheckBox *checkboxBadgeLibre = nullptr;

    // Right panel: filters, table, footer
    QWidget *right_panel = nullptr;
    QVBoxLayout *right_panel_layout = nullptr;
    QWidget *filters_widget = nullptr;
    QVBoxLayout *filters_layout = nullptr;
    QGroupBox *groupBox_4 = nullptr;
    QComboBox *select_statut = nullptr;
    QComboBox *select_custtype = nullptr;
    QGroupBox *groupBox = nullptr;
    QLineEdit *TableNomColonneSetting = nullptr;
    QComboBox *cbbox_table_setting = nullptr;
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
    QAction *actionImprimer_Badge = nullptr;
    QMenu *menuQrCode = nullptr;
    QAction *actionCreerQrcode = nullptr;
    QAction *actionEnvoyerQrcode = nullptr;
    QMenu *menuImage_Badge = nullptr;
    QAction *actionUploadEventRessources = nullptr;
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
    void _setup_groupbox_selection_tableau();
    void _setup_groupbox_parametres_badge();
    void _setup_groupbox_badges_libres();
    void _setup_right_panel();
    void _setup_filters_widget();
    void _setup_table_panel();
    void _setup_table_footer();
    void _setup_menu(QMainWindow *BADGE);
    void _appliquer_icones_menu(QMainWindow *BADGE);
    void _setup_statusbar(QMainWindow *BADGE);
};
