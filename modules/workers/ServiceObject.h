#pragma once
// Common shape of the background services: one task at a time, run on the
// given pool; a start while one runs does nothing. The completion slots run
// on the GUI thread and clear the busy flag before the derived class emits
// its own signals, so a slot of the owner may start the next run at once.
#include "modules/net/CancelFlag.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QThreadPool;

class ServiceObject : public QObject
{
    Q_OBJECT
public:
    explicit ServiceObject(QThreadPool *threadpool, QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QThreadPool *threadpool() const { return m_threadpool; }

    // The flag whose raising aborts this service's requests in flight (the
    // owner raises it when it closes); none by default.
    void setCancelFlag(net::CancelToken cancel) { m_cancel = std::move(cancel); }
    net::CancelToken cancelFlag() const { return m_cancel; }

    // At the end of a session: the answer of a run still going belongs to
    // it and is dropped (staleAnswerDropped is called in its place).
    virtual void end_session() { ++m_session; }

protected:
    // Runs body as a WORKER on the pool unless a run is going on; answers
    // whether it started. The body runs on a pool thread: it must touch no
    // widget and read shared state only through copies or locks.
    bool startTask(std::function<QVariant()> body);
    // True while the run going on belongs to a session that has ended.
    bool runIsStale() const { return m_busy && m_taskSession != m_session; }

    // Called on the GUI thread once the busy flag is cleared.
    virtual void taskFinished(const QVariant &result) = 0;
    virtual void taskFailed(const QString &error) = 0;
    // Called on the GUI thread, once the busy flag is cleared, in place of
    // taskFinished or taskFailed for the answer of a session that has ended.
    virtual void staleAnswerDropped() {}

private Q_SLOTS:
    void task_res(const QVariant &result);
    void task_err(const QString &error);

private:
    QThreadPool *m_threadpool;
    bool m_busy = false;
    net::CancelToken m_cancel;
    unsigned m_session = 0;
    unsigned m_taskSession = 0; // the session of the run going on
};
