#pragma once
// The local desktop accounts of the table tableuser: the administrator-code
// check, the registration and the password change, each in one transaction
// on the account window's connection, and the rewrite of passwords that an
// older version stored in clear. Outcomes are neutral; the window words them.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct AppSettings;

namespace accounts
{

struct AccountRow {
    qint64 id = 0;
    std::optional<QString> password; // nothing for a NULL value
};

struct Registration {
    QString type, nom, prenom, email, phone, password, confirmation;
};

enum class UnlockOutcome { Unlocked, Refused, DatabaseFailure };
enum class RegisterOutcome {
    Saved,
    InvalidType,
    PasswordRefused, // too short or already in use
    ConfirmationMismatch,
    LettersOrDigitsOnly,
    DatabaseFailure
};
enum class ChangeOutcome {
    Changed,
    OldPasswordRefused,
    ConfirmationMismatch,
    NewPasswordRefused, // too short or already in use
    LettersOrDigitsOnly,
    NotNeeded, // no account in the table
    DatabaseFailure
};

template <typename Outcome> struct Result {
    Outcome outcome;
    QString databaseError; // the database's own text, on DatabaseFailure
};

class LocalAccounts
{
public:
    // Waits this long for another connection's lock before failing.
    static constexpr int kBusyTimeoutMs = 2000;

    // Opens a connection under `name` with the busy time-out, and turns on
    // secure_delete so that a rewritten value leaves no old bytes in the file.
    static QSqlDatabase openConnection(const QString &file, const QString &name, QString *error);

    // `settings` gives the administrator code and the account types; both it
    // and the connection must outlive this object.
    LocalAccounts(const QSqlDatabase &db, const AppSettings &settings);

    // The current UTC time; tests replace it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

    // (id, password) of the ADMIN accounts, or of all, in id order; nothing
    // with *error set when the table cannot be read.
    std::optional<std::vector<AccountRow>> readRows(bool adminOnly, QString *error) const;

    // Rewrites every password kept in clear into a record of the same value,
    // in one transaction; false with *error set when that fails.
    bool rewriteClearValues(QString *error);

    Result<UnlockOutcome> unlock(const QString &code);
    Result<RegisterOutcome> registerAccount(const Registration &input);
    Result<ChangeOutcome> changePassword(const QString &oldPassword, const QString &newPassword,
                                         const QString &confirmation);

    // Threads that verify typed texts against the records; at most four by
    // default (each check holds 19 MiB). Tests and benchmarks change it.
    static void setThreadCount(int count);
    static int threadCount();

    // Index of the first row (lowest index) whose value the typed text
    // verifies, or -1. Off the calling thread, on threadCount() threads.
    static int firstVerifying(const std::vector<AccountRow> &rows, const QString &typed);

private:
    // Inside an open transaction: the rewrite, then the rows.
    bool rewriteInTransaction(QString *error);

    QSqlDatabase m_db;
    const AppSettings &m_settings;
};

} // namespace accounts
