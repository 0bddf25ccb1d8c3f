// The home window against the stand-in: its header, the whitened logo, the
// event folders, "Ouvrir", "Quitter" and the two console lines of the
// users section.
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/StdoutCapture.h"
#include "common/TimeBounds.h"
#include "common/testsupport.h"
#include "modules/imaging/EventImage.h"
#include "modules/ui/Icons.h"
#include "screens/HOME_M/HOME.h"
#include "screens/OpenScreens.h"
#include "ui/screenshot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

using Json = nlohmann::ordered_json;

namespace
{

const QString kLogoPath = QStringLiteral("/ressources/eventitem/");

// Finds the event whose code matches in the demo data. An unknown code gives an empty object, with
// which a window would have no event and no logo name.
Json demoEvent(const char *code)
{
    std::ifstream in(ZYV_SOURCE_DIR "/tools/standin/demo/events.json");
    const Json all = Json::parse(in);
    for (const auto &ev : all["events"])
        if (ev["event"] == code)
            return ev;
    return Json::object();
}

// Counts journal entries whose path starts with kLogoPath; each comparison adds 0 or 1. Requests
// to other paths are left out, so a result of 0 does not mean an empty journal.
int logoRequests(const Json &journal)
{
    int n = 0;
    for (const auto &e : journal)
        n += QString::fromStdString(e["path"].get<std::string>()).startsWith(kLogoPath);
    return n;
}

// Rebuilds the expected icon pixel for pixel. Name, colour and size 180 have to match what the
// window uses, and the ARGB32 conversion gives both sides of the comparison the same format.
QImage placeholder()
{
    return Icons::requirePixmap(QStringLiteral("fa5s.image"), QColor(QStringLiteral("#c8ccdf")), 180)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Reads the picture before it is scaled to the label, so comparisons do not depend on the window's
// size.
QImage originalOf(const HOME &w)
{
    return w.event_logo->originalPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Waits for the logo request that the window makes once it is up.
bool logoSettles(HOME &w)
{
    // The spy can be attached after construction because the signal comes from the event loop,
    // which has to run first. Call this once per window and before any other wait: a signal
    // already sent would be missed and the call would return false after 60 s. That limit leaves
    // ample room for the request's own 15 s time-out.
    QSignalSpy settled(&w, &HOME::logoSettled);
    return settled.wait(60000);
}

// The order is that of the expected lists in header_data: code, name, city, country, date.
QStringList headerTexts(const HOME &w)
{
    return {w.lbl_event_code->text(), w.lbl_event_name->text(), w.lbl_city->text(), w.lbl_country->text(),
            w.lbl_dates->text()};
}

} // namespace

// Lets QTest carry a Json through QVariant, as addColumn and QFETCH need.
Q_DECLARE_METATYPE(Json)

class tst_home_screen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    // Built on the path of `home`, so it has to be released before that directory is removed.
    // Members are destroyed in reverse order of declaration, which keeps the same rule if cleanup
    // has not run.
    std::unique_ptr<testsupport::UserFolders> folders;
    std::unique_ptr<StandinProcess> standin;

    QString eventFolder(const QString &code, const char *sub) const
    {
        // For code E1 and sub RESSOURCES this gives Desktop/ZYV-File/E1/RESSOURCES under the
        // temporary home. It only forms the path and creates nothing.
        return home->filePath("Desktop/ZYV-File/" + code + "/" + sub);
    }

    // Waits for the maximised window's layout, then checks that the label
    // shows its picture at its whole size.
    static void checkLogoFillsLabel(HOME &w)
    {
        // A failed check in here returns from this helper only; the calling test goes on but is
        // marked as failed.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isMaximized());
        // Delivers layout and resize events still queued after maximising, so that the sizes read
        // next are the final ones.
        QCoreApplication::processEvents();
        const QSize label = w.event_logo->size();
        // A square picture fitted into a 400x300 label becomes 300x300, so one of its sides equals
        // the smaller side, 300. This suits square pictures: one twice as wide as high would be
        // fitted to 400x200 and match on neither side.
        const int side = qMin(label.width(), label.height());
        const QPixmap logo = w.event_logo->pixmap(Qt::ReturnByValue);
        QVERIFY(!logo.isNull());
        const QSize shown = logo.size();
        QVERIFY2(shown.width() == side || shown.height() == side,
                 qPrintable(QString("label %1x%2, picture %3x%4")
                                .arg(label.width())
                                .arg(label.height())
                                .arg(shown.width())
                                .arg(shown.height())));
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        folders = std::make_unique<testsupport::UserFolders>(home->path());
        auto store = testsupport::freshStore();
        // Tokens that a logo request must never carry.
        store->set(QStringLiteral("ZYV"), QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        store->set(QStringLiteral("ZYV"), QStringLiteral("usertoken"),
                   QStringLiteral("demo-token-adminplus"));
        StandinProcess::Options o;
        o.dataDir = QStringLiteral(ZYV_SOURCE_DIR "/tools/standin/demo");
        standin = std::make_unique<StandinProcess>(o);
        QVERIFY2(standin->start(), qPrintable(standin->errorString()));
    }
    // Runs after a failed check too. The server stops first, then the folder redirection ends, and
    // only then is the temporary directory deleted.
    void cleanup()
    {
        standin.reset();
        folders.reset();
        home.reset();
        CredentialStore::setInstance(nullptr);
    }

    // The rule behind the rows: a missing key or a null shows as "---", while an empty string is a
    // value and stays empty.
    void header_data()
    {
        QTest::addColumn<Json>("record");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("every key") << Json{{"event", "E1"},
                                           {"eventname", "Salon de l'Été"},
                                           {"city", "Dakar"},
                                           {"country", "Sénégal"},
                                           {"eventdate", "2025-12-05"}}
                                   << QStringList{"E1", "Salon de l'Été", "Dakar", "Sénégal", "2025-12-05"};
        QTest::newRow("no city") << Json{{"event", "E1"},
                                         {"eventname", "S"},
                                         {"country", "SN"},
                                         {"eventdate", "d"}}
                                 << QStringList{"E1", "S", "---", "SN", "d"};
        // A whole number stored as a double loses its decimals: 12.0 reads "12", and the integer
        // 2030 reads "2030".
        QTest::newRow("numbers") << Json{{"event", "E1"},
                                         {"eventname", 12.0},
                                         {"city", "c"},
                                         {"country", "p"},
                                         {"eventdate", 2030}}
                                 << QStringList{"E1", "12", "c", "p", "2030"};
        QTest::newRow("empty country")
            << Json{{"event", "E1"}, {"eventname", "S"}, {"city", "c"}, {"country", ""}, {"eventdate", "d"}}
            << QStringList{"E1", "S", "c", "", "d"};
        QTest::newRow("null") << Json{{"event", "E1"},
                                      {"eventname", nullptr},
                                      {"city", "c"},
                                      {"country", "p"},
                                      {"eventdate", "d"}}
                              << QStringList{"E1", "---", "c", "p", "d"};
        QTest::newRow("no event") << Json{{"eventname", "S"},
                                          {"city", "c"},
                                          {"country", "p"},
                                          {"eventdate", "d"}}
                                  << QStringList{"---", "S", "c", "p", "d"};
        QTest::newRow("empty record") << Json::object() << QStringList{"---", "---", "---", "---", "---"};
    }
    void header()
    {
        QFETCH(Json, record);
        QFETCH(QStringList, texts);
        ScopedRecordingPrompter prompter;
        HOME w(Json::object(), record, Json::object(), nullptr);
        // The signal also comes when the record names no logo, otherwise this wait would run into
        // its limit.
        QVERIFY(logoSettles(w));
        QCOMPARE(headerTexts(w), texts);
        QVERIFY(w.isMaximized());
        // No logo name: nothing is requested and the placeholder stays.
        QCOMPARE(logoRequests(standin->journal()), 0);
        QCOMPARE(originalOf(w), placeholder());
        QVERIFY(prompter.calls.isEmpty());
    }

    // PRIV2025's logo: a darker mark on a very light grey JPEG background.
    void whitenedLogo()
    {
        ScopedRecordingPrompter prompter;
        const Json event = demoEvent("PRIV2025");
        // Pins the demo data first, so that a changed logo name fails here and not in the path
        // comparison below.
        QCOMPARE(event.value("eventlogo", ""), std::string("PRIV2025-logo.jpg"));
        HOME w(Json::object(), event, Json::object(), nullptr);
        QVERIFY(logoSettles(w));

        // Copied before the test fetches the same logo itself further down, which would put a
        // second request into the journal.
        const Json calls = standin->journal();
        QCOMPARE(logoRequests(calls), 1);
        // Taking the first entry also checks that nothing else was requested before the logo.
        const Json &call = calls[0];
        QCOMPARE(QString::fromStdString(call["path"].get<std::string>()),
                 QStringLiteral("/ressources/eventitem/PRIV2025/PRIV2025-logo.jpg"));
        QCOMPARE(QString::fromStdString(call["method"].get<std::string>()), QStringLiteral("GET"));
        // init has stored both tokens, so their absence here shows that the request leaves them
        // out, not that there were none to send.
        QVERIFY(StandinProcess::header(call, "Authorization").isEmpty());
        QVERIFY(StandinProcess::header(call, "X-App-Token").isEmpty());

        // The same bytes decoded here: background made transparent, the mark
        // unchanged and opaque.
        const QImage source =
            imaging::fetchEventImage(standin->url("/ressources/eventitem/PRIV2025/PRIV2025-logo.jpg"), 15)
                .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!source.isNull());
        const QImage logo = originalOf(w);
        QCOMPARE(logo.size(), source.size());
        // Points near the top edge, where the background lies. The source is checked first: all
        // three channels must be at least 230, or the point would prove nothing about the
        // background.
        for (const QPoint p : {QPoint(2, 2), QPoint(253, 2), QPoint(128, 1)}) {
            const QRgb s = source.pixel(p), l = logo.pixel(p);
            QVERIFY(qRed(s) >= 230 && qGreen(s) >= 230 && qBlue(s) >= 230);
            // A picture keeps premultiplied pixels: at alpha 0 its colour
            // reads black, whatever the image held.
            QCOMPARE(qAlpha(l), 0);
        }
        for (const QPoint p : {QPoint(24, 128), QPoint(128, 24), QPoint(232, 128)}) {
            const QRgb s = source.pixel(p), l = logo.pixel(p);
            // One channel below 230 is enough to count as part of the mark: (240, 240, 229) has a
            // minimum of 229 and would pass here, while (240, 240, 230) would not.
            QVERIFY(qMin(qRed(s), qMin(qGreen(s), qBlue(s))) < 230);
            // Compares the whole ARGB value, so the mark must keep its exact colour as well as its
            // opacity.
            QCOMPARE(l, s);
            QCOMPARE(qAlpha(l), 255);
        }
        checkLogoFillsLabel(w);
        saveScreenshot(&w, "home_priv2025");
        QVERIFY(prompter.calls.isEmpty());
    }

    void logoNameWithABlank()
    {
        ScopedRecordingPrompter prompter;
        HOME w(Json::object(), Json{{"event", "EVT2025"}, {"eventlogo", "mon logo.png"}}, Json::object(),
               nullptr);
        QVERIFY(logoSettles(w));
        const Json calls = standin->journal();
        QCOMPARE(logoRequests(calls), 1);
        // Sent percent-encoded as one segment; the server reads it back whole.
        QCOMPARE(QString::fromStdString(calls[0]["path"].get<std::string>()),
                 QStringLiteral("/ressources/eventitem/EVT2025/mon logo.png"));
        QCOMPARE(originalOf(w), placeholder()); // 404 from the stand-in
        QVERIFY(prompter.calls.isEmpty());
    }

    void logoFailuresKeepThePlaceholder_data()
    {
        QTest::addColumn<bool>("closedPort");
        QTest::newRow("404 page") << false;
        QTest::newRow("closed port") << true;
    }
    void logoFailuresKeepThePlaceholder()
    {
        // Two ways to get no picture: an HTML page sent with status 404, which must not end up in
        // the label, and a port where no server answers.
        QFETCH(bool, closedPort);
        ScopedRecordingPrompter prompter;
        const QByteArray oldUrl = qgetenv("ZYV_SERVICE_URL");
        if (closedPort) {
            qputenv("ZYV_SERVICE_URL",
                    QStringLiteral("http://127.0.0.1:%1").arg(testsupport::closedPort()).toUtf8());
        } else {
            standin->script({{"path", "/ressources/eventitem/EVT2025/EVT2025-logo.png"},
                             {"status", 404},
                             {"content_type", "text/html"},
                             {"body", "<html><body><h1>404 Not Found</h1></body></html>"}});
        }
        HOME w(Json::object(), demoEvent("EVT2025"), Json::object(), nullptr);
        qputenv("ZYV_SERVICE_URL", oldUrl);
        QVERIFY(logoSettles(w));
        QCOMPARE(logoRequests(standin->journal()), closedPort ? 0 : 1);
        QVERIFY(w.isVisible());
        QCOMPARE(headerTexts(w).at(0), QStringLiteral("EVT2025"));
        QCOMPARE(originalOf(w), placeholder());
        QVERIFY(prompter.calls.isEmpty());
        // The placeholder is drawn to the label's full size, not left at the
        // size it had before the window was laid out.
        checkLogoFillsLabel(w);
    }

    // A logo that never comes: the window is up at once and keeps painting;
    // the request ends at its 15 s time-out and the placeholder stays.
    void slowLogoLeavesTheWindowFree()
    {
        ScopedRecordingPrompter prompter;
        // The answer is held back for 60 s, four times the request's time-out, so only the
        // time-out can end the wait within the bounds checked below.
        standin->script({{"path", "/ressources/eventitem/EVT2025/EVT2025-logo.png"}, {"delay_ms", 60000}});
        QElapsedTimer timer;
        timer.start();
        HOME w(Json::object(), demoEvent("EVT2025"), Json::object(), nullptr);
        // The constructor has to return without waiting for the logo; the timer was started just
        // before it.
        QVERIFY2(timer.elapsed() < testsupport::kStopWithinMs, qPrintable(QString::number(timer.elapsed())));
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(100);
        QVERIFY(logoSettles(w));
        const qint64 ms = timer.elapsed();
        // The lower bound shows that the request really waited for its time-out and did not fail
        // early; the upper one allows some delay on top of the 15 s.
        QVERIFY2(ms >= 14000 && ms < testsupport::endedBy(15000), qPrintable(QString::number(ms)));
        // At one tick per 100 ms, 15 s could give about 150. Asking for 10 leaves room for a slow
        // machine, while a blocked loop would miss the ticks, since a QTimer does not make up for
        // them.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks))); // the loop ran during the request
        QVERIFY(w.isVisible());
        QCOMPARE(originalOf(w), placeholder());
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor()); // the wait cursor is given back
    }

    // A logo that trickles in for a minute: "Quitter", the close box or a
    // logout ends the request at once, not at its time-outs, and the window
    // is destroyed.
    void closeStopsTheLogo_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Quitter") << "quit";
        QTest::newRow("close box") << "close";
        QTest::newRow("logout") << "logout";
    }
    void closeStopsTheLogo()
    {
        QFETCH(QString, way);
        ScopedRecordingPrompter prompter;
        // Just above the low-speed rule: 200 bytes a second for 60 s.
        standin->script({{"path", "/ressources/eventitem/EVT2025/EVT2025-logo.png"},
                         {"status", 200},
                         {"body", std::string(12000, ' ')},
                         {"slow_body_ms", 5}});
        QMainWindow mainWindow;
        OpenScreens screens;
        // Allocated with new because closing is expected to delete the window; a stack object
        // would then be destroyed twice.
        auto *w = new HOME(Json::object(), demoEvent("EVT2025"), Json::object(), nullptr, &mainWindow);
        // Makes the window known to `screens`, which the logout row needs for closeAll to reach
        // it.
        screens.adopt(w);
        // Becomes null when the window is destroyed, which is what the wait below looks for.
        const QPointer<HOME> alive(w);
        QElapsedTimer clock;
        // -1 means "has not happened". The check on closedAt >= 0 thus fails if the window went
        // away before the timed close ran.
        qint64 closedAt = -1, settledAt = -1;
        QObject::connect(w, &HOME::logoSettled, [&] { settledAt = clock.elapsed(); });
        // The request runs inside the window's own wait: the close comes from
        // the event loop, as a click would.
        QTimer::singleShot(1500, [&] {
            // Taken before the close is triggered, so the measured time includes the work done by
            // the close itself.
            closedAt = clock.elapsed();
            if (way == "quit")
                w->actionQuitter->trigger();
            else if (way == "close")
                w->close();
            else
                screens.closeAll();
        });
        // Started before the event loop runs again, so both callbacks read a running clock.
        clock.start();
        // The limit is twice the minute that the body takes. A request that is not stopped can
        // still finish within it and then fails on the measured time, which says more than a
        // time-out here.
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 120000);
        QCOMPARE(logoRequests(standin->journal()), 1);
        // The close came while the logo was under way (it lasts a minute).
        QVERIFY2(closedAt >= 0 && settledAt >= closedAt,
                 qPrintable(QString("%1 %2").arg(closedAt).arg(settledAt)));
        const qint64 stopMs = settledAt - closedAt;
        qInfo("%s: the logo request stopped %lld ms after the close", qPrintable(way), stopMs);
        QVERIFY2(stopMs < testsupport::kStopWithinMs, qPrintable(QString::number(stopMs)));
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void demoLogoOfEvt2025()
    {
        HOME w(Json::object(), demoEvent("EVT2025"), Json::object(), nullptr);
        QVERIFY(logoSettles(w));
        QCOMPARE(logoRequests(standin->journal()), 1);
        // The counterpart of the failure tests: a picture that loads replaces the placeholder, and
        // at its own 256x256, not at the icon's size.
        QVERIFY(originalOf(w) != placeholder());
        QCOMPARE(originalOf(w).size(), QSize(256, 256));
        QVERIFY(!QGuiApplication::overrideCursor());
        checkLogoFillsLabel(w);
        saveScreenshot(&w, "home_evt2025");
    }

    void eventFolders()
    {
        ScopedRecordingPrompter prompter;
        const QString ressources = eventFolder("E1", "RESSOURCES");
        {
            // The inner block destroys this window before the next one is built on the same
            // folder. Construction alone makes RESSOURCES; ACCUEIL has to wait for "Ouvrir".
            HOME w(Json::object(), Json{{"event", "E1"}}, Json::object(), nullptr);
            QVERIFY(QFileInfo(ressources).isDir());
            QCOMPARE(QDir::fromNativeSeparators(w.externeRessourcesDefaut), ressources);
            QVERIFY(!QFileInfo::exists(eventFolder("E1", "ACCUEIL")));
        }
        // A marker file: if a second window emptied or recreated the existing folder, it would be
        // gone.
        QVERIFY(testsupport::writeFile(ressources + "/garder.txt", "x"));
        {
            HOME w(Json::object(), Json{{"event", "E1"}}, Json::object(), nullptr);
            QCOMPARE(testsupport::readFile(ressources + "/garder.txt"), QByteArray("x"));
            QCOMPARE(QDir(ressources).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                     QStringList{"garder.txt"});

            // "Ouvrir": the ACCUEIL folder, every file, the chosen one opened.
            const QString accueil = eventFolder("E1", "ACCUEIL");
            // Queued as the user's choice in the file dialog. The file is not created, since the
            // prompter only records the address to open.
            prompter.fileAnswers << accueil + "/programme.pdf";
            w.actionOuvrir->trigger();
            QVERIFY(QFileInfo(accueil).isDir());
            QCOMPARE(prompter.kinds(), (QStringList{"openFileName", "openUrl"}));
            QCOMPARE(prompter.calls[0].title, QStringLiteral("OUVRIR FICHIER"));
            QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(prompter.calls[0].text)), accueil);
            // An empty filter is how the dialog is asked to show every file.
            QCOMPARE(prompter.calls[0].filter, QString());
            QCOMPARE(prompter.openedUrls, QList<QUrl>{QUrl::fromLocalFile(accueil + "/programme.pdf")});
            prompter.clear();
            w.f_actionOuvrir(); // cancelled
            QCOMPARE(prompter.kinds(), QStringList{"openFileName"});
            QVERIFY(prompter.openedUrls.isEmpty());
        }
        // A folder that cannot be made: nothing said until "Ouvrir".
        prompter.clear();
        // A plain file now holds the name E2, so no folder can be made beneath it, neither
        // RESSOURCES at construction nor ACCUEIL on "Ouvrir".
        QVERIFY(testsupport::writeFile(home->filePath("Desktop/ZYV-File/E2"), "not a folder"));
        HOME w(Json::object(), Json{{"event", "E2"}}, Json::object(), nullptr);
        QVERIFY(prompter.calls.isEmpty());
        w.f_actionOuvrir();
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        QCOMPARE(prompter.last().title, w.settings.c_WindowName);
        QVERIFY(
            prompter.last().text.startsWith(QStringLiteral("Désolé ... \nImpossible de créer le dossier ")));
        QVERIFY(prompter.last().text.contains(QDir::toNativeSeparators(eventFolder("E2", "ACCUEIL"))));
    }

    void unusableEventCode_data()
    {
        QTest::addColumn<Json>("record");
        QTest::addColumn<QString>("text");
        // Every row names a logo, so the absence of a request below is due to the event code and
        // not to a missing logo name.
        const Json logo{{"eventlogo", "EVT2025-logo.png"}};
        auto with = [&](const char *code) {
            Json r = logo;
            r["event"] = code;
            return r;
        };
        // Without a code the warning says that no event is loaded; for a code that cannot be used
        // it has to quote the code.
        QTest::newRow("no event") << logo << "Aucun événement chargé";
        QTest::newRow("empty") << with("") << "Aucun événement chargé";
        // As a folder name this would climb out of ZYV-File: Desktop/ZYV-File/../x is Desktop/x.
        QTest::newRow("parent") << with("../x") << "../x";
        // A slash inside the code is refused too: ZYV-File/EVT2025/.. would lead back to ZYV-File
        // itself.
        QTest::newRow("slash") << with("EVT2025/..") << "EVT2025/..";
    }
    void unusableEventCode()
    {
        QFETCH(Json, record);
        QFETCH(QString, text);
        ScopedRecordingPrompter prompter;
        HOME w(Json::object(), record, Json::object(), nullptr);
        QVERIFY(logoSettles(w));
        QVERIFY(w.isVisible());
        QVERIFY(prompter.calls.isEmpty());
        QVERIFY(w.externeRessourcesDefaut.isEmpty());
        QCOMPARE(logoRequests(standin->journal()), 0);
        // Even the parent folders must be absent, so the code has to be refused before any
        // directory is made. The same check is repeated after "Ouvrir".
        QVERIFY(!QFileInfo::exists(home->filePath("Desktop")));
        w.actionOuvrir->trigger();
        QCOMPARE(prompter.kinds(), QStringList{"warning"});
        QCOMPARE(prompter.last().title, w.settings.c_WindowName);
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
        QVERIFY2(prompter.last().text.contains(text), qPrintable(prompter.last().text));
        QVERIFY(!QFileInfo::exists(home->filePath("Desktop")));
    }

    void usersSectionAndQuitter()
    {
        ScopedRecordingPrompter prompter;
        QMainWindow mainWindow;
        mainWindow.show();
        // The QPointer tells a hidden window from a deleted one. No OpenScreens adopts this
        // window, and right after "Quitter" it is expected to be hidden but still there.
        QPointer<HOME> w =
            new HOME(Json::object(), Json{{"event", "E1"}}, Json::object(), nullptr, &mainWindow);
        QVERIFY(w->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        // Taken after the pending events have been handled, so that late painting does not count
        // as a change caused by the click.
        const QImage before = w->grab().toImage();

        StdoutCapture capture;
        w->btn_all_users->click();
        QCoreApplication::processEvents();
        const QImage after = w->grab().toImage();
        // The id goes in as the number 7 and is printed in quotes like the texts.
        w->_on_user_double_clicked(QVariantMap{{"id", 7}, {"nom", "Sow"}, {"prenom", "Awa"}});
        const QString out = capture.text();
        QCOMPARE(out,
                 QStringLiteral("Ouvrir la liste complète des utilisateurs\n"
                                "Utilisateur sélectionné : {'id': '7', 'nom': 'Sow', 'prenom': 'Awa'}\n"));
        QCOMPARE(after, before);
        // The button prints its line and adds no card, so the card found further down comes from
        // set_users.
        QVERIFY(w->findChildren<UserCard *>().isEmpty());

        // A card's double-click reaches the window through the strip.
        w->users_container->set_users({QVariantMap{{"id", 9}, {"email", "a@b.test"}}});
        // A second capture, so that its text holds the double-click's line alone.
        StdoutCapture second;
        QTest::mouseDClick(w->findChild<UserCard *>(), Qt::LeftButton);
        // QVariantMap is ordered by key, so 'email' is printed before 'id' although the id was
        // given first.
        QCOMPARE(second.text(),
                 QStringLiteral("Utilisateur sélectionné : {'email': 'a@b.test', 'id': '9'}\n"));

        w->actionQuitter->trigger();
        QVERIFY(w && !w->isVisible());
        QVERIFY(mainWindow.isVisible());
        QVERIFY(prompter.calls.isEmpty());
    }
};

QTEST_MAIN(tst_home_screen)
#include "tst_home_screen.moc"
