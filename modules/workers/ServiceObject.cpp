/*
 * Runs one task at a time on the pool and hands its answer to the derived class, or to
 * staleAnswerDropped when the session has moved on since the start.
 */
#include "modules/workers/ServiceObject.h"

#include "modules/workers/WORKER.h"

#include <QThreadPool>

ServiceObject::ServiceObject(QThreadPool *threadpool, QObject *parent)
    : QObject(parent), m_threadpool(threadpool)
{
}

bool ServiceObject::startTask(std::function<QVariant()> body)
{
    if (m_busy)
        return false;
    m_busy = true;
    // Frozen for this run: if end_session then takes m_session from 0 to 1, the two differ and the
    // answer is dropped.
    m_taskSession = m_session;
    auto *task = new WORKER(std::move(body));
    connect(task->workerSignals(), &WORKERSignals::result, this, &ServiceObject::task_res);
    connect(task->workerSignals(), &WORKERSignals::error, this, &ServiceObject::task_err);
    task->start(m_threadpool);
    return true;
}

void ServiceObject::task_res(const QVariant &result)
{
    m_busy = false;
    if (m_taskSession != m_session)
        staleAnswerDropped();
    else
        taskFinished(result);
}

void ServiceObject::task_err(const QString &error)
{
    m_busy = false;
    if (m_taskSession != m_session)
        staleAnswerDropped();
    else
        taskFailed(error);
}
