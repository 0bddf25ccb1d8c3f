// Whole attestation pages over the stand-in: the template stretched, the QR
// code read back with zbar (from the page and from a pdftoppm render of its
// PDF) and checked at the service's check address, the event QR image and
// its fallbacks, the signatory block with its e-signatures, one download per
// image per run, and the checks made before the first page.
//
// With ATTESTATION_SHOTS set to a folder, the rendered pages are kept there.
#include "common/QrDecode.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/ItemAttestation/AttestationPage.h"
#include "modules/ItemAttestation/PageLayout.h"
#include "modules/imaging/ImageFiles.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::neutral;

using namespace attestation;

namespace
{

// The template is filled with this one colour, so a pixel that is not cream shows that something
// was drawn there.
const QColor kCream(250, 244, 225);
const int kBorder = 150, kQrY = 60, kYUp = 500, kYDown = 1470;
const QString kEvent = QStringLiteral("ATT");

bool isDark(QRgb p)
{
    return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90;
}
// The stand-in's e-signature ink, dark blue.
bool isInk(QRgb p)
{
    // Blue has to exceed red by more than 50. Black text has equal channels, and its soft edges on
    // the cream template have more red than blue, so text is not counted as ink.
    return qBlue(p) > 80 && qBlue(p) - qRed(p) > 50 && qRed(p) < 120;
}
// Cream fails this test through its green of 244 and blue of 225, which keeps the code's white
// margin apart from the template.
bool isWhite(QRgb p)
{
    return qRed(p) > 248 && qGreen(p) > 248 && qBlue(p) > 248;
}
bool isCream(QRgb p)
{
    return qAbs(qRed(p) - kCream.red()) < 4 && qAbs(qGreen(p) - kCream.green()) < 4 &&
           qAbs(qBlue(p) - kCream.blue()) < 4 && qAlpha(p) == 255;
}

// Bounding box of the pixels of `area` that match.
template <typename Pred> QRect extent(const QImage &image, const QRect &area, Pred pred)
{
    QRect box;
    // Clipping to the image keeps pixel() within its range. When nothing matches, the box stays
    // null and isValid() is false, which the tests read as "nothing drawn here".
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (pred(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Waits up to two minutes and returns the standard output alone. A program that crashed is
// reported through code as -1, apart from its ordinary exit codes.
QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The key indices first, second, ...: each call takes the next.
KeySource sequenceKey(int start)
{
    // The counter is shared, so copies of the returned function go on with the same sequence
    // instead of starting again. The remainder keeps each index below bound.
    auto next = std::make_shared<int>(start);
    return [next](int bound) { return (*next)++ % bound; };
}

} // namespace

// Most tests follow one path: setup() describes the page, person() the participant, draw() makes
// the image, and the test measures coloured areas with extent() or reads the code back. The images
// come from a service process that is started once in initTestCase() and shared by the tests, as
// is the folder of local fallback images, so a test that adds a file there removes it again.
class TestAttestationPage : public QObject
{
    Q_OBJECT

    QTemporaryDir data, local;
    // Has to be declared after data, whose path it takes: members are initialised in order of
    // declaration.
    StandinProcess standin{StandinProcess::Options{data.path(), {}, {}, false}};
    QString shots;

    QString item(const QString &name) const
    {
        return standin.url("/ressources/eventitem/" + kEvent + "/" + name);
    }

    // Builds a valid setup that tests then alter. The titles and names hold three entries, so
    // signatories may be 3 at most. All three e-signature pairs are filled in whatever the count,
    // each with a local path and a service address; no local file is created here, so images come
    // from the service unless a test writes one.
    PageSetup setup(int signatories, int border = kBorder) const
    {
        PageSetup s;
        s.texts = {"Attestation de participation", "a participé à l'atelier régional sur", "organisé à Dakar",
                   "Dakar, le 3 mars 2026"};
        s.nlines = {3, 3, 3};
        s.geometry = {kYUp, kYDown, border, kQrY, 0};
        const char *titles[] = {"Le Président", "La Secrétaire", "Le Rapporteur"};
        const char *names[] = {"Jean DUPONT", "Awa DIOP", "Moussa SALL"};
        for (int k = 1; k <= signatories; ++k)
            s.signatories.push_back(
                {k, titles[k - 1], names[k - 1], {"Université Cheikh Anta Diop", "Dakar"}, true});
        // Half the page's width, so the template has to be stretched to reach 2400 x 1697.
        QImage tpl(1200, 849, QImage::Format_RGB32);
        tpl.fill(kCream);
        s.templateImage = tpl;
        s.eventQr = {local.filePath(kEvent + "-eventqrcode.png"), item(kEvent + "-eventqrcode.png")};
        for (int k = 1; k <= 3; ++k)
            s.eSignePath[size_t(k - 1)] = {
                local.filePath(QString("%1-esigne-Participation%2.png").arg(kEvent).arg(k)),
                item(QString("%1-esigne-Participation%2.png").arg(kEvent).arg(k))};
        // The event number 57 and its name have to match events.json in initTestCase(), and
        // verifyCheck() expects the same number back.
        s.event = Json{{"eventid", 57}, {"event", kEvent.toStdString()}};
        s.checkAddressBase = checkAddressBase(standin.url("/php-rest-api/api/"));
        return s;
    }

    Person person(const QString &custid) const
    {
        return {"NDIAYE Fatou", "Participant", "Sénégal, Ministère de la Santé", custid};
    }

    // A failure is printed as a warning and not as a test failure, so a test notices it through
    // its own checks, such as image.isNull(). The caller owns images, which lets several pages
    // share one set of downloads.
    AttestationPage draw(const PageSetup &s, const Person &p, RunImages &images, const KeySource &key)
    {
        AttestationPage page;
        QString error;
        if (!drawAttestationPage(s, p, images, key, &page, &error))
            qWarning("%s", qPrintable(error));
        return page;
    }
    // Uses a new RunImages for the page, so nothing fetched for an earlier page is reused. Tests
    // that count downloads pass their own object instead.
    AttestationPage draw(const PageSetup &s, const Person &p)
    {
        RunImages images(5);
        return draw(s, p, images, systemKeySource());
    }

    // The page through the page writer and pdftoppm, as a viewer shows it.
    QImage rendered(const QImage &page, const QString &name)
    {
        // The PDF is written at 100 pixels per inch and rendered at the same resolution, so
        // positions in the result can be compared with page positions directly. With -singlefile
        // the picture is named stem.png, without a page number, and that name is read back below.
        const QString pdf = local.filePath(name + ".pdf");
        QString error;
        if (!imaging::savePagePdf(page, pdf, 100, &error))
            qFatal("%s", qPrintable(error));
        const QString stem = (shots.isEmpty() ? local.path() : shots) + "/" + name;
        int code = 0;
        run("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, stem}, &code);
        return QImage(stem + ".png");
    }

    // The check address answered by the stand-in, fetched by curl.
    nlohmann::json check(const QByteArray &address)
    {
        const QString body = run("curl", {"-s", "--max-time", "10", QString::fromLatin1(address)});
        // With exceptions switched off, a body that is not JSON gives a discarded value. It is not
        // an object, so the callers' is_object() check fails cleanly.
        return nlohmann::json::parse(body.toStdString(), nullptr, false);
    }

    // Asks the service to decode the address and compares both ids. is_object() is tested before a
    // field is read, as value() throws on other types. A failed check returns from this helper
    // alone: the test is marked failed, but its caller carries on.
    void verifyCheck(const QByteArray &address, const QString &custid)
    {
        QVERIFY2(address.startsWith((standin.baseUrl() + "?data=").toLatin1()), address.constData());
        const nlohmann::json answer = check(address);
        QVERIFY2(answer.is_object() && answer.value("action", false), address.constData());
        QCOMPARE(QString::fromStdString(answer["eventid"]), QString("57"));
        QCOMPARE(QString::fromStdString(answer["custid"]), custid);
    }

    // The QR code of a page, read by zbar from the area where it stands.
    QByteArray pageCode(const QImage &page, int border = kBorder)
    {
        // The code takes 240 pixels from border + 5, so the 320-pixel cut leaves at least 35
        // pixels around it. No code, or more than one, gives an empty result.
        const QList<QByteArray> codes = testsupport::decodeQr(page.copy(border - 40, kQrY - 40, 320, 320));
        return codes.size() == 1 ? codes[0] : QByteArray();
    }

private slots:
    // Runs before the first test, and its failure skips them all. The list of events is written
    // before the service starts. ATT-absent.png, which later tests ask for, is not among the
    // listed files, so that its download fails.
    void initTestCase()
    {
        shots = qEnvironmentVariable("ATTESTATION_SHOTS");
        const Json events = {{"events", {{{"eventid", 57}, {"event", "ATT"}, {"eventname", "Forum"}}}},
                             {"eventitems",
                              {{"ATT",
                                {"ATT-eventqrcode.png", "ATT-esigne-Participation1.png",
                                 "ATT-esigne-Participation2.png", "ATT-esigne-Participation3.png"}}}}};
        QVERIFY(
            testsupport::writeFile(data.filePath("events.json"), QByteArray::fromStdString(events.dump())));
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }

    void qrCodeReadFromThePdfGivesTheIds()
    {
        const PageSetup s = setup(2);
        const AttestationPage page = draw(s, person("1203"));
        QVERIFY(page.attestationQr);
        QCOMPARE(page.cipherText.size(), 23);
        QCOMPARE(page.image.size(), QSize(2400, 1697));
        QCOMPARE(page.image.format(), QImage::Format_ARGB32);

        const QImage shown = rendered(page.image, "attestation-2-signataires");
        // 16.97 inches at 100 pixels per inch: pdftoppm rounds up.
        QCOMPARE(shown.width(), 2400);
        QVERIFY(shown.height() == 1697 || shown.height() == 1698);
        QByteArray address;
        QString error;
        // Reads the picture that rendered() left on disk, so folder and name have to follow the
        // same rule as there.
        QVERIFY2(testsupport::decodeQrFile((shots.isEmpty() ? local.path() : shots) +
                                               "/attestation-2-signataires.png",
                                           &address, &error),
                 qPrintable(error));
        // The cipher text stands in the address as it is, without percent-encoding.
        QCOMPARE(QString::fromLatin1(address), standin.baseUrl() + "?data=" + page.cipherText);
        verifyCheck(address, "1203");

        // The code's corner at (border + 5, qrcode_y): white quiet zone, the
        // template just outside, the caption right under it.
        const int x = kBorder + 5;
        // Points on both sides of each edge fix the code's place: 3 pixels outside the corner is
        // template and 2 inside is white, while 237 is still white and 243 is template again,
        // which fits a side of 240.
        QVERIFY(isCream(shown.pixel(x - 3, kQrY + 5)));
        QVERIFY(isCream(shown.pixel(x + 5, kQrY - 3)));
        QVERIFY(isWhite(shown.pixel(x + 2, kQrY + 2)));
        QVERIFY(isWhite(shown.pixel(x + 237, kQrY + 237)));
        QVERIFY(isCream(shown.pixel(x + 243, kQrY + 120)));
        const QRect finder = extent(shown, QRect(x, kQrY, 240, 240), isDark);
        QVERIFY(finder.left() > x + 10 && finder.right() < x + 230);
        // The search starts 5 pixels left of the code and is wider than it, so a caption that is
        // shifted would still be found and then fail the checks below.
        const QRect caption = extent(shown, QRect(x - 5, kQrY + 240, 400, 40), isDark);
        QVERIFY(caption.isValid());
        QVERIFY(qAbs(caption.left() - x) <= 3);
        QVERIFY(caption.top() >= kQrY + 240 && caption.bottom() < kQrY + 240 + 28);
    }

    void everyAlphabetCharacterSurvivesTheRoundTrip()
    {
        // Twelve keys in sequence use every character of the alphabet as a
        // key character; then random keys from the system source. Each page
        // goes through its PDF and pdftoppm (the code's corner only).
        const PageSetup s = setup(1);
        RunImages images(5);
        QSet<QChar> seen;
        // The ids cover leading zeros, blanks at the ends, a single digit and forty digits. The
        // service returns " 42 " without its blanks, hence the trimmed() below, but "007" keeps
        // its zeros.
        const QStringList ids{"1203", "007", " 42 ", "9", QString(40, '7')};
        for (int i = 0; i < 20; ++i) {
            const KeySource key = i < 12 ? sequenceKey(6 * i) : systemKeySource();
            const QString id = ids[i % ids.size()];
            const AttestationPage page = draw(s, person(id), images, key);
            for (const QChar c : page.cipherText)
                seen.insert(c);
            const QString pdf = local.filePath("cle.pdf");
            QVERIFY(imaging::savePagePdf(page.image, pdf, 100));
            const QString png = local.filePath("cle");
            // Renders the area from (100, 0) to (500, 400) alone, which holds the code at 155 to
            // 395 across and 60 to 300 down. That saves rendering twenty whole pages.
            run("pdftoppm", {"-r", "100", "-x", "100", "-y", "0", "-W", "400", "-H", "400", "-png",
                             "-singlefile", pdf, png});
            QByteArray address;
            QString error;
            QVERIFY2(testsupport::decodeQrFile(png + ".png", &address, &error), qPrintable(page.cipherText));
            QCOMPARE(QString::fromLatin1(address), s.checkAddressBase + "?data=" + page.cipherText);
            verifyCheck(address, id.trimmed());
        }
        // Confirms that the keys did reach the whole alphabet; otherwise the round trip could pass
        // with some characters untried.
        for (const QChar c : allCaractereSecure())
            QVERIFY2(seen.contains(c), qPrintable(QString(c)));
        QCOMPARE(images.downloads(), 1); // the e-signature of signatory 1, once
    }

    void checkAddressRefusesAnUnreadableText()
    {
        const nlohmann::json answer = check((standin.baseUrl() + "?data=c!").toLatin1());
        QVERIFY(answer.is_object());
        // The default is true, so an answer without the field fails here instead of passing as a
        // refusal.
        QCOMPARE(answer.value("action", true), false);
    }

    // The key is drawn anew for each page, so the same id gives different texts of equal length,
    // and both have to lead back to 1203. The codes are read from the page image directly, without
    // the PDF.
    void twoPagesOfOneParticipantDiffer()
    {
        const PageSetup s = setup(1);
        RunImages images(5);
        const AttestationPage a = draw(s, person("1203"), images, systemKeySource());
        const AttestationPage b = draw(s, person("1203"), images, systemKeySource());
        QVERIFY(a.cipherText != b.cipherText);
        QCOMPARE(a.cipherText.size(), b.cipherText.size());
        verifyCheck(pageCode(a.image), "1203");
        verifyCheck(pageCode(b.image), "1203");
    }

    // The event's own image takes the code's place when the id is not made of digits alone ("-5"
    // and "1203.0" are not) or when ids are not listed. The service address is tried first and the
    // local file second. If neither gives an image, the place stays empty and the page is still
    // drawn.
    void eventQrImage_data()
    {
        QTest::addColumn<QString>("custid");
        QTest::addColumn<bool>("custidListed");
        QTest::addColumn<QString>("address");      // file name under the event's folder
        QTest::addColumn<QByteArray>("localFile"); // "red", "garbage" or none
        QTest::addColumn<QString>("expected");     // "service", "local" or "none"
        QTest::newRow("letters in the id")
            << "12a" << true << "ATT-eventqrcode.png" << QByteArray() << "service";
        QTest::newRow("empty id") << "" << true << "ATT-eventqrcode.png" << QByteArray() << "service";
        QTest::newRow("ids not listed")
            << "1203" << false << "ATT-eventqrcode.png" << QByteArray() << "service";
        QTest::newRow("address fails, local file")
            << "-5" << true << "ATT-absent.png" << QByteArray("red") << "local";
        QTest::newRow("neither") << "1203.0" << true << "ATT-absent.png" << QByteArray() << "none";
        QTest::newRow("local file not an image")
            << "x" << true << "ATT-absent.png" << QByteArray("garbage") << "none";
    }
    void eventQrImage()
    {
        QFETCH(QString, custid);
        QFETCH(bool, custidListed);
        QFETCH(QString, address);
        QFETCH(QByteArray, localFile);
        QFETCH(QString, expected);
        PageSetup s = setup(1);
        s.isAttestationCustid = custidListed;
        s.eventQr.address = item(address);
        // A file left by a row that stopped early would be picked up as the fallback, so it is
        // removed before the row as well as after it.
        QFile::remove(s.eventQr.localPath);
        if (localFile == "red") {
            QImage red(500, 300, QImage::Format_RGB32); // stretched to 230 x 230
            red.fill(Qt::red);
            QVERIFY(testsupport::writeFile(s.eventQr.localPath, pngOf(red)));
        } else if (localFile == "garbage") {
            QVERIFY(testsupport::writeFile(s.eventQr.localPath, "pas une image"));
        }
        const AttestationPage page = draw(s, person(custid));
        QVERIFY(!page.image.isNull());
        QVERIFY(!page.attestationQr);
        const QImage &im = page.image;
        const int x = kBorder + 5;
        const QRect area(x, kQrY, 240, 240);
        // 230 x 230 at most, no caption, in every case.
        const QRect drawn = extent(im, area.adjusted(-10, -10, 10, 10), [](QRgb p) { return !isCream(p); });
        QVERIFY(!extent(im, QRect(x, kQrY + 230, 400, 40), [](QRgb p) { return !isCream(p); }).isValid());
        if (expected == "none") {
            QVERIFY(!drawn.isValid());
        } else if (expected == "local") {
            QCOMPARE(drawn, QRect(x, kQrY, 230, 230));
            // Two opposite corners of the 230-pixel square are red, so the 500 x 300 picture is
            // stretched to a square and its proportions are not kept.
            QCOMPARE(im.pixel(x + 1, kQrY + 228), qRgb(255, 0, 0));
            QCOMPARE(im.pixel(x + 228, kQrY + 1), qRgb(255, 0, 0));
        } else {
            // The size of the service's picture on the page is not fixed here; it has to lie
            // within the area and be 230 at most in both directions.
            QVERIFY(drawn.isValid() && area.contains(drawn) && drawn.width() <= 230 && drawn.height() <= 230);
            QVERIFY(extent(im, area, isDark).isValid());
        }
        QFile::remove(s.eventQr.localPath);
    }

    // The centres are the left edge plus half the box: 350 + 1050 = 1400 for one box, 350 + 525
    // and 1200 + 525 for two, and 350 + 343 = 693 for the first of three at border 170.
    void signatoryBlock_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("border");
        QTest::addColumn<QList<int>>("centres");
        QTest::newRow("one") << 1 << 150 << QList<int>{1400};
        QTest::newRow("two") << 2 << 150 << QList<int>{875, 1725};
        QTest::newRow("three") << 3 << 150 << QList<int>{700, 1200, 1900};
        QTest::newRow("three, border 170") << 3 << 170 << QList<int>{693, 1179, 1865};
    }
    void signatoryBlock()
    {
        QFETCH(int, count);
        QFETCH(int, border);
        QFETCH(QList<int>, centres);
        const PageSetup s = setup(count, border);
        const AttestationPage page = draw(s, person("1203"));
        QVERIFY(!page.image.isNull());
        const QImage shown = rendered(page.image, QString("attestation-%1-%2").arg(count).arg(border));
        const int titleY = kYUp + 660 - page.bonus_pixel;
        // With three boxes at border 150 the nearest centres, 700 and 1200, are 500 apart, so 250
        // on either side keeps the neighbour's text out of the measured box.
        const int halfWidth = count == 1 ? 600 : 250;
        for (int i = 0; i < count; ++i) {
            const int c = centres[i];
            // Title, name and the last profile line, each centred in its box.
            // Bands from the top of the ascent to above the next line's reach.
            for (int y : {titleY, kYDown - 35 - 64, kYDown - 30}) {
                const QRect text = extent(shown, QRect(c - halfWidth, y + 3, 2 * halfWidth, 20), isDark);
                QVERIFY2(text.isValid(), qPrintable(QString("box %1 at %2").arg(i).arg(y)));
                // Ink, not advances: side bearings move it by a few pixels.
                QVERIFY2(qAbs(text.center().x() - c) <= 8,
                         qPrintable(QString("box %1 at %2: centre %3").arg(i).arg(y).arg(text.center().x())));
            }
            // The e-signature: within 320 pixels from y_up + 650 - bonus_pixel,
            // its transparent parts showing the template. Its room runs from
            // the midpoints to the neighbours' centres (or the page's edges):
            // narrowed to fit there, its ink keeps off those lines.
            const int left = i > 0 ? (centres[i - 1] + c) / 2 : 0;
            const int right = i + 1 < count ? (c + centres[i + 1]) / 2 : 2400;
            // The search starts 110 pixels above the place where the signature may begin, so ink
            // that stands too high is found and fails the next check.
            const QRect ink = extent(shown, QRect(left, titleY - 120, right - left, 420), isInk);
            QVERIFY2(ink.isValid(), qPrintable(QString("no signature in box %1").arg(i)));
            QVERIFY(ink.top() >= kYUp + 650 - page.bonus_pixel);
            QVERIFY(ink.bottom() < kYUp + 650 - page.bonus_pixel + 320);
            QVERIFY2(
                ink.left() > left + 5 && ink.right() < right - 5,
                qPrintable(QString("box %1: ink from %2 to %3").arg(i).arg(ink.left()).arg(ink.right())));
            QVERIFY2(qAbs(ink.center().x() - c) < 40, qPrintable(QString::number(ink.center().x())));
            // Proportions kept: the ink of the stand-in's signatures is 4.3 to
            // 4.5 times as wide as high at full size, and stays so narrowed.
            const double ratio = double(ink.width()) / ink.height();
            QVERIFY2(ratio > 4.1 && ratio < 4.8, qPrintable(QString("box %1: %2").arg(i).arg(ratio)));
            // Just below the signature's upper edge the template shows through; an image drawn
            // without its transparency would cover it.
            QVERIFY(isCream(page.image.pixel(c, kYUp + 650 - page.bonus_pixel + 5)));
        }
    }

    // The service comes first and the local file second, and a missing image leaves the page
    // without a signature. A local file that is not an image is an error here, unlike for the
    // event's code. A failed download still counts as one, while a signatory without cachet or
    // beyond the third asks for nothing.
    void eSignatureSources_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("cachet");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("localFile");
        QTest::addColumn<QString>("expected"); // "ink", "red", "none", "error"
        QTest::addColumn<int>("downloads");
        QTest::newRow("from the service")
            << 1 << true << "ATT-esigne-Participation1.png" << QByteArray() << "ink" << 1;
        QTest::newRow("cachet false")
            << 1 << false << "ATT-esigne-Participation1.png" << QByteArray() << "none" << 0;
        QTest::newRow("address fails, local file")
            << 2 << true << "ATT-absent.png" << QByteArray("red") << "red" << 1;
        QTest::newRow("neither") << 3 << true << "ATT-absent.png" << QByteArray() << "none" << 1;
        QTest::newRow("local file not an image")
            << 2 << true << "ATT-absent.png" << QByteArray("garbage") << "error" << 1;
        QTest::newRow("signatory 4: no pair")
            << 4 << true << "ATT-esigne-Participation1.png" << QByteArray() << "none" << 0;
    }
    void eSignatureSources()
    {
        QFETCH(int, k);
        QFETCH(bool, cachet);
        QFETCH(QString, address);
        QFETCH(QByteArray, localFile);
        QFETCH(QString, expected);
        QFETCH(int, downloads);
        PageSetup s = setup(1);
        s.signatories[0].k = k;
        s.signatories[0].cachet = cachet;
        QString localPath;
        // eSignePath has three entries, so signatory 4 has none to alter and localPath stays
        // empty.
        if (k <= 3) {
            s.eSignePath[size_t(k - 1)].address = item(address);
            localPath = s.eSignePath[size_t(k - 1)].localPath;
            QFile::remove(localPath);
        }
        if (localFile == "red") {
            QImage red(200, 100, QImage::Format_RGB32); // 640 x 320 on the page
            red.fill(Qt::red);
            QVERIFY(testsupport::writeFile(localPath, pngOf(red)));
        } else if (localFile == "garbage") {
            QVERIFY(testsupport::writeFile(localPath, "pas une image"));
        }
        RunImages images(5);
        AttestationPage page;
        QString error;
        const bool ok = drawAttestationPage(s, person("1203"), images, systemKeySource(), &page, &error);
        QCOMPARE(images.downloads(), downloads);
        if (!localPath.isEmpty())
            QFile::remove(localPath);
        if (expected == "error") {
            QVERIFY(!ok);
            QVERIFY2(neutral(error) && error.contains(localPath), qPrintable(error));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        const int top = kYUp + 650 - page.bonus_pixel;
        const QRect box(350, top - 20, 2100, 360);
        QCOMPARE(extent(page.image, box, isInk).isValid(), expected == "ink");
        // A picture of one colour keeps that colour when scaled, so an exact match is enough. The
        // expected left edge is 350 + (2100 - 640) / 2 = 1080.
        const QRect red = extent(page.image, box, [](QRgb p) { return p == qRgb(255, 0, 0); });
        if (expected == "red")
            QCOMPARE(red, QRect(350 + (2100 - 640) / 2, top, 640, 320));
        else
            QVERIFY(!red.isValid());
        // The texts are drawn all the same.
        QVERIFY(extent(page.image, QRect(1000, kYUp + 660 - page.bonus_pixel, 800, 30), isDark).isValid());
    }

    void oneDownloadPerImagePerRun()
    {
        // The service is shared by all tests, so the requests of earlier ones are cleared before
        // counting.
        standin.clearJournal();
        PageSetup s = setup(3);
        s.signatories[1].cachet = false;
        RunImages images(5);
        // Five pages with one RunImages. The ids "abc", "" and "x" call for the event's image
        // three times, yet one request is expected. With the e-signatures of signatories 1 and 3
        // that makes three downloads; signatory 2 has no cachet.
        for (const QString &id : QStringList{"1203", "abc", "1204", "", "x"})
            QVERIFY(!draw(s, person(id), images, systemKeySource()).image.isNull());
        auto gets = [&](const QString &name) {
            return int(standin.journalFor("/ressources/eventitem/ATT/" + name).size());
        };
        QCOMPARE(gets("ATT-esigne-Participation1.png"), 1);
        QCOMPARE(gets("ATT-esigne-Participation2.png"), 0);
        QCOMPARE(gets("ATT-esigne-Participation3.png"), 1);
        QCOMPARE(gets("ATT-eventqrcode.png"), 1);
        QCOMPARE(images.downloads(), 3);
    }

    void templateStretchedAndHeadingCentred()
    {
        PageSetup s = setup(1);
        // A small greyscale template, left half darker: stretched to the page.
        QImage tpl(300, 300, QImage::Format_Grayscale8);
        tpl.fill(250);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 150; ++x)
                tpl.setPixel(x, y, qRgb(200, 200, 200));
        s.templateImage = tpl;
        const AttestationPage page = draw(s, person("1203"));
        QCOMPARE(page.image.size(), QSize(2400, 1697));
        QCOMPARE(page.image.format(), QImage::Format_ARGB32);
        // The template's shades meet at column 150 of 300, which is column 1200 of the page. The
        // samples lie 20 pixels to either side, clear of the blending at the seam, and near the
        // foot of the page.
        QCOMPARE(qRed(page.image.pixel(1180, 1650)), 200);
        QCOMPARE(qRed(page.image.pixel(1220, 1650)), 250);
        QCOMPARE(qRed(page.image.pixel(20, 10)), 200);
        // The heading is centred on the page, in its one line at y_up.
        const QRect heading = extent(page.image, QRect(0, kYUp, 2400, 60), isDark);
        QVERIFY(heading.isValid());
        QVERIFY2(qAbs(heading.center().x() - 1200) <= 4, qPrintable(QString::number(heading.center().x())));
        // The template itself is untouched.
        QCOMPARE(s.templateImage.size(), QSize(300, 300));
    }

    // Names in other scripts than the page's fonts: two names of as many
    // characters differ on the page (missing-glyph boxes would not), and each
    // is centred by the width its glyphs are drawn with.
    void namesInEveryScript_data()
    {
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("other");
        QTest::newRow("chinese") << QStringLiteral("王小明") << QStringLiteral("张大伟");
        QTest::newRow("emoji and star") << QStringLiteral("SMILE😀 ★") << QStringLiteral("SMILE👍 ☆");
        QTest::newRow("arabic") << QStringLiteral("محمد") << QStringLiteral("مريم");
    }
    void namesInEveryScript()
    {
        QFETCH(QString, one);
        QFETCH(QString, other);
        const PageSetup s = setup(1);
        // The cut starts at y_up, below the code. The code differs from page to page because of
        // its random key, and would otherwise show up as a difference that has nothing to do with
        // the name.
        auto named = [&](const QString &name) {
            Person p = person("1203");
            p.name = name;
            p.texte2 = name;
            return draw(s, p).image.copy(0, kYUp, 2400, kYDown - kYUp);
        };
        const QImage a = named(one), b = named(other);
        QVERIFY(!a.isNull() && !b.isNull());
        QRect differs;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    differs |= QRect(x, y, 1, 1);
        QVERIFY(differs.isValid());
        for (const QImage &page : {a, b}) {
            // The differing rows give the height of the name's line, but its full width is
            // measured again: in the row with "SMILE" both names start alike, so the difference
            // alone covers part of the line.
            const QRect line = extent(page, QRect(0, differs.top(), 2400, differs.height()), isDark);
            QVERIFY2(qAbs(line.center().x() - 1200) <= 12, qPrintable(QString::number(line.center().x())));
        }
    }

    void checksBeforeTheFirstPage_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("named");
        QTest::newRow("description 0") << 0 << "Description 0";
        QTest::newRow("description 2") << 2 << "Description 2";
        QTest::newRow("date") << 3 << "Date";
        QTest::newRow("no template") << -1 << "modèle";
    }
    void checksBeforeTheFirstPage()
    {
        QFETCH(int, field);
        QFETCH(QString, named);
        PageSetup s = setup(1);
        // The order matches the field numbers of the rows. Field 1 has no row, because description
        // 1 may hold line breaks; the end of this test checks that it passes.
        QString *texts[] = {&s.texts.description0, &s.texts.description1, &s.texts.description2,
                            &s.texts.description_date};
        if (field < 0)
            s.templateImage = QImage();
        else
            *texts[field] += "\nsuite";
        QString error;
        QVERIFY(!checkPageSetup(s, &error));
        QVERIFY2(neutral(error) && error.contains(named), qPrintable(error));
        // description 1 may hold line breaks: they are word gaps.
        PageSetup ok = setup(1);
        ok.texts.description1 = "a participé\nau forum";
        QVERIFY(checkPageSetup(ok, &error));
    }
};

// The temporary folders are members of the test object and are deleted with it at the end, so
// pictures last beyond the run when ATTESTATION_SHOTS names another folder.
QTEST_MAIN(TestAttestationPage)
#include "tst_attpage.moc"
