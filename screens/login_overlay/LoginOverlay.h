#pragma once
// Sign-in screen laid over the whole main window: a dark veil with a centred
// panel asking for the event code, the user name and the password. It owns
// the login service and hands the signed-in user on through login_success.
#include "screens/login_overlay/AuthService.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QWidget>
#include <memory>

class QThreadPool;

class LoginOverlay : public QWidget
{
    Q_OBJECT
public:
    LoginOverlay(const QString &apipath, const QString &appname, QThreadPool *threadpool,
                 bool isAppInProduction, QWidget *parent = nullptr);
    ~LoginOverlay() override;

    QString apiurl;
    QString appname;
    QThreadPool *threadpool;
    bool isAppInProduction;
    AuthService *auth;

    QFrame *panel = nullptr;
    QLineEdit *event_edit = nullptr;
    QLineEdit *user_edit = nullptr;
    QLineEdit *password_edit = nullptr;
    QPushButton *login_button = nullptr;
    QLabel *error_label = nullptr;
    QGraphicsOpacityEffect *overlay_effect = nullptr;
    std::unique_ptr<QPropertyAnimation> overlay_anim;
    std::unique_ptr<QPropertyAnimation> fade_anim;

    void log_debug(const QString &message) const;

Q_SIGNALS:
    void login_success(const nlohmann::ordered_json &user);

public Q_SLOTS:
    void try_login();
    void fade_out();

protected:
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void on_login_success(const nlohmann::ordered_json &user);
    void on_login_error(const QString &message);
    void on_auto_login_success(const nlohmann::ordered_json &user);
    void on_auto_login_error(const QString &message);
    void on_logout_success();
    void on_logout_error(const QString &message);

private:
    void build_ui();
    // Emits login_success, then fades out unless the receiver deleted this overlay.
    void handOver(const nlohmann::ordered_json &user);
};
