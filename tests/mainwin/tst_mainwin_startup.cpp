// Start-up of the main window: what its construction leaves, when the
// background work starts, the log file, the console trace, and the
// single-instance guard of the real program.
#include "mainwin_support.h"

#include "common/StdoutCapture.h"

#include "modules/context/DebugTrace.h"
#include "modules/context/SessionLog.h"
#include "modules/platform/SingleInstanceGuard.h"
#include "modules/ui/ActivityOverlay.h"
#include "screens/login_overlay/LoginOverlay.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QThreadPool>
#include <cstdio>
#include <unistd.h>

using namespace mainwin_support;

namespace
{
// A log record: date, level, [file:line], message.
const QRegularExpression kRecord(QStringLiteral(
    R"(^(\d{2})/(\d{2})/(\d{4}) (\d{2}):(\d{2}):(\d{2}) - ([A-Z]+) - \[([^:\]]+):(\d+)\] - (.*)$)"));

// A file that can't be opened gives an empty list, the same as an empty file, so a caller can poll
// the line count before the file exists. The piece after the final newline is dropped: "a\nb\n"
// splits into three pieces and returns two lines, while a blank line in the middle still counts.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class tst_mainwin_startup : public MainWindowTest
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startDemo(); }

    void cleanup() { stopDemo(); }

    void construction_leaves_a_quiet_window()
    {
        // Declared before the window so that it outlives it: locals are destroyed in reverse
        // order. It also records any message box raised during construction, which the last check
        // of this test relies on.
        ScopedRecordingPrompter prompter;
        window w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tamvero Zyv  - v 1.46.0.0"));
        // The test never calls show(), so the constructor must have shown the window itself.
        QVERIFY(w.isVisible());
        QVERIFY(w.btn_accueil->isVisible());
        for (QPushButton *b : {w.btn_badge, w.btn_activity, w.btn_info, w.btn_attestation,
                               w.btn_manifestation, w.btn_ressources, w.btn_compte})
            QVERIFY2(b->isHidden(), qPrintable(b->objectName()));
        QCOMPARE(AppContext::instance().app_version(), QStringLiteral("1.46.0.0"));
        // Comparing the dumped text rather than one value also catches any extra key.
        QCOMPARE(w.USER_PARAM.dump(), std::string(R"({"isSuperAdmin":false})"));
        QCOMPARE(w.USERDATA, w.UserDefault);
        QStringList keys;
        for (auto it = w.USERDATA.begin(); it != w.USERDATA.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order counts too: these names are not alphabetical, so the comparison holds only
        // while the JSON type keeps insertion order. A sorted map would start with "city".
        QCOMPARE(keys, QStringList({"firstname", "lastname", "username", "usercode", "userphoto", "event",
                                    "eventcode", "email", "phone", "city", "country", "password", "dateadd",
                                    "isdeleted", "isconnected", "userid"}));
        QVERIFY(!w.windows_force_close);
        QVERIFY(w.threadpool != QThreadPool::globalInstance());
        QVERIFY(!w.zyv_logo->originalPixmap().isNull());

        // Four empty labels: user then event on the left, resources then
        // download on the right.
        const QList<QLabel *> labels{w.statubar_lbl_user, w.statubar_lbl_event, w.statubar_lbl_ressources,
                                     w.statubar_lbl_appupdate};
        for (QLabel *l : labels) {
            QCOMPARE(l->parentWidget(), w.statusBar());
            QVERIFY(l->text().isEmpty());
        }
        // Text gives each label a width of its own, without which the position checks below would
        // say little.
        w.statubar_lbl_user->setText("u");
        w.statubar_lbl_event->setText("e");
        w.statubar_lbl_ressources->setText("r");
        w.statubar_lbl_appupdate->setText("a");
        // Forces the layout now; otherwise the new positions would wait for an event loop that has
        // not run yet.
        w.statusBar()->layout()->activate();
        QVERIFY(w.statubar_lbl_user->x() < w.statubar_lbl_event->x());
        QVERIFY(w.statubar_lbl_event->x() < w.statubar_lbl_ressources->x());
        QVERIFY(w.statubar_lbl_ressources->x() < w.statubar_lbl_appupdate->x());
        // The last label must end within about 40 pixels of the right edge: in a bar 1000 wide its
        // right side has to lie beyond 960.
        QVERIFY(w.statubar_lbl_appupdate->geometry().right() > w.statusBar()->width() - 40);

        // Nothing goes to the service before an event loop runs; then the
        // app token and the update check go, and no status check without a user.
        QVERIFY(standin->journal().empty());
        // QTRY_VERIFY runs the event loop while it polls, and this is the first time the loop runs
        // in this test. The token call may occur more than once, the update check exactly once.
        QTRY_VERIFY(countPath(standin->journal(), api("app_auth.php")) >= 1 &&
                    countPath(standin->journal(), api("check_app_update.php")) == 1);
        // Gives an unwanted status check time to show up; a zero read straight away would prove
        // little.
        QTest::qWait(200);
        QCOMPARE(countPath(standin->journal(), api("user_auth.php")), 0);
        QVERIFY(prompter.calls.isEmpty());
    }

    // The app token is registered once per process; the periodic checks
    // start again at the sign-in that follows a logout.
    void async_tasks_once_per_process()
    {
        ScopedRecordingPrompter prompter;
        prompter.defaultAnswer = true;
        // Must be stored before create_login_overlay(), which takes the automatic sign-in path
        // from it.
        storeDemoSession(*store);
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        // Passed by reference so that the dialogs counted in `seen` are those of this local
        // object; a copy would leave its count at zero.
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay(); // automatic sign-in, event dialog, load
        // Checked without waiting: the event dialog is answered inside create_login_overlay().
        // Only the load finishes later, hence the polling on the next line.
        QCOMPARE(dialogs.seen.size(), 1);
        QTRY_VERIFY(w.btn_badge->isVisible());
        QTRY_VERIFY(countPath(standin->journal(), api("check_app_update.php")) == 1);
        const int tokenCalls = countPath(standin->journal(), api("app_auth.php"));
        QVERIFY(tokenCalls >= 1);
        QVERIFY(w.user_status_checker->user_status_timer->isActive());

        w.f_actionLogOut(true);
        // No event loop runs between the logout and these two checks, so the timers must be
        // stopped within the call itself.
        QVERIFY(!w.user_status_checker->user_status_timer->isActive());
        QVERIFY(!w.update_checker->update_timer->isActive());
        // From here the counts belong to the second session alone, which is what lets the checks
        // below expect exactly one update check and no token call.
        standin->clearJournal();

        // Sign in again through the form.
        QVERIFY(w.login_overlay);
        w.login_overlay->event_edit->setText("EVT2025");
        w.login_overlay->user_edit->setText("adminplus");
        w.login_overlay->password_edit->setText("demo");
        w.login_overlay->try_login();
        QTRY_COMPARE(dialogs.seen.size(), 2);
        QTRY_VERIFY(w.btn_badge->isVisible());
        QTRY_VERIFY(countPath(standin->journal(), api("check_app_update.php")) == 1);
        // Waits for the status check to be sent and also answered, so the timer is examined in its
        // settled state.
        QTRY_VERIFY(!w.user_status_checker->isBusy() &&
                    countPath(standin->journal(), api("user_auth.php")) >= 1);
        QVERIFY(w.user_status_checker->user_status_timer->isActive());
        QVERIFY(w.update_checker->update_timer->isActive());
        QCOMPARE(countPath(standin->journal(), api("app_auth.php")), 0);
        // Repeats the zero check after a pause, in case a token registration comes late.
        QTest::qWait(200);
        QCOMPARE(countPath(standin->journal(), api("app_auth.php")), 0);
    }

    void resize_keeps_the_overlays_over_the_window()
    {
        ScopedRecordingPrompter prompter;
        window w;
        // Leaves any maximised state first, so that the sizes requested below apply to a normal
        // window.
        w.showNormal();
        w.resize(900, 600);
        // Only the busy veil exists at this point; the login veil is created next, and the second
        // resize then has to carry both.
        QCOMPARE(w.activity_overlay->size(), w.size());
        w.create_login_overlay(); // no stored session: the form stays
        QVERIFY(w.login_overlay && w.login_overlay->isVisible());
        w.resize(1000, 700);
        QCOMPARE(w.login_overlay->geometry(), QRect(QPoint(0, 0), w.size()));
        QCOMPARE(w.activity_overlay->size(), w.size());
        // The busy veil lies above the login veil.
        const QObjectList children = w.children();
        // The child list follows the stacking order, later entries on top. A newly created child
        // is appended, so the login veil would cover the busy one unless the order is put right
        // after its creation.
        QVERIFY(children.indexOf(w.activity_overlay) > children.indexOf(w.login_overlay.data()));
    }

    void log_records()
    {
        // Fixed values pin the padding and the day-first date: 4 March at 9:5:3 becomes 04/03/2025
        // 09:05:03, and the path is cut down to its file name.
        QCOMPARE(SessionLog::formatRecord(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 3)), "INFO",
                                          "/src/zyv/ZYV.cpp", 42, QStringLiteral("Démarrage")),
                 QStringLiteral("04/03/2025 09:05:03 - INFO - [ZYV.cpp:42] - Démarrage"));

        // The window's own record goes to an open log, appended.
        const QString folder = home->filePath("logs/Tamvero/ZYV");
        QVERIFY(SessionLog::open(folder, "Zyv_debug.log"));
        ZYV_LOG_INFO(QStringLiteral("avant"));
        {
            // The inner scope destroys the window while the log is still open, so anything written
            // on destruction would be counted too.
            ScopedRecordingPrompter prompter;
            window w;
        }
        SessionLog::close();
        QVERIFY(SessionLog::open(folder, "Zyv_debug.log"));
        ZYV_LOG_INFO(QStringLiteral("après"));
        SessionLog::close();
        const QStringList lines = fileLines(folder + "/Zyv_debug.log");
        // One line before the window, one from it, one after the reopening. Three proves both that
        // reopening kept the earlier lines and that the window wrote a single record.
        QCOMPARE(lines.size(), 3);
        for (const QString &line : lines)
            QVERIFY2(kRecord.match(line).hasMatch(), qPrintable(line));
        // Groups 1 to 6 of the pattern are the date and time, 7 the level, 8 the file, 9 the line
        // number and 10 the message.
        const auto m = kRecord.match(lines[1]);
        QCOMPARE(m.captured(7), QStringLiteral("INFO"));
        QCOMPARE(m.captured(8), QStringLiteral("ZYV.cpp"));
        QCOMPARE(m.captured(10), QStringLiteral("Initialisation de la fenêtre principale..."));
        QCOMPARE(kRecord.match(lines[2]).captured(10), QStringLiteral("après"));
        // Nowhere a folder that cannot be made.
        QString error;
        // A plain file stands where a parent folder is needed, so creating "file/sub" fails
        // whatever the user's rights.
        QFile blocker(home->filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!SessionLog::open(home->filePath("file/sub"), "Zyv_debug.log", &error));
        QVERIFY(!error.isEmpty());
    }

    void console_trace()
    {
        // Milliseconds are padded to three digits: 42 gives ".042".
        QCOMPARE(debugTraceLine(QTime(9, 5, 3, 42), QStringLiteral("abc")),
                 QStringLiteral("[09:05:03.042] DEBUG : abc"));
        ScopedRecordingPrompter prompter;
        window w;
        QVERIFY(w.settings.isAppInProduction);
        {
            // The block ends this capture before the second one starts on the same stream.
            StdoutCapture out;
            w.log_debug(QStringLiteral("invisible"));
            QCOMPARE(out.text(), QString());
        }
        // Changed on the same window, so log_debug() has to read the flag at each call rather than
        // once at construction.
        w.settings.isAppInProduction = false;
        StdoutCapture out;
        w.log_debug(QStringLiteral("abc"));
        QVERIFY(QRegularExpression(QStringLiteral(R"(^\[\d{2}:\d{2}:\d{2}\.\d{3}\] DEBUG : abc\n$)"))
                    .match(out.text())
                    .hasMatch());
    }

    // The real program: the first copy logs its two records; a second copy
    // ends at once with 0 and leaves the log as it was.
    void second_copy_exits_silently()
    {
        const QString zyv = QCoreApplication::applicationDirPath() + "/zyv";
        QVERIFY2(QFile::exists(zyv), "the zyv program must be built");
        QTemporaryDir appdata;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The log checked below lies under this folder, which keeps the run away from the user's
        // own profile.
        env.insert("APPDATA", appdata.filePath("appdata"));
        env.insert("USERPROFILE", appdata.filePath("profile"));
        // The segment's key file lives in the temporary folder: keep it apart
        // from any copy running on this machine.
        env.insert("TMPDIR", appdata.path());
        env.insert("ZYV_SERVICE_URL", standin->baseUrl());
        env.insert("ZYV_PROBE_URL", standin->url("/"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");

        const QString log = appdata.filePath("appdata/Tamvero/ZYV/Zyv_debug.log");
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(zyv, QStringList());
        QVERIFY(first.waitForStarted());
        // A log not yet created counts as zero lines, so the polling also covers the program's
        // start-up time.
        QTRY_COMPARE_WITH_TIMEOUT(fileLines(log).size(), 2, 15000);
        const QStringList lines = fileLines(log);
        for (const QString &line : lines)
            QVERIFY2(kRecord.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(kRecord.match(lines[0]).captured(7), QStringLiteral("INFO"));
        QCOMPARE(kRecord.match(lines[0]).captured(10),
                 QStringLiteral("--- NOUVELLE SESSION : Démarrage de ZYV PRO ---"));
        QCOMPARE(kRecord.match(lines[1]).captured(7), QStringLiteral("INFO"));
        QCOMPARE(kRecord.match(lines[1]).captured(10),
                 QStringLiteral("Initialisation de la fenêtre principale..."));
        // Lets a late record of the first copy land before the snapshot; it would otherwise look
        // like something the second copy wrote.
        QTest::qWait(300);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        QProcess second;
        // The same environment means the same temporary folder and so the same key file, without
        // which the second copy would not find the first.
        second.setProcessEnvironment(env);
        second.start(zyv, QStringList());
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        // Shows that the second copy left while the first was still alive, not because the first
        // had ended.
        QVERIFY(first.state() == QProcess::Running);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        first.kill();
        // The process must really be gone before its segment is taken over below.
        first.waitForFinished(5000);
        // A killed copy leaves its segment behind; clear it through the same
        // key file before the temporary folder (and so the file) goes away.
        const QByteArray oldTmp = qgetenv("TMPDIR");
        // This changes the test process itself, since the guard below looks up the key file
        // through its own temporary folder.
        qputenv("TMPDIR", QFile::encodeName(appdata.path()));
        {
            // The guard is released at the end of the block, while TMPDIR still points to the
            // folder holding the key file.
            SingleInstanceGuard leftOver;
            QVERIFY(leftOver.acquire());
        }
        // qgetenv() gives an empty value for an unset variable as well, so this branch restores
        // the unset state instead of leaving an empty TMPDIR.
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }
};

QTEST_MAIN(tst_mainwin_startup)
#include "tst_mainwin_startup.moc"
