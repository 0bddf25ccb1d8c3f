// Wall time of the account window's actions over 50 local accounts, on one
// thread and on four: the administrator-code check (a wrong code, so every
// ADMIN record is checked), a registration (50 checks and one record), a
// password change (the last account's old password, then the new one against
// every record) and the opening of the window over 50 passwords kept in clear.
#include "bench_common.h"
#include "common/RecordingPrompter.h"
#include "common/testsupport.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "screens/COMPTE_M/COMPTE.h"
#include "screens/COMPTE_M/PasswordRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

// Also fixes the last account's number, 49, whose password the change test has to know.
const int kAccounts = 50;
// An odd count gives medianMs a true middle value.
const int kRuns = 3;

// The password depends on the number alone, so the clear text of a stored row can be rebuilt
// later: account 49 has "Compte 49 pass".
QString accountPassword(int i)
{
    return QStringLiteral("Compte %1 pass").arg(i);
}

// Replaces the whole table with kAccounts ADMIN rows, holding either clear passwords or records
// made from them. It leaves the thread count at 8, so a caller that measures another count must
// set it again afterwards.
void fill(QSqlDatabase db, bool clear)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("DELETE FROM tableuser"));
    // The values are made before the transaction opens, so the slow hashing does not happen while
    // it is held.
    std::vector<QString> values(kAccounts);
    accounts::LocalAccounts::setThreadCount(8);
    for (int i = 0; i < kAccounts; ++i)
        values[static_cast<size_t>(i)] =
            clear ? accountPassword(i) : accounts::makeRecord(accountPassword(i));
    // One transaction for the whole batch; without it SQLite would commit each insert separately.
    q.exec(QStringLiteral("BEGIN"));
    q.prepare(QStringLiteral("INSERT INTO tableuser (type_compte, nom, password, dateadd, datetimestamp) "
                             "VALUES ('ADMIN', ?, ?, '01/01/2025 08:00:00', 1735718400)"));
    for (int i = 0; i < kAccounts; ++i) {
        // Bound by position: first nom, then password, in the order of the question marks.
        q.addBindValue(QStringLiteral("Nom %1").arg(i));
        q.addBindValue(values[static_cast<size_t>(i)]);
        q.exec();
    }
    q.exec(QStringLiteral("COMMIT"));
}

// Times kRuns calls in a row and returns the middle one, so a single slow run does not shift the
// figure. With three runs the sorted index is 3 / 2 = 1. Whatever state a run leaves behind is met
// by the next one.
double medianMs(const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Compares only the start of the last recorded prompt. A mismatch goes to stderr and the benchmark
// carries on, so stderr must be read before the timings are believed.
void expect(const RecordingPrompter &prompter, const char *start)
{
    if (!prompter.last().text.startsWith(QString::fromUtf8(start)))
        std::fprintf(stderr, "unexpected answer: %s\n", prompter.last().text.toUtf8().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform chosen by the caller is kept; offscreen is only the default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    testsupport::UserFolders folders(home.path());
    auto store = testsupport::freshStore();
    store->set(QStringLiteral("ZYV"), QStringLiteral("adminpassword"), QStringLiteral("4821"));
    ZyvWindowBase base;
    HomeItem::Data_(base);
    // A named connection, so Qt's default connection is not replaced. The database path is read
    // from base.settings, after Data_ has run on base.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(base.settings.database);
    db.open();
    ScopedRecordingPrompter prompter;

    std::printf("local accounts: %d accounts, median of %d runs, wall time in ms\n", kAccounts, kRuns);
    std::printf("%-8s %10s %14s %10s %22s\n", "threads", "f_valider", "f_enregistrer", "f_changer",
                "opening (50 in clear)");
    // Shared by registrations and changes over both thread counts, so no new password repeats: 1
    // to 3 register and 4 to 6 change in the first pass, 7 to 12 serve the second.
    int serial = 0;
    for (const int threads : {1, 4}) {
        // Hashed rows are written again for each thread count, because the opening test at the end
        // of a pass leaves clear ones.
        fill(db, false);
        accounts::LocalAccounts::setThreadCount(threads);
        COMPTE w;
        // Matches neither the stored "4821" nor a password built by accountPassword, so the
        // refusal checked below is the expected answer.
        w.ui.codeadmin->setText(QStringLiteral("0000"));
        const double valider = medianMs([&] { w.f_valider(); });
        expect(prompter, "Désolé ...\nMot de passe Admin non valide");

        w.ui.CompteType->setCurrentText(QStringLiteral("AGENT"));
        const double enregistrer = medianMs([&] {
            const QString pw = QStringLiteral("Nouveau %1 pass").arg(++serial);
            w.ui.password->setText(pw);
            w.ui.confirmer_password->setText(pw);
            w.f_enregistrer();
            expect(prompter, "RAPPORT ACTION\n\nFélicitations");
        });

        // Starts as the last account's clear password and follows each change, since the next run
        // must give the password the previous one set.
        QString current = accountPassword(kAccounts - 1);
        const double changer = medianMs([&] {
            const QString next = QStringLiteral("Change %1 pass").arg(++serial);
            w.ui.oldpassword->setText(current);
            w.ui.newpassword->setText(next);
            w.ui.confirmer_newpassword->setText(next);
            w.f_changer();
            expect(prompter, "RAPPORT ACTION\n\nFélicitations");
            current = next;
        });

        // The clear rows are written before each run (no hashing: a few ms).
        const double opening = medianMs([&] {
            fill(db, true);
            accounts::LocalAccounts::setThreadCount(threads);
            // A correct opening records no prompt, so a changed number of calls is taken as a
            // failure.
            const int before = prompter.calls.size();
            COMPTE opened;
            if (prompter.calls.size() != before)
                std::fprintf(stderr, "opening failed\n");
        });
        std::printf("%-8d %10.0f %14.0f %10.0f %22.0f\n", threads, valider, enregistrer, changer, opening);
    }
    std::printf("peak memory %ld KiB, CPU %.1f s\n", bench::peakKiB(), bench::cpuSeconds());
    db.close();
    return 0;
}
