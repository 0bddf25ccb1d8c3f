// The download action of the submissions window: its guards, and a run over
// every loaded submission, rows hidden by the search included, reported in
// one box with the status bar given back.
#include "manifestation/manifestation_fixture.h"
#include "manifestation/submission_records.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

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
};

QTEST_MAIN(tst_manifestation_download_window)
#include "tst_manifestation_download_window.moc"
