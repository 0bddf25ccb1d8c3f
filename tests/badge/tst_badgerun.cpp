// Print runs against the stand-in: sheets, numbering, joining in lots of 25,
// downloads, pictures and their faults. PDF files are checked with qpdf and
// poppler. The print action around the run (messages, cursor, progress and
// cancel) is tst_badge_print_action.
#include "../pdf/PdfProbe.h"
#include "common/BadgeFixture.h"
#include "common/QrDecode.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/net/CancelFlag.h"
#include "screens/BADGE_M/BadgePrintRun.h"
#include "screens/BADGE_M/BadgeSelection.h"
#include "screens/BADGE_M/BadgeSheetLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

using namespace badge;

namespace
{

// Page `page` (1-based) rendered by poppler at the sheets' 100 pixels per inch.
QImage rendered(const QString &pdf, int page, const QString &dir)
{
    const QString prefix = QDir(dir).filePath(QStringLiteral("page%1").arg(page));
    QProcess p;
    p.start("pdftoppm", {"-r", "100", "-png", "-singlefile", "-f", QString::number(page), "-l",
                         QString::number(page), pdf, prefix});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(prefix + ".png");
}

QStringList pdfs(const QString &folder)
{
    return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestBadgeRun : public QObject
{
    Q_OBJECT

private slots:
    void oneRow();
    void elevenRowsAfterEarlierFiles();
    void sameRowTwice();
    void twentySixSheets();
    void downloadsWithoutHeaders();
    void localEventImageWhenTheAddressFails();
    void noNetwork();
    void pictureFaults_data();
    void pictureFaults();
    void stoppedRunLeavesTheQueuedDownloads();
    void cancelledRunKeepsOnlyItsLots_data();
    void cancelledRunKeepsOnlyItsLots();
    void stopEndsThePicturesUnderWay();
    void failedJoinKeepsTheSheets();
    void inputsFromWindow();
    void sheetsReadBack_data();
    void sheetsReadBack();
    void sheetsOnAStockAreTheSameSheets_data();
    void sheetsOnAStockAreTheSameSheets();
};

void TestBadgeRun::oneRow()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 1;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    QVERIFY(!QFileInfo::exists(fx.badgeFolder()));
    const RunResult r = runPrint(fx.inputs());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.message, QString::fromUtf8(text::printed));
    QCOMPARE(QDir::cleanPath(r.folder), QDir::cleanPath(fx.badgeFolder())); // made with its parents
    QCOMPARE(pdfs(fx.badgeFolder()), (QStringList{" badge-recto-1.pdf", " badge-verso-1.pdf"}));
    const QString recto = QDir(fx.badgeFolder()).filePath(" badge-recto-1.pdf");
    const QString verso = QDir(fx.badgeFolder()).filePath(" badge-verso-1.pdf");
    QCOMPARE(probe::pages(recto), 1);
    QCOMPARE(probe::pages(verso), 1);

    // One page of 1654 x 2340 pixels at 100 per inch; the badge at (108, 36)
    // on the front, behind it at (883, 36) on the back.
    QTemporaryDir dir;
    const QImage front = rendered(recto, 1, dir.path());
    const QImage back = rendered(verso, 1, dir.path());
    // (poppler rounds the page's size in points up to whole pixels)
    for (const QImage &page : {front, back})
        QVERIFY2(qAbs(page.width() - 1654) <= 1 && qAbs(page.height() - 2340) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
    // The photo of the participant (its colour is not the template's) and
    // the back's QR image (black and white) in their places.
    const QColor photo(front.pixel(108 + 120, 36 + 190));
    QVERIFY(!near(photo, Qt::white, 20));
    QVERIFY(near(QColor(back.pixel(883 + 30 + 20, 36 + 165 + 20)), Qt::black, 60)); // finder corner
    // The other slots keep the bare template.
    QVERIFY(near(QColor(front.pixel(883 + 120, 36 + 300)), QColor(252, 252, 252), 12));
    QVERIFY(near(QColor(back.pixel(108 + 50, 36 + 300)), QColor(252, 252, 252), 12));
}

void TestBadgeRun::elevenRowsAfterEarlierFiles()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 11;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    QDir().mkpath(fx.badgeFolder());
    const QDir folder(fx.badgeFolder());
    for (const char *name : {" badge-r-1.pdf", " badge-recto-1.pdf", " badge-v-1.pdf"}) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier run");
    }
    const RunResult r = runPrint(fx.inputs());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.stats.frontSheets, 2);
    QCOMPARE(r.frontFiles, QStringList{folder.filePath(" badge-recto-2.pdf")});
    QCOMPARE(r.backFiles, QStringList{folder.filePath(" badge-verso-1.pdf")});
    QCOMPARE(pdfs(folder.path()), (QStringList{" badge-r-1.pdf", " badge-recto-1.pdf", " badge-recto-2.pdf",
                                               " badge-v-1.pdf", " badge-verso-1.pdf"}));
    // Earlier files are neither joined nor removed nor changed.
    for (const char *name : {" badge-r-1.pdf", " badge-recto-1.pdf", " badge-v-1.pdf"}) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier run"));
    }
    QCOMPARE(probe::pages(folder.filePath(" badge-recto-2.pdf")), 2);
    QCOMPARE(probe::pages(folder.filePath(" badge-verso-1.pdf")), 2);

    // The eleventh badge alone on the second sheet, at (108, 36) on the front
    // and at (883, 36) on the back.
    QTemporaryDir dir;
    const QImage front = rendered(folder.filePath(" badge-recto-2.pdf"), 2, dir.path());
    const QImage back = rendered(folder.filePath(" badge-verso-1.pdf"), 2, dir.path());
    QVERIFY(!near(QColor(front.pixel(108 + 120, 36 + 190)), Qt::white, 20));
    QVERIFY(near(QColor(front.pixel(108 + 120, 494 + 190)), QColor(252, 252, 252), 12));
    QVERIFY(near(QColor(back.pixel(883 + 50, 36 + 185)), Qt::black, 60));
    QVERIFY(near(QColor(back.pixel(108 + 50, 36 + 185)), QColor(252, 252, 252), 12));
}

void TestBadgeRun::sameRowTwice()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 4;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.PrintTrancheList = {2, 2};
    const RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.stats.frontSheets, 1);
    QCOMPARE(probe::pages(r.frontFiles.value(0)), 1);
    // One download of that photo and one of that QR image serve both badges.
    const auto photos = fx.standin().journalFor("/ressources/useritem/EVT2025/photo-1003.jpg");
    QCOMPARE(int(photos.size()), 1);
}

void TestBadgeRun::twentySixSheets()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 0;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.freeBadge = true;
    in.freeText = QStringLiteral("Invité");
    for (int i = 0; i < 260; ++i)
        in.PrintTrancheList.push_back(i);
    const RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.stats.frontSheets, 26);
    QCOMPARE(r.stats.backSheets, 26);
    QCOMPARE(r.stats.downloads, 4); // the event images; free badges need no photo nor QR image
    QCOMPARE(pdfs(fx.badgeFolder()), (QStringList{" badge-recto-1.pdf", " badge-recto-2.pdf",
                                                  " badge-verso-1.pdf", " badge-verso-2.pdf"}));
    const QDir folder(fx.badgeFolder());
    QCOMPARE(probe::pages(folder.filePath(" badge-recto-1.pdf")), 25);
    QCOMPARE(probe::pages(folder.filePath(" badge-recto-2.pdf")), 1);
    QCOMPARE(probe::pages(folder.filePath(" badge-verso-1.pdf")), 25);
    QCOMPARE(probe::pages(folder.filePath(" badge-verso-2.pdf")), 1);
}

void TestBadgeRun::downloadsWithoutHeaders()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 12;
    o.eventImages = false; // no header: the event block and its logo
    o.qrEvery = 2;         // half the QR images missing: the default photo
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.table.setCell(0, "custphoto", "");         // no photo named: none asked for
    in.table.setCell(1, "phone", nullptr);        // drawn as empty text
    in.table.dropColumns({"email", "matricule"}); // removed columns too
    in.table.setCell(2, "custid", "0001003");     // the id's one form in the address
    const RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));

    const auto journal = fx.standin().journal();
    int logo = 0, photos = 0, qr = 0;
    for (const auto &call : journal) {
        const QString path = QString::fromStdString(call["path"].get<std::string>());
        for (const auto &h : call["headers"]) {
            const QString name = QString::fromStdString(h[0].get<std::string>()).toLower();
            QVERIFY2(name != "authorization" && name != "x-app-token", qPrintable(path));
        }
        logo += path == "/ressources/eventitem/EVT2025/EVT2025-logo.png";
        photos += path.startsWith("/ressources/useritem/");
        qr += path.startsWith("/ressources/qrimage/");
    }
    QCOMPARE(logo, 1);    // once per run, not once per badge
    QCOMPARE(photos, 11); // the row without a photo asks for none
    QCOMPARE(qr, 12);
    QCOMPARE(fx.standin().journalFor("/ressources/qrimage/EVT2025/EVT2025-Cust-1003.png").size(), size_t(1));
}

void TestBadgeRun::localEventImageWhenTheAddressFails()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 1;
    o.eventImages = false; // the service answers an error page for the header
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    QDir().mkpath(QFileInfo(in.imageSources.header.localPath).absolutePath());
    QImage header(500, 120, QImage::Format_RGB32);
    header.fill(QColor(0, 200, 0));
    QVERIFY(header.save(in.imageSources.header.localPath, "PNG"));
    const RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));
    QTemporaryDir dir;
    const QImage front = rendered(r.frontFiles.value(0), 1, dir.path());
    QVERIFY(near(QColor(front.pixel(108 + 330, 36 + 80)), QColor(0, 200, 0), 30));
    QCOMPARE(fx.standin().journalFor("/ressources/eventitem/EVT2025/EVT2025-logo.png").size(), size_t(0));
}

void TestBadgeRun::noNetwork()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 3;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    fx.standin().stop(); // every download is refused
    const RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(probe::pages(r.frontFiles.value(0)), 1);
    QCOMPARE(probe::pages(r.backFiles.value(0)), 1);
}

// The participant's photo and QR image under scripted faults: the run ends
// in bounded time and draws the default picture in their places, as for a
// missing file.
void TestBadgeRun::pictureFaults_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("time-out") << QByteArray(R"({"delay_ms": 2500})");
    QTest::newRow("connection closed") << QByteArray(R"({"close": true})");
    QTest::newRow("html page, status 200")
        << QByteArray(R"({"status": 200, "body": "<html>Maintenance</html>", "content_type": "text/html"})");
    QTest::newRow("html page, status 404")
        << QByteArray(R"({"status": 404, "body": "<html>Introuvable</html>", "content_type": "text/html"})");
    QTest::newRow("picture cut after N bytes") << QByteArray(R"({"cut_after": 600})");
    // A byte every 100 ms: stopped at four times the time-out.
    QTest::newRow("slow body") << QByteArray(R"({"slow_body_ms": 100})");
}

void TestBadgeRun::pictureFaults()
{
    QFETCH(QByteArray, script);
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 1;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.timeout = 1;
    const QString photo = "/ressources/useritem/EVT2025/photo-1001.jpg";
    const QString qr = "/ressources/qrimage/EVT2025/EVT2025-Cust-1001.png";
    QTemporaryDir dir;

    // The pictures drawn when both files are missing.
    for (const QString &path : {photo, qr})
        fx.standin().script({{"path", path.toStdString()}, {"status", 404}, {"body", ""}});
    RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));
    const QImage missingFront = rendered(r.frontFiles.value(0), 1, dir.path());
    const QImage missingBack = rendered(r.backFiles.value(0), 1, dir.path());
    QVERIFY(!missingFront.isNull() && !missingBack.isNull());
    QDir(fx.badgeFolder()).removeRecursively();
    fx.standin().clearJournal();

    for (const QString &path : {photo, qr}) {
        nlohmann::ordered_json s = nlohmann::ordered_json::parse(script.constData());
        s["path"] = path.toStdString();
        fx.standin().script(s);
    }
    QElapsedTimer timer;
    timer.start();
    r = runPrint(in);
    const qint64 spent = timer.elapsed();
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY2(spent < testsupport::endedBy(4 * 1000), qPrintable(QString::number(spent)));
    QCOMPARE(int(fx.standin().journalFor(photo).size()), 1);
    const QImage front = rendered(r.frontFiles.value(0), 1, dir.path());
    const QImage back = rendered(r.backFiles.value(0), 1, dir.path());
    for (const QPoint &at :
         {QPoint(108 + 120, 36 + 190), QPoint(108 + 60, 36 + 120), QPoint(108 + 180, 36 + 250)})
        QVERIFY(near(QColor(front.pixel(at)), QColor(missingFront.pixel(at)), 12));
    for (const QPoint &at : {QPoint(883 + 50, 36 + 185), QPoint(883 + 30 + 20, 36 + 165 + 20)})
        QVERIFY(near(QColor(back.pixel(at)), QColor(missingBack.pixel(at)), 12));
}

// A run stopped after its first sheet does not wait for the pictures that
// no sheet will need: with every QR image 3 s slow, fetched four at a time,
// they would hold it 30 s. It waits for those in flight only: the queue is
// left, and the run ends long before the queue's time.
void TestBadgeRun::stoppedRunLeavesTheQueuedDownloads()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 40;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    for (int custid = 1001; custid <= 1040; ++custid)
        fx.standin().script(
            {{"path",
              QStringLiteral("/ressources/qrimage/EVT2025/EVT2025-Cust-%1.png").arg(custid).toStdString()},
             {"delay_ms", 3000}});
    auto flag = std::make_shared<net::CancelFlag>();
    in.cancel = flag;
    in.drawThreads = 2; // the backs, which wait for their QR images, not begun when it stops
    in.progress = [flag](int done, int) {
        if (done >= 1)
            flag->cancel();
    };
    QElapsedTimer timer;
    timer.start();
    const RunResult r = runPrint(in);
    const qint64 spent = timer.elapsed();
    QVERIFY2(r.cancelled, qPrintable(r.message));
    QVERIFY2(spent < 10 * 3000, qPrintable(QString::number(spent)));
    int qr = 0;
    for (const auto &call : fx.standin().journal())
        qr += QString::fromStdString(call["path"].get<std::string>()).startsWith("/ressources/qrimage/");
    QVERIFY2(qr < 40, qPrintable(QString::number(qr)));
}

void TestBadgeRun::cancelledRunKeepsOnlyItsLots_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("badges");
    QTest::addColumn<QString>("lot");     // the lot whose joining lets the run be stopped
    QTest::addColumn<int>("afterSheets"); // ... once this many sheets are saved
    QTest::newRow("ten per page, during the fronts") << 10 << 600 << " badge-recto-1.pdf" << 28;
    QTest::newRow("four per page, during the fronts") << 4 << 120 << " badge-recto-1.pdf" << 27;
    QTest::newRow("ten per page, during the backs") << 10 << 600 << " badge-verso-1.pdf" << 60 + 28;
}

// A run stopped once a lot is joined and some sheets beyond it are saved:
// the folder keeps the joined lots, which the message names, and the sheets
// of earlier runs; the sheets of this run that no lot holds are gone.
void TestBadgeRun::cancelledRunKeepsOnlyItsLots()
{
    QFETCH(int, perPage);
    QFETCH(int, badges);
    QFETCH(QString, lot);
    QFETCH(int, afterSheets);
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 0;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    QVERIFY(QDir().mkpath(fx.badgeFolder()));
    const QDir folder(fx.badgeFolder());
    const QStringList earlier{" badge-r-1.pdf", " badge-v-1.pdf"};
    for (const QString &name : earlier) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier run's sheet");
    }
    RunInputs in = fx.inputs();
    in.freeBadge = true;
    in.freeText = QStringLiteral("Invité");
    in.nbreParPage = perPage;
    for (int i = 0; i < badges; ++i)
        in.PrintTrancheList.push_back(i);
    in.drawThreads = 2;
    auto flag = std::make_shared<net::CancelFlag>();
    in.cancel = flag;
    const QString lotPath = folder.filePath(lot);
    // The sheets are saved in order, a few at a time: once this many are, the
    // lot's are, and its joining comes (waited for here, against a hang).
    in.progress = [flag, lotPath, afterSheets](int done, int) {
        if (done < afterSheets)
            return;
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(lotPath) && waited.elapsed() < 60000)
            QThread::msleep(5);
        flag->cancel();
    };
    const RunResult r = runPrint(in);
    QVERIFY2(r.cancelled && !r.ok, qPrintable(r.message));

    const QStringList lots = r.frontFiles + r.backFiles;
    QVERIFY(!lots.isEmpty());
    QStringList lotNames;
    for (const QString &path : lots) {
        lotNames << QFileInfo(path).fileName();
        QVERIFY2(probe::pages(path) >= 1, qPrintable(path));
    }
    QStringList expected = earlier + lotNames;
    expected.sort();
    QCOMPARE(pdfs(folder.path()), expected);
    for (const QString &name : earlier) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an earlier run's sheet"));
    }
    QCOMPARE(r.message, QStringLiteral("Impression annulée\n") + QDir::toNativeSeparators(r.folder) +
                            QStringLiteral("\n\nFichiers assemblés :\n") + lotNames.join('\n'));
}

// A stop request ends the photo and QR image downloads under way: the run
// does not wait for pictures that trickle in (a minute at these settings).
void TestBadgeRun::stopEndsThePicturesUnderWay()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 1;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.timeout = 15;
    for (const char *path :
         {"/ressources/useritem/EVT2025/photo-1001.jpg", "/ressources/qrimage/EVT2025/EVT2025-Cust-1001.png"})
        fx.standin().script(
            {{"path", path}, {"status", 200}, {"body", std::string(400, 'x')}, {"slow_body_ms", 150}});
    auto flag = std::make_shared<net::CancelFlag>();
    in.cancel = flag;
    std::thread raise = testsupport::raiseAfter(flag, 500);
    QElapsedTimer timer;
    timer.start();
    const RunResult r = runPrint(in);
    const qint64 spent = timer.elapsed();
    raise.join();
    QVERIFY2(r.cancelled, qPrintable(r.message));
    qInfo("stopped after %lld ms", spent);
    QVERIFY2(spent < testsupport::kStopWithinMs, qPrintable(QString::number(spent)));
}

void TestBadgeRun::failedJoinKeepsTheSheets()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QStringList sheets;
    for (int i = 1; i <= 3; ++i) {
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QString path = folder.filePath(QStringLiteral(" badge-r-%1.pdf").arg(i));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(i == 2 ? "damaged" : "%PDF-1.4 damaged too");
        sheets << path;
    }
    QStringList joined;
    const QString error = joinSheets(sheets, folder.path(), frontJoinedStem, &joined);
    QVERIFY2(testsupport::neutral(error), qPrintable(error)); // the screen says sorry
    QVERIFY2(error.contains("Fichier PDF endommagé"), qPrintable(error));
    QVERIFY(joined.isEmpty());
    QCOMPARE(pdfs(folder.path()), (QStringList{" badge-r-1.pdf", " badge-r-2.pdf", " badge-r-3.pdf"}));
}

void TestBadgeRun::inputsFromWindow()
{
    BadgeFixture fx;
    ZyvWindowBase w;
    w.settings = fx.inputs().settings;
    w.EVENTDATA = fx.event();
    RunInputs in;
    QString error;
    QVERIFY2(runInputsFromWindow(w, &in, &error), qPrintable(error));
    QVERIFY(
        in.imageSources.header2.address.endsWith("/ressources/eventitem/EVT2025/EVT2025-badgeheader2.png"));
    QCOMPARE(QDir::fromNativeSeparators(in.imageSources.footer.localPath),
             QDir(fx.root()).filePath("Desktop/ZYV-File/EVT2025/RESSOURCES/EVT2025-badgefooter.png"));
    QVERIFY(in.photoDefault.endsWith(QDir::toNativeSeparators("ressources/images/PhotoID.png")));

    // An event code that cannot name a folder is refused.
    w.EVENTDATA["event"] = "../EVT";
    QVERIFY(!runInputsFromWindow(w, &in, &error));
    QVERIFY2(testsupport::neutral(error), qPrintable(error));
}

void TestBadgeRun::sheetsReadBack_data()
{
    QTest::addColumn<int>("perPage");
    QTest::newRow("ten per page") << 10;
    QTest::newRow("four per page") << 4;
}

// The sheets as a reader sees them: files qpdf finds sound, every
// participant's QR code read back by zbar from the backs.
void TestBadgeRun::sheetsReadBack()
{
    QFETCH(int, perPage);
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = perPage + 1; // a full sheet and one more
    o.readableQr = true;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.nbreParPage = perPage; // every row, as the fixture gives them
    const RunResult r = runPrint(in);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.backFiles.size(), 1);
    for (const QString &file : r.frontFiles + r.backFiles) {
        QProcess check;
        check.start("qpdf", {"--check", file});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, qPrintable(check.readAllStandardOutput()));
        QCOMPARE(probe::pages(file), 2);
    }
    QTemporaryDir dir;
    QSet<QByteArray> read;
    for (int page = 1; page <= 2; ++page)
        for (const QByteArray &code : testsupport::decodeQr(rendered(r.backFiles.first(), page, dir.path())))
            read.insert(code);
    QSet<QByteArray> expected;
    for (const auto &p : fx.participants())
        expected.insert(QByteArray(BadgeFixture::kEvent) + '-' + QByteArray::number(p["custid"].get<int>()));
    QCOMPARE(read, expected);
}

void TestBadgeRun::sheetsOnAStockAreTheSameSheets_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<bool>("free");
    QTest::newRow("ten per page") << 10 << false;
    QTest::newRow("four per page") << 4 << false;
    QTest::newRow("free badges, four per page") << 4 << true;
}

// Full sheets take the rows they share with every other from a stock
// encoded once; their pictures, as poppler takes them out of the joined
// files, are those of the same run with every sheet encoded whole, pixel
// for pixel (the last sheet, not full, is drawn whole in both).
void TestBadgeRun::sheetsOnAStockAreTheSameSheets()
{
    QFETCH(int, perPage);
    QFETCH(bool, free);
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 4 * perPage + 1;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.nbreParPage = perPage;
    in.freeBadge = free;
    in.freeText = QStringLiteral("Invité\nVIP");
    // One thread: each stock is made before the sheets of its side that the
    // pool draws (those the waiting thread takes up itself may come first).
    in.drawThreads = 1;
    const RunResult stocked = runPrint(in);
    QVERIFY2(stocked.ok, qPrintable(stocked.message));
    QVERIFY2(stocked.stats.sheetsOnStock > 0 && stocked.stats.sheetsOnStock <= 8,
             qPrintable(QString::number(stocked.stats.sheetsOnStock)));
    in.sheetStock = false;
    const RunResult whole = runPrint(in);
    QVERIFY2(whole.ok, qPrintable(whole.message));
    QCOMPARE(whole.stats.sheetsOnStock, 0);

    const QStringList mine = stocked.frontFiles + stocked.backFiles,
                      theirs = whole.frontFiles + whole.backFiles;
    QCOMPARE(mine.size(), 2);
    QCOMPARE(theirs.size(), 2);
    QTemporaryDir dir;
    for (int f = 0; f < mine.size(); ++f) {
        auto pictures = [&](const QString &pdf, const QString &stem) {
            QProcess images;
            images.start("pdfimages", {"-j", pdf, dir.filePath(stem)});
            images.waitForFinished(60000);
            return QDir(dir.path()).entryList({stem + "-*.jpg"}, QDir::Files, QDir::Name);
        };
        const QStringList a = pictures(mine[f], QStringLiteral("a%1").arg(f));
        const QStringList b = pictures(theirs[f], QStringLiteral("b%1").arg(f));
        QCOMPARE(a.size(), 5);
        QCOMPARE(b.size(), 5);
        for (int k = 0; k < a.size(); ++k) {
            const QImage x(dir.filePath(a[k])), y(dir.filePath(b[k]));
            QVERIFY(!x.isNull());
            QVERIFY2(x == y, qPrintable(QStringLiteral("%1, sheet %2 differs").arg(mine[f]).arg(k + 1)));
        }
    }
}

QTEST_MAIN(TestBadgeRun)
#include "tst_badgerun.moc"
