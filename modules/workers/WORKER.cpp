#include "modules/workers/WORKER.h"

#include <QThreadPool>
#include <exception>

WORKER::WORKER(Fn fn, Tag) : m_fn(std::move(fn)), m_signals(new WORKERSignals)
{
    setAutoDelete(true);
}

WORKER::~WORKER()
{
    // The pool deletes the task on its own thread: the signals object goes
    // back to its thread's event loop, after the deliveries already queued.
    m_signals->deleteLater();
}

void WORKER::run()
{
    try {
        const QVariant value = m_fn();
        Q_EMIT m_signals->result(value);
    } catch (const std::exception &e) {
        Q_EMIT m_signals->error(QString::fromUtf8(e.what()));
    } catch (...) {
        Q_EMIT m_signals->error(QString());
    }
}

void WORKER::start(QThreadPool *pool)
{
    pool->start(this);
}
