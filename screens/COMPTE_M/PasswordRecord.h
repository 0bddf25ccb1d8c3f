#pragma once
// Salted password records of the local accounts: Argon2id through libsodium,
// stored as the library's own text
// "$argon2id$v=19$m=19456,t=2,p=1$<salt>$<hash>".
#include <QString>

#include <optional>

namespace accounts
{

// Cost of every record written: 2 passes over 19 MiB, one lane.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

// A stored value is a record when it starts with "$argon2id$"; any other
// text is a password kept in clear by an older version.
bool isRecord(const QString &value);

// A record of the password's UTF-8 bytes with a fresh 16-byte salt; empty
// when the library cannot make one (out of memory).
QString makeRecord(const QString &password);

// Whether the typed text verifies against a stored value: a record through
// the library's constant-time check, a clear value by exact equality. A NULL
// value (no password at all) verifies nothing.
bool verify(const std::optional<QString> &stored, const QString &typed);

} // namespace accounts
