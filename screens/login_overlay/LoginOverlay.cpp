/*
 * Shows the sign-in form over the main window and translates between it and the AuthService it
 * owns. A click or the Return key leads to try_login, which checks the fields, locks the button
 * and starts the request; the service's answer unlocks the button and either shows the message or
 * hands the user on. Both kinds of successful sign-in go through handOver, which announces the
 * user before fading. The fade-in and the fade-out drive the same opacity effect.
 */
#include "screens/login_overlay/LoginOverlay.h"

#include "modules/context/DebugTrace.h"

#include <QFont>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

namespace
{

// QLabel derives from QFrame, so the QFrame rule also gives labels its background and border. That
// is why kErrorStyle sets border to none for the message line.
const char *const kPanelStyle = R"(
QFrame {
    background-color: rgb(25, 35, 45);
    border-radius: 14px;
    border: 2px solid rgb(0, 174, 239);
}
QLabel {
    color: white;
    font-size: 20px;
}
QLineEdit {
    background-color: rgb(40, 40, 40);
    color: white;
    border: 1px solid gray;
    border-radius: 6px;
    padding: 8px;
}
QPushButton {
    background-color: rgb(0, 174, 239);
    color: white;
    border-radius: 6px;
    padding: 10px;
    font-weight: bold;
    font-size: 18px;
}
QPushButton:hover {
    background-color: rgb(0, 140, 200);
}
QFrame#loginPanel {
    background-color: rgb(25, 35, 45);
    border-radius: 14px;
    border: 2px solid rgb(0, 174, 239);
}
)";

const char *const kErrorStyle = "color: rgb(255, 120, 120); font-size: 12px; border: none; margin: 10px;";

// Centring offset rounded toward minus infinity, also when the panel is wider.
int floorHalf(int free)
{
    // For -5 this gives -3, where integer division would give -2.
    return static_cast<int>(std::floor(free / 2.0));
}

} // namespace

// auth is built from the apiurl member, so it must stay declared after it in the class. As a child
// of the overlay, the service is destroyed with it.
LoginOverlay::LoginOverlay(const QString &apipath, const QString &appname, QThreadPool *threadpool,
                           bool isAppInProduction, QWidget *parent)
    : QWidget(parent), apiurl(apipath), appname(appname), threadpool(threadpool),
      isAppInProduction(isAppInProduction),
      auth(new AuthService(apiurl, this->appname, threadpool, isAppInProduction, this))
{
    connect(auth, &AuthService::login_success, this, &LoginOverlay::on_login_success);
    connect(auth, &AuthService::login_error, this, &LoginOverlay::on_login_error);
    connect(auth, &AuthService::auto_login_success, this, &LoginOverlay::on_auto_login_success);
    connect(auth, &AuthService::auto_login_error, this, &LoginOverlay::on_auto_login_error);
    connect(auth, &AuthService::logout_success, this, &LoginOverlay::on_logout_success);
    connect(auth, &AuthService::logout_error, this, &LoginOverlay::on_logout_error);

    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 210);"));
    setFocusPolicy(Qt::StrongFocus);
    setFocus();

    // Creates panel, which resizeEvent uses without a null test, so it has to run before the first
    // resize is delivered.
    build_ui();

    overlay_effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(overlay_effect);
    // Fades the whole overlay in, panel included, over a quarter of a second.
    overlay_anim = std::make_unique<QPropertyAnimation>(overlay_effect, "opacity");
    overlay_anim->setDuration(250);
    overlay_anim->setStartValue(0.0);
    overlay_anim->setEndValue(1.0);
    overlay_anim->start();
}

LoginOverlay::~LoginOverlay()
{
    // The animations act on the effect, a child destroyed with this widget.
    fade_anim.reset();
    overlay_anim.reset();
}

void LoginOverlay::build_ui()
{
    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("loginPanel"));
    // The panel keeps this size and belongs to no layout of the overlay; resizeEvent places it.
    panel->setFixedSize(560, 440);
    panel->setStyleSheet(QString::fromLatin1(kPanelStyle));

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(30, 30, 30, 30);

    auto *title = new QLabel(QStringLiteral("ZYV SYSTEME CONNEXION"), panel);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(60);
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(60);

    // Gives the three fields a common height and the panel as parent.
    auto makeField = [this](const QString &placeholder) {
        auto *edit = new QLineEdit(panel);
        edit->setPlaceholderText(placeholder);
        edit->setFixedHeight(42);
        return edit;
    };
    event_edit = makeField(QStringLiteral("Event"));
    layout->addWidget(event_edit);
    layout->addSpacing(15);
    user_edit = makeField(QStringLiteral("Pseud0"));
    layout->addWidget(user_edit);
    layout->addSpacing(15);
    password_edit = makeField(QStringLiteral("Mot de Passe"));
    password_edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(password_edit);
    layout->addSpacing(60);

    login_button = new QPushButton(QStringLiteral("CONNEXION"), panel);
    login_button->setFixedHeight(50);
    layout->addWidget(login_button);

    // Stays in the layout while empty, so try_login and on_login_error only need to set its text.
    error_label = new QLabel(QString(), panel);
    error_label->setAlignment(Qt::AlignCenter);
    error_label->setStyleSheet(QString::fromLatin1(kErrorStyle));
    layout->addWidget(error_label);

    connect(login_button, &QPushButton::clicked, this, &LoginOverlay::try_login);
    // Return starts the sign-in from the password field only, not from the other two.
    connect(password_edit, &QLineEdit::returnPressed, this, &LoginOverlay::try_login);
    event_edit->setFocus();
}

void LoginOverlay::log_debug(const QString &message) const
{
    if (isAppInProduction)
        return;
    writeDebugTrace(message);
}

void LoginOverlay::try_login()
{
    // A disabled button ignores clicks, but Return in the password field still arrives here. This
    // test prevents a second request while one is running.
    if (!login_button->isEnabled())
        return;
    // Trimming serves the test only: a field of blanks is refused, while " bob" is sent with its
    // space. The first empty field decides the message.
    if (event_edit->text().trimmed().isEmpty()) {
        error_label->setText(QStringLiteral("Event exigé"));
        return;
    }
    if (user_edit->text().trimmed().isEmpty()) {
        error_label->setText(QStringLiteral("Pseudo exigé"));
        return;
    }
    if (password_edit->text().trimmed().isEmpty()) {
        error_label->setText(QStringLiteral("Mot de Passe exigé"));
        return;
    }
    error_label->clear();
    // The button stays locked until on_login_success or on_login_error enables it again.
    login_button->setEnabled(false);
    login_button->setText(QStringLiteral("Connexion en cours..."));
    auth->login(event_edit->text(), user_edit->text(), password_edit->text());
}

void LoginOverlay::fade_out()
{
    // Assigning a new animation destroys an earlier one, which stops it.
    fade_anim = std::make_unique<QPropertyAnimation>(overlay_effect, "opacity");
    fade_anim->setDuration(300);
    fade_anim->setStartValue(1.0);
    fade_anim->setEndValue(0.0);
    // The overlay is hidden at the end of the fade, not deleted, so the same object can serve
    // again after a sign-out.
    connect(fade_anim.get(), &QPropertyAnimation::finished, this, &QWidget::hide);
    fade_anim->start();
}

void LoginOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In a 1600 by 900 overlay the panel goes to (520, 230). In one 500 wide, x is -30 and the
    // panel is cut equally at both sides.
    panel->move(floorHalf(width() - panel->width()), floorHalf(height() - panel->height()));
}

void LoginOverlay::on_login_success(const nlohmann::ordered_json &user)
{
    // The form is reset before handOver, because the overlay may no longer exist when that
    // returns.
    login_button->setEnabled(true);
    login_button->setText(QStringLiteral("LOGIN"));
    error_label->clear();
    handOver(user);
}

void LoginOverlay::on_login_error(const QString &message)
{
    // The fields keep their text, so the user can correct one and try again.
    login_button->setEnabled(true);
    login_button->setText(QStringLiteral("LOGIN"));
    error_label->setText(message);
}

void LoginOverlay::on_auto_login_success(const nlohmann::ordered_json &user)
{
    handOver(user);
}

void LoginOverlay::handOver(const nlohmann::ordered_json &user)
{
    // The receiver runs to its end inside the emission, modal dialog included;
    // a forced logout in that time retires this overlay and deletes it.
    const QPointer<LoginOverlay> self(this);
    // self becomes null if a receiver deletes the overlay; no member may be touched after this
    // line without testing it.
    Q_EMIT login_success(user);
    if (self)
        fade_out();
}

// The reason is not displayed: having no usable session is an ordinary start, and the user simply
// gets the form.
void LoginOverlay::on_auto_login_error(const QString &)
{
    show();
}

void LoginOverlay::on_logout_success()
{
    show();
}

void LoginOverlay::on_logout_error(const QString &message)
{
    // The message goes to the debug trace only, so in production nothing records it here.
    log_debug(QStringLiteral("Logout error: ") + message);
    show();
}
