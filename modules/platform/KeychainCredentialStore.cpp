#include "modules/platform/CredentialStore.h"

// Filled in with the QtKeychain backend; until then every call fails cleanly.
CredentialResult KeychainCredentialStore::get(const QString &, const QString &)
{
    CredentialResult r;
    r.status = CredentialResult::Failure;
    r.error = QStringLiteral("Magasin d'identifiants indisponible");
    return r;
}

bool KeychainCredentialStore::set(const QString &, const QString &, const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("Magasin d'identifiants indisponible");
    return false;
}

bool KeychainCredentialStore::remove(const QString &, const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("Magasin d'identifiants indisponible");
    return false;
}
