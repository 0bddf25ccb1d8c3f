#pragma once
// The screen windows that the main window opened and that still exist. A
// screen closed by the user ("Quitter", the close box) or by a logout is
// destroyed, so that its memory and files come back: its close request is
// raised (the work that carries it gives up), it asks nothing more, its
// dialogs are dismissed and it is hidden at once; it is deleted once no
// modal loop runs above the one it was opened from and none of its methods
// lets the event loop run (ScreenBusy), so that no method of it is still
// running when it goes. Its destructor waits for its own threads.
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QMainWindow;
class QWidget;

class OpenScreens : public QObject
{
    Q_OBJECT
public:
    explicit OpenScreens(QObject *parent = nullptr);

    // Watches a screen that was just built: its close destroys it.
    void adopt(QMainWindow *screen);
    // Closes every screen, as the user would, each destroyed in turn.
    void closeAll();
    // The screens not destroyed yet, those being closed included.
    QList<QPointer<QMainWindow>> screens() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPointer<QMainWindow> screen;
        int loopLevel = 0; // event loops running when it was opened
        bool closing = false;
    };

    void close(QMainWindow *screen);
    void sweep();

    QList<Entry> m_entries;
    QTimer m_sweep;
};

// Held by a screen method while it lets the event loop run (processEvents):
// a close meanwhile deletes the screen only after the method is done.
class ScreenBusy
{
public:
    explicit ScreenBusy(QWidget *screen);
    ~ScreenBusy();
    ScreenBusy(const ScreenBusy &) = delete;
    ScreenBusy &operator=(const ScreenBusy &) = delete;

    static bool isBusy(const QWidget *screen);

private:
    QPointer<QWidget> m_screen;
};

// Runs `work` on a pool thread while the screen's event loop keeps running
// with `flags`, the screen holding a ScreenBusy, and returns once `work` has
// returned; a failure it throws is thrown again here. `tick`, when given,
// runs on the GUI thread every `tickMs` meanwhile and once at the end (a
// progress shown from counts the work keeps). The work touches no widget;
// when clicks reach the screen, the caller first disables what must wait.
void runWhileBusy(QWidget *screen, const std::function<void()> &work,
                  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents,
                  const std::function<void()> &tick = {}, int tickMs = 100);
