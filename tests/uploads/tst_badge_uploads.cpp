// The badge screen's two uploads against the stand-in over a real socket:
// the parts that went out, the headers of the stored tokens, how `action` is
// judged, what stays on the disk, the exact reports and the role gate.
#include "common/QrDecode.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/ParticipantQrImages.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/context/AppContext.h"
#include "modules/net/HttpClient.h"
#include "modules/net/Json.h"
#include "modules/platform/CredentialStore.h"
#include "screens/BADGE_M/BadgeUploads.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

using nlohmann::ordered_json;
using namespace testsupport;
using Pairs = QList<QPair<QString, QString>>;

namespace
{

// The two request paths serve twice: tests filter the service's request journal by them, and they
// address scripted answers to one upload without touching the probe request on "/".
const QString kQrPath = QStringLiteral("/php-rest-api/api/cust_upload_qrimage.php");
const QString kResPath = QStringLiteral("/php-rest-api/api/event_upload_ressources.php");
// These texts are compared whole, so the blank before the line break and the capital letters are
// part of what is checked.
const QString kNoConnection =
    QStringLiteral("Désolé ... \nAction impossible, Pas de connexion internet disponible");
const QString kNoQrImage = QStringLiteral("Désolé ... \nAction impossible, Pas de Qr-Image disponible");
// The key is text here but the number 42 in the service's events.json. The same characters later
// undo the cipher of the QR codes, so the window's EVENTDATA and the decryption must keep using
// one value.
const char kKey[] = "42";
// Matching on this code respects case: the service's data also holds an event "ev", and files that
// carry only the lower-case form must stay unsent.
const QString kEvent = QStringLiteral("EV");

// Tells whether a header was sent at all, whatever its value, which is what the tests for an
// absent token need. Names are compared without regard to case because HTTP header names have
// none.
bool hasHeader(const ordered_json &entry, const QString &name)
{
    for (const auto &h : StandinProcess::pairs(entry["headers"]))
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Part names, in order.
QStringList partNames(const ordered_json &entry)
{
    // Names are kept in wire order and duplicates are not merged, so a comparison also catches a
    // part that was moved or sent twice.
    QStringList out;
    for (const auto &p : entry["parts"])
        out << QString::fromStdString(p["name"].get<std::string>());
    return out;
}

// The file part of a request: its (name, file name, size) and the names of
// its own header lines.
struct FileSent {
    QString field;
    QString fileName;
    // Stays -1 when the request held no file, which keeps that case apart from an empty file of
    // size 0.
    qint64 size = -1;
    QStringList headers;
};

// Picks the part whose file name is not empty; plain form fields have an empty one in the journal.
// For a QR post it passes over event, isdeleted and cust_ressources and keeps qrimage. With no
// file part the result keeps its defaults, and with several the last one gives the name and size
// while the header names add up.
FileSent filePart(const ordered_json &entry)
{
    FileSent out;
    for (const auto &p : entry["parts"])
        if (!p["filename"].get<std::string>().empty()) {
            out.field = QString::fromStdString(p["name"].get<std::string>());
            out.fileName = QString::fromStdString(p["filename"].get<std::string>());
            out.size = p["size"].get<qint64>();
            for (const auto &h : StandinProcess::pairs(p["headers"]))
                out.headers << h.first;
        }
    return out;
}

// Also notes whether the wait cursor was still up when a box came.
class CursorPrompter : public RecordingPrompter
{
public:
    // Gets one entry per box, so comparing it with a single false proves both that one box came
    // and that the cursor was already restored. It is separate from the recorded calls and has to
    // be emptied along with them.
    QList<bool> cursorUp;
    void message(QWidget *parent, Kind kind, const QString &title, const QString &text) override
    {
        // The cursor is read at the moment the box is asked for. Looking only after the upload
        // returned would miss a cursor restored too late, behind the box.
        cursorUp << (QGuiApplication::overrideCursor() != nullptr);
        RecordingPrompter::message(parent, kind, title, text);
    }
};

// The default caller of both uploads: a real boolean true, the form the role gate lets through.
const ordered_json kAdmin = ordered_json{{"isSuperAdmin", true}};

} // namespace

// Each test fills the local folders, scripts the service's answers if needed, runs one of the two
// uploads, then compares three things: the box shown, the requests in the service's journal and
// the files left on disk. The window, the service process, the credential store and the prompter
// are shared by all tests, so init() brings them back to a known state before each test and each
// data row. A test that changes anything init() does not reset, such as the window's timeout, must
// put it back itself.
class tst_badge_uploads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::unique_ptr<StandinProcess> m_standin;
    // Also held here after being installed as the global store, so a test can change tokens or
    // make the store fail between two runs.
    std::shared_ptr<MemoryCredentialStore> m_store = std::make_shared<MemoryCredentialStore>();
    // One window for the whole class: its settings, event record and timeout carry over from test
    // to test.
    ZyvWindowBase m_w;
    CursorPrompter m_prompter;
    // The path is worked out once in initTestCase(), but the folder itself is removed before each
    // test and not made again.
    QString m_qrFolder;
    QString m_resFolder;
    QString m_outside; // a folder beside, for link targets

    QString qrFile(qint64 custid) const
    {
        // Uses the program's own naming function, so the files planted here carry the names the QR
        // action would give: custid 7 becomes EV-Cust-7.png.
        return QDir(m_qrFolder).filePath(ParticipantQr::qrImageFileName(kEvent, custid));
    }
    QString resFile(const QString &name) const { return QDir(m_resFolder).filePath(name); }

    badge::EventResourceFiles resourceFiles() const
    {
        // Only the four badge images have a path of their own. For certificates, the event QR code
        // and e-signatures the upload gets just the folder and finds them by name.
        return {m_resFolder, resFile("EV-badgeheader.png"), resFile("EV-badgeheader2.png"),
                resFile("EV-badgefooter.png"), resFile("EV-badgefooter2.png")};
    }

    badge::UploadRun uploadQr(const ordered_json &userParam = kAdmin)
    {
        return badge::f_upload_qrcode(m_w, userParam, m_prompter);
    }
    badge::UploadRun uploadResources(const ordered_json &userParam = kAdmin)
    {
        return badge::f_actionUploadEventRessourcesBadge(m_w, userParam, resourceFiles(), m_prompter);
    }

    // Three QR files of distinct sizes; returns their paths by custid 1..3.
    QStringList threeQrFiles()
    {
        QStringList paths;
        for (int id = 1; id <= 3; ++id) {
            paths << qrFile(id);
            // Sizes are 100, 200 and 300 bytes, filled with 'b', 'c' and 'd'. A failed write gives
            // an empty list, which callers check for before going on.
            if (!writeFile(paths.last(), QByteArray(100 * id, char('a' + id))))
                return {};
        }
        return paths;
    }

    // The local path each request sent, from its file name.
    QStringList sentPaths(const QString &path) const
    {
        // The result follows the journal, hence the sending order. Tests pair scripted answers
        // with files through it rather than assume an order for the folder listing. File names are
        // joined to the QR folder whatever path is asked for, so it suits QR posts only.
        QStringList out;
        for (const auto &entry : m_standin->journalFor(path))
            out << QDir(m_qrFolder).filePath(filePart(entry).fileName);
        return out;
    }

    // The variable belongs to the whole process and lasts until it is set again; init() points it
    // back at the service. A closed port here plays the part of a lost connection.
    void useProbe(const QString &url) { qputenv("ZYV_PROBE_URL", url.toUtf8()); }

    // Needs both prompter lists emptied before the run under test. A failed compare returns from
    // this helper only, so the calling test carries on with its later steps although it is already
    // marked as failed.
    void checkOneBox(const QString &title, const QString &text)
    {
        // The count comes first because the next lines read element 0.
        QCOMPARE(m_prompter.calls.size(), 1);
        QCOMPARE(m_prompter.calls[0].kind, QStringLiteral("about"));
        QCOMPARE(m_prompter.calls[0].title, title);
        QCOMPARE(m_prompter.calls[0].text, text);
        QCOMPARE(m_prompter.cursorUp, QList<bool>{false});
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

private Q_SLOTS:
    // The order matters: the data files are written before the service is started on their folder,
    // and the environment, store and application context are set before the window's settings are
    // filled and the folders derived from them.
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        QVERIFY(QDir().mkpath(m_tmp.filePath("data")));
        // The token of this user is the one init() puts in the credential store, so by default the
        // service accepts the uploads.
        QVERIFY(writeFile(m_tmp.filePath("data/users.json"),
                          R"([{"id": 1, "userid": 11, "username": "root", "userrole": "SUPERADMIN",)"
                          R"( "email": "root@t.test", "password": "pw", "usertoken": "tok-root"}])"));
        // Two events whose codes differ only in case, so a mix-up of "EV" and "ev" has somewhere
        // to show.
        QVERIFY(writeFile(m_tmp.filePath("data/events.json"),
                          R"([{"eventid": 1, "event": "EV", "eventname": "Salon", "ekey": 42},)"
                          R"( {"eventid": 2, "event": "ev", "eventname": "Autre"}])"));
        StandinProcess::Options options;
        options.dataDir = m_tmp.filePath("data");
        m_standin = std::make_unique<StandinProcess>(options);
        QVERIFY2(m_standin->start(), qPrintable(m_standin->errorString()));

        // Both variables are pointed into the temporary directory, so folders derived from them do
        // not land in the real profile. The profile name has a space and accented letters, so
        // paths below it are tried with both.
        qputenv("APPDATA", m_tmp.filePath("appdata").toUtf8());
        qputenv("USERPROFILE", m_tmp.filePath("Profil Été").toUtf8());
        CredentialStore::setInstance(m_store);
        AppContext::instance().set_app_version(QStringLiteral("1.46.0.0"));
        AppContext::instance().set_current_event(ordered_json{{"event", "EV"}});
        HomeItem::Data_(m_w);
        m_w.appname = QStringLiteral("ZYV");
        // One second keeps the time-out tests short, and the expected failure texts depend on it:
        // "no data for 1000 milliseconds" is this value.
        m_w.timeout = 1;
        m_w.EVENTDATA = ordered_json{{"event", "EV"}, {"eventname", "Salon"}, {"ekey", kKey}};

        // The folders as the screen makes them.
        QString error;
        // The path comes from the same helpers and settings as in the program; a hand-written path
        // could differ from the folder the upload really reads. Nothing may create this folder
        // yet, since roleGate() checks that even its parent is missing.
        m_qrFolder = EventPaths::impressionFolder(m_w.settings.folder_impression, kEvent, "BADGE", "QRIMAGE");
        m_resFolder = EventPaths::eventFolder(m_w.settings.folder_event, kEvent, &error);
        QVERIFY2(!m_resFolder.isEmpty(), qPrintable(error));
        m_outside = m_tmp.filePath("outside");
        QVERIFY(QDir().mkpath(m_outside));
    }
    void cleanupTestCase()
    {
        // The global store and current event are let go before the service stops, so nothing
        // process-wide outlives the test class.
        CredentialStore::setInstance(nullptr);
        AppContext::instance().set_current_event(nullptr);
        m_standin.reset();
    }
    // Qt Test calls this before every data row too, not just once per test function.
    void init()
    {
        // Scripts can be left unused when a run stops early; without this they would answer the
        // next test's requests.
        m_standin->clearScripts();
        m_standin->clearJournal();
        // authorizationFollowsTheStore() removes the user token and adds an application token, so
        // both are put back to the usual state: user token present, application token absent.
        QVERIFY(m_store->set("ZYV", "usertoken", "tok-root"));
        QVERIFY(m_store->remove("ZYV", "apptoken"));
        useProbe(m_standin->url("/"));
        // Left missing on purpose, unlike the resource folder: the role gate and the "missing
        // folder" row need it absent, and the tests that need it create it.
        QDir(m_qrFolder).removeRecursively();
        QDir(m_resFolder).removeRecursively();
        QVERIFY(QDir().mkpath(m_resFolder));
        m_prompter.clear();
        m_prompter.cursorUp.clear();
    }

    // --- role gate -------------------------------------------------------------

    void roleGate_data()
    {
        // None of these values is a boolean true, so all must be refused. The text row matters
        // most: "false" is a non-empty string, which a loose truth test would let through.
        QTest::addColumn<QByteArray>("userParam");
        QTest::newRow("false") << QByteArray(R"({"isSuperAdmin": false})");
        QTest::newRow("missing") << QByteArray("{}");
        QTest::newRow("null") << QByteArray(R"({"isSuperAdmin": null})");
        QTest::newRow("text") << QByteArray(R"({"isSuperAdmin": "false"})");
        QTest::newRow("not a record") << QByteArray("null");
    }
    void roleGate()
    {
        QFETCH(QByteArray, userParam);
        // The last row parses to a JSON null instead of an object, so the gate also has to cope
        // with a value that has no members.
        const ordered_json param = ordered_json::parse(userParam.toStdString());
        // Gives the resource upload something to send, so that silence can only come from the
        // gate. The check after it makes sure the folder was missing beforehand; otherwise finding
        // it missing later would prove nothing.
        QVERIFY(writeFile(resFile("EV-badgeheader.png"), "png"));
        QVERIFY(QDir(m_qrFolder).exists() == false);

        QVERIFY(!uploadQr(param).allowed);
        QVERIFY(!uploadResources(param).allowed);
        // No box, no folder, no request (not even the probe).
        QVERIFY(m_prompter.calls.isEmpty());
        QVERIFY(!QDir(m_qrFolder).exists());
        // init() removes only the innermost folder, while later tests leave its parent behind. Qt
        // Test runs slots in the order they are declared, so this test must stay ahead of those
        // that create the QR folder.
        QVERIFY(!QFileInfo::exists(QFileInfo(m_qrFolder).path()));
        QCOMPARE(m_standin->journal().size(), size_t(0));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // --- QR image upload -----------------------------------------------------

    // Real QR images made by the QR action, sent, deleted, then served by the
    // service and read back with zbar; stray entries stay where they are.
    void qrImagesSentThenServed()
    {
        // The first custid is text with leading zeros, the others are numbers. "007" has to end up
        // as EV-Cust-7.png, so the name is built from the number and not from the text.
        RecordTable table = RecordTable::fromJson(
            ordered_json::parse(R"([{"custid": "007", "firstname": "Zoé", "lastname": "Lebrun"},)"
                                R"( {"custid": 12, "firstname": "Jean", "lastname": "Dupont"},)"
                                R"( {"custid": 30, "firstname": "Ana", "lastname": "Sá"}])"));
        const QString folder = imaging::participantQrFolder(m_w, kEvent);
        // The folder the QR action writes to and the one the upload reads are obtained through
        // different functions; the two actions only work together if they agree.
        QCOMPARE(folder, m_qrFolder);
        const auto made = imaging::createParticipantQrImages(m_w, table, {0, 1, 2}, m_w.EVENTDATA, folder);
        QVERIFY2(made.ok, qPrintable(made.message));

        // Taken: every file whose name holds the code, whatever its extension.
        QVERIFY(writeFile(QDir(folder).filePath("notes-EV.txt"), "not an image"));
        // Not taken: other codes, the code in another case, sub-folders, links.
        QVERIFY(writeFile(QDir(folder).filePath("XY-Cust-5.png"), "other"));
        // Differs from a taken name only by the case of the event code, so this file and the
        // previous one cannot be the same on a case-sensitive disk.
        QVERIFY(writeFile(QDir(folder).filePath("ev-Cust-6.png"), "lower"));
        QVERIFY(QDir(folder).mkpath("EV-Cust-sub"));
        QVERIFY(writeFile(QDir(folder).filePath("EV-Cust-sub/EV-Cust-8.png"), "inside"));
        QVERIFY(writeFile(QDir(m_outside).filePath("secret.png"), "secret"));
        // One link has a real target and the next has none. Both names hold the event code, so
        // only their being links keeps them from being sent.
        QVERIFY(QFile::link(QDir(m_outside).filePath("secret.png"), QDir(folder).filePath("EV-Cust-9.png")));
        QVERIFY(QFile::link(QDir(m_outside).filePath("gone.png"), QDir(folder).filePath("EV-Cust-10.png")));

        // Contents are kept before the run because accepted files are deleted by it; they are
        // needed later for the sizes and for what the service gives back.
        QMap<QString, QByteArray> bytes;
        for (const char *name : {"EV-Cust-7.png", "EV-Cust-12.png", "EV-Cust-30.png", "notes-EV.txt"})
            bytes[name] = readFile(QDir(folder).filePath(name));

        const badge::UploadRun run = uploadQr();
        // Four is the three QR images plus notes-EV.txt. The other entries do not count towards
        // the total either, so the report reads 4/4 and not 4 out of something larger.
        QCOMPARE(run.total, 4);
        QCOMPARE(run.accepted, 4);
        checkOneBox(m_w.settings.TitleWindow, QStringLiteral("4/4 Succes\n"));

        const ordered_json posts = m_standin->journalFor(kQrPath);
        QCOMPARE(posts.size(), size_t(4));
        QStringList sentNames;
        for (const auto &post : posts) {
            QCOMPARE(QString::fromStdString(post["method"]), QStringLiteral("POST"));
            // Order is checked too: the three plain fields come first and the file last. The form
            // comparison below sees only the plain fields, hence three pairs for four parts.
            QCOMPARE(partNames(post), QStringList({"event", "isdeleted", "cust_ressources", "qrimage"}));
            QCOMPARE(StandinProcess::pairs(post["form"]),
                     (Pairs{{"event", "EV"}, {"isdeleted", "0"}, {"cust_ressources", "yes"}}));
            const FileSent file = filePart(post);
            QCOMPARE(file.field, QStringLiteral("qrimage"));
            QVERIFY2(bytes.contains(file.fileName), qPrintable(file.fileName));
            QCOMPARE(file.size, qint64(bytes[file.fileName].size()));
            QCOMPARE(file.headers, QStringList{"Content-Disposition"}); // no content type of its own
            QCOMPARE(StandinProcess::header(post, "Authorization"), QStringLiteral("Bearer tok-root"));
            // init() removed the application token, and a token that is not stored must leave no
            // header, not an empty one.
            QVERIFY(!hasHeader(post, "X-App-Token"));
            QVERIFY(
                StandinProcess::header(post, "Content-Type").startsWith("multipart/form-data; boundary="));
            sentNames << file.fileName;
        }
        // Sorted because the sending order is not what is tested here. As text, "12" and "30" come
        // before "7".
        sentNames.sort();
        QCOMPARE(sentNames,
                 QStringList({"EV-Cust-12.png", "EV-Cust-30.png", "EV-Cust-7.png", "notes-EV.txt"}));

        // Accepted files are gone; everything else is untouched.
        QStringList left = QDir(folder).entryList(
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        // Sorted by character code, so 10 precedes 9 and lower-case "ev" comes last. The System
        // filter in the listing is needed for the link without a target, which Qt would otherwise
        // leave out.
        QCOMPARE(left, QStringList({"EV-Cust-10.png", "EV-Cust-9.png", "EV-Cust-sub", "XY-Cust-5.png",
                                    "ev-Cust-6.png"}));
        QCOMPARE(readFile(QDir(m_outside).filePath("secret.png")), QByteArray("secret"));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath("EV-Cust-sub/EV-Cust-8.png")));

        // The service serves each image under its qrimage address; the code
        // in it is the enciphered participant text.
        const QString base = m_w.settings.apiPath("qrimage");
        // Makes sure the downloads below go to the test service and not to some other address from
        // the settings.
        QVERIFY(base.startsWith(m_standin->baseUrl()));
        // Expected texts are in table row order. The ids 7, 12 and 30 in the loop follow that same
        // order, which is what lets the counter i pair them up.
        const QStringList expectedTexts = ParticipantQr::_getCustDataByTrancheList_(table, {0, 1, 2}, kEvent);
        int i = 0;
        for (const qint64 id : {7, 12, 30}) {
            const QString name = ParticipantQr::qrImageFileName(kEvent, id);
            net::HttpResult got = net::HttpClient::get(base + "EV/" + name, {}, {});
            QVERIFY2(got.ok() && got.status == 200, qPrintable(got.message));
            // Byte equality with the copy taken before the run shows that nothing changed the
            // image on its way up or back.
            QCOMPARE(got.body, bytes[name]);
            const QList<QByteArray> codes = testsupport::decodeQr(QImage::fromData(got.body, "PNG"));
            QCOMPARE(codes.size(), 1);
            const auto plain = ParticipantQr::_decryptCaesarCipher_(m_w, kKey, QString::fromUtf8(codes[0]));
            QVERIFY(plain.ok);
            QCOMPARE(plain.text, expectedTexts[i++]);
        }
    }

    // How `action` is judged, whatever the status; a refused file stays.
    void qrActionTruthTable_data()
    {
        // The rule behind the rows: false, null, zero and empty text, lists or objects refuse;
        // anything else accepts. Contents are not interpreted, so the texts "0" and "false" and
        // the list [0] all accept.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("true") << 200 << QByteArray(R"({"action": true})") << true;
        QTest::newRow("false") << 200 << QByteArray(R"({"action": false})") << false;
        QTest::newRow("null") << 200 << QByteArray(R"({"action": null})") << false;
        QTest::newRow("1") << 200 << QByteArray(R"({"action": 1})") << true;
        QTest::newRow("-1") << 200 << QByteArray(R"({"action": -1})") << true;
        QTest::newRow("0.5") << 200 << QByteArray(R"({"action": 0.5})") << true;
        QTest::newRow("0") << 200 << QByteArray(R"({"action": 0})") << false;
        QTest::newRow("0.0") << 200 << QByteArray(R"({"action": 0.0})") << false;
        QTest::newRow("text") << 200 << QByteArray(R"({"action": "ok"})") << true;
        QTest::newRow("text 0") << 200 << QByteArray(R"({"action": "0"})") << true;
        QTest::newRow("text false") << 200 << QByteArray(R"({"action": "false"})") << true;
        QTest::newRow("empty text") << 200 << QByteArray(R"({"action": ""})") << false;
        QTest::newRow("list") << 200 << QByteArray(R"({"action": [0]})") << true;
        QTest::newRow("empty list") << 200 << QByteArray(R"({"action": []})") << false;
        QTest::newRow("object") << 200 << QByteArray(R"({"action": {"a": 0}})") << true;
        QTest::newRow("empty object") << 200 << QByteArray(R"({"action": {}})") << false;
        // The status has no say: a 500 whose action is true still counts as accepted and the file
        // is deleted.
        QTest::newRow("500 with true") << 500 << QByteArray(R"({"action": true})") << true;
        QTest::newRow("403 with false")
            << 403 << QByteArray(R"({"action": false, "message": "Non"})") << false;
    }
    void qrActionTruthTable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QVERIFY(QDir().mkpath(m_qrFolder));
        QVERIFY(writeFile(qrFile(5), "image"));
        // A script answers one request to its path in place of the service's own answer.
        m_standin->script(
            {{"path", kQrPath.toStdString()}, {"status", status}, {"body", body.toStdString()}});
        uploadQr();
        // Exactly one post: an error status must not make the client send the file again.
        QCOMPARE(m_standin->journalFor(kQrPath).size(), size_t(1));
        // Acceptance and deletion go together, in both directions: an accepted file must be gone
        // and a refused one must remain.
        QCOMPARE(QFileInfo::exists(qrFile(5)), !accepted);
        checkOneBox(m_w.settings.TitleWindow,
                    accepted ? QStringLiteral("1/1 Succes\n") : QStringLiteral("1/1 Echec\n"));
    }

    // Both counts are told, whichever file came last; refused files stay.
    void qrMixedAnswers_data()
    {
        // A count line appears only when its count is above zero: three acceptances give just "3/3
        // Succes", and one refusal gives "2/3 Succes" followed by "1/3 Echec".
        QTest::addColumn<QList<bool>>("answers"); // in sending order
        QTest::addColumn<QString>("report");
        QTest::newRow("all accepted") << QList<bool>{true, true, true} << QStringLiteral("3/3 Succes\n");
        QTest::newRow("second refused")
            << QList<bool>{true, false, true} << QStringLiteral("2/3 Succes\n1/3 Echec\n");
        QTest::newRow("last refused")
            << QList<bool>{true, true, false} << QStringLiteral("2/3 Succes\n1/3 Echec\n");
        QTest::newRow("all refused") << QList<bool>{false, false, false} << QStringLiteral("3/3 Echec\n");
    }
    void qrMixedAnswers()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(QString, report);
        QVERIFY(QDir().mkpath(m_qrFolder));
        QVERIFY(!threeQrFiles().isEmpty());
        // One script per post, used up in order. A script with nothing but a path takes its turn
        // and lets the service answer for itself, which keeps the refusal at the intended
        // position.
        ordered_json scripts = ordered_json::array();
        for (const bool a : answers)
            scripts.push_back(a ? ordered_json{{"path", kQrPath.toStdString()}} // the real answer
                                : ordered_json{{"path", kQrPath.toStdString()},
                                               {"body", R"({"action": false, "message": "refusé"})"}});
        m_standin->script(scripts);
        uploadQr();
        checkOneBox(m_w.settings.TitleWindow, report);
        // Which file went first is read from the journal, then answer i is matched with the i-th
        // file sent.
        const QStringList sent = sentPaths(kQrPath);
        QCOMPARE(sent.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QFileInfo::exists(sent[i]), !answers[i]);
    }

    // A failure stops the run at its file: that file and the later ones stay,
    // and the report ends with the failure's own text.
    void qrFailureStopsTheRun_data()
    {
        QTest::addColumn<int>("failingPost"); // 0-based
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("failure");
        // The answer starts after 3.5 s, well past the 1 s the window allows without data.
        QTest::newRow("time-out on the second")
            << 1 << QByteArray(R"({"delay_ms": 3500})")
            << QStringLiteral("Read timed out: no data for 1000 milliseconds");
        // Here bytes keep coming every 300 ms, so the 1 s limit on silence is never reached. The
        // limit on the whole answer ends it instead: 14 bytes already take 4.2 s, more than the
        // 4000 ms allowed.
        QTest::newRow("answer trickling in on the second")
            << 1
            << QByteArray(
                   R"({"status": 200, "body": "                                      ", "slow_body_ms": 300})")
            << QStringLiteral("Read timed out: no whole answer within 4000 milliseconds of sending the body");
        // The expected text is taken from the parser itself, so this row follows its wording. It
        // is the unreadable body that fails the run, not the 500.
        QTest::newRow("first answer not JSON")
            << 0
            << QByteArray(R"({"status": 500, "body": "<html>erreur</html>", "content_type": "text/html"})")
            << net::parseJsonObject("<html>erreur</html>").error;
        // A missing action is a failure that stops the run, whereas an action of null is an
        // ordinary refusal after which the run goes on.
        QTest::newRow("answer without action") << 1 << QByteArray(R"({"body": {"message": "ok"}})")
                                               << QStringLiteral("the answer has no \"action\" member");
        QTest::newRow("answer not an object")
            << 2 << QByteArray(R"({"body": [true]})") << net::parseJsonObject("[true]").error;
    }
    void qrFailureStopsTheRun()
    {
        QFETCH(int, failingPost);
        QFETCH(QByteArray, script);
        QFETCH(QString, failure);
        QVERIFY(QDir().mkpath(m_qrFolder));
        QVERIFY(!threeQrFiles().isEmpty());
        // With failingPost at 1 the list is one plain script and then the fault: the first file is
        // really accepted and the second fails. The rows leave out the path, so it is added to the
        // fault here.
        ordered_json scripts = ordered_json::array();
        for (int i = 0; i < failingPost; ++i)
            scripts.push_back({{"path", kQrPath.toStdString()}});
        ordered_json fault = ordered_json::parse(script.toStdString());
        fault["path"] = kQrPath.toStdString();
        scripts.push_back(fault);
        m_standin->script(scripts);

        const badge::UploadRun run = uploadQr();
        QCOMPARE(run.failure, failure);
        QString report;
        // With failingPost at 1 the report is "1/3 Succes", then the failure text; at 0 there is
        // no count line at all. The total stays 3 although not all were sent, and the failing file
        // is not counted as an "Echec".
        if (failingPost > 0)
            report = QStringLiteral("%1/3 Succes\n").arg(failingPost);
        checkOneBox(m_w.settings.TitleWindow, report + failure + "\n");

        // Nothing after the failing file was sent; it and the later ones stay.
        QStringList sent = sentPaths(kQrPath);
        QCOMPARE(sent.size(), failingPost + 1);
        // Starts with all three files and drops those that were sent; what remains was never tried
        // and must still be on disk.
        QStringList all = {qrFile(1), qrFile(2), qrFile(3)};
        for (const QString &path : sent)
            all.removeOne(path);
        for (int i = 0; i < failingPost; ++i)
            QVERIFY(!QFileInfo::exists(sent[i]));
        QVERIFY(QFileInfo::exists(sent[failingPost]));
        for (const QString &path : all)
            QVERIFY(QFileInfo::exists(path));

        // A later run sends what was left.
        m_prompter.clear();
        m_prompter.cursorUp.clear();
        m_standin->clearJournal();
        m_standin->clearScripts();
        uploadQr();
        // One arg() call fills both markers, since they carry the same number: with failingPost at
        // 1, two files are left and the text is "2/2 Succes".
        checkOneBox(m_w.settings.TitleWindow, QStringLiteral("%1/%1 Succes\n").arg(3 - failingPost));
        QVERIFY(QDir(m_qrFolder).entryList(QDir::Files).isEmpty());
    }

    void qrNothingToSendOrNoConnection_data()
    {
        // The third row fixes the order of the checks: with neither images nor connection, the
        // missing images are reported. The connection is only at issue once a file matches.
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing folder") << false << QStringList() << true << kNoQrImage;
        QTest::newRow("other events only")
            << true << QStringList({"XY-Cust-1.png", "ev-Cust-2.png"}) << true << kNoQrImage;
        QTest::newRow("no images, no connection") << true << QStringList() << false << kNoQrImage;
        QTest::newRow("images, no connection")
            << true << QStringList({"EV-Cust-1.png", "EV-Cust-2.png"}) << false << kNoConnection;
    }
    void qrNothingToSendOrNoConnection()
    {
        QFETCH(bool, folderExists);
        QFETCH(QStringList, files);
        QFETCH(bool, connected);
        QFETCH(QString, text);
        if (folderExists)
            QVERIFY(QDir().mkpath(m_qrFolder));
        for (const QString &name : files)
            QVERIFY(writeFile(QDir(m_qrFolder).filePath(name), "x"));
        // Only the probe is misdirected; the upload address still points at the running service,
        // so an empty journal proves that the upload held back.
        if (!connected)
            useProbe(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));

        uploadQr();
        // Refusals to start carry the window name as title, while the report of a run that started
        // carries TitleWindow.
        checkOneBox(m_w.settings.c_WindowName, text);
        QVERIFY(QDir(m_qrFolder).exists()); // made when it was missing
        for (const QString &name : files)
            QVERIFY(QFileInfo::exists(QDir(m_qrFolder).filePath(name)));
        QCOMPARE(m_standin->journalFor(kQrPath).size(), size_t(0));
        // The probe runs only once there is something to send (when it runs
        // here, it asks a closed port).
        QCOMPARE(m_standin->journalFor("/").size(), size_t(0));
    }

    // The headers are those of the store at that moment; without a user
    // token the service refuses and the file stays.
    void authorizationFollowsTheStore_data()
    {
        QTest::addColumn<bool>("qr");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("qr, token") << true << true;
        QTest::newRow("qr, no token") << true << false;
        QTest::newRow("resources, token") << false << true;
        QTest::newRow("resources, no token") << false << false;
    }
    void authorizationFollowsTheStore()
    {
        QFETCH(bool, qr);
        QFETCH(bool, withToken);
        // No clean-up is needed at the end: init() stores this token again before the next row.
        if (!withToken)
            QVERIFY(m_store->remove("ZYV", "usertoken"));
        // Set in every row, so the application header is expected even when the user token, and
        // with it the Authorization header, is missing.
        QVERIFY(m_store->set("ZYV", "apptoken", "app-9"));
        QVERIFY(QDir().mkpath(m_qrFolder));
        QVERIFY(writeFile(qrFile(4), "image"));
        // The only file in the resource folder, so that upload makes exactly one post, just like
        // the QR upload with its single image.
        QVERIFY(writeFile(resFile("EV-eventqrcode.png"), "image"));

        if (qr) {
            uploadQr();
            // The two uploads tell a refusal differently: the QR report counts it as "1/1 Echec",
            // while the resource report simply lacks the item's line.
            checkOneBox(m_w.settings.TitleWindow, withToken ? "1/1 Succes\n" : "1/1 Echec\n");
            QCOMPARE(QFileInfo::exists(qrFile(4)), !withToken);
        } else {
            uploadResources();
            checkOneBox(m_w.settings.TitleWindow,
                        withToken ? "ACTION RAPPORT\n\nEvent Qrcode envoyé avec succes \n\n"
                                  : "ACTION RAPPORT\n\n");
        }
        const ordered_json posts = m_standin->journalFor(qr ? kQrPath : kResPath);
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(hasHeader(posts[0], "Authorization"), withToken);
        if (withToken)
            QCOMPARE(StandinProcess::header(posts[0], "Authorization"), QStringLiteral("Bearer tok-root"));
        QCOMPARE(StandinProcess::header(posts[0], "X-App-Token"), QStringLiteral("app-9"));
    }

    // The credential store failing ends the run with its text, nothing sent.
    void storeFailureStopsTheRun()
    {
        QVERIFY(QDir().mkpath(m_qrFolder));
        QVERIFY(writeFile(qrFile(4), "image"));
        m_store->setFailing(true);
        const badge::UploadRun run = uploadQr();
        // Switched back before any check, because a failing check leaves the function at once and
        // the store would then refuse init() its changes in every later test.
        m_store->setFailing(false);
        QVERIFY(!run.failure.isEmpty());
        // The store fails before the first post, so the report has no count line, just the failure
        // text.
        checkOneBox(m_w.settings.TitleWindow, run.failure + "\n");
        QCOMPARE(m_standin->journalFor(kQrPath).size(), size_t(0));
        QVERIFY(QFileInfo::exists(qrFile(4)));
    }

    // --- event resources upload ----------------------------------------------

    // Every kind of item, in the fixed order, with its fields and file names;
    // files only read, links and unknown numbers never sent.
    void resourcesAllItems()
    {
        // The last three names must not be sent: number 4 is not one of the known e-signatures,
        // and the other two have the wrong case in the type or in the event code.
        const QStringList present = {
            "EV-badgeheader.png",       "EV-badgeheader2.png",          "EV-badgefooter.png",
            "EV-badgefooter2.png",      "EV-Certificat-.png",           "EV-Certificat-Stage.png",
            "EV-eventqrcode.png",       "EV-esigne-Participation1.png", "EV-esigne-Participation3.png",
            "EV-esigne-Formation2.png", "EV-esigne-Participation4.png", "EV-esigne-participation2.png",
            "ev-eventqrcode.png",
        };
        QMap<QString, QByteArray> bytes;
        int n = 0;
        for (const QString &name : present) {
            // Sizes run from 10 to 22 bytes, a different one for each name, so the size in the
            // journal shows that the right file's bytes went out.
            bytes[name] = QByteArray(10 + n++, 'r');
            QVERIFY(writeFile(resFile(name), bytes[name]));
        }
        // A link in place of a type's own certificate: that type sends the
        // general file; a linked e-signature is not sent.
        QVERIFY(writeFile(QDir(m_outside).filePath("secret.png"), "secret"));
        QVERIFY(QFile::link(QDir(m_outside).filePath("secret.png"), resFile("EV-Certificat-Merite.png")));
        QVERIFY(QFile::link(QDir(m_outside).filePath("secret.png"), resFile("EV-esigne-Merite1.png")));
        // The name would fit an e-signature of a known type; only its being a folder rules it out.
        QVERIFY(QDir(m_resFolder).mkpath("EV-esigne-Stage1.png")); // a folder, not a file

        uploadResources();

        struct Expected {
            QString flag, field, file;
        };
        // The flag names the group and is shared by its items; the field names the single item.
        // Posts are compared by position, so this list also fixes the order in which the groups go
        // out.
        QList<Expected> expected = {{"badgeitem", "badgeheader", "EV-badgeheader.png"},
                                    {"badgeitem", "badgeheader2", "EV-badgeheader2.png"},
                                    {"badgeitem", "badgefooter", "EV-badgefooter.png"},
                                    {"badgeitem", "badgefooter2", "EV-badgefooter2.png"}};
        QString report = "ACTION RAPPORT\n\n"
                         "Badge Header envoyé avec succes \n\n"
                         "Badge Header2 envoyé avec succes \n\n"
                         "Badge Footer envoyé avec succes \n\n"
                         "Badge Footer2 envoyé avec succes \n\n";
        // The first entry of the list is not a type that gets sent; the nine after it are.
        const QStringList types = m_w.settings.c_CertificatType.mid(1);
        QCOMPARE(types.size(), 9);
        for (const QString &type : types) {
            // Stage has a file of its own. The other eight types fall back to the general file,
            // Merite among them, since its own file is only a link.
            expected.append({"certificat", "certificat" + type.toLower(),
                             type == "Stage" ? "EV-Certificat-Stage.png" : "EV-Certificat-.png"});
            report += "Certificat " + type + " envoyé avec succes \n\n";
        }
        expected.append({"eventqrcode", "eventqrcode", "EV-eventqrcode.png"});
        report += "Event Qrcode envoyé avec succes \n\n";
        // E-signatures go by type first and number second: Participation 1 and 3, then Formation
        // 2. Numbers without a file are skipped without a line in the report.
        expected.append({"esigne", "esigneParticipation1", "EV-esigne-Participation1.png"});
        expected.append({"esigne", "esigneParticipation3", "EV-esigne-Participation3.png"});
        expected.append({"esigne", "esigneFormation2", "EV-esigne-Formation2.png"});
        report += "esignature Participation 1 envoyé avec succes \n\n"
                  "esignature Participation 3 envoyé avec succes \n\n"
                  "esignature Formation 2 envoyé avec succes \n\n";
        checkOneBox(m_w.settings.TitleWindow, report);

        const ordered_json posts = m_standin->journalFor(kResPath);
        // Four badge images, nine certificates, one event QR code and three e-signatures make 17
        // posts.
        QCOMPARE(posts.size(), size_t(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            const ordered_json &post = posts[size_t(i)];
            const Expected &e = expected[i];
            // Five plain fields, then the file. The fourth field's name changes with the group,
            // and the last part's name with the item.
            QCOMPARE(partNames(post),
                     QStringList({"event", "isdeleted", "event_ressources", e.flag, "zyv_v", e.field}));
            QCOMPARE(StandinProcess::pairs(post["form"]), (Pairs{{"event", "EV"},
                                                                 {"isdeleted", "0"},
                                                                 {"event_ressources", "yes"},
                                                                 {e.flag, "yes"},
                                                                 {"zyv_v", "2"}}));
            const FileSent file = filePart(post);
            QCOMPARE(file.field, e.field);
            QCOMPARE(file.fileName, e.file);
            QCOMPARE(file.size, qint64(bytes[e.file].size()));
            QCOMPARE(file.headers, QStringList{"Content-Disposition"}); // no content type of its own
            QCOMPARE(StandinProcess::header(post, "Authorization"), QStringLiteral("Bearer tok-root"));
        }

        // Only read: every local file is still there, unchanged.
        for (const QString &name : present)
            QCOMPARE(readFile(resFile(name)), bytes[name]);
        QCOMPARE(readFile(QDir(m_outside).filePath("secret.png")), QByteArray("secret"));

        // The service serves each under the name the screens read.
        const QString base = m_w.settings.apiPath("eventitem") + "EV/";
        // Sent as EV-Certificat-.png in the field certificatparticipation, it comes back under the
        // type's own name. The service therefore names its copy by the field and not by the file
        // name sent.
        QCOMPARE(net::HttpClient::get(base + "EV-Certificat-Participation.png", {}, {}).body,
                 bytes["EV-Certificat-.png"]);
        QCOMPARE(net::HttpClient::get(base + "EV-Certificat-Stage.png", {}, {}).body,
                 bytes["EV-Certificat-Stage.png"]);
        QCOMPARE(net::HttpClient::get(base + "EV-esigne-Formation2.png", {}, {}).body,
                 bytes["EV-esigne-Formation2.png"]);
    }

    // Only the general certificate: nine posts, one per type, each under the
    // type's own field and with the general file's own name.
    void resourcesGeneralCertificateOnly()
    {
        // With no type having a file of its own, all nine fall back to this one.
        QVERIFY(writeFile(resFile("EV-Certificat-.png"), "general"));
        uploadResources();
        const ordered_json posts = m_standin->journalFor(kResPath);
        QCOMPARE(posts.size(), size_t(9));
        QString report = "ACTION RAPPORT\n\n";
        const QStringList types = m_w.settings.c_CertificatType.mid(1);
        for (int i = 0; i < 9; ++i) {
            const FileSent file = filePart(posts[size_t(i)]);
            QCOMPARE(file.fileName, QStringLiteral("EV-Certificat-.png"));
            QCOMPARE(file.field, "certificat" + types[i].toLower());
            report += "Certificat " + types[i] + " envoyé avec succes \n\n";
        }
        // The loop derives its expectations from the settings list; this fixed text makes sure the
        // list starts with the type it should and that lower case is really applied.
        QCOMPARE(filePart(posts[0]).field, QStringLiteral("certificatparticipation"));
        checkOneBox(m_w.settings.TitleWindow, report);
    }

    // A refused item adds no line and the run goes on; a failure stops it
    // with its text after the lines already earned.
    void resourcesRefusalsAndFailures_data()
    {
        // An empty object means the service's own answer. Items go out as header, second header,
        // footer, event QR code, so the position in the list picks the item that goes wrong.
        QTest::addColumn<QByteArray>("scripts"); // paths added here
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("report");
        const QString h1 = "Badge Header envoyé avec succes \n\n";
        const QString h2 = "Badge Header2 envoyé avec succes \n\n";
        const QString f1 = "Badge Footer envoyé avec succes \n\n";
        const QString qr = "Event Qrcode envoyé avec succes \n\n";
        // All four posts go out, and the report has the lines of the first, third and fourth: the
        // refusal leaves no trace in it.
        QTest::newRow("second header refused")
            << QByteArray(R"([{}, {"status": 403, "body": {"action": false}}])") << 4
            << "ACTION RAPPORT\n\n" + h1 + f1 + qr;
        QTest::newRow("third post times out")
            << QByteArray(R"([{}, {}, {"delay_ms": 3500}])") << 3
            << "ACTION RAPPORT\n\n" + h1 + h2 + "Read timed out: no data for 1000 milliseconds\n";
        // Same limit as for the QR upload: data arrives often enough not to count as silence, but
        // the whole answer takes longer than 4000 ms.
        QTest::newRow("answer trickling in on the third")
            << QByteArray(R"([{}, {}, {"status": 200, "body": "                    ", "slow_body_ms": 300}])")
            << 3
            << "ACTION RAPPORT\n\n" + h1 + h2 +
                   "Read timed out: no whole answer within 4000 milliseconds of sending the body\n";
        QTest::newRow("first answer not JSON")
            << QByteArray(R"([{"status": 502, "body": "Bad gateway", "content_type": "text/plain"}])") << 1
            << "ACTION RAPPORT\n\n" + net::parseJsonObject("Bad gateway").error + "\n";
        // An empty report tells the test to build its expectation from the failure the run
        // returns, because this text comes from the network client.
        QTest::newRow("connection dropped on the second")
            << QByteArray(R"([{}, {"close": true}])") << 2 << QString(); // text from the client
    }
    void resourcesRefusalsAndFailures()
    {
        QFETCH(QByteArray, scripts);
        QFETCH(int, posts);
        QFETCH(QString, report);
        // Each file holds its own name as content, so the final check can show that it was neither
        // deleted nor changed, whatever the outcome.
        for (const char *name :
             {"EV-badgeheader.png", "EV-badgeheader2.png", "EV-badgefooter.png", "EV-eventqrcode.png"})
            QVERIFY(writeFile(resFile(name), name));
        ordered_json list = ordered_json::parse(scripts.toStdString());
        for (auto &s : list)
            s["path"] = kResPath.toStdString();
        m_standin->script(list);

        const badge::UploadRun run = uploadResources();
        QCOMPARE(int(m_standin->journalFor(kResPath).size()), posts);
        // Only the exact wording is left open in this case: a failure must be given, and the box
        // must show it after the one line already earned.
        if (report.isEmpty()) {
            QVERIFY(!run.failure.isEmpty());
            report = "ACTION RAPPORT\n\nBadge Header envoyé avec succes \n\n" + run.failure + "\n";
        }
        checkOneBox(m_w.settings.TitleWindow, report);
        for (const char *name :
             {"EV-badgeheader.png", "EV-badgeheader2.png", "EV-badgefooter.png", "EV-eventqrcode.png"})
            QCOMPARE(readFile(resFile(name)), QByteArray(name));
    }

    // The screen's flag stops either upload at the file under way: the run
    // ends with that failure, the cursor back, the file still there.
    void cancelStopsTheRun_data()
    {
        QTest::addColumn<bool>("resources");
        QTest::newRow("QR images") << false;
        QTest::newRow("resources") << true;
    }
    void cancelStopsTheRun()
    {
        QFETCH(bool, resources);
        const QString path = resources ? kResPath : kQrPath;
        QVERIFY(writeFile(resFile("EV-badgeheader.png"), "header"));
        const QStringList qr = threeQrFiles();
        QVERIFY(!qr.isEmpty());
        // A hundred bytes at 300 ms each give a 30 s answer, which leaves ample time to raise the
        // flag in the middle of a transfer.
        m_standin->script(ordered_json{{"path", path.toStdString()},
                                       {"status", 200},
                                       {"body", std::string(100, ' ')},
                                       {"slow_body_ms", 300}});
        auto flag = net::CancelFlag::make();
        // Waits until the request shows in the journal, so the flag is raised during a transfer
        // and not before it. After at most 500 rounds of 20 ms, about 10 s, it raises the flag
        // anyway, so the run does not wait for the full answer.
        std::thread raise([&] {
            for (int i = 0; i < 500 && m_standin->journalFor(path).empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            flag->cancel();
        });
        // Raised so that no time-out can end the run before the flag does: at 1 s, the limit on
        // the whole answer would stop this transfer after 4 s with another failure text.
        m_w.timeout = 30;
        QElapsedTimer clock;
        clock.start();
        const badge::UploadRun run =
            resources ? badge::f_actionUploadEventRessourcesBadge(m_w, kAdmin, resourceFiles(), m_prompter,
                                                                  nullptr, flag)
                      : badge::f_upload_qrcode(m_w, kAdmin, m_prompter, nullptr, flag);
        // The window is shared, and the other tests' time-out texts count on 1 s.
        m_w.timeout = 1;
        // Joined before the first check: a failing check returns from the function, and destroying
        // a thread that is still joinable ends the whole process.
        raise.join();
        // The answer would take 30 s.
        QVERIFY2(clock.elapsed() < testsupport::kStopWithinMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run.failure, QStringLiteral("transfer stopped by the caller"));
        // The file under way counts as sent although no answer to it was read; the ones after it
        // were never started.
        QCOMPARE(run.sent, 1);
        QCOMPARE(m_prompter.cursorUp, QList<bool>{false});
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        // Holds for both rows: a stopped QR upload must not delete the file it was sending, and
        // the resource upload has no business in this folder.
        for (const QString &file : qr)
            QVERIFY(QFileInfo::exists(file));
    }

    void resourcesNothingOrNoConnection()
    {
        // An empty folder: only the probe, and the bare report.
        uploadResources();
        // Unlike the QR upload, an empty folder is no reason to refuse here: the connection is
        // probed first and the heading is shown without any line below it.
        checkOneBox(m_w.settings.TitleWindow, QStringLiteral("ACTION RAPPORT\n\n"));
        QCOMPARE(m_standin->journalFor(kResPath).size(), size_t(0));
        QCOMPARE(m_standin->journalFor("/").size(), size_t(1));

        // No connection: the refusal under the window name, nothing sent.
        m_prompter.clear();
        m_prompter.cursorUp.clear();
        QVERIFY(writeFile(resFile("EV-badgeheader.png"), "x"));
        // The file written just before would be sent if the connection check passed, so the empty
        // journal is down to the failed probe.
        useProbe(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        uploadResources();
        checkOneBox(m_w.settings.c_WindowName, kNoConnection);
        QCOMPARE(m_standin->journalFor(kResPath).size(), size_t(0));
    }
};

// Creates the application object before the test object, which the checks on the override cursor
// rely on, and then runs the slots in the order they are declared.
QTEST_MAIN(tst_badge_uploads)
#include "tst_badge_uploads.moc"
