/*
 * Declares the class that builds the account window and then serves as the access point to its
 * widgets. The caller runs setupUi once on a main window; it goes through the private setup
 * methods, which fill the public pointers. These pointers do not own anything: the widgets belong
 * to the window through Qt's parent links, so the pointers must not be used after the window is
 * gone.
 */
#pragma once
// Widget tree of the account screen: the profile header, the tabs "Mes
// informations" (the administrator code, then the registration form) and
// "Sécurité" (the password change), the menu "Home" and the status bar.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "modules/ui/AspectRatioLabel.h"

// The extern is needed for the definition too: a const pointer at namespace scope would otherwise
// be local to its .cpp, which includes this header for that reason among others.
extern const char *const COMPTE_STYLESHEET;

// The pointers start as null and stay so until setupUi has run, so read no member before that.
class Ui_COMPTE
{
public:
    // Call it once per object: a second call would build new widgets and overwrite the pointers.
    void setupUi(QMainWindow *COMPTE);

    // Show or mask the three password-change fields.
    void _toggle_password_visibility(bool visible);

    QWidget *central_widget = nullptr;
    QVBoxLayout *main_layout = nullptr;

    // Profile header
    QWidget *profile_header_widget = nullptr;
    QHBoxLayout *profile_header_layout = nullptr;
    QVBoxLayout *photo_column_layout = nullptr;
    AspectRatioLabel *photo_label = nullptr;
    QPushButton *btn_changer_photo = nullptr;
    QVBoxLayout *identity_column_layout = nullptr;
    QLabel *label_nom_complet = nullptr;
    QLabel *label_email_display = nullptr;
    QLabel *label_phone_display = nullptr;

    // Points to a subclass that widens the tabs for bold titles; users need only the QTabWidget
    // interface.
    QTabWidget *tabWidget = nullptr;

    // Page "Mes informations"
    QWidget *tab_infos = nullptr;
    QVBoxLayout *tab_infos_layout = nullptr;
    QHBoxLayout *code_admin_row_layout = nullptr;
    QLabel *label_code_admin = nullptr;
    QLineEdit *codeadmin = nullptr;
    QPushButton *valider = nullptr;
    QFormLayout *infos_form_layout = nullptr;
    QLabel *label_type_compte = nullptr;
    QComboBox *CompteType = nullptr;
    QLabel *label_nom = nullptr;
    QLineEdit *nom = nullptr;
    QLabel *label_prenom = nullptr;
    QLineEdit *prenom = nullptr;
    QLabel *label_email = nullptr;
    QLineEdit *email = nullptr;
    QLabel *label_phone = nullptr;
    QLineEdit *phone = nullptr;
    QLabel *label_phone_exemple = nullptr;
    QLabel *label_mot_passe = nullptr;
    QLineEdit *password = nullptr;
    QLabel *label_confirmer_mot_passe = nullptr;
    QLineEdit *confirmer_password = nullptr;
    QHBoxLayout *enregistrer_row_layout = nullptr;
    QPushButton *enregistrer = nullptr;

    // Page "Sécurité"
    QWidget *tab_securite = nullptr;
    QVBoxLayout *tab_securite_layout = nullptr;
    QFormLayout *securite_form_layout = nullptr;
    QLabel *label_ancien_passe = nullptr;
    QLineEdit *oldpassword = nullptr;
    QLabel *label_nouveau_passe = nullptr;
    QLineEdit *newpassword = nullptr;
    QLabel *label_nouveau_passe_2 = nullptr;
    QLineEdit *confirmer_newpassword = nullptr;
    QCheckBox *voir_password = nullptr;
    QHBoxLayout *changer_row_layout = nullptr;
    QPushButton *changer = nullptr;

    // Menu and status bar
    QMenuBar *menubar = nullptr;
    QMenu *menuHome = nullptr;
    QAction *actionOuvrir = nullptr;
    QAction *actionQuitter = nullptr;
    QStatusBar *statusbar = nullptr;

private:
    void _setup_profile_header();
    void _setup_tabs();
    void _setup_tab_infos();
    void _setup_tab_securite();
    void _setup_menu(QMainWindow *COMPTE);
    // Sets icons on existing actions, so _setup_menu calls it after creating them.
    void _appliquer_icones_menu(QMainWindow *COMPTE);
    void _setup_statusbar(QMainWindow *COMPTE);
};
