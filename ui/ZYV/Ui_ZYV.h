#pragma once
// Widget tree of the main window: side-button column, event logo, footer,
// "Home" menu and status bar. Holds no logic and connects no signal.
#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

#include "modules/ui/AspectRatioLabel.h"

// Style sheet of the main window; every rule selects by object name.
extern const char *const ZYV_STYLESHEET;
// Default footer contact line (product, e-mail, telephone / WhatsApp, maker).
extern const char *const ZYV_FOOTER_TEXT;

class Ui_ZYV
{
public:
    // Footer contact line; change before setupUi to show another one.
    QString footer_text = QString::fromUtf8(ZYV_FOOTER_TEXT);

    void setupUi(QMainWindow *ZYV);

    QWidget *central_widget = nullptr;
    QVBoxLayout *main_layout = nullptr;
    QWidget *body_widget = nullptr;
    QHBoxLayout *body_layout = nullptr;

    QGroupBox *dashboard_groupBox = nullptr;
    QVBoxLayout *dashboard_outer_layout = nullptr;
    QScrollArea *dashboard_scroll_area = nullptr;
    QWidget *dashboard_scroll_content = nullptr;
    QVBoxLayout *dashboard_layout = nullptr;
    QPushButton *btn_accueil = nullptr;
    QPushButton *btn_badge = nullptr;
    QPushButton *btn_activity = nullptr;
    QPushButton *btn_info = nullptr;
    QPushButton *btn_attestation = nullptr;
    QPushButton *btn_manifestation = nullptr;
    QPushButton *btn_ressources = nullptr;
    QPushButton *btn_compte = nullptr;

    QVBoxLayout *logos_column_layout = nullptr;
    QWidget *logos_widget = nullptr;
    QVBoxLayout *logos_layout = nullptr;
    AspectRatioLabel *event_logo = nullptr;

    QWidget *footer_widget = nullptr;
    QHBoxLayout *footer_layout = nullptr;
    AspectRatioLabel *zyv_logo = nullptr;
    QLabel *footer_label = nullptr;

    QMenuBar *menubar = nullptr;
    QMenu *menuHome = nullptr;
    QAction *actionOuvrir = nullptr;
    QAction *actionQuitter = nullptr;
    QAction *actionDocumentation = nullptr;
    QAction *actionRestart = nullptr;
    QAction *actionLogOut = nullptr;

    QStatusBar *statusbar = nullptr;

private:
    void _setup_body();
    void _setup_dashboard();
    void _setup_logos();
    void _setup_footer();
    void _setup_menu(QMainWindow *ZYV);
    void _setup_statusbar(QMainWindow *ZYV);
};
