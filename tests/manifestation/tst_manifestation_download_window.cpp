// The download action of the submissions window: its guards, and a run over
// every loaded submission, rows hidden by the search included, reported in
// one box with the status bar given back; a trickling document, the window
// alive during a download, and a close that stops it.
#include "common/TimeBounds.h"
#include "manifestation/manifestation_fixture.h"
#include "manifestation/submission_records.h"
#include "modules/manifestation/Mo_manifestation_api.h"
#include "screens/OpenScreens.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

using namespace manifestation_fixture;
using namespace submission_records;

namespace
{

Json reply(const Json &records)
{
    Json r = Json::object();
    r["action"] = true;
    r["message"] = "ok";
    r["body"] = records;
    r["db_options"] = Json::object();
    r["default_options"] = Json::object();
    return r;
}

// The next request for the document `name` sends its body one byte every
// `pauseMs` (`bytes` of them), or waits `delayMs` before answering.
void slowDocument(const StandinProcess &standin, const std::string &name, int bytes, int pauseMs,
                  int delayMs = 0)
{
    Json s = Json::object();
    s["path"] = kDocs.toStdString() + name;
    s["status"] = 200;
    s["body"] = std::string(std::size_t(bytes), 'x');
    s["content_type"] = "application/pdf";
    if (pauseMs)
        s["slow_body_ms"] = pauseMs;
    if (delayMs)
        s["delay_ms"] = delayMs;
    standin.script(s);
}

} // namespace

class tst_manifestation_download_window : public QObject
{
    Q_OBJECT

    Fixture *f = nullptr;
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase()
    {
        f = new Fixture;
        QVERIFY2(f->start(), qPrintable(f->standin.errorString()));
        QVERIFY(dir.isValid());
    }
    void cleanupTestCase() { delete f; }
    void init()
    {
        f->standin.clearScripts();
        f->standin.clearJournal();
        f->prompter.clear();
    }

    // The guards send nothing.
    void downloadGuards()
    {
        auto w = f->window();
        w->f_downloadSubmissions();
        QCOMPARE(f->prompter.kinds(), QStringList{"warning"});
        QCOMPARE(f->prompter.last().title, QStringLiteral("ZYV"));
        QCOMPARE(f->prompter.last().text,
                 QStringLiteral("Tableau vide, charger d'abord des données dans le tableau."));

        f->answer(reply(Json::array({record(1, "a.pdf", ""), record(2, "b.pdf")})));
        w->f_loadSubmissions();
        f->prompter.clear();
        w->f_downloadSubmissions();
        QCOMPARE(f->prompter.kinds(), QStringList{"warning"});
        QCOMPARE(
            f->prompter.last().text,
            QStringLiteral("Soumissions non referencées\n\nProcedez d'abord au referencement des soumissions "
                           "dans la plateforme web acant de charger les documents."));
        QVERIFY(documentRequests(f->standin).isEmpty());

        // A documents folder that cannot be made: one critical box, nothing sent.
        w->currentSubmissions[0]["submissionref"] = "R1";
        QVERIFY(testsupport::writeFile(dir.filePath(QStringLiteral("plain")), "x"));
        w->LOCALE_FOLDER_RESUMES = dir.filePath(QStringLiteral("plain/RESUMES"));
        f->prompter.clear();
        w->f_downloadSubmissions();
        QCOMPARE(f->prompter.kinds(), QStringList{"critical"});
        QCOMPARE(f->prompter.last().title, QStringLiteral("ZYV"));
        QVERIFY(f->prompter.last().text.contains(QDir::toNativeSeparators(w->LOCALE_FOLDER_RESUMES)));
        QVERIFY(documentRequests(f->standin).isEmpty());
    }

    // Every loaded submission is fetched, the rows the search hides too; one
    // box with the counts, and the status bar as it was.
    void downloadAction()
    {
        f->answer(reply(Json::array({record(1, "plain.pdf"), record(2, "sub/x.pdf"), record(3, "../x")})));
        auto w = f->window();
        w->f_loadSubmissions();
        w->headerSearch->setText(QStringLiteral("Nom 1"));
        QVERIFY(w->table->isRowHidden(1));
        const QString status = w->lblStatus->text();
        f->standin.clearJournal();
        f->prompter.clear();

        w->f_downloadSubmissions();

        QCOMPARE(f->prompter.kinds(), QStringList{"information"});
        QCOMPARE(f->prompter.last().title, QStringLiteral("Téléchargement terminé"));
        QCOMPARE(f->prompter.last().text, QStringLiteral("Fichiers téléchargés : 2\nErreurs : 1"));
        QCOMPARE(documentRequests(f->standin), (QStringList{kDocs + "plain.pdf", kDocs + "sub/x.pdf"}));
        QVERIFY(QFileInfo(QDir(w->LOCALE_FOLDER_RESUMES).filePath(QStringLiteral("x.pdf"))).isFile());
        QCOMPARE(w->lblStatus->text(), status);
    }

    // A document that trickles in without ever falling silent fails on its
    // own, counted in the errors; the run goes on with the next one.
    void tricklingDocumentIsAnError()
    {
        f->answer(reply(Json::array({record(1, "trickle.pdf"), record(2, "plain.pdf")})));
        auto w = f->window();
        w->f_loadSubmissions();
        // Two seconds for the waits, so the rule judges over two seconds:
        // a byte every 300 ms would otherwise take 12 s and pass.
        w->api = std::make_unique<ManifestationApi>(w->apiUrl, w->appname, 2);
        QTemporaryDir here;
        w->LOCALE_FOLDER_RESUMES = here.filePath(QStringLiteral("RESUMES"));
        slowDocument(f->standin, "trickle.pdf", 40, 300);
        f->prompter.clear();

        w->f_downloadSubmissions();

        QCOMPARE(f->prompter.kinds(), QStringList{"information"});
        QCOMPARE(f->prompter.last().text, QStringLiteral("Fichiers téléchargés : 1\nErreurs : 1"));
        QCOMPARE(entries(w->LOCALE_FOLDER_RESUMES), QStringList{"plain.pdf"});
    }

    // The window's event loop runs during a download: a timer keeps firing
    // and the status line shows the progress.
    void windowAliveDuringADownload()
    {
        f->answer(reply(Json::array({record(1, "late.pdf")})));
        auto w = f->window();
        w->f_loadSubmissions();
        slowDocument(f->standin, "late.pdf", 100, 0, 1500);
        int ticks = 0;
        QStringList shown;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            shown << w->lblStatus->text();
        });
        timer.start(50);
        f->prompter.clear();

        w->f_downloadSubmissions();

        timer.stop();
        QCOMPARE(f->prompter.last().text, QStringLiteral("Fichiers téléchargés : 1\nErreurs : 0"));
        // About 30 in 1.5 s; a blocked window gives at most one.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY2(shown.contains(QStringLiteral("Téléchargement des resumés : 1 / 1")),
                 qPrintable(shown.join('|')));
    }

    // "Quitter", the close box and a logout stop the document under way at
    // once: nothing more is asked for, no file of it stays, no box opens,
    // and the window goes.
    void closeStopsTheDownload_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Quitter") << "quit";
        QTest::newRow("close box") << "close";
        QTest::newRow("logout") << "logout";
    }
    void closeStopsTheDownload()
    {
        QFETCH(QString, way);
        f->answer(reply(Json::array({record(1, "slow.pdf"), record(2, "plain.pdf")})));
        auto owned = f->window();
        owned->f_loadSubmissions();
        OpenScreens screens;
        ManifestationWindow *w = owned.release();
        screens.adopt(w);
        const QPointer<ManifestationWindow> alive(w);
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("RESUMES"));
        w->LOCALE_FOLDER_RESUMES = folder;
        // A byte every 300 ms: 30 s for the document.
        slowDocument(f->standin, "slow.pdf", 100, 300);
        f->standin.clearJournal();
        f->prompter.clear();
        QElapsedTimer clock;
        qint64 closedAt = -1;
        QTimer::singleShot(1000, [&] {
            closedAt = clock.elapsed();
            if (way == "quit")
                w->actionQuit->trigger();
            else if (way == "close")
                w->close();
            else
                screens.closeAll();
        });
        clock.start();

        w->f_downloadSubmissions();

        const qint64 stopMs = clock.elapsed() - closedAt;
        // The close came while the document was under way (it lasts 30 s).
        QVERIFY2(closedAt >= 0 && closedAt < testsupport::kStopWithinMs,
                 qPrintable(QString::number(closedAt)));
        qInfo("%s: the download stopped %lld ms after the close", qPrintable(way), stopMs);
        QVERIFY2(stopMs < testsupport::kStopWithinMs, qPrintable(QString::number(stopMs)));
        QCOMPARE(documentRequests(f->standin), QStringList{kDocs + "slow.pdf"});
        QCOMPARE(entries(folder), QStringList());
        QCOMPARE(f->prompter.kinds(), QStringList());
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(tst_manifestation_download_window)
#include "tst_manifestation_download_window.moc"
