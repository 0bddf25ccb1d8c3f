// The one image fetch of the service's file areas, against the stand-in:
// addresses from data, failures of every kind giving no image, the local
// file as the fall-back of an event image.
#include "common/StandinProcess.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/imaging/EventImage.h"
#include "screens/BADGE_M/BadgePrintRun.h"

#include <QElapsedTimer>
#include <QtTest>

#include <thread>

using nlohmann::ordered_json;

namespace
{

const QString kArea = QStringLiteral("/ressources/eventitem/EVT/");
// A fetch with a time-out of 1 s ends within four times that, whatever comes.
constexpr qint64 kWholeCallMs = 4000;
// A 2 x 2 image written as text, so that a script can serve it as a body.
const char *const kTextImage = "P1\n2 2\n1 0\n0 1\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray png(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class tst_eventimage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_data;
    std::unique_ptr<StandinProcess> m_standin;

    QString address(const QString &file) const { return m_standin->url(kArea + file); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        const QString area = m_data.filePath("ressources/eventitem/EVT/");
        QVERIFY(writeFile(area + "logo.png", png(30, 20, Qt::blue)));
        QVERIFY(writeFile(area + "page.txt", "<html>Not found</html>"));
        // Past the 20 MB cap by one byte, the start of a real PNG.
        QByteArray big = png(30, 20, Qt::red);
        big.append(QByteArray(int(imaging::kImageMaxBytes) + 1 - big.size(), '\0'));
        QVERIFY(writeFile(area + "big.png", big));
        StandinProcess::Options options;
        options.dataDir = m_data.path();
        m_standin = std::make_unique<StandinProcess>(options);
        QVERIFY2(m_standin->start(), qPrintable(m_standin->errorString()));
    }
    void init()
    {
        m_standin->clearScripts();
        m_standin->clearJournal();
    }

    void addressesFromData_data()
    {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("expected"); // after the base; empty: no address
        QTest::newRow("plain") << QStringList{"EVT", "logo.png"} << "EVT/logo.png";
        QTest::newRow("accents and blanks") << QStringList{"ÉVT 1", "a b.png"} << "%C3%89VT%201/a%20b.png";
        QTest::newRow("slash and query stay inside")
            << QStringList{"EVT", "../x?y#z"} << "EVT/..%2Fx%3Fy%23z";
        QTest::newRow("encoded dots stay text") << QStringList{"EVT", "%2e%2e"} << "EVT/%252e%252e";
        QTest::newRow("three dots are a name") << QStringList{"EVT", "..."} << "EVT/...";
        QTest::newRow("dot-dot photo") << QStringList{"EVT", ".."} << "";
        QTest::newRow("dot photo") << QStringList{"EVT", "."} << "";
        QTest::newRow("dot-dot event") << QStringList{"..", "logo.png"} << "";
        QTest::newRow("empty name") << QStringList{"EVT", ""} << "";
        QTest::newRow("no segment") << QStringList{} << "";
    }
    void addressesFromData()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, expected);
        const QString base = "http://127.0.0.1:9/ressources/useritem/";
        const QString got = imaging::serviceFileAddress(base, segments);
        QCOMPARE(got, expected.isEmpty() ? QString() : base + expected);
        QCOMPARE(imaging::serviceFileAddress(QString(), {"EVT", "logo.png"}), QString());

        // Photos and QR images of the badge run take the same rule.
        AppSettings settings;
        settings.apipath["useritem"] = base.toStdString();
        if (segments.size() == 2) {
            const ordered_json row{{"event", segments[0].toStdString()},
                                   {"custphoto", segments[1].toStdString()}};
            QCOMPARE(badge::photoAddress(settings, &row), got);
        }
    }

    // No header at all goes with an image (no token), and the image decodes,
    // at its own size or straight at the size asked.
    void fetchesWithoutHeaders()
    {
        QString error;
        const QImage logo = imaging::fetchEventImage(address("logo.png"), 15, &error);
        QVERIFY2(!logo.isNull(), qPrintable(error));
        QCOMPARE(logo.size(), QSize(30, 20));
        QCOMPARE(logo.pixel(5, 5), qRgb(0, 0, 255));
        QCOMPARE(imaging::fetchEventImage(address("logo.png"), 15, QSize(12, 7)).size(), QSize(12, 7));
        const ordered_json calls = m_standin->journalFor(kArea + "logo.png");
        QCOMPARE(calls.size(), size_t(2));
        for (const auto &call : calls)
            for (const char *name : {"Authorization", "X-App-Token", "Cookie"})
                QCOMPARE(StandinProcess::header(call, name), QString());
    }

    // Every failure gives a null image with a reason, by the fetch's deadline.
    void failuresGiveNoImage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("script"); // empty: no script
        QTest::addColumn<bool>("image");
        auto script = [](ordered_json s) { return QByteArray::fromStdString(s.dump()); };
        auto textImage = [&](int status) {
            return script(
                {{"status", status}, {"body", kTextImage}, {"content_type", "image/x-portable-bitmap"}});
        };
        QTest::newRow("control: the text image decodes") << "t.pbm" << textImage(200) << true;
        QTest::newRow("404 whose page is an image") << "t.pbm" << textImage(404) << false;
        QTest::newRow("500") << "t.pbm" << textImage(500) << false;
        QTest::newRow("missing file") << "none.png" << QByteArray() << false;
        QTest::newRow("not an image") << "page.txt" << QByteArray() << false;
        QTest::newRow("body past 20 MB") << "big.png" << QByteArray() << false;
        QTest::newRow("silent past the time-out") << "logo.png" << script({{"delay_ms", 20000}}) << false;
        QTest::newRow("body trickling past four time-outs")
            << "t.pbm"
            << script({{"status", 200}, {"body", "P1\n2 2\n1 0 0 1 0 0 0 0 0 0 0 0"}, {"slow_body_ms", 600}})
            << false;
        QTest::newRow("connection closed") << "logo.png" << script({{"close", true}}) << false;
    }
    void failuresGiveNoImage()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, script);
        QFETCH(bool, image);
        if (!script.isEmpty()) {
            ordered_json s = ordered_json::parse(script.constData());
            s["path"] = (kArea + file).toStdString();
            m_standin->script(s);
        }
        QElapsedTimer timer;
        timer.start();
        QString error;
        const QImage got = imaging::fetchEventImage(address(file), 1, &error);
        QCOMPARE(!got.isNull(), image);
        QVERIFY2(image || !error.isEmpty(), "a failure has a reason");
        QVERIFY2(timer.elapsed() < testsupport::endedBy(kWholeCallMs),
                 qPrintable(QString::number(timer.elapsed())));
    }

    // An image that trickles in ends under the low-speed rule, long before
    // four time-outs; the caller's stop request ends it at once.
    void tricklingImage_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("failure"); // start of the reason
        QTest::newRow("low-speed rule") << 1 << false << "Read timed out: fewer than";
        QTest::newRow("stopped by the caller") << 15 << true << "transfer stopped";
    }
    void tricklingImage()
    {
        QFETCH(int, timeout);
        QFETCH(bool, stopped);
        QFETCH(QString, failure);
        m_standin->script(ordered_json{{"path", (kArea + "t.pbm").toStdString()},
                                       {"status", 200},
                                       {"body", std::string(200, ' ')},
                                       {"slow_body_ms", 200}});
        auto flag = net::CancelFlag::make();
        std::thread raise = testsupport::raiseAfter(stopped ? flag : nullptr, 500);
        QString error;
        const QImage got = imaging::fetchEventImage(address("t.pbm"), timeout, QSize(), &error, flag);
        raise.join();
        QVERIFY(got.isNull());
        QVERIFY2(error.startsWith(failure), qPrintable(error));
    }

    // A moved image is followed, five times at most, to http or https only,
    // with the same time and size caps over the whole chain.
    void redirectsFollowed_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<QString>("target");    // after the last hop; a file of the area, or an address
        QTest::addColumn<QByteArray>("script"); // for the target, empty: none
        QTest::addColumn<QString>("failure");   // part of the reason; empty: an image
        QTest::newRow("one 302") << 1 << "logo.png" << QByteArray() << "";
        QTest::newRow("five") << 5 << "logo.png" << QByteArray() << "";
        QTest::newRow("six") << 6 << "logo.png" << QByteArray() << "redirects";
        QTest::newRow("to ftp") << 1 << "ftp://127.0.0.1/logo.png" << QByteArray() << "Protocol";
        QTest::newRow("to a local image") << 1 << "file://logo.png" << QByteArray() << "Protocol";
        QTest::newRow("to a body past 20 MB") << 2 << "big.png" << QByteArray() << "larger than";
        QTest::newRow("to a body trickling past four time-outs")
            << 2 << "t.pbm"
            << QByteArray(
                   R"({"status": 200, "body": "P1\n2 2\n1 0 0 1 0 0 0 0 0 0 0 0", "slow_body_ms": 600})")
            << "timed out";
    }
    void redirectsFollowed()
    {
        QFETCH(int, hops);
        QFETCH(QString, target);
        QFETCH(QByteArray, script);
        QFETCH(QString, failure);
        const bool image = failure.isEmpty();
        QString last = target.contains(':') ? target : address(target);
        if (target.startsWith("file:"))
            last = QUrl::fromLocalFile(m_data.filePath("ressources/eventitem/EVT/logo.png")).toString();
        for (int i = 1; i <= hops; ++i) {
            const QString next = i == hops ? last : address(QStringLiteral("hop%1.png").arg(i + 1));
            m_standin->script(
                ordered_json{{"path", (kArea + QStringLiteral("hop%1.png").arg(i)).toStdString()},
                             {"status", i % 2 ? 302 : 301},
                             {"body", "moved"},
                             {"content_type", "text/plain"},
                             {"headers", {{"Location", next.toStdString()}}}});
        }
        if (!script.isEmpty()) {
            ordered_json s = ordered_json::parse(script.constData());
            s["path"] = (kArea + target).toStdString();
            m_standin->script(s);
        }
        QElapsedTimer timer;
        timer.start();
        QString error;
        const QImage got = imaging::fetchEventImage(address("hop1.png"), 1, &error);
        QVERIFY2(got.isNull() != image, qPrintable(error));
        if (image)
            QCOMPARE(got.size(), QSize(30, 20));
        else
            QVERIFY2(error.contains(failure), qPrintable(error));
        QVERIFY2(timer.elapsed() < testsupport::endedBy(kWholeCallMs),
                 qPrintable(QString::number(timer.elapsed())));
        if (hops > imaging::kImageMaxRedirects)
            QVERIFY(m_standin->journalFor(kArea + "logo.png").empty());
    }

    // Address first, then the local file; neither gives no image, and an
    // address refused from data is never asked for.
    void eventImageFallsBackOnTheLocalFile()
    {
        QTemporaryDir local;
        const QString base = m_standin->url("/ressources/eventitem/");
        QVERIFY(writeFile(local.filePath("EVT-badgeheader.png"), png(8, 8, Qt::green)));
        QVERIFY(writeFile(local.filePath("EVT-logo.png"), png(8, 8, Qt::green)));

        const imaging::EventImageSource header =
            imaging::eventImageSource(base, local.path(), "EVT", "-badgeheader.png");
        QCOMPARE(header.address, base + "EVT/EVT-badgeheader.png");
        QCOMPARE(header.localPath, QDir(local.path()).filePath("EVT-badgeheader.png"));
        // Not at the service (404): the local file.
        QCOMPARE(imaging::loadEventImage(header, 5).pixel(0, 0), qRgb(0, 255, 0));
        // At the service: the service's.
        QVERIFY(writeFile(m_data.filePath("ressources/eventitem/EVT/EVT-logo.png"), png(4, 4, Qt::blue)));
        const imaging::EventImageSource logo =
            imaging::eventImageSource(base, local.path(), "EVT", "-logo.png");
        QCOMPARE(imaging::loadEventImage(logo, 5).pixel(0, 0), qRgb(0, 0, 255));
        // Neither.
        QVERIFY(imaging::loadEventImage(imaging::eventImageSource(base, local.path(), "EVT", "-none.png"), 5)
                    .isNull());

        m_standin->clearJournal();
        const imaging::EventImageSource up = imaging::eventImageSource(base, QString(), "..", "");
        QCOMPARE(up.address, QString());
        QVERIFY(imaging::loadEventImage(up, 5).isNull());
        QVERIFY(m_standin->journal().empty());
    }
};

QTEST_GUILESS_MAIN(tst_eventimage)
#include "tst_eventimage.moc"
