// Closed screens and ended sessions give their memory back: from the main
// window, signed in as the demo's superadmin on EVT2025, each screen is
// opened, loaded from the stand-in and closed thirty times (after one opening
// that warms the caches); then thirty sessions, each with a loaded screen
// open, end in turn by each way a session ends. Each closed screen is
// destroyed; after the last cycle the process holds about what it held after
// the first, and no file descriptor more.
#include "common/Sanitizers.h"
#include "common/TimeBounds.h"
#include "mainwin_support.h"

#include "modules/platform/Process.h"

#include "screens/ACTIVITE_M/ACTIVITE.h"
#include "screens/ATTESTATION_M/ATTESTATION.h"
#include "screens/BADGE_M/BADGE.h"
#include "screens/INFORMATION_M/INFORMATION.h"
#include "screens/ScreenRegistry.h"
#include "screens/manifestation/ManifestationWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmapCache>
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
    QString m_eventCode = QStringLiteral("EVT2025"); // typed in the event-code dialog

    bool signedOut() const
    {
        return m_w->statubar_lbl_user->text() == QStringLiteral(" | Déconnecté") &&
               AppContext::instance().current_user().is_null();
    }

    // One session, ended by `way`: signed in (from the stored session, or
    // through the login form after a sign-out), the badge screen opened and
    // loaded, then ended. A restart or a close ends the program as well: the
    // window goes, and the next cycle starts a new one, which signs in again
    // from the session the ending kept. False when a step did not happen.
    QString sessionCycle(const QString &way)
    {
        m_eventCode = way == "failed-load" ? QStringLiteral("NOPE") : QStringLiteral("EVT2025");
        if (!m_w) {
            m_w = std::make_unique<window>();
            m_w->threadpool->setExpiryTimeout(kThreadExpiryMs);
            m_w->create_login_overlay();
        }
        if (!m_w->statubar_lbl_user->text().contains(QStringLiteral("ACCES: SUPERADMIN"))) {
            if (!m_w->login_overlay)
                return QStringLiteral("no login form");
            submitLogin(*m_w, QStringLiteral("superadmin"));
        }
        if (way == "failed-load") {
            m_prompter->questionAnswers << false; // "No" to the retry
            const int asked = m_prompter->count("question");
            const bool answered =
                QTest::qWaitFor([&] { return m_prompter->count("question") > asked && signedOut(); }, 20000);
            return answered ? QString() : QStringLiteral("no retry question, or not signed out");
        }
        // Loaded: the event's part of the status bar is filled again.
        if (!QTest::qWaitFor([&] { return !m_w->statubar_lbl_event->text().isEmpty(); }, 20000))
            return QStringLiteral("event not loaded");
        m_w->btn_badge->click();
        auto *badge = qobject_cast<BADGE *>(m_w->win.data());
        if (!badge)
            return QStringLiteral("no badge screen");
        badge->ui->actionTableChargerListe->trigger();
        if (badge->ui->table->rowCount() < 600)
            return QStringLiteral("badge list not loaded");

        if (way == "revoked") {
            if (!QTest::qWaitFor([&] { return !m_w->user_status_checker->isBusy(); }, 20000))
                return QStringLiteral("a status check never ended");
            standin->script(Json{{"path", api("user_auth.php").toStdString()},
                                 {"body", Json{{"action", false}, {"message", "Compte bloqué"}}}});
            m_w->user_status_checker->check_user_status_();
            if (!QTest::qWaitFor([&] { return signedOut(); }, 20000))
                return QStringLiteral("not signed out");
        } else if (way == "menu") {
            m_prompter->questionAnswers << true;
            m_w->actionLogOut->trigger();
        } else {
            m_prompter->questionAnswers << true;
            if (way == "restart")
                m_w->actionRestart->trigger();
            else
                m_w->close();
            m_w.reset();
            return QString();
        }
        if (!signedOut())
            return QStringLiteral("not signed out");
        return QTest::qWaitFor([&] { return !m_w->findChild<QMainWindow *>(); }, testsupport::kStopWithinMs)
                   ? QString()
                   : QStringLiteral("a screen outlived the session");
    }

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
        m_dialogs.eventCode = [this](inputDialogFlex &) { return m_eventCode; };
        m_prompter->onDialog = std::ref(m_dialogs);
        m_w->create_login_overlay();
        QTRY_VERIFY(m_w->btn_badge->isVisible());
    }

    void cleanupTestCase()
    {
        platform::setLauncher({});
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

    void ended_sessions_give_memory_back()
    {
        // The restart's new copy is the next cycle's window.
        platform::setLauncher([](const QString &, const QStringList &, QString *) { return true; });
        const QStringList ways{"menu", "revoked", "failed-load", "restart", "close"};
        // Two of each first: the first sessions fill a few caches.
        for (int n = 0; n < 2 * ways.size(); ++n) {
            const QString failed = sessionCycle(ways[n % ways.size()]);
            QVERIFY2(failed.isEmpty(),
                     qPrintable(QStringLiteral("first %1: %2").arg(ways[n % ways.size()], failed)));
        }
        // Each new window draws its icons anew into Qt's pixmap cache, which
        // grows up to its limit (10 MiB) before it drops any: left out.
        QPixmapCache::clear();
        const double first = residentMiB();
        const QStringList firstFds = openDescriptors();
        for (int n = 0; n < kCycles; ++n) {
            const QString &way = ways[n % ways.size()];
            const QString failed = sessionCycle(way);
            QVERIFY2(failed.isEmpty(),
                     qPrintable(QStringLiteral("session %1, %2: %3").arg(n + 1).arg(way, failed)));
        }
        QVERIFY(!m_w); // the last way was a close, as before the first figure
        QPixmapCache::clear();
        const double last = residentMiB();
        const QStringList lastFds = openDescriptors();
        qInfo("%d sessions ended by %s in turn: resident %.1f MiB after the first, %.1f MiB after the last "
              "(%+.1f); %d file descriptors, then %d",
              kCycles, qPrintable(ways.join(", ")), first, last, last - first, int(firstFds.size()),
              int(lastFds.size()));
        QVERIFY2(lastFds.size() <= firstFds.size(),
                 qPrintable(firstFds.join(", ") + QStringLiteral("\nthen ") + lastFds.join(", ")));
        if (kSanitized)
            return;
        QVERIFY2(last - first < kAllowedGrowthMiB, qPrintable(QString::number(last - first)));
    }
};

QTEST_MAIN(tst_mainwin_memory)
#include "tst_mainwin_memory.moc"
