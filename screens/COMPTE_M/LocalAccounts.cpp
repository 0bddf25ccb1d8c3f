/*
 * Checks, registers and changes the accounts of tableuser for the account window. Each operation
 * takes the write lock, turns passwords still in clear into records and reads the rows.
 * Registration and password change then decide and write under that same lock, while unlock
 * commits first and checks afterwards. A return before the commit leaves the Transaction's
 * destructor to undo everything since BEGIN, the rewrite included. One hash per row is costly, so
 * checks and rewrites go through parallelRun, whose workers touch only memory; the connection
 * stays on the calling thread.
 */
#include "screens/COMPTE_M/LocalAccounts.h"

#include "modules/HomeItem/AppSettings.h"
#include "screens/COMPTE_M/AccountRules.h"
#include "screens/COMPTE_M/PasswordRecord.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

namespace accounts
{

namespace
{

// Kept between 1 and 4: eight cores give min(4, 8) = 4, and a count of zero or less would give 1.
// Atomic, because it can be set while another thread reads it.
std::atomic<int> g_threads{std::max(1, std::min(4, QThread::idealThreadCount()))};

// The driver's own words come first; Qt's composed text serves only when the driver gave none.
QString errorText(const QSqlError &error)
{
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.text().trimmed() : db;
}

const char kRecordFailure[] = "impossible de calculer l'empreinte du mot de passe (mémoire insuffisante)";

// Runs work(i) for every i < n on up to threadCount() threads, indices handed
// out in increasing order; a worker stops taking indices once stop() holds.
void parallelRun(int n, const std::function<void(int)> &work, const std::function<bool(int)> &stop)
{
    if (n <= 0)
        return;
    std::atomic<int> next{0};
    auto loop = [&] {
        for (;;) {
            // Each index goes to one worker only, so work(i) may write slot i of a shared vector
            // without a lock. When stop() never holds, every worker overshoots once: n = 3 with
            // two threads leaves next at 5.
            const int i = next.fetch_add(1);
            // The index just taken is dropped when stop(i) holds, so stop() must stay true for
            // that index and all higher ones.
            if (i >= n || stop(i))
                return;
            work(i);
        }
    };
    const int count = std::min(n, LocalAccounts::threadCount());
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t)
        threads.emplace_back(loop);
    // The workers use next, work and stop by reference, so none may outlive this call. After the
    // joins the caller can read all their results.
    for (auto &t : threads)
        t.join();
}

// BEGIN IMMEDIATE sent as a statement: QSqlDatabase::transaction() sends a
// plain BEGIN, which takes no lock until the first write.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db) : m_db(std::move(db)) {}
    ~Transaction() { rollback(); }
    bool begin(QString *error)
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *error = errorText(q.lastError());
            return false;
        }
        // Set only once BEGIN has succeeded: after a failed begin the destructor must not send a
        // ROLLBACK.
        m_open = true;
        return true;
    }
    bool commit(QString *error)
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            *error = errorText(q.lastError());
            return false; // the destructor rolls back
        }
        m_open = false;
        return true;
    }
    void rollback()
    {
        if (!m_open)
            return;
        // Cleared before the statement goes out, so a second call does nothing even if ROLLBACK
        // fails.
        m_open = false;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace

// On failure the returned handle is closed and *error is filled. The name stays registered with Qt
// either way.
QSqlDatabase LocalAccounts::openConnection(const QString &file, const QString &name, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    // Connection options count only when set before open().
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        *error = errorText(db.lastError());
        return db;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA secure_delete = ON"))) {
        *error = errorText(q.lastError());
        db.close();
    }
    return db;
}

LocalAccounts::LocalAccounts(const QSqlDatabase &db, const AppSettings &settings)
    : m_db(db), m_settings(settings)
{
}

// At least one: with zero, parallelRun would start no worker and firstVerifying would answer -1
// for a correct password.
void LocalAccounts::setThreadCount(int count)
{
    g_threads = std::max(1, count);
}

int LocalAccounts::threadCount()
{
    return g_threads;
}

int LocalAccounts::firstVerifying(const std::vector<AccountRow> &rows, const QString &typed)
{
    // INT_MAX means no match yet; no index exceeds it, so nothing stops early until a row
    // verifies.
    std::atomic<int> best{INT_MAX};
    parallelRun(
        static_cast<int>(rows.size()),
        [&](int i) {
            if (!verify(rows[static_cast<size_t>(i)].password, typed))
                return;
            // Lowers best to i unless a lower index is already there; a failed exchange reloads
            // seen. If rows 2 and 5 both verify, the result is 2 whichever thread finishes first.
            int seen = best.load();
            while (i < seen && !best.compare_exchange_weak(seen, i)) {
            }
        },
        // Rows after a match need no check: the first match wins.
        [&](int i) { return i > best.load(); });
    return best == INT_MAX ? -1 : best.load();
}

std::optional<std::vector<AccountRow>> LocalAccounts::readRows(bool adminOnly, QString *error) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok;
    if (adminOnly) {
        // The third column tells NULL from an empty text, as toString() gives an empty string for
        // both.
        ok = q.prepare(QStringLiteral("SELECT id, password, password IS NULL FROM tableuser "
                                      "WHERE type_compte = ? ORDER BY id"));
        q.addBindValue(m_settings.c_CompteType.value(1));
        ok = ok && q.exec();
    } else {
        ok = q.exec(QStringLiteral("SELECT id, password, password IS NULL FROM tableuser ORDER BY id"));
    }
    if (!ok) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    std::vector<AccountRow> rows;
    while (q.next()) {
        AccountRow row;
        row.id = q.value(0).toLongLong();
        if (q.value(2).toInt() == 0)
            row.password = q.value(1).toString();
        rows.push_back(row);
    }
    // next() returns false at the end and on an error alike. Without this test a list cut short
    // would pass for the whole table, and a password in use could look free.
    if (q.lastError().isValid()) {
        *error = errorText(q.lastError());
        return std::nullopt;
    }
    return rows;
}

// The caller's transaction must already be open, so that no other connection changes a row between
// this read and the updates. On false the caller has to let it roll back, as some rows may already
// be updated.
bool LocalAccounts::rewriteInTransaction(QString *error)
{
    const auto rows = readRows(false, error);
    if (!rows)
        return false;
    std::vector<AccountRow> clear;
    // NULL stays NULL. A record is skipped because hashing it again would make its text the
    // password; this also makes repeated calls harmless.
    for (const AccountRow &row : *rows)
        if (row.password && !isRecord(*row.password))
            clear.push_back(row);
    if (clear.empty())
        return true;
    // Sized beforehand so that the threads fill their own slots without the vector moving.
    std::vector<QString> records(clear.size());
    parallelRun(
        static_cast<int>(clear.size()),
        [&](int i) { records[static_cast<size_t>(i)] = makeRecord(*clear[static_cast<size_t>(i)].password); },
        [](int) { return false; });
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("UPDATE tableuser SET password = ? WHERE id = ?"))) {
        *error = errorText(q.lastError());
        return false;
    }
    for (size_t i = 0; i < clear.size(); ++i) {
        // Tested before the update, so a failed hash never replaces a password with an empty text.
        if (records[i].isEmpty()) {
            *error = QString::fromUtf8(kRecordFailure);
            return false;
        }
        // After exec() binding starts again at the first placeholder, so one prepared statement
        // serves every row.
        q.addBindValue(records[i]);
        q.addBindValue(clear[i].id);
        if (!q.exec()) {
            *error = errorText(q.lastError());
            return false;
        }
    }
    return true;
}

bool LocalAccounts::rewriteClearValues(QString *error)
{
    Transaction tx(m_db);
    return tx.begin(error) && rewriteInTransaction(error) && tx.commit(error);
}

Result<UnlockOutcome> LocalAccounts::unlock(const QString &code)
{
    QString error;
    Transaction tx(m_db);
    if (!tx.begin(&error) || !rewriteInTransaction(&error))
        return {UnlockOutcome::DatabaseFailure, error};
    const auto rows = readRows(true, &error);
    // Committed before the checks, which need only the rows in memory: the lock is not held during
    // the hashes, and the rewrite is kept even when the code is refused.
    if (!rows || !tx.commit(&error))
        return {UnlockOutcome::DatabaseFailure, error};
    const bool ok = m_settings.adminPasswordMatches(code) || firstVerifying(*rows, code) >= 0;
    return {ok ? UnlockOutcome::Unlocked : UnlockOutcome::Refused, QString()};
}

Result<RegisterOutcome> LocalAccounts::registerAccount(const Registration &input)
{
    // One clock reading, taken before any wait for the lock, gives both the text and the stamp.
    const QString dateadd = dateaddText(clock());
    const std::optional<qint64> stamp = localSecondsOf(dateadd);

    QString error;
    Transaction tx(m_db);
    if (!tx.begin(&error) || !rewriteInTransaction(&error))
        return {RegisterOutcome::DatabaseFailure, error};
    const auto rows = readRows(false, &error);
    if (!rows)
        return {RegisterOutcome::DatabaseFailure, error};

    // Every refusal ends the transaction (the destructor) before its box.
    if (input.type == m_settings.c_CompteType.value(0))
        return {RegisterOutcome::InvalidType, QString()};
    // Seven is refused, eight goes on. A password must be unique across all accounts because
    // changePassword() finds the account by its password alone. The lock, held until the insert,
    // keeps another connection from adding the same one meanwhile.
    if (codePointLength(input.password) < 8 || m_settings.adminPasswordMatches(input.password) ||
        firstVerifying(*rows, input.password) >= 0)
        return {RegisterOutcome::PasswordRefused, QString()};
    if (input.password != input.confirmation)
        return {RegisterOutcome::ConfirmationMismatch, QString()};
    if (lettersOrDigitsOnly(input.password))
        return {RegisterOutcome::LettersOrDigitsOnly, QString()};

    const QString record = makeRecord(input.password);
    if (record.isEmpty())
        return {RegisterOutcome::DatabaseFailure, QString::fromUtf8(kRecordFailure)};
    QSqlQuery q(m_db);
    const bool ok =
        q.prepare(QStringLiteral("INSERT INTO tableuser (type_compte, nom, prenom, email, phone, password, "
                                 "dateadd, datetimestamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(input.type);
    q.addBindValue(input.nom);
    q.addBindValue(input.prenom);
    q.addBindValue(input.email);
    q.addBindValue(input.phone);
    q.addBindValue(record);
    q.addBindValue(dateadd);
    // Without a stamp the column receives NULL rather than 0.
    q.addBindValue(stamp ? QVariant(*stamp) : QVariant(QVariant::LongLong));
    if (!ok || !q.exec())
        return {RegisterOutcome::DatabaseFailure, errorText(q.lastError())};
    // Releases the statement before COMMIT, which SQLite can refuse while a write is still in
    // progress.
    q.finish();
    if (!tx.commit(&error))
        return {RegisterOutcome::DatabaseFailure, error};
    return {RegisterOutcome::Saved, QString()};
}

Result<ChangeOutcome> LocalAccounts::changePassword(const QString &oldPassword, const QString &newPassword,
                                                    const QString &confirmation)
{
    const QString dateadd = dateaddText(clock());

    QString error;
    Transaction tx(m_db);
    if (!tx.begin(&error) || !rewriteInTransaction(&error))
        return {ChangeOutcome::DatabaseFailure, error};
    const auto rows = readRows(false, &error);
    if (!rows)
        return {ChangeOutcome::DatabaseFailure, error};

    // The row that verifies here is the one changed; the code alone stands
    // for an old password only while the table holds no account.
    const int matched = firstVerifying(*rows, oldPassword);
    // With accounts present the administrator code is refused here too. Past this line, matched is
    // a valid index unless the table is empty.
    if (matched < 0 && !(rows->empty() && m_settings.adminPasswordMatches(oldPassword)))
        return {ChangeOutcome::OldPasswordRefused, QString()};
    if (newPassword != confirmation)
        return {ChangeOutcome::ConfirmationMismatch, QString()};
    // Six is the minimum here, against eight at registration. The rows still hold the old
    // password, so a new one equal to it is refused as already in use.
    if (codePointLength(newPassword) < 6 || m_settings.adminPasswordMatches(newPassword) ||
        firstVerifying(*rows, newPassword) >= 0)
        return {ChangeOutcome::NewPasswordRefused, QString()};
    if (lettersOrDigitsOnly(newPassword))
        return {ChangeOutcome::LettersOrDigitsOnly, QString()};
    // Must precede the update: matched is -1 here, and there is no row to index.
    if (rows->empty())
        return {ChangeOutcome::NotNeeded, QString()};

    const QString record = makeRecord(newPassword);
    if (record.isEmpty())
        return {ChangeOutcome::DatabaseFailure, QString::fromUtf8(kRecordFailure)};
    QSqlQuery q(m_db);
    const bool ok = q.prepare(QStringLiteral("UPDATE tableuser SET password = ?, dateadd = ? WHERE id = ?"));
    q.addBindValue(record);
    q.addBindValue(dateadd);
    q.addBindValue((*rows)[static_cast<size_t>(matched)].id);
    if (!ok || !q.exec())
        return {ChangeOutcome::DatabaseFailure, errorText(q.lastError())};
    q.finish();
    if (!tx.commit(&error))
        return {ChangeOutcome::DatabaseFailure, error};
    return {ChangeOutcome::Changed, QString()};
}

} // namespace accounts
