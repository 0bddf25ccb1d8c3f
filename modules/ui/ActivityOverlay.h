#pragma once
// Busy veil laid over a window while a long action runs: a dark layer with a
// rounded panel, a turning spinner and a message; it swallows mouse clicks.
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

class ActivityOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityOverlay(QWidget *parent = nullptr);

    void show_activity(const QString &message = QStringLiteral("Chargement..."));
    void hide_activity();

    // The ten Braille frames of the spinner, in turning order.
    static const QStringList &spinner_frames();

    QVBoxLayout *main_layout = nullptr;
    QFrame *panel = nullptr;
    QVBoxLayout *panel_layout = nullptr;
    QLabel *spinner_label = nullptr;
    QLabel *message_label = nullptr;
    QGraphicsOpacityEffect *opacity_effect = nullptr;
    QPropertyAnimation *fade_anim = nullptr;
    int rotation_angle = 0;
    QTimer spinner_timer; // no Qt parent: owned as a member

public Q_SLOTS:
    void rotate_spinner();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void on_fade_finished();

    bool fading_out = false;
};
