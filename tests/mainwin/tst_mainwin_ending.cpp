// The program's end, measured on a real process: a forced close answered in
// the start-up event-code dialog (before the event loop runs) and a confirmed
// close while background requests are in flight must both end the process
// within two seconds, with exit code 0, and free the single-instance guard.
//
// The process is this test program started again with "--child <case>": it
// runs the program's own run (window::runProgram) against the stand-in, with
// the real event-code dialog and a recorded answer to the prompts. It prints
// "CHOICE <ms since epoch>" the moment the choice is made.
#include "common/TimeBounds.h"
#include "mainwin_support.h"

#include "modules/platform/SingleInstanceGuard.h"
#include "screens/login_overlay/LoginOverlay.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>

using namespace mainwin_support;

namespace
{

const char *const kInstaller = "Tamvero_Zyv_Setup_1.47.0.0.exe";

Json updateOffer(bool mandatory)
{
    return Json{{"action", true},
                {"deskversion", "1.47.0.0"},
                {"deskversioncode", 47},
                {"isMandatoryUpdate", mandatory}};
}

void announceChoice()
{
    std::printf("CHOICE %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
}

// The installer and any temporary file of its download.
QStringList installerFiles(const QString &folder)
{
    return QDir(folder).entryList({QLatin1String(kInstaller) + QLatin1Char('*')},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Polls `ready` on the running loop; once true, announces the choice and closes.
void closeWhen(window &w, std::function<bool()> ready)
{
    auto *poll = new QTimer(&w);
    QObject::connect(poll, &QTimer::timeout, &w, [&w, poll, ready] {
        if (!ready())
            return;
        poll->stop();
        announceChoice();
        w.close();
    });
    poll->start(50);
}

int childMain(int argc, char *argv[])
{
    const QString scenario = QString::fromLatin1(argv[2]);
    SingleInstanceGuard guard;
    if (!guard.acquire())
        return 3;
    window::setInstanceGuard(&guard);
    QApplication app(argc, argv);
    auto store = freshStore();
    ScopedRecordingPrompter prompter;
    prompter.defaultAnswer = true; // "Yes" to the close question
    DialogScript flex;

    const auto prepare = [&](window &w) {
        if (scenario.startsWith(QLatin1String("startup"))) {
            storeDemoSession(*store);
            // The event-code dialog runs for real and stays open; the prompt
            // that comes while it is open is refused.
            prompter.onDialog = [&](QDialog &dialog) {
                if (qobject_cast<inputDialogFlex *>(&dialog))
                    return dialog.exec();
                announceChoice();
                return int(QDialog::Rejected);
            };
        } else if (scenario == QLatin1String("close-during-check")) {
            closeWhen(w, [&w] { return w.update_checker->isBusy(); });
        } else if (scenario == QLatin1String("close-during-download")) {
            flex.flexDefault = true; // take the offered update
            prompter.onDialog = std::ref(flex);
            // The download writes to a temporary file that may have no name in
            // the folder until it is complete: close once bytes have been coming
            // in for a while.
            auto since = std::make_shared<QElapsedTimer>();
            closeWhen(w, [&w, since] {
                const bool busy = w.app_update_manager && w.app_update_manager->isDownloadingUpdate();
                if (busy && !since->isValid())
                    since->start();
                return busy && since->elapsed() > 500;
            });
        }
    };
    const int code = window::runProgram(prepare);
    std::printf("END %d\n", code);
    std::fflush(stdout);
    return code;
}

} // namespace

class tst_mainwin_ending : public MainWindowTest
{
    Q_OBJECT

private:
    struct Ending {
        bool finished = false;
        int exitCode = -1;
        qint64 afterChoiceMs = -1;
        QString output;
    };

    // Runs the child for `scenario` in a home of its own; waits for it at
    // most `limitMs` after the start.
    Ending runChild(const QString &scenario, const QTemporaryDir &tmp, int limitMs = 40000)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", home->filePath("appdata"));
        env.insert("USERPROFILE", home->filePath("profile"));
        // The guard's key file, and the installer's download, go there.
        env.insert("TMPDIR", tmp.path());
        env.insert("ZYV_SERVICE_URL", standin->baseUrl());
        env.insert("ZYV_PROBE_URL", standin->url("/"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--child", scenario});
        Ending e;
        if (!child.waitForStarted())
            return e;
        e.finished = child.waitForFinished(limitMs);
        const qint64 end = QDateTime::currentMSecsSinceEpoch();
        if (!e.finished) {
            child.kill();
            child.waitForFinished(5000);
        }
        e.output = QString::fromLatin1(child.readAllStandardOutput());
        e.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        const QRegularExpression choice(QStringLiteral("CHOICE (\\d+)"));
        const auto m = choice.match(e.output);
        if (m.hasMatch() && e.finished)
            e.afterChoiceMs = end - m.captured(1).toLongLong();
        return e;
    }

    // A second copy can start: the guard under the child's key file is free.
    static bool guardFree(const QTemporaryDir &tmp)
    {
        const QByteArray oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        bool free = false;
        {
            SingleInstanceGuard second;
            free = second.acquire();
        }
        if (oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
        return free;
    }

private Q_SLOTS:
    void init() { startDemo(); }
    void cleanup() { stopDemo(); }

    // The first update check answers while the start-up event-code dialog is
    // open; refusing its mandatory prompt ends the process, even with a
    // status check still waiting on the service.
    void forced_close_at_start_up_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<Json>("answer");
        QTest::newRow("mandatory update refused") << "startup-update" << updateOffer(true);
        QTest::newRow("mandatory maintenance refused") << "startup-maintenance"
                                                       << Json{{"action", true},
                                                               {"deskversioncode", 46},
                                                               {"isMaintenance", true},
                                                               {"isMandatoryMaintenance", true}};
    }

    void forced_close_at_start_up()
    {
        QFETCH(QString, scenario);
        QFETCH(Json, answer);
        QTemporaryDir tmp;
        standin->script(Json{{"path", api("check_app_update.php").toStdString()}, {"body", answer}});
        // The automatic sign-in's check passes; the periodic status check hangs.
        standin->script(Json::array(
            {Json{{"path", api("user_auth.php").toStdString()}},
             Json{{"path", api("user_auth.php").toStdString()}, {"delay_ms", 20000}, {"count", 5}}}));
        const Ending e = runChild(scenario, tmp);
        QVERIFY2(e.finished, qPrintable("the process still runs after the refusal: " + e.output));
        QVERIFY2(e.output.contains("CHOICE"), qPrintable(e.output));
        QCOMPARE(e.exitCode, 0);
        qInfo("%s: process gone %lld ms after the choice", qPrintable(scenario), e.afterChoiceMs);
        QVERIFY2(e.afterChoiceMs < testsupport::kStopWithinMs, qPrintable(QString::number(e.afterChoiceMs)));
        QVERIFY(guardFree(tmp));
    }

    // A confirmed close while a check waits on the service, or while the
    // installer comes in: the requests are given up, the half installer is
    // removed, and the process ends at once.
    void prompt_close_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("update check in flight") << "close-during-check";
        QTest::newRow("installer download in flight") << "close-during-download";
    }

    void prompt_close()
    {
        QFETCH(QString, scenario);
        QTemporaryDir tmp;
        if (scenario == "close-during-check") {
            standin->script(Json{{"path", api("check_app_update.php").toStdString()}, {"delay_ms", 20000}});
        } else {
            standin->script(
                Json{{"path", api("check_app_update.php").toStdString()}, {"body", updateOffer(false)}});
            // One byte every 20 ms: the download would take half an hour.
            standin->script(Json{{"path", std::string("/ressources/setup/") + kInstaller},
                                 {"status", 200},
                                 {"content_type", "application/octet-stream"},
                                 {"body", std::string(100000, 'x')},
                                 {"slow_body_ms", 20}});
        }
        const Ending e = runChild(scenario, tmp);
        QVERIFY2(e.finished, qPrintable("the process still runs after the close: " + e.output));
        QVERIFY2(e.output.contains("CHOICE"), qPrintable(e.output));
        QCOMPARE(e.exitCode, 0);
        qInfo("%s: process gone %lld ms after the choice", qPrintable(scenario), e.afterChoiceMs);
        QVERIFY2(e.afterChoiceMs < testsupport::kStopWithinMs, qPrintable(QString::number(e.afterChoiceMs)));
        QVERIFY(guardFree(tmp));
        QVERIFY2(installerFiles(tmp.path()).isEmpty(), qPrintable(installerFiles(tmp.path()).join(' ')));
    }

    // The window goes away while a sign-in waits on the service: the
    // sign-in is given up, the window does not wait for its time-out.
    void window_gone_during_a_sign_in()
    {
        ScopedRecordingPrompter prompter;
        standin->script(Json{{"path", api("api_user.php").toStdString()}, {"delay_ms", 20000}});
        store->set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        auto w = std::make_unique<window>();
        w->create_login_overlay();
        QVERIFY(w->login_overlay);
        w->login_overlay->event_edit->setText("EVT2025");
        w->login_overlay->user_edit->setText("adminplus");
        w->login_overlay->password_edit->setText("demo");
        w->login_overlay->try_login();
        QTRY_COMPARE(countPath(standin->journal(), api("api_user.php")), 1);
        QElapsedTimer clock;
        clock.start();
        w.reset();
        qInfo("window gone %lld ms after the close, sign-in in flight", clock.elapsed());
        QVERIFY2(clock.elapsed() < testsupport::kStopWithinMs, qPrintable(QString::number(clock.elapsed())));
    }
};

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QApplication app(argc, argv);
    tst_mainwin_ending test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwin_ending.moc"
