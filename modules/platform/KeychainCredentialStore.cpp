// The system credential store through QtKeychain.
//
// QtKeychain runs its jobs through one process-wide queue object that belongs
// to the thread that first used it, and a job that finishes on another thread
// reports to that queue through the queue thread's event loop. Jobs started
// from different threads (GUI thread, pool threads without an event loop)
// would therefore stall the queue. So every job runs on one thread of our own
// with a running event loop, and callers on any thread wait for its answer.
#include "modules/platform/CredentialStore.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>

#include <qt5keychain/keychain.h>

#include <functional>
#include <memory>

namespace
{

const int kJobTimeoutMs = 60000;

QString unavailable(const QString &detail = QString())
{
    QString text = QStringLiteral("Magasin d'identifiants indisponible");
    if (!detail.isEmpty())
        text += QStringLiteral(" : ") + detail;
    return text;
}

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString value;
};

class KeychainThread
{
public:
    static KeychainThread &instance()
    {
        static KeychainThread thread;
        return thread;
    }

    ~KeychainThread() { stop(); }

    // Makes the job on the keychain thread, runs it there and waits for its end.
    // False on time-out or when the thread is gone (application ending).
    bool run(const std::function<QKeychain::Job *()> &makeJob,
             const std::function<void(QKeychain::Job *, JobOutcome &)> &readJob, JobOutcome *outcome)
    {
        struct Pending {
            QSemaphore done;
            JobOutcome outcome;
        };
        auto pending = std::make_shared<Pending>();

        QMutexLocker lock(&m_mutex);
        if (!ensureStarted())
            return false;
        QObject *context = m_context;
        const bool posted = QMetaObject::invokeMethod(
            context,
            [pending, makeJob, readJob, context] {
                QKeychain::Job *job = makeJob();
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                QObject::connect(job, &QKeychain::Job::finished, context,
                                 [pending, readJob](QKeychain::Job *finished) {
                                     pending->outcome.error = finished->error();
                                     pending->outcome.errorString = finished->errorString();
                                     readJob(finished, pending->outcome);
                                     pending->done.release();
                                 });
                job->start();
            },
            Qt::QueuedConnection);
        lock.unlock();

        if (!posted || !pending->done.tryAcquire(1, kJobTimeoutMs))
            return false;
        *outcome = pending->outcome;
        return true;
    }

private:
    KeychainThread() = default;

    bool ensureStarted()
    {
        if (m_stopped)
            return false;
        if (m_thread)
            return true;
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("keychain"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread->start();
        // Ends the thread while Qt is still whole, before statics go.
        qAddPostRoutine(&KeychainThread::stopInstance);
        return true;
    }

    static void stopInstance() { instance().stop(); }

    void stop()
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        if (!m_thread)
            return;
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
        m_context = nullptr; // deleted with the thread's last events
    }

    QMutex m_mutex;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    bool m_stopped = false;
};

bool runJob(const std::function<QKeychain::Job *()> &makeJob,
            const std::function<void(QKeychain::Job *, JobOutcome &)> &readJob, JobOutcome *outcome)
{
    return KeychainThread::instance().run(makeJob, readJob, outcome);
}

} // namespace

CredentialResult KeychainCredentialStore::get(const QString &service, const QString &key)
{
    CredentialResult result;
    JobOutcome outcome;
    const bool ran = runJob(
        [service, key]() -> QKeychain::Job * {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(key);
            return job;
        },
        [](QKeychain::Job *job, JobOutcome &out) {
            if (job->error() == QKeychain::NoError)
                out.value = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
        },
        &outcome);
    if (!ran) {
        result.status = CredentialResult::Failure;
        result.error = unavailable(QStringLiteral("pas de réponse"));
    } else if (outcome.error == QKeychain::NoError) {
        result.status = CredentialResult::Found;
        result.value = outcome.value;
    } else if (outcome.error == QKeychain::EntryNotFound) {
        result.status = CredentialResult::Absent;
    } else {
        result.status = CredentialResult::Failure;
        result.error = unavailable(outcome.errorString);
    }
    return result;
}

bool KeychainCredentialStore::set(const QString &service, const QString &key, const QString &value,
                                  QString *error)
{
    JobOutcome outcome;
    const bool ran = runJob(
        [service, key, value]() -> QKeychain::Job * {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(key);
            job->setTextData(value);
            return job;
        },
        [](QKeychain::Job *, JobOutcome &) {}, &outcome);
    if (ran && outcome.error == QKeychain::NoError)
        return true;
    if (error)
        *error = unavailable(ran ? outcome.errorString : QStringLiteral("pas de réponse"));
    return false;
}

bool KeychainCredentialStore::remove(const QString &service, const QString &key, QString *error)
{
    JobOutcome outcome;
    const bool ran = runJob(
        [service, key]() -> QKeychain::Job * {
            auto *job = new QKeychain::DeletePasswordJob(service);
            job->setKey(key);
            return job;
        },
        [](QKeychain::Job *, JobOutcome &) {}, &outcome);
    // Removing what is not there leaves the store as asked.
    if (ran && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
        return true;
    if (error)
        *error = unavailable(ran ? outcome.errorString : QStringLiteral("pas de réponse"));
    return false;
}
