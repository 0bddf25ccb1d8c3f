/*
 * Makes Argon2id records and checks typed text against a stored value, either a record or a
 * password in clear; the prefix alone chooses the path. Hashing first passes through
 * sodiumReady(), and the UTF-8 copy of the password is wiped after use.
 */
#include "screens/COMPTE_M/PasswordRecord.h"

#include <QByteArray>

#include <sodium.h>

namespace accounts
{

namespace
{

const char kPrefix[] = "$argon2id$";

// The local static is initialised once even when several verifying threads arrive together.
// sodium_init() gives 1 when already done, so only a negative value is a failure.
bool sodiumReady()
{
    // sodium_init() may be called again; once is enough.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Same time whatever the first differing byte.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    return a.isEmpty() || sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace

bool isRecord(const QString &value)
{
    return value.startsWith(QLatin1String(kPrefix));
}

QString makeRecord(const QString &password)
{
    if (!sodiumReady())
        return QString();
    QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_argon2id_STRBYTES];
    const int rc = crypto_pwhash_argon2id_str(
        out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), kOpsLimit, kMemLimit);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (rc != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verify(const std::optional<QString> &stored, const QString &typed)
{
    if (!stored)
        return false;
    QByteArray bytes = typed.toUtf8();
    bool ok = false;
    if (isRecord(*stored)) {
        // Salt and cost are read from the record itself, so changing kOpsLimit or kMemLimit leaves
        // existing records verifiable.
        const QByteArray record = stored->toLatin1();
        ok = sodiumReady() &&
             crypto_pwhash_argon2id_str_verify(record.constData(), bytes.constData(),
                                               static_cast<unsigned long long>(bytes.size())) == 0;
    } else {
        ok = sameBytes(stored->toUtf8(), bytes);
    }
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return ok;
}

} // namespace accounts
