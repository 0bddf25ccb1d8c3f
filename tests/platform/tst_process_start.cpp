// Detached start of another program and the single-instance guard. The test
// executable doubles as the other program: started with a helper argument it
// does one small job and ends.
#include "common/testsupport.h"
#include "modules/platform/Process.h"
#include "modules/platform/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <cstdlib>

namespace
{

// Every helper argument begins with --helper-, the prefix isHelperCall() looks for. One without it
// would be passed to the test runner instead.
const char kWriteArgs[] = "--helper-write-args";       // <file> <args...>: writes args to file
const char kTryAcquire[] = "--helper-try-acquire";     // <key>: exit 0 if the guard was taken, 3 if not
const char kCrashHolding[] = "--helper-crash-holding"; // <key>: takes the guard and dies

// Exit codes tell the parent what happened: 0 for success, 1 for an unknown helper argument, 2 for
// a file that could not be written, 3 for a guard that was refused and 9 for the staged crash. A
// missing argument reads as an empty string through value().
int runHelper(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String(kWriteArgs)) {
        // The file appears under its final name only at commit(). The parent waits for that name
        // to exist, so it cannot read a half-written list.
        QSaveFile out(args.value(2));
        if (!out.open(QIODevice::WriteOnly))
            return 2;
        QDataStream stream(&out);
        // Skips the program, the helper argument and the file name. The stream stores the length
        // of each string, so empty arguments and line breaks survive.
        stream << args.mid(3);
        return out.commit() ? 0 : 2;
    }
    if (args.value(1) == QLatin1String(kTryAcquire)) {
        // A local object, so the guard is destroyed on return and the key is free for the next
        // attempt.
        SingleInstanceGuard guard(args.value(2));
        return guard.acquire() ? 0 : 3;
    }
    if (args.value(1) == QLatin1String(kCrashHolding)) {
        // Never deleted: together with _Exit this leaves the guard held at the moment the process
        // ends.
        auto *guard = new SingleInstanceGuard(args.value(2));
        if (!guard->acquire())
            return 3;
        std::_Exit(9); // no destructor runs, as in a crash
    }
    return 1;
}

bool isHelperCall(int argc, char **argv)
{
    return argc > 1 && QByteArray(argv[1]).startsWith("--helper-");
}

// A random key for each test keeps it apart from other tests, parallel runs and a running copy of
// the program.
QString uniqueKey()
{
    return QStringLiteral("zyv.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Runs this executable again and waits up to 30 seconds. The negative results, -1 for no finish
// and -2 for a crash, cannot be confused with the helper's own exit codes.
int runSelf(const QStringList &args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

} // namespace

class tst_process_start : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function. The launcher set in launcherCanBeReplaced() refers to a
    // local list, so it must not stay installed once that function has returned.
    void cleanup() { platform::setLauncher({}); }

    void detachedStartPassesArgumentsUntouched()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("args.bin"));
        // Each entry is something a shell or a command line rebuilt from text could change:
        // spaces, quotes, operators, a wildcard, an empty argument, a trailing backslash and a
        // line break.
        const QStringList payload = {QStringLiteral("deux mots"),
                                     QStringLiteral("\"guillemets\" et 'apostrophes'"),
                                     QStringLiteral("a;b"),
                                     QStringLiteral("$(x)"),
                                     QStringLiteral("`id` && echo | cat > f"),
                                     QString(),
                                     QStringLiteral("*"),
                                     QStringLiteral("C:\\Temp\\dossier\\"),
                                     QStringLiteral("été\nligne"),
                                     QStringLiteral("/VERYSILENT")};
        QString error;
        QVERIFY2(platform::startDetached(QCoreApplication::applicationFilePath(),
                                         QStringList{QLatin1String(kWriteArgs), out} + payload, &error),
                 qPrintable(error));
        // A detached process gives nothing to wait on, so the test polls for its output and goes
        // on as soon as the file appears.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QDataStream stream(&f);
        QStringList received;
        stream >> received;
        QCOMPARE(received, payload);
        // No shell ran the text: nothing was made from "cat > f".
        QVERIFY(!QFile::exists(QStringLiteral("f")));
    }

    void failedStartIsReported()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!platform::startDetached(dir.filePath(QStringLiteral("absent.exe")), {"/SP"}, &error));
        QVERIFY(testsupport::neutral(error));
        QVERIFY(error.contains(QStringLiteral("absent.exe")));
        QVERIFY(!platform::startDetached(QString(), {}, &error));
    }

    void launcherCanBeReplaced()
    {
        QStringList seen;
        platform::setLauncher([&seen](const QString &program, const QStringList &args, QString *error) {
            seen << program << args;
            // The caller may pass no error pointer, so a launcher has to check it before writing.
            if (error)
                *error = QStringLiteral("refusé");
            return false;
        });
        QString error;
        QVERIFY(!platform::startDetached("setup.exe", {"/VERYSILENT", "/SP"}, &error));
        QCOMPARE(seen, (QStringList{"setup.exe", "/VERYSILENT", "/SP"}));
        QCOMPARE(error, QStringLiteral("refusé"));
    }

    void secondCopyIsRefusedWhileFirstHolds()
    {
        const QString key = uniqueKey();
        SingleInstanceGuard first(key);
        QVERIFY(first.acquire());
        QVERIFY(first.isHeld());
        QCOMPARE(runSelf({QLatin1String(kTryAcquire), key}), 3);
        // Asked twice, because a refused attempt must not free the first holder's guard when its
        // own object is destroyed.
        QCOMPARE(runSelf({QLatin1String(kTryAcquire), key}), 3);
        QVERIFY(first.isHeld());
        first.release();
        QVERIFY(!first.isHeld());
        QCOMPARE(runSelf({QLatin1String(kTryAcquire), key}), 0);
        // The helper has ended, so the segment is free again.
        QVERIFY(first.acquire());
    }

    void guardInSameProcessIsRefusedToo()
    {
        const QString key = uniqueKey();
        SingleInstanceGuard first(key), second(key);
        QVERIFY(first.acquire());
        // Holding is tied to the object, not to the process: a second guard on the same key is
        // refused even here, and the first stays held.
        QVERIFY(!second.acquire());
        QVERIFY(first.isHeld());
    }

    void crashedCopyDoesNotLockOut()
    {
        const QString key = uniqueKey();
        // The 9 proves that the helper took the guard before dying; a refusal would have given 3.
        QCOMPARE(runSelf({QLatin1String(kCrashHolding), key}), 9);
        SingleInstanceGuard guard(key);
        QVERIFY(guard.acquire());
        // And the live holder still wins against the next one.
        QCOMPARE(runSelf({QLatin1String(kTryAcquire), key}), 3);
    }

    void defaultKey()
    {
        QCOMPARE(QString::fromLatin1(SingleInstanceGuard::kDefaultKey),
                 QStringLiteral("com.tamvero.zyv.mutex"));
    }
};

int main(int argc, char **argv)
{
    // Has to come before the application object below, since runHelper() creates its own and a
    // process may have only one. It also keeps helper arguments away from the test runner, which
    // is why main() is written by hand.
    if (isHelperCall(argc, argv))
        return runHelper(argc, argv);
    QCoreApplication app(argc, argv);
    tst_process_start tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_process_start.moc"
