#pragma once
// Widget tree of the home screen: the event header (logo beside the code,
// name, city, country and dates), the strip of user cards, the menus "Home"
// (Quitter, Ouvrir) and "Element" (empty), and the status bar.
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QWidget>

#include "modules/ui/AspectRatioLabel.h"

extern const char *const HOME_STYLESHEET;

// One user as a compact card: photo, name line and e-mail line. The record
// (`photo` a QPixmap, `prenom`, `nom`, `email`, and any other key) is kept
// whole and handed back on a double-click.
class UserCard : public QFrame
{
    Q_OBJECT
public:
    explicit UserCard(const QVariantMap &user_data = QVariantMap(), QWidget *parent = nullptr);

    // "prenom nom" without blanks at either end, or "—" when nothing is left.
    static QString nameLine(const QVariantMap &user_data);
    // A value of the record as text; null or unconvertible values are empty.
    static QString valueText(const QVariant &value);

    const QVariantMap user_data;
    AspectRatioLabel *photo_label = nullptr;
    QLabel *label_nom_prenom = nullptr;
    QLabel *label_email = nullptr;

Q_SIGNALS:
    void double_clicked(const QVariantMap &user_data);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// The strip of cards, left to right in list order, pushed to the left end.
class UsersCardsContainer : public QWidget
{
    Q_OBJECT
public:
    explicit UsersCardsContainer(QWidget *parent = nullptr);

    // Replaces every card with one per record of `users`.
    void set_users(const QList<QVariantMap> &users);

    QHBoxLayout *layout_cards = nullptr;

Q_SIGNALS:
    void user_double_clicked(const QVariantMap &user_data);
};

class Ui_HOME
{
public:
    void setupUi(QMainWindow *HOME);

    QWidget *central_widget = nullptr;
    QVBoxLayout *main_layout = nullptr;
    QWidget *content_widget = nullptr;
    QVBoxLayout *content_layout = nullptr;

    // Event header
    QWidget *logo_section_widget = nullptr;
    QHBoxLayout *logo_section_layout = nullptr;
    QWidget *logo_left_widget = nullptr;
    QVBoxLayout *logo_left_layout = nullptr;
    AspectRatioLabel *event_logo = nullptr;
    QFrame *event_info_frame = nullptr;
    QVBoxLayout *info_layout = nullptr;
    QLabel *lbl_event_code = nullptr;
    QLabel *lbl_event_name = nullptr;
    QLabel *lbl_city = nullptr;
    QLabel *lbl_country = nullptr;
    QLabel *lbl_dates = nullptr;

    // Users section
    QWidget *users_section_widget = nullptr;
    QVBoxLayout *users_section_layout = nullptr;
    QLabel *users_section_title = nullptr;
    QPushButton *btn_all_users = nullptr;
    QScrollArea *users_scroll_area = nullptr;
    UsersCardsContainer *users_container = nullptr;

    QMenuBar *menubar = nullptr;
    QMenu *menuHome = nullptr;
    QMenu *menuElement = nullptr;
    QAction *actionQuitter = nullptr;
    QAction *actionOuvrir = nullptr;
    QStatusBar *statusbar = nullptr;

private:
    void _setup_content_widget();
    void _setup_logo_section();
    void _setup_users_section();
    void _setup_menu(QMainWindow *HOME);
    void _appliquer_icones_menu(QMainWindow *HOME);
    void _setup_statusbar(QMainWindow *HOME);
};
