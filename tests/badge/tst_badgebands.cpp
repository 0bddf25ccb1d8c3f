// Four-per-page runs: a sheet weighs some 140 MB whole, so the sheets are
// drawn and encoded in bands. The run's memory then stays near one template
// whatever the number of sheets drawn at once, and every core draws.
#include "common/BadgeFixture.h"
#include "common/Sanitizers.h"

#include <QAtomicInteger>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using namespace badge;

namespace
{

#ifdef Q_OS_LINUX
// Resident memory of the process now, in MiB.
qint64 residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}
#endif

// Free badges: no download, only drawing, encoding and joining.
RunInputs freeBadges(const BadgeFixture &fx, int count)
{
    RunInputs in = fx.inputs();
    in.nbreParPage = 4;
    in.freeBadge = true;
    in.freeText = QStringLiteral("Invité");
    for (int i = 0; i < count; ++i)
        in.PrintTrancheList.push_back(i);
    return in;
}

} // namespace

class TestBadgeBands : public QObject
{
    Q_OBJECT

private slots:
    void memoryStaysNearOneTemplate();
    void everyCoreDraws();
};

// Four sheets drawn at once: whole sheets would hold 4 x 140 MB beside the
// template; bands hold a few megabytes each.
void TestBadgeBands::memoryStaysNearOneTemplate()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the resident memory from /proc");
#else
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 0;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = freeBadges(fx, 32); // 8 sheets a side
    in.drawThreads = 4;

    const qint64 before = residentMiB();
    QVERIFY(before > 0);
    std::atomic<bool> running{true};
    std::atomic<qint64> peak{before};
    std::thread sampler([&] {
        while (running) {
            const qint64 now = residentMiB();
            if (now > peak)
                peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const RunResult r = runPrint(in);
    running = false;
    sampler.join();
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.stats.frontSheets, 8);
    QCOMPARE(r.stats.backSheets, 8);
    const qint64 grown = peak - before;
    // One template (4956 x 7009 x 4 bytes, 133 MiB), the event images and
    // what each thread holds beside them; whole sheets would add 4 x 133 MiB.
    QVERIFY2(testsupport::kUnderSanitizer || grown < 400,
             qPrintable(QStringLiteral("the run took %1 MiB").arg(grown)));
#endif
}

// The sheets of a side are drawn on as many threads as there are cores,
// not on a few threads each holding a whole sheet.
void TestBadgeBands::everyCoreDraws()
{
    const int cores = QThread::idealThreadCount();
    if (cores <= 4)
        QSKIP("four cores or fewer: nothing to tell apart");
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 0;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    const int sheets = qMin(cores, 12);
    RunInputs in = freeBadges(fx, 4 * sheets);
    QMutex mutex;
    QSet<Qt::HANDLE> threads;
    in.progress = [&](int done, int) {
        if (done > 0) {
            QMutexLocker lock(&mutex);
            threads.insert(QThread::currentThreadId());
        }
    };
    const RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.stats.frontSheets, sheets);
    QVERIFY2(threads.size() > 4, qPrintable(QStringLiteral("%1 threads drew").arg(threads.size())));
}

QTEST_MAIN(TestBadgeBands)
#include "tst_badgebands.moc"
