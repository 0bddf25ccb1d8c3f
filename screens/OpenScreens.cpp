#include "screens/OpenScreens.h"

#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/platform/gui/Prompter.h"

#include <QDialog>
#include <QEvent>
#include <QFutureWatcher>
#include <QMainWindow>
#include <QThread>
#include <QVariant>
#include <QtConcurrent>

#include <exception>

namespace
{
const char *const kBusy = "zyvScreenBusy";
// Between two tries while a modal loop still runs above a closed screen.
constexpr int kRetryMs = 50;
} // namespace

OpenScreens::OpenScreens(QObject *parent) : QObject(parent)
{
    m_sweep.setSingleShot(true);
    connect(&m_sweep, &QTimer::timeout, this, &OpenScreens::sweep);
}

void OpenScreens::adopt(QMainWindow *screen)
{
    if (!screen)
        return;
    Entry entry;
    entry.screen = screen;
    entry.loopLevel = QThread::currentThread()->loopLevel();
    m_entries << entry;
    screen->installEventFilter(this);
}

void OpenScreens::closeAll()
{
    for (const QPointer<QMainWindow> &screen : screens())
        close(screen);
}

QList<QPointer<QMainWindow>> OpenScreens::screens() const
{
    QList<QPointer<QMainWindow>> out;
    for (const Entry &entry : m_entries)
        if (entry.screen)
            out << entry.screen.data();
    return out;
}

bool OpenScreens::eventFilter(QObject *watched, QEvent *event)
{
    // The screen's own handler may still refuse the close: look once it is done.
    if (event->type() == QEvent::Close) {
        QTimer::singleShot(0, this,
                           [this, screen = QPointer<QMainWindow>(qobject_cast<QMainWindow *>(watched))] {
                               if (screen && !screen->isVisible())
                                   close(screen);
                           });
    }
    return QObject::eventFilter(watched, event);
}

void OpenScreens::close(QMainWindow *screen)
{
    Entry *entry = nullptr;
    for (Entry &e : m_entries)
        if (screen && e.screen == screen)
            entry = &e;
    if (!entry || entry->closing)
        return;
    entry->closing = true;
    if (auto *base = dynamic_cast<ZyvWindowBase *>(screen))
        base->closeRequest->cancel();
    Prompter::silence(screen);
    // A dialog's loop that runs inside one of the screen's methods ends, and
    // the method with it; a run's dialog first stops its run.
    for (QDialog *dialog : screen->findChildren<QDialog *>())
        if (dialog->isVisible())
            dialog->reject();
    screen->hide();
    m_sweep.start(0);
}

void OpenScreens::sweep()
{
    const int level = QThread::currentThread()->loopLevel();
    QList<QPointer<QMainWindow>> ready;
    bool waiting = false;
    for (int i = 0; i < m_entries.size();) {
        const Entry &entry = m_entries.at(i);
        if (!entry.screen) {
            m_entries.removeAt(i);
        } else if (!entry.closing) {
            ++i;
        } else if (level > entry.loopLevel || ScreenBusy::isBusy(entry.screen)) {
            // A loop above the screen's own level may have been entered from
            // one of its methods; a busy one lets events run inside a method.
            waiting = true;
            ++i;
        } else {
            ready << entry.screen;
            m_entries.removeAt(i);
        }
    }
    // The destructors wait for the screens' own threads.
    for (const QPointer<QMainWindow> &screen : ready)
        delete screen.data();
    if (waiting)
        m_sweep.start(kRetryMs);
}

ScreenBusy::ScreenBusy(QWidget *screen) : m_screen(screen)
{
    if (m_screen)
        m_screen->setProperty(kBusy, m_screen->property(kBusy).toInt() + 1);
}

ScreenBusy::~ScreenBusy()
{
    if (m_screen)
        m_screen->setProperty(kBusy, m_screen->property(kBusy).toInt() - 1);
}

bool ScreenBusy::isBusy(const QWidget *screen)
{
    return screen && screen->property(kBusy).toInt() > 0;
}

void runWhileBusy(QWidget *screen, const std::function<void()> &work, QEventLoop::ProcessEventsFlags flags,
                  const std::function<void()> &tick, int tickMs)
{
    ScreenBusy busy(screen);
    std::exception_ptr failure;
    QEventLoop loop;
    QTimer ticks;
    if (tick) {
        QObject::connect(&ticks, &QTimer::timeout, &loop, tick);
        ticks.start(tickMs);
    }
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    if (!watcher.isFinished())
        loop.exec(flags);
    watcher.waitForFinished();
    ticks.stop();
    if (tick)
        tick();
    if (failure)
        std::rethrow_exception(failure);
}
