// Fetching the submissions' documents against the stand-in: downloadFile,
// then the download of every loaded submission's document (names, addresses,
// claims, the unreachable service). The window's action around it is
// tst_manifestation_download_window.
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "manifestation/submission_records.h"
#include "modules/manifestation/Mo_manifestation_api.h"
#include "modules/manifestation/SubmissionsDownload.h"
#include "modules/records/RecordTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace submission_records;

namespace
{

// Gives a marker text when the file cannot be opened, so a comparison tells a missing file from an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

} // namespace

class tst_manifestation_download : public QObject
{
    Q_OBJECT

    StandinProcess standin{
        StandinProcess::Options{QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo"), {}, {}, true}};
    QTemporaryDir dir;

    // Only builds the path; nothing is created on disk.
    QString target(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The documents of `records` into a fresh RESUMES folder under `parent`.
    manifestation::DownloadCount download(const Json &records, const QString &parent,
                                          QList<QPair<int, int>> *progress = nullptr) const
    {
        const QString folder = QDir(parent).filePath(QStringLiteral("RESUMES"));
        // mkpath also succeeds on a folder that is already there, so a test may plant files in
        // RESUMES before the run, as downloadAction does.
        QDir().mkpath(folder);
        const ManifestationApi api(standin.url(QStringLiteral("/php-rest-api/api/")), QStringLiteral("ZYV"),
                                   15);
        return manifestation::downloadDocuments(RecordTable::fromJson(records), api, standin.baseUrl() + "/",
                                                QStringLiteral("EVT2025"), folder,
                                                [progress](int row, int rows) {
                                                    // Callers that do not look at the progress leave the
                                                    // pointer null, and the callback then does nothing.
                                                    if (progress)
                                                        *progress << qMakePair(row, rows);
                                                });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so none of them
        // runs without a service.
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        QVERIFY(dir.isValid());
    }
    void init()
    {
        // A script left over from one data row could answer a request of the next, and old journal
        // entries would spoil the request counts.
        standin.clearScripts();
        standin.clearJournal();
    }

    // The served bytes land whole, without any header of ours; the document
    // names its submission.
    void downloadFileStoresTheBody()
    {
        // downloadFile is given a complete address, so the API's own base address can stay empty.
        const ManifestationApi api(QString(), QStringLiteral("ZYV"), 15);
        const QString url = standin.url(kDocs + QStringLiteral("resume_11.pdf"));
        const Json r = api.downloadFile(url, target("a.pdf"));
        QCOMPARE(r.value("action", false), true);
        QCOMPARE(r.value("message", std::string()), std::string("Téléchargement terminé"));
        // On success the body holds the path written to; on failure it is an empty array, as the
        // failure test checks.
        QCOMPARE(QString::fromStdString(r.value("body", std::string())), target("a.pdf"));
        const QByteArray bytes = readAll(target("a.pdf"));
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.contains("Soumission 11 : "));
        // The same name always gets the same bytes.
        QVERIFY(api.downloadFile(url, target("b.pdf")).value("action", false));
        QCOMPARE(readAll(target("b.pdf")), bytes);
        // qpdf must be installed. With --check it parses the whole structure and exits with 0 only
        // when it has neither errors nor warnings to report, so a truncated document would show
        // here.
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), target("a.pdf")});
        QVERIFY(qpdf.waitForFinished(20000));
        QCOMPARE(qpdf.exitCode(), 0);
        const Json calls = standin.journal();
        // One request for a.pdf and one for b.pdf: a download makes a single call, with no probe
        // before it.
        QCOMPARE(calls.size(), std::size_t(2));
        QCOMPARE(StandinProcess::header(calls[0], QStringLiteral("Authorization")), QString());
        QCOMPARE(StandinProcess::header(calls[0], QStringLiteral("X-App-Token")), QString());
        QCOMPARE(StandinProcess::header(calls[0], QStringLiteral("X-ZYV-Client")), QString());
    }

    // Every failure leaves an existing file as it was and no temporary file.
    void downloadFileFailuresKeepTheFile_data()
    {
        // An empty script selects the document marked absent instead of scripting an answer. The
        // timeout is in seconds and the script's delays are in milliseconds. An empty message
        // accepts any text, because startsWith is true for an empty prefix.
        QTest::addColumn<QString>("script"); // JSON without the path
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("message"); // start of it
        QTest::newRow("absent") << "" << 15 << "HTTP error: 404";
        QTest::newRow("500") << R"({"status": 500, "body": "boom"})" << 15 << "HTTP error: 500";
        QTest::newRow("cut body") << R"({"cut_after": 100})" << 15 << "";
        // The pause of 2500 ms exceeds the timeout of 1 s in this row and the next. What differs
        // is the moment: here the answer has begun and its body stalls, there no answer has come
        // at all, and the messages differ accordingly.
        QTest::newRow("stall") << R"({"slow_body_ms": 2500})" << 1 << "Connection error";
        QTest::newRow("no answer") << R"({"delay_ms": 2500})" << 1 << "Server timeout";
        // The body has 32 characters, and 32 times 3300000 is 105600000 bytes. The status is 200,
        // so the size is the only reason to fail.
        QTest::newRow("over the cap")
            << R"({"status": 200, "body": "0123456789abcdef0123456789abcdef", "repeat": 3300000})" << 15
            << "";
    }
    void downloadFileFailuresKeepTheFile()
    {
        QFETCH(QString, script);
        QFETCH(int, timeout);
        QFETCH(QString, message);
        // A folder of its own lets the listing at the end show a leftover temporary file as a
        // second entry.
        QTemporaryDir here;
        const QString path = here.filePath(QStringLiteral("kept.pdf"));
        QVERIFY(testsupport::writeFile(path, "earlier"));
        QString name = QStringLiteral("resume_12.pdf");
        if (script.isEmpty()) {
            name = QStringLiteral("resume_10.pdf"); // marked absent
        } else {
            Json s = Json::parse(script.toStdString());
            s["path"] = (kDocs + name).toStdString();
            standin.script(s);
        }
        const ManifestationApi api(QString(), QStringLiteral("ZYV"), timeout);
        const Json r = api.downloadFile(standin.url(kDocs + name), path);
        // The default is the opposite of the expected value, so an answer without "action" fails
        // the check too. The success checks use false as default for the same reason.
        QCOMPARE(r.value("action", true), false);
        QVERIFY2(QString::fromStdString(r.value("message", std::string())).startsWith(message),
                 r.dump().c_str());
        QCOMPARE(r.value("body", Json()), Json::array());
        QCOMPARE(readAll(path), QByteArray("earlier"));
        QCOMPARE(entries(here.path()), QStringList{"kept.pdf"});
    }

    // The steps build on each other: the file stored through the redirect is the reference for the
    // gzip step, and init() does not run between them.
    void downloadFileEdges()
    {
        const ManifestationApi api(QString(), QStringLiteral("ZYV"), 15);
        const QString name = kDocs + QStringLiteral("resume_13.pdf");
        // A redirect is followed to the document.
        Json s = Json::parse(R"({"status": 302, "body": ""})");
        s["path"] = "/moved/x.pdf";
        // The Location is a path without a host, so it has to be resolved against the address
        // first asked for.
        s["headers"] = Json::object({{"Location", (kDocs + "resume_13.pdf").toStdString()}});
        standin.script(s);
        QVERIFY(api.downloadFile(standin.url(QStringLiteral("/moved/x.pdf")), target("r.pdf"))
                    .value("action", false));
        QVERIFY(readAll(target("r.pdf")).contains("Soumission 13 : "));
        // A gzip body is stored decoded.
        standin.script(Json{{"path", name.toStdString()}, {"gzip", true}});
        QVERIFY(api.downloadFile(standin.url(name), target("g.pdf")).value("action", false));
        QCOMPARE(readAll(target("g.pdf")), readAll(target("r.pdf")));
        // Zero bytes give an empty file.
        standin.script(Json{{"path", name.toStdString()}, {"status", 200}, {"body", ""}});
        QVERIFY(api.downloadFile(standin.url(name), target("z.pdf")).value("action", false));
        // QFileInfo gives size 0 for a missing file as well, so the existence check has to come
        // with the size check.
        QVERIFY(QFileInfo(target("z.pdf")).isFile());
        QCOMPARE(QFileInfo(target("z.pdf")).size(), 0);
        // A missing folder fails after the answer came.
        standin.clearJournal();
        const Json r = api.downloadFile(standin.url(name), dir.filePath(QStringLiteral("nofolder/x.pdf")));
        QCOMPARE(r.value("action", true), false);
        QVERIFY(!r.value("message", std::string()).empty());
        QCOMPARE(standin.journal().size(), std::size_t(1));
    }

    // One run over every kind of document name: what is fetched, from which
    // address, and under which name; the progress row by row.
    void downloadAction()
    {
        // 296 letters and the four of ".pdf" make a name of 300 characters, above the 255 bytes
        // that common file systems allow.
        const QString sub = QString(296, 'a') + QStringLiteral(".pdf");
        const Json docs =
            Json::array({"plain.pdf", "Résumé été 2.pdf", "sub/x.pdf", "", nullptr, ".", "..", "../x", "C:x",
                         "a:b.pdf", "CON.pdf", "x.pdf.", sub.toStdString(), "desktop.ini", "plain.pdf",
                         "SUB2/X.PDF", "resume_10.pdf", "%2e%2e/y.pdf", "a?b#c/z.pdf"});
        Json records = Json::array();
        int id = 1;
        for (const Json &d : docs)
            records.push_back(record(id++, d));
        // The 19 names above and this record make 20 rows. A null name and a missing field are
        // separate cases.
        records.push_back(record(id++, Json(Json::value_t::discarded))); // no doc_resume at all
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("RESUMES"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(testsupport::writeFile(QDir(folder).filePath(QStringLiteral("resume_10.pdf")), "earlier"));

        QList<QPair<int, int>> progress;
        const manifestation::DownloadCount count = download(records, here.path(), &progress);

        // Six of the 20 rows lead to a request and five of these succeed, plain.pdf twice. The 15
        // errors are the absent resume_10.pdf and 14 rows refused without a request.
        QCOMPARE(count.fetched, 5);
        QCOMPARE(count.errors, 15);
        // The callback runs once per row, refused rows included, and counts from 1.
        QCOMPARE(progress.size(), 20);
        QCOMPARE(progress.first(), qMakePair(1, 20));
        QCOMPARE(progress.last(), qMakePair(20, 20));
        // Names are percent-encoded as UTF-8 with the slash kept. Left as they are, "?" would
        // start a query and "#" a fragment. SUB2/X.PDF is not asked for: its last part differs
        // only in case from the x.pdf already stored, whereas the repeated plain.pdf is fetched
        // again.
        QCOMPARE(documentRequests(standin),
                 (QStringList{kDocs + "plain.pdf", kDocs + "R%C3%A9sum%C3%A9%20%C3%A9t%C3%A9%202.pdf",
                              kDocs + "sub/x.pdf", kDocs + "plain.pdf", kDocs + "resume_10.pdf",
                              kDocs + "a%3Fb%23c/z.pdf"}));
        // Five files, but not one per success: the two plain.pdf rows share a file, and
        // resume_10.pdf is the planted one.
        QCOMPARE(entries(folder),
                 (QStringList{"Résumé été 2.pdf", "plain.pdf", "resume_10.pdf", "x.pdf", "z.pdf"}));
        QVERIFY(readAll(QDir(folder).filePath(QStringLiteral("x.pdf"))).contains("Document sub/x.pdf"));
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("resume_10.pdf"))), QByteArray("earlier"));
        // Nothing beside the documents folder.
        QCOMPARE(entries(here.path()), QStringList{"RESUMES"});
    }

    // A stop request raised during the run: no document after it is asked
    // for or counted, the ones before stay whole.
    void stopRequest()
    {
        Json records = Json::array();
        for (int i = 1; i <= 4; ++i)
            records.push_back(record(i, "s" + std::to_string(i) + ".pdf"));
        QTemporaryDir here;
        const QString folder = here.filePath(QStringLiteral("RESUMES"));
        QVERIFY(QDir().mkpath(folder));
        const ManifestationApi api(standin.url(QStringLiteral("/php-rest-api/api/")), QStringLiteral("ZYV"),
                                   15);
        auto stop = net::CancelFlag::make();
        const manifestation::DownloadCount count = manifestation::downloadDocuments(
            RecordTable::fromJson(records), api, standin.baseUrl() + "/", QStringLiteral("EVT2025"), folder,
            [&stop](int row, int) {
                // The callback for a row comes before its request, so a stop raised at row 3
                // leaves s1 and s2 fetched and s3 never asked for. The two rows left out are not
                // errors.
                if (row == 3)
                    stop->cancel();
            },
            stop);
        QCOMPARE(count.fetched, 2);
        QCOMPARE(count.errors, 0);
        QCOMPARE(documentRequests(standin), (QStringList{kDocs + "s1.pdf", kDocs + "s2.pdf"}));
        QCOMPARE(entries(folder), (QStringList{"s1.pdf", "s2.pdf"}));
    }

    // Three failures in a row to reach the service stop the requests; any
    // answer resets the count.
    void unreachableService_data()
    {
        QTest::addColumn<QList<bool>>("reachable"); // per document
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("fetched");
        QTest::addColumn<int>("errors");
        // Three requests fail, then the two remaining rows count as errors without being sent,
        // although their documents could be reached: 3 + 2 = 5.
        QTest::newRow("cut after three") << QList<bool>{false, false, false, true, true} << 3 << 0 << 5;
        // The run of failures reaches two, is reset by the third document, reaches two again and
        // is reset by the sixth. All six are requested, two arrive and four fail.
        QTest::newRow("an answer resets")
            << QList<bool>{false, false, true, false, false, true} << 6 << 2 << 4;
    }
    void unreachableService()
    {
        QFETCH(QList<bool>, reachable);
        QFETCH(int, requests);
        QFETCH(int, fetched);
        QFETCH(int, errors);
        Json records = Json::array();
        for (int i = 0; i < reachable.size(); ++i) {
            const std::string name = "u" + std::to_string(i) + ".pdf";
            records.push_back(record(i + 1, name));
            if (!reachable[i])
                standin.script(Json{{"path", (kDocs.toStdString() + name)}, {"close", true}});
        }
        QTemporaryDir here;
        const manifestation::DownloadCount count = download(records, here.path());
        QCOMPARE(documentRequests(standin).size(), requests);
        QCOMPARE(count.fetched, fetched);
        QCOMPARE(count.errors, errors);
    }
};

// No widget is used, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(tst_manifestation_download)
#include "tst_manifestation_download.moc"
