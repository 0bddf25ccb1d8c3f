/*
 * Provides the process-wide credential store, created on first use, and a store that keeps its
 * entries in a hash. One mutex guards the choice of the shared store, while each memory store has
 * its own for its entries and its failure switch. That switch is checked first in get, set and
 * remove, so a failing store neither reads nor changes anything.
 */
#include "modules/platform/CredentialStore.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace
{
QMutex g_instanceMutex;
std::shared_ptr<CredentialStore> g_instance;
} // namespace

CredentialStore &CredentialStore::instance()
{
    // The lock covers the creation, not the use of the returned reference.
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_shared<KeychainCredentialStore>();
    return *g_instance;
}

void CredentialStore::setInstance(std::shared_ptr<CredentialStore> store)
{
    QMutexLocker lock(&g_instanceMutex);
    // The previous store is destroyed here if nobody else shares it, so references obtained
    // earlier must no longer be used. Passing null makes the next instance() create the system
    // store again.
    g_instance = std::move(store);
}

struct MemoryCredentialStore::Impl {
    mutable QMutex mutex;
    QHash<QString, QString> values;
    bool failing = false;
    // The null character keeps the two parts apart: "ab" with "c" and "a" with "bc" give different
    // keys.
    static QString key(const QString &service, const QString &k) { return service + QChar(0) + k; }
};

MemoryCredentialStore::MemoryCredentialStore() : d(new Impl) {}
MemoryCredentialStore::~MemoryCredentialStore() = default;

CredentialResult MemoryCredentialStore::get(const QString &service, const QString &key)
{
    QMutexLocker lock(&d->mutex);
    CredentialResult r;
    if (d->failing) {
        r.status = CredentialResult::Failure;
        r.error = QStringLiteral("Magasin d'identifiants indisponible");
        return r;
    }
    auto it = d->values.constFind(Impl::key(service, key));
    // The result starts as Absent, so an unknown key is reported without an error.
    if (it == d->values.constEnd())
        return r;
    r.status = CredentialResult::Found;
    r.value = *it;
    return r;
}

bool MemoryCredentialStore::set(const QString &service, const QString &key, const QString &value,
                                QString *error)
{
    QMutexLocker lock(&d->mutex);
    if (d->failing) {
        if (error)
            *error = QStringLiteral("Magasin d'identifiants indisponible");
        return false;
    }
    d->values.insert(Impl::key(service, key), value);
    return true;
}

bool MemoryCredentialStore::remove(const QString &service, const QString &key, QString *error)
{
    QMutexLocker lock(&d->mutex);
    if (d->failing) {
        if (error)
            *error = QStringLiteral("Magasin d'identifiants indisponible");
        return false;
    }
    d->values.remove(Impl::key(service, key));
    return true;
}

void MemoryCredentialStore::setFailing(bool failing)
{
    QMutexLocker lock(&d->mutex);
    d->failing = failing;
}

bool MemoryCredentialStore::contains(const QString &service, const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->values.contains(Impl::key(service, key));
}
