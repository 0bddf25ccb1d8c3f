// Installer download and launch against the stand-in: progress values,
// failures, the versioned target and the digest check before the start.
#include "common/testsupport.h"
#include "update_support.h"

#include "modules/auth/app_manage_update.h"
#include "modules/auth/check_app_update.h"
#include "modules/context/AppContext.h"
#include "modules/net/Json.h"
#include "modules/platform/Process.h"
#include "modules/records/JsonText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using nlohmann::ordered_json;
using namespace testsupport;
using namespace update_support;

namespace
{

// Name without a version. set_update_target() puts "_" and the version before ".exe", and the
// expected names below are built on that.
const QString kBaseName = QStringLiteral("Tamvero_Zyv_Setup.exe");
const QString kSetup = QStringLiteral("/ressources/setup/");

// Makes repeatable content without a fixture file. The offsets (i * 7) % 23 repeat after 23 bytes:
// seed 'a' gives a, h, o, v, f and so on. Another seed shifts the whole pattern, so two files
// differ from their first byte. The array starts uninitialised because the loop writes each byte
// of it.
QByteArray filler(qint64 size, char seed)
{
    QByteArray b(static_cast<int>(size), Qt::Uninitialized);
    for (int i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>(seed + (i * 7) % 23);
    return b;
}

// Gives 64 hex digits in lower case, as toHex() writes them.
QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

struct Recorder {
    QList<int> progress;
    QStringList finished;
    QStringList errors;
    QList<bool> busyAtEmit;

    // Must be called before the download starts, or early signals are lost. The lambdas keep a
    // pointer to this recorder, so it has to stay where it is for as long as u can deliver
    // signals.
    void attach(AppManageUpdate *u)
    {
        // Progress comes from the pool thread; collect it on this one.
        QObject::connect(u, &AppManageUpdate::progress, u, [this](int p) { progress << p; });
        QObject::connect(u, &AppManageUpdate::download_finished, u, [this, u](const QString &p) {
            finished << p;
            // Read while the slot runs: false means the busy flag was already cleared when
            // listeners hear the outcome, so a listener may start another download from there.
            busyAtEmit << u->isDownloadingUpdate();
        });
        QObject::connect(u, &AppManageUpdate::error, u, [this, u](const QString &e) {
            errors << e;
            busyAtEmit << u->isDownloadingUpdate();
        });
    }
    // Counts final signals only. A download is expected to end in exactly one of them, whatever
    // progress it reported before.
    int outcomes() const { return finished.size() + errors.size(); }
};

// What the replaced launcher was asked to run; no process is started for it.
struct Launch {
    QString program;
    QStringList args;
};

} // namespace

class tst_app_manage_update : public QObject
{
    Q_OBJECT

    QTemporaryDir dataDir;
    QTemporaryDir tempDir; // the program's temporary-files folder
    StandinProcess standin{StandinProcess::Options{dataDir.path(), {}, {}, true}};
    QThreadPool pool;
    QByteArray oldTmp;
    QList<Launch> launches;
    QList<int> exits;

    QString fileUrl(const QString &name) const { return standin.url(kSetup + name); }
    // Where a download is expected to land. This holds because initTestCase() points TMPDIR at
    // tempDir.
    QString saved(const QString &name) const { return QDir(tempDir.path()).filePath(name); }

    // Runs one download to its end and checks what holds for success and failure alike: one
    // outcome, sent with the busy flag already down. The caller attaches rec to u beforehand and
    // then looks at which outcome it was.
    void download(AppManageUpdate &u, Recorder &rec)
    {
        u.start_update_();
        QTRY_VERIFY_WITH_TIMEOUT(!u.isDownloadingUpdate(), 30000);
        // Signals from the pool thread are queued. One more pass delivers what is still waiting,
        // so a late second outcome would be counted too.
        QCoreApplication::processEvents();
        QCOMPARE(rec.outcomes(), 1);
        QCOMPARE(rec.busyAtEmit, QList<bool>{false});
    }

    // Puts a recorder in the place of the real process start and of the program's exit. The
    // launcher is set for the whole process and is taken back in cleanup(); the exit hook belongs
    // to u alone. With launcherSucceeds false the call is still recorded, but reports a failed
    // start.
    void recordLaunches(AppManageUpdate &u, bool launcherSucceeds = true)
    {
        platform::setLauncher(
            [this, launcherSucceeds](const QString &program, const QStringList &args, QString *error) {
                launches << Launch{program, args};
                // The error pointer may be null, since launch_installer() can be called without
                // one.
                if (!launcherSucceeds && error)
                    *error = QStringLiteral("Impossible de démarrer l'installateur");
                return launcherSucceeds;
            });
        u.setExitHook([this](int code) { exits << code; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dataDir.isValid() && tempDir.isValid());
        const QString setup = dataDir.filePath(QStringLiteral("ressources/setup/"));
        // The sizes matter: the progress rows are worked out from exactly 3,000,000 and 5,000,000
        // bytes.
        QVERIFY(writeFile(setup + QStringLiteral("Three.exe"), filler(3000000, 'a')));
        QVERIFY(writeFile(setup + QStringLiteral("Five.exe"), filler(5000000, 'A')));
        QVERIFY(writeFile(setup + QStringLiteral("Empty.exe"), QByteArray()));
        // Code 47 is one above the 46 that offeredUpdateIsVerifiedAndStarted() gives as the
        // version in use, so the offer counts as newer.
        QVERIFY(writeFile(dataDir.filePath(QStringLiteral("update.json")),
                          R"({"action": true, "deskversion": "1.47.0.0", "deskversioncode": 47,
                              "isMandatoryUpdate": true, "installer_size": 300000})"));
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        freshStore();
        // Has to be read before the next line overwrites the variable; cleanupTestCase() puts it
        // back.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tempDir.path()));
        // Proves that the temporary folder really follows TMPDIR, on which saved() depends.
        // Canonical paths are compared because either side may go through a symbolic link. If this
        // fails, QtTest skips the tests.
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(tempDir.path()).canonicalPath());
    }
    // Runs before each test and each data row. Emptying the folder is what gives meaning to the
    // later checks that no file was left.
    void init()
    {
        standin.clearJournal();
        standin.clearScripts();
        launches.clear();
        exits.clear();
        for (const QString &f : QDir(tempDir.path()).entryList(QDir::Files))
            QFile::remove(QDir(tempDir.path()).filePath(f));
    }
    // QtTest calls this after a failed test as well, so the recording launcher never stays in
    // place for the next one.
    void cleanup() { platform::setLauncher({}); }
    void cleanupTestCase()
    {
        // No worker may still be running when the environment and the credential store change
        // under it.
        pool.waitForDone();
        // A null array stands for a variable that was not set, an empty one for a variable set to
        // nothing; only the first is removed again.
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
        CredentialStore::setInstance(nullptr);
    }

    // One value is expected per chunk of 1,048,576 bytes. For 3,000,000 bytes that is 1048576 /
    // 3000000 = 34 %, then 2097152 / 3000000 = 69 %, then the remainder at 100. Without a
    // Content-Length there is no total to divide by, and no progress is sent.
    void progressFollowsTheChunks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("3,000,000 bytes") << QStringLiteral("Three.exe") << false << QList<int>{34, 69, 100};
        QTest::newRow("5,000,000 bytes")
            << QStringLiteral("Five.exe") << false << QList<int>{20, 41, 62, 83, 100};
        QTest::newRow("no Content-Length") << QStringLiteral("Three.exe") << true << QList<int>{};
    }

    void progressFollowsTheChunks()
    {
        QFETCH(QString, name);
        QFETCH(bool, chunked);
        QFETCH(QList<int>, expected);
        if (chunked)
            standin.script({{"path", (kSetup + name).toStdString()}, {"chunked", true}});
        // An older file of the same name is overwritten.
        QVERIFY(writeFile(saved(name), QByteArray("stale installer of an earlier attempt")));

        AppManageUpdate u(&pool, fileUrl(name), name, kApp);
        Recorder rec;
        rec.attach(&u);
        download(u, rec);
        QCOMPARE(rec.errors, QStringList());
        // The whole list is compared, so a repeated, missing or misplaced value fails as well.
        QCOMPARE(rec.progress, expected);
        QCOMPARE(rec.finished, QStringList{saved(name)});
        QCOMPARE(readFile(saved(name)),
                 readFile(dataDir.filePath(QStringLiteral("ressources/setup/") + name)));

        const auto calls = standin.journal();
        // One GET and nothing else: no request for the size beforehand and no second attempt.
        QCOMPARE(calls.size(), size_t(1));
        QCOMPARE(QString::fromStdString(calls[0]["method"].get<std::string>()), QStringLiteral("GET"));
        QVERIFY(StandinProcess::header(calls[0], QStringLiteral("User-Agent"))
                    .startsWith(QStringLiteral("ZYV-Desktop/")));
        if (chunked)
            QVERIFY(calls[0]["path"].get<std::string>().find(name.toStdString()) != std::string::npos);
    }

    void percentDividesFirst_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // The quotient is taken first, in floating point: 29 / 100 * 100 comes to
        // 28.999999999999996 and is cut to 28. Multiplying first would give 29.
        QTest::newRow("29 of 100") << qint64(29) << qint64(100) << 28;
        QTest::newRow("one chunk of 3,000,000") << qint64(1048576) << qint64(3000000) << 34;
        QTest::newRow("whole") << qint64(5000000) << qint64(5000000) << 100;
        // The result is not capped at 100: 150 of 100 gives 150.
        QTest::newRow("longer than announced") << qint64(150) << qint64(100) << 150;
    }

    void percentDividesFirst()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(AppManageUpdate::percent_of(received, total), percent);
    }

    // Two kinds of failure are told apart. When the transfer itself fails, no file is left (-1).
    // When it succeeds but brings nothing, the empty file stays (size 0) and the message is a
    // different one.
    void failedDownloads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("errorStart");
        QTest::addColumn<int>("fileSize"); // -1: no file
        QTest::newRow("404") << QStringLiteral("Missing.exe") << QByteArray()
                             << QStringLiteral("Erreur téléchargement : ") << -1;
        QTest::newRow("500") << QStringLiteral("Three.exe")
                             << QByteArray(R"({"status": 500, "body": "boom"})")
                             << QStringLiteral("Erreur téléchargement : ") << -1;
        QTest::newRow("connection dropped") << QStringLiteral("Three.exe") << QByteArray(R"({"close": true})")
                                            << QStringLiteral("Erreur téléchargement : ") << -1;
        // Nothing of a cut or redirected installer is kept under its name.
        QTest::newRow("cut after N bytes")
            << QStringLiteral("Three.exe") << QByteArray(R"({"cut_after": 500000})")
            << QStringLiteral("Erreur téléchargement : ") << -1;
        QTest::newRow("redirect") << QStringLiteral("Three.exe")
                                  << QByteArray(R"({"status": 302, "body": "<html>moved</html>",
                                                   "headers": {"Location": "/elsewhere"}})")
                                  << QStringLiteral("Erreur téléchargement : 302 Redirect not followed")
                                  << -1;
        QTest::newRow("empty body") << QStringLiteral("Empty.exe") << QByteArray()
                                    << QStringLiteral("Fichier téléchargé invalide") << 0;
        QTest::newRow("empty chunked body")
            << QStringLiteral("Empty.exe") << QByteArray(R"({"chunked": true})")
            << QStringLiteral("Fichier téléchargé invalide") << 0;
    }

    void failedDownloads()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, script);
        QFETCH(QString, errorStart);
        QFETCH(int, fileSize);
        if (!script.isEmpty()) {
            ordered_json s = ordered_json::parse(script.toStdString());
            // The rows leave the path out of their script; it is filled in here from the file
            // name, so that the script applies to the installer requested below.
            s["path"] = (kSetup + name).toStdString();
            standin.script(s);
        }
        AppManageUpdate u(&pool, fileUrl(name), name, kApp);
        Recorder rec;
        rec.attach(&u);
        download(u, rec);
        QCOMPARE(rec.finished, QStringList());
        // Even the row cut after 500,000 bytes reports nothing, because it never fills a first
        // chunk of 1,048,576.
        QCOMPARE(rec.progress, QList<int>());
        QVERIFY2(rec.errors.first().startsWith(errorStart), qPrintable(rec.errors.first()));
        // This message is fixed and is compared whole. The others carry the cause after the
        // prefix, so only their start is checked.
        if (errorStart.startsWith(QLatin1String("Fichier")))
            QCOMPARE(rec.errors.first(), errorStart);
        if (fileSize < 0)
            QVERIFY(!QFileInfo::exists(saved(name)));
        else
            QCOMPARE(QFileInfo(saved(name)).size(), qint64(fileSize));
    }

    void versionedTargetNeverStacks()
    {
        const QString base = standin.url(kSetup + kBaseName);
        AppManageUpdate u(&pool, base, kBaseName, kApp);
        QCOMPARE(u.installer_name(), kBaseName);
        u.set_update_target(QStringLiteral("1.47.0.0"), QString());
        QCOMPARE(u.installer_name(), QStringLiteral("Tamvero_Zyv_Setup_1.47.0.0.exe"));
        u.set_update_target(QStringLiteral("1.48.0.0"), QString());
        u.set_update_target(QStringLiteral("1.48.0.0"), QString());
        QCOMPARE(u.installer_name(), QStringLiteral("Tamvero_Zyv_Setup_1.48.0.0.exe"));
        QCOMPARE(u.installer_url(), standin.url(kSetup + QStringLiteral("Tamvero_Zyv_Setup_1.48.0.0.exe")));
        QCOMPARE(u._base_name, kBaseName);
        QCOMPARE(u._base_url, base);
    }

    void hostileVersionIsRefused_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("parent folders") << QStringLiteral("../../evil");
        QTest::newRow("separator") << QStringLiteral("1.0/x");
        QTest::newRow("backslash") << QStringLiteral("1.0\\x");
        QTest::newRow("drive") << QStringLiteral("C:x");
        QTest::newRow("two dots") << QStringLiteral("1..2");
        // Needs a check of the whole text: in many regex dialects "$" also matches just before a
        // final line break.
        QTest::newRow("trailing newline") << QStringLiteral("1.47.0.0\n");
        QTest::newRow("blank") << QStringLiteral("1.47 0");
        QTest::newRow("query") << QStringLiteral("1.47?x=1");
        // An accented letter is a letter by Unicode rules but not an accepted one here.
        QTest::newRow("accent") << QStringLiteral("1.47é");
        QTest::newRow("empty") << QString();
        // One more than the longest accepted version; 40 characters pass at the end of the test.
        QTest::newRow("41 characters") << QString(41, QLatin1Char('1'));
    }

    void hostileVersionIsRefused()
    {
        QFETCH(QString, version);
        AppManageUpdate u(&pool, standin.url(kSetup + kBaseName), kBaseName, kApp);
        Recorder rec;
        rec.attach(&u);
        // The digest is well formed, with 64 hex digits, so the refusal can come from the version
        // alone.
        u.set_update_target(version, QString(64, QLatin1Char('0')));
        // Each string contains the empty string, so the empty version is looked for as "_.exe",
        // the ending it would have produced.
        QVERIFY(!u.installer_name().contains(version.isEmpty() ? QStringLiteral("_.exe") : version));
        download(u, rec);
        QCOMPARE(rec.finished, QStringList());
        QVERIFY(testsupport::neutral(rec.errors.first()));
        // The refusal comes before the network: no request is made and nothing is written.
        QVERIFY(standin.journal().empty());
        QCOMPARE(QDir(tempDir.path()).entryList(QDir::Files), QStringList());

        // A plain version afterwards is accepted again.
        u.set_update_target(QString(40, QLatin1Char('1')), QString());
        QCOMPARE(u.installer_name(), QStringLiteral("Tamvero_Zyv_Setup_") + QString(40, QLatin1Char('1')) +
                                         QStringLiteral(".exe"));
    }

    void secondStartWhileDownloadingDoesNothing()
    {
        // The delay keeps the first download running while the second call is made.
        standin.script({{"path", (kSetup + QStringLiteral("Three.exe")).toStdString()}, {"delay_ms", 700}});
        AppManageUpdate u(&pool, fileUrl(QStringLiteral("Three.exe")), QStringLiteral("Three.exe"), kApp);
        Recorder rec;
        rec.attach(&u);
        u.start_update_();
        // The flag goes up inside start_update_() itself, before the event loop runs again; this
        // is what lets the second call see it.
        QVERIFY(u.isDownloadingUpdate());
        u.start_update_();
        QTRY_VERIFY_WITH_TIMEOUT(!u.isDownloadingUpdate(), 30000);
        // Leaves time for an unwanted second download to show itself before the counts are taken.
        QTest::qWait(200);
        QCOMPARE(rec.outcomes(), 1);
        QCOMPARE(rec.progress, (QList<int>{34, 69, 100}));
        QCOMPARE(standin.journal().size(), size_t(1));
    }

    void offeredUpdateIsVerifiedAndStarted()
    {
        // The whole road: the check offers 1.47.0.0 with its digest, the
        // versioned installer comes down, and the start gets the exact list.
        CheckAppUpdate checker(&pool, standin.url(kApiPath), 46, kApp);
        // Starts as JSON null, so is_object() becomes true only once the signal has stored the
        // answer.
        ordered_json reply;
        connect(&checker, &CheckAppUpdate::update_available, this,
                [&reply](const ordered_json &r) { reply = r; });
        checker.check_update_();
        QTRY_VERIFY(reply.is_object());

        AppManageUpdate u(&pool, standin.url(kSetup + kBaseName), kBaseName, kApp);
        Recorder rec;
        rec.attach(&u);
        u.set_update_target(QString::fromStdString(records::jsonText(reply, "deskversion")),
                            QString::fromStdString(records::jsonText(reply, "installer_sha256")));
        download(u, rec);
        const QString path = saved(QStringLiteral("Tamvero_Zyv_Setup_1.47.0.0.exe"));
        QCOMPARE(rec.finished, QStringList{path});
        // The file that came down matches the offered digest, so the successful launch below rests
        // on a real match.
        QCOMPARE(sha256Hex(readFile(path)),
                 QString::fromStdString(records::jsonText(reply, "installer_sha256")));

        recordLaunches(u);
        QString error;
        QCOMPARE(u.launch_installer(path, &error), AppManageUpdate::LaunchError::None);
        QCOMPARE(launches.size(), 1);
        QCOMPARE(launches[0].program, path);
        QCOMPARE(launches[0].args,
                 (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/SP"),
                              QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/RESTARTAPPLICATIONS")}));
        // After a successful start the program asks to exit once, with code 0.
        QCOMPARE(exits, QList<int>{0});
        QVERIFY(QFileInfo::exists(path)); // the installer runs from it
    }

    // The digests run from absent to malformed to well formed but wrong. In the last row the
    // digest is right and the file is not.
    void unverifiedInstallerNeverStarts_data()
    {
        QTest::addColumn<QString>("digest"); // "{right}" stands for the file's own digest
        QTest::addColumn<bool>("tamper");
        QTest::newRow("no digest") << QString() << false;
        QTest::newRow("not a digest") << QStringLiteral("abc123") << false;
        QTest::newRow("63 hex digits") << QString(63, QLatin1Char('a')) << false;
        QTest::newRow("other digest") << QString(64, QLatin1Char('0')) << false;
        QTest::newRow("file changed after the download") << QStringLiteral("{right}") << true;
    }

    void unverifiedInstallerNeverStarts()
    {
        QFETCH(QString, digest);
        QFETCH(bool, tamper);
        const QByteArray published = filler(200000, 'k');
        const QString path = saved(QStringLiteral("Tamvero_Zyv_Setup_1.47.0.0.exe"));
        QVERIFY(writeFile(path, published));
        if (tamper) {
            QByteArray changed = published;
            // The filler has 's' at this place ('k' + 7000 % 23 = 'k' + 8), so one byte really
            // changes while the size stays the same. Only the digest can notice it.
            changed[1000] = 'X';
            QVERIFY(writeFile(path, changed));
        }
        AppManageUpdate u(&pool, standin.url(kSetup + kBaseName), kBaseName, kApp);
        // The digest is taken from the published bytes, not from what is now on disk.
        u.set_update_target(QStringLiteral("1.47.0.0"),
                            digest == QLatin1String("{right}") ? sha256Hex(published) : digest);
        recordLaunches(u);
        QString error;
        QCOMPARE(u.launch_installer(path, &error), AppManageUpdate::LaunchError::Verification);
        QVERIFY2(testsupport::neutral(error), qPrintable(error));
        QVERIFY(launches.isEmpty());
        QVERIFY(exits.isEmpty());
        // An installer that fails verification is also deleted, whether the digest or the file was
        // at fault.
        QVERIFY(!QFileInfo::exists(path));
    }

    void rightDigestInUpperCaseIsAccepted()
    {
        const QByteArray bytes = filler(1000, 'q');
        const QString path = saved(QStringLiteral("Setup_x.exe"));
        QVERIFY(writeFile(path, bytes));
        AppManageUpdate u(&pool, standin.url(kSetup + kBaseName), kBaseName, kApp);
        // sha256Hex() writes lower case; turning it to upper case shows that the comparison
        // ignores the case of the digits.
        u.set_update_target(QStringLiteral("x"), sha256Hex(bytes).toUpper());
        recordLaunches(u);
        // Called without an error pointer, which is optional. The path also differs from
        // installer_name(): the file given is what counts.
        QCOMPARE(u.launch_installer(path), AppManageUpdate::LaunchError::None);
        QCOMPARE(launches.size(), 1);
    }

    void missingInstallerOrFailedStart()
    {
        AppManageUpdate u(&pool, standin.url(kSetup + kBaseName), kBaseName, kApp);
        const QByteArray bytes = filler(1000, 'z');
        u.set_update_target(QStringLiteral("1.47.0.0"), sha256Hex(bytes));
        recordLaunches(u, false);

        QString error;
        // The missing file is reported before the launcher is reached, hence the empty list below.
        QCOMPARE(u.launch_installer(saved(QStringLiteral("nothing.exe")), &error),
                 AppManageUpdate::LaunchError::NotFound);
        QCOMPARE(error, QStringLiteral("Installateur introuvable"));
        QVERIFY(launches.isEmpty());

        const QString path = saved(QStringLiteral("Tamvero_Zyv_Setup_1.47.0.0.exe"));
        QVERIFY(writeFile(path, bytes));
        // The content matches the digest, so verification passes and the launcher is called. Its
        // refusal gives Start, and its own text is handed on as the error.
        QCOMPARE(u.launch_installer(path, &error), AppManageUpdate::LaunchError::Start);
        QCOMPARE(error, QStringLiteral("Impossible de démarrer l'installateur"));
        QCOMPARE(launches.size(), 1);
        QVERIFY(exits.isEmpty()); // the program goes on
    }

    void deleteInstallerIsQuiet()
    {
        AppManageUpdate u(&pool, standin.url(kSetup + kBaseName), kBaseName, kApp);
        const QString path = saved(QStringLiteral("Tamvero_Zyv_Setup.exe"));
        QVERIFY(writeFile(path, "x"));
        u.delete_installer(path);
        QVERIFY(!QFileInfo::exists(path));
        // The file is already gone here, and the next call has no path at all. Neither may raise
        // anything; the test passes by getting through both.
        u.delete_installer(path);
        u.delete_installer(QString());
    }
};

// No widgets are used, so a QCoreApplication is enough. It is still needed, because signals from
// the pool arrive through its event loop.
QTEST_GUILESS_MAIN(tst_app_manage_update)
#include "tst_app_manage_update.moc"
