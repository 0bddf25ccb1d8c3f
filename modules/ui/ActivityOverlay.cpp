/*
 * Covers its parent with a dark veil that fades in and out around a long action. show_activity and
 * hide_activity both drive one opacity animation, and fading_out tells on_fade_finished which
 * direction has just ended, so that the widget is hidden after a fade-out and not after a fade-in.
 * The spinner runs apart from this, on a timer started in the constructor that steps through the
 * frames whether the veil is shown or not.
 */
#include "modules/ui/ActivityOverlay.h"

#include <QFont>
#include <QResizeEvent>

namespace
{
// QLabel derives from QFrame, so the frame rule would give the labels the panel's fill and border
// too; the QLabel rule comes after it and cancels both.
const char *const OVERLAY_STYLE = "QWidget { background-color: rgba(0,0,0,210); }"
                                  "QFrame { background-color: rgb(22,28,36);"
                                  " border: 2px solid rgb(0,174,239); border-radius: 18px; }"
                                  "QLabel { color: white; font-size: 14pt; font-weight: bold;"
                                  " background: transparent; border: none; }";
const char *const SPINNER_STYLE = "QLabel { color: white; background: transparent; border: none; }";
const char *const MESSAGE_STYLE = "QLabel { color: white; font-size: 14pt; font-weight: bold;"
                                  " background: transparent; border: none;"
                                  " padding-left: 18px; padding-right: 18px; }";
} // namespace

const QStringList &ActivityOverlay::spinner_frames()
{
    // rotate_spinner takes its index modulo 10, so the number of frames and that modulo must
    // change together.
    static const QStringList frames = {
        QStringLiteral("\u280B"), QStringLiteral("\u2819"), QStringLiteral("\u2839"),
        QStringLiteral("\u2838"), QStringLiteral("\u283C"), QStringLiteral("\u2834"),
        QStringLiteral("\u2826"), QStringLiteral("\u2827"), QStringLiteral("\u2807"),
        QStringLiteral("\u280F"),
    };
    return frames;
}

ActivityOverlay::ActivityOverlay(QWidget *parent) : QWidget(parent)
{
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    // The veil itself takes the clicks, so nothing beneath it gets them.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // An explicit hide keeps the veil from appearing along with its parent.
    hide();
    setStyleSheet(QString::fromLatin1(OVERLAY_STYLE));

    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);
    main_layout->setAlignment(Qt::AlignCenter);

    panel = new QFrame;
    panel->setFixedSize(380, 300);

    panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(24, 24, 24, 24);
    panel_layout->setSpacing(16);
    panel_layout->setAlignment(Qt::AlignCenter);

    spinner_label = new QLabel(spinner_frames().first());
    spinner_label->setAlignment(Qt::AlignCenter);
    spinner_label->setFixedSize(200, 200);
    QFont spinnerFont(QStringLiteral("Consolas"), 180);
    spinnerFont.setBold(true);
    spinner_label->setFont(spinnerFont);
    spinner_label->setStyleSheet(QString::fromLatin1(SPINNER_STYLE));
    panel_layout->addWidget(spinner_label, 0, Qt::AlignCenter);

    message_label = new QLabel(QStringLiteral("Chargement..."));
    message_label->setAlignment(Qt::AlignCenter);
    message_label->setWordWrap(true);
    message_label->setFixedWidth(300);
    message_label->setMinimumHeight(70);
    message_label->setStyleSheet(QString::fromLatin1(MESSAGE_STYLE));
    panel_layout->addWidget(message_label, 0, Qt::AlignCenter);

    main_layout->addWidget(panel);

    // The effect applies to the whole widget, children included, so the panel fades with the veil.
    opacity_effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(opacity_effect);

    fade_anim = new QPropertyAnimation(opacity_effect, "opacity", this);
    fade_anim->setDuration(180);
    connect(fade_anim, &QPropertyAnimation::finished, this, &ActivityOverlay::on_fade_finished);

    rotation_angle = 0;
    connect(&spinner_timer, &QTimer::timeout, this, &ActivityOverlay::rotate_spinner);
    spinner_timer.start(100);
}

void ActivityOverlay::show_activity(const QString &message)
{
    message_label->setText(message);
    raise();
    show();
    opacity_effect->setOpacity(0.0);
    // Cleared before the new fade starts, so that a show during a fade-out does not end in hide().
    fading_out = false;
    fade_anim->stop();
    fade_anim->setStartValue(0.0);
    fade_anim->setEndValue(1.0);
    fade_anim->start();
}

// The veil stays visible and keeps taking clicks during the 180 ms fade; on_fade_finished does the
// hiding.
void ActivityOverlay::hide_activity()
{
    fade_anim->stop();
    fading_out = true;
    fade_anim->setStartValue(1.0);
    fade_anim->setEndValue(0.0);
    fade_anim->start();
}

void ActivityOverlay::on_fade_finished()
{
    // Only a fade-out that ran to its end hides the veil; a stopped one
    // never reports finished.
    if (fading_out) {
        fading_out = false;
        hide();
    }
}

void ActivityOverlay::rotate_spinner()
{
    // The angle runs from 0 to 270 in steps of 30, giving frames 0 to 9: 270 gives 9, then 300
    // wraps to 0.
    const int index = (rotation_angle / 30) % 10;
    spinner_label->setText(spinner_frames().at(index));
    rotation_angle = (rotation_angle + 30) % 300;
}

void ActivityOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Halves rounded down, also when the veil is smaller than the panel.
    auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
    panel->move(half(width() - panel->width()), half(height() - panel->height()));
}
