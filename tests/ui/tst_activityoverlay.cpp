/*
 * Drives the activity veil on a real window and checks its look, its spinner, its centred panel,
 * its fades and its hold on mouse clicks. The fade cases build a Host, call show_activity or
 * hide_activity, then let waitFadeEnd run the event loop until the animation stops before they
 * read visibility and opacity. The order matters: the animation and the timer advance only while
 * events are processed, so a value read straight after a call is the start of the fade, not its
 * result.
 */
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include "modules/ui/ActivityOverlay.h"
#include "screenshot.h"

namespace
{
// A window with a button under the veil, sized as the main window does it.
struct Host {
    QWidget window;
    QPushButton *button;
    ActivityOverlay *overlay;
    Host()
    {
        window.resize(800, 600);
        button = new QPushButton(QStringLiteral("Dessous"), &window);
        button->setGeometry(20, 20, 760, 560);
        // Created after the button, so it is stacked above it; both belong to the window and are
        // deleted with it.
        overlay = new ActivityOverlay(&window);
        overlay->resize(window.size());
        window.show();
    }
};

// The wait ends at once if no fade is running, so it must follow the show or hide it is meant for.
// The 3000 ms limit leaves a slow machine ample time for a 180 ms fade, and running out gives
// false.
bool waitFadeEnd(ActivityOverlay *o)
{
    return QTest::qWaitFor([o] { return o->fade_anim->state() == QAbstractAnimation::Stopped; }, 3000);
}
} // namespace

class tst_activityoverlay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builtHiddenWithSpinnerTurning()
    {
        QWidget parent;
        ActivityOverlay overlay(&parent);
        QVERIFY(overlay.isHidden());
        QVERIFY(overlay.testAttribute(Qt::WA_StyledBackground));
        QVERIFY(!overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(overlay.panel->size(), QSize(380, 300));
        QCOMPARE(overlay.spinner_label->size(), QSize(200, 200));
        QCOMPARE(overlay.spinner_label->text(), QStringLiteral("⠋"));
        QCOMPARE(overlay.message_label->text(), QStringLiteral("Chargement..."));
        QVERIFY(overlay.message_label->wordWrap());
        QCOMPARE(overlay.message_label->width(), 300);
        QCOMPARE(overlay.fade_anim->duration(), 180);
        QVERIFY(overlay.spinner_timer.isActive());
        QCOMPARE(overlay.spinner_timer.interval(), 100);
        QCOMPARE(overlay.graphicsEffect(), overlay.opacity_effect);
    }

    void spinnerFrameAfterTicks_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("frame");
        // The first tick draws frame 0 again, so n ticks leave frame (n - 1) % 10: 25 ticks give
        // 24 % 10 = 4.
        QTest::newRow("1") << 1 << 0;
        QTest::newRow("2") << 2 << 1;
        QTest::newRow("10") << 10 << 9;
        QTest::newRow("11 wraps") << 11 << 0;
        QTest::newRow("25") << 25 << 4;
    }
    void spinnerFrameAfterTicks()
    {
        QFETCH(int, ticks);
        QFETCH(int, frame);
        ActivityOverlay overlay;
        overlay.spinner_timer.stop();
        for (int i = 0; i < ticks; ++i)
            overlay.rotate_spinner();
        const QStringList frames = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
        QCOMPARE(ActivityOverlay::spinner_frames(), frames);
        QCOMPARE(overlay.spinner_label->text(), frames.at(frame));
    }

    void spinnerTurnsWhileHidden()
    {
        ActivityOverlay overlay;
        QSignalSpy ticks(&overlay.spinner_timer, &QTimer::timeout);
        // Two ticks are needed to see movement, as the first one leaves the opening frame in
        // place.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 3000);
        QCOMPARE(overlay.spinner_label->text(),
                 ActivityOverlay::spinner_frames().at((ticks.count() - 1) % 10));
        QVERIFY(overlay.isHidden());
    }

    void panelCentred_data()
    {
        QTest::addColumn<QSize>("veil");
        QTest::addColumn<QPoint>("corner");
        // Half the spare room, rounded down: (1001 - 380) / 2 = 310 and (700 - 300) / 2 = 200;
        // 1337 x 773 gives 478 and 236.
        QTest::newRow("1001x700") << QSize(1001, 700) << QPoint(310, 200);
        QTest::newRow("1337x773") << QSize(1337, 773) << QPoint(478, 236);
        QTest::newRow("exact") << QSize(380, 300) << QPoint(0, 0);
    }
    void panelCentred()
    {
        QFETCH(QSize, veil);
        QFETCH(QPoint, corner);
        Host host;
        // Shown first, because Qt puts off the resize event of a hidden widget until it is shown.
        host.overlay->show_activity();
        host.overlay->resize(veil);
        QCoreApplication::processEvents();
        QCOMPARE(host.overlay->panel->pos(), corner);
    }

    void showFadesInAndStays()
    {
        Host host;
        host.overlay->show_activity();
        QVERIFY(host.overlay->isVisible());
        QCOMPARE(host.overlay->message_label->text(), QStringLiteral("Chargement..."));
        QVERIFY(waitFadeEnd(host.overlay));
        QCOMPARE(host.overlay->opacity_effect->opacity(), 1.0);
        QTest::qWait(250);
        QVERIFY(host.overlay->isVisible());
    }

    void hideThenShowWithinFadeStaysShown()
    {
        Host host;
        host.overlay->show_activity(QStringLiteral("A"));
        QVERIFY(waitFadeEnd(host.overlay));
        host.overlay->hide_activity();
        // Lands about a third of the way into the 180 ms fade-out, so the next show has to
        // interrupt it.
        QTest::qWait(60);
        if (host.overlay->fade_anim->state() != QAbstractAnimation::Running)
            QSKIP("the machine was too slow to act within the fade");
        host.overlay->show_activity(QStringLiteral("Chargement des ressources en cours..."));
        // Long enough for both the dropped fade-out and the new fade-in to have run out; a hide
        // still tied to the first would have struck by now.
        QTest::qWait(400);
        QVERIFY(host.overlay->isVisible());
        QCOMPARE(host.overlay->opacity_effect->opacity(), 1.0);
        QCOMPARE(host.overlay->message_label->text(),
                 QStringLiteral("Chargement des ressources en cours..."));
    }

    void showHideShowEndsShown()
    {
        Host host;
        host.overlay->show_activity();
        host.overlay->hide_activity(); // interrupts the fade-in, starts from 1
        // No event has been processed since the show, so this is the fade-out's own start value
        // rather than a frame of the fade-in.
        QCOMPARE(host.overlay->opacity_effect->opacity(), 1.0);
        QVERIFY(waitFadeEnd(host.overlay));
        QVERIFY(host.overlay->isHidden());
        host.overlay->show_activity();
        QVERIFY(waitFadeEnd(host.overlay));
        QTest::qWait(250);
        QVERIFY(host.overlay->isVisible());
    }

    void repeatedAndNeedlessHides()
    {
        Host host;
        // Never shown: a fade-out over the invisible veil, still hidden after.
        host.overlay->hide_activity();
        QVERIFY(waitFadeEnd(host.overlay));
        QVERIFY(host.overlay->isHidden());

        host.overlay->show_activity();
        QVERIFY(waitFadeEnd(host.overlay));
        host.overlay->hide_activity();
        QTest::qWait(50);
        // If the fade were already over, the second hide would meet a hidden veil and only repeat
        // the first case.
        if (host.overlay->fade_anim->state() != QAbstractAnimation::Running)
            QSKIP("the machine was too slow to act within the fade");
        host.overlay->hide_activity();
        QVERIFY(host.overlay->isVisible()); // second fade-out still running
        QVERIFY(waitFadeEnd(host.overlay));
        QVERIFY(host.overlay->isHidden());
        QCOMPARE(host.overlay->opacity_effect->opacity(), 0.0);
    }

    void clicksNeverReachWidgetsBeneath()
    {
        Host host;
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QSignalSpy clicked(host.button, &QPushButton::clicked);
        // Clicks go to the native window so that Qt picks the widget under the point; sent to the
        // button itself they would bypass the veil.
        QWindow *win = host.window.windowHandle();
        // The panel starts at x 210 and y 150 in an 800 x 600 window, so 40, 40 misses it; both
        // points lie over the button.
        const QPoint corner(40, 40);                       // on the bare veil
        const QPoint centre = host.window.rect().center(); // on the panel

        QTest::mouseClick(win, Qt::LeftButton, {}, corner);
        QCOMPARE(clicked.count(), 1); // the button works without the veil

        host.overlay->show_activity(); // fading in
        QTest::mouseClick(win, Qt::LeftButton, {}, corner);
        QTest::mouseClick(win, Qt::LeftButton, {}, centre);
        QVERIFY(waitFadeEnd(host.overlay)); // shown
        QTest::mouseClick(win, Qt::LeftButton, {}, corner);
        QTest::mouseClick(win, Qt::LeftButton, {}, centre);
        host.overlay->hide_activity(); // fading out
        QTest::mouseClick(win, Qt::LeftButton, {}, corner);
        QCOMPARE(clicked.count(), 1);

        QVERIFY(waitFadeEnd(host.overlay));
        QTest::mouseClick(win, Qt::LeftButton, {}, corner);
        QCOMPARE(clicked.count(), 2);
    }

    void screenshot()
    {
        Host host;
        host.window.resize(1001, 700);
        host.overlay->resize(host.window.size());
        host.overlay->show_activity(QStringLiteral("Chargement des ressources en cours..."));
        // Grabbed only once opaque, otherwise the picture would catch the veil half faded.
        QVERIFY(waitFadeEnd(host.overlay));
        QVERIFY(!saveScreenshot(&host.window, QStringLiteral("activity_overlay")).isEmpty());
    }
};

QTEST_MAIN(tst_activityoverlay)
#include "tst_activityoverlay.moc"
