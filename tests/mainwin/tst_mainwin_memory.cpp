// Closed screens give their memory back: from the main window, signed in as
// the demo's superadmin on EVT2025, each screen is opened, loaded from the
// stand-in and closed thirty times (after one opening that warms the caches).
// Each closed screen is destroyed; after the last cycle the process holds
// about what it held after the first, and no file descriptor more.
#include "common/Sanitizers.h"
#include "mainwin_support.h"

#include "screens/ACTIVITE_M/ACTIVITE.h"
#include "screens/ATTESTATION_M/ATTESTATION.h"
#include "screens/BADGE_M/BADGE.h"
#include "screens/INFORMATION_M/INFORMATION.h"
#include "screens/ScreenRegistry.h"
#include "screens/manifestation/ManifestationWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QThreadPool>
#include <malloc.h>

using namespace mainwin_support;

namespace
{

constexpr bool kSanitized = testsupport::kUnderSanitizer;

constexpr int kCycles = 30;
constexpr int kThreadExpiryMs = 100;
// "Within a few MiB": allocator pages and Qt's caches move a little.
constexpr double kAllowedGrowthMiB = 4.0;

// Resident memory in MiB, after the allocator has handed back what it can.
double residentMiB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// What each open descriptor leads to (a file, a socket, a pipe), once the
// idle pool threads, each with its event descriptor, have ended.
QStringList openDescriptors()
{
    QTest::qWait(4 * kThreadExpiryMs);
    QStringList out;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        out << fd + QStringLiteral(" -> ") + QFileInfo(fds.filePath(fd)).symLinkTarget();
    return out;
}

} // namespace

class tst_mainwin_memory : public MainWindowTest
{
    Q_OBJECT

private:
    std::unique_ptr<ScopedRecordingPrompter> m_prompter;
    std::unique_ptr<window> m_w;
    DialogScript m_dialogs;

    // What a user loads on each screen.
    static void load(const QString &key, QMainWindow *screen)
    {
        if (auto *badge = qobject_cast<BADGE *>(screen))
            badge->ui->actionTableChargerListe->trigger();
        else if (auto *activity = qobject_cast<ACTIVITE *>(screen)) {
            activity->ui->actionTableChargerListe->trigger();
            activity->ui->actionTableChargerTout->trigger();
        } else if (auto *info = qobject_cast<INFORMATION *>(screen)) {
            info->ui->actionTableChargerListe->trigger();
            info->ui->actionTableChargerTout->trigger();
        } else if (auto *att = qobject_cast<ATTESTATION *>(screen)) {
            att->ui->select_attestation_type->setCurrentIndex(1); // its settings read in the background
            att->f_ouvrir_table();
        } else if (auto *subs = qobject_cast<ManifestationWindow *>(screen))
            subs->btnLoad->click();
        // The home screen fetches its logo and the account screen opens its
        // database as they are built; the resources screen loads nothing.
        Q_UNUSED(key);
    }

    // Open, load, close; false when the screen did not open or outlived its close.
    bool cycle(const QString &key, int n, int *rows)
    {
        m_w->findChild<QPushButton *>(QStringLiteral("btn_") + key)->click();
        QPointer<QMainWindow> screen = m_w->win;
        if (!screen)
            return false;
        load(key, screen);
        if (auto *table = screen->findChild<QTableWidget *>())
            *rows = table->rowCount();
        // "Quitter" and the close box take the same way out.
        QAction *quit = nullptr;
        for (QAction *action : screen->findChildren<QAction *>())
            if (action->text() == QStringLiteral("Quitter"))
                quit = action;
        if (n % 2 == 0 && quit)
            quit->trigger();
        else
            screen->close();
        return QTest::qWaitFor([&] { return !screen; }, 5000) && !m_w->win;
    }

private Q_SLOTS:
    void initTestCase()
    {
        startDemo();
        registerBuiltinScreens();
        m_prompter = std::make_unique<ScopedRecordingPrompter>();
        store->set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        store->set(kApp, QStringLiteral("usertoken"), QStringLiteral("demo-token-superadmin"));
        store->set(kApp, QStringLiteral("lastuserid"), QStringLiteral("5"));
        // Pool threads left idle end soon instead of after half a minute.
        QThreadPool::globalInstance()->setExpiryTimeout(kThreadExpiryMs);
        m_w = std::make_unique<window>();
        m_w->threadpool->setExpiryTimeout(kThreadExpiryMs);
        m_dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        m_prompter->onDialog = std::ref(m_dialogs);
        m_w->create_login_overlay();
        QTRY_VERIFY(m_w->btn_badge->isVisible());
    }

    void cleanupTestCase()
    {
        m_w.reset();
        m_prompter.reset();
        unregisterScreens();
        stopDemo();
    }

    void closed_screens_give_memory_back_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("minRows"); // the load fills the table at least this far
        QTest::newRow("BADGE") << "badge" << 600;
        QTest::newRow("ACTIVITE") << "activity" << 6000;
        QTest::newRow("INFORMATION") << "info" << 800;
        QTest::newRow("ATTESTATION") << "attestation" << 800;
        QTest::newRow("MANIFESTATION") << "manifestation" << 150;
        QTest::newRow("ACCUEIL") << "accueil" << 0;
        QTest::newRow("RESSOURCES") << "ressources" << 0;
        QTest::newRow("COMPTE") << "compte" << 0;
    }

    void closed_screens_give_memory_back()
    {
        QFETCH(QString, key);
        QFETCH(int, minRows);
        int rows = 0;
        // One more, before: the second opening still fills a few caches.
        QVERIFY2(cycle(key, 1, &rows), "the first screen was not destroyed");
        QVERIFY2(cycle(key, 0, &rows), "the second screen was not destroyed");
        QVERIFY2(rows >= minRows, qPrintable(QString::number(rows)));
        const double first = residentMiB();
        const QStringList firstFds = openDescriptors();
        for (int n = 1; n < kCycles; ++n)
            QVERIFY2(cycle(key, n, &rows), qPrintable(QStringLiteral("screen %1 not destroyed").arg(n + 1)));
        QVERIFY(!m_w->findChild<QMainWindow *>());
        const double last = residentMiB();
        const QStringList lastFds = openDescriptors();
        qInfo("%s: %d cycles, resident %.1f MiB after the first, %.1f MiB after the last (%+.1f); "
              "%d file descriptors, then %d",
              qPrintable(key), kCycles, first, last, last - first, int(firstFds.size()), int(lastFds.size()));
        QVERIFY2(lastFds.size() <= firstFds.size(),
                 qPrintable(firstFds.join(", ") + QStringLiteral("\nthen ") + lastFds.join(", ")));
        if (kSanitized)
            return; // the sanitizer's quarantine keeps freed blocks resident
        QVERIFY2(last - first < kAllowedGrowthMiB, qPrintable(QString::number(last - first)));
    }
};

QTEST_MAIN(tst_mainwin_memory)
#include "tst_mainwin_memory.moc"
