// The login overlay driven with QTest, its login service talking to the stand-in.
#include "auth/session_fixture.h"
#include "screens/login_overlay/LoginOverlay.h"
#include "ui/screenshot.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using nlohmann::ordered_json;
using namespace session_fixture;

class TestLoginOverlay : public SessionTest
{
    Q_OBJECT

private:
    // Owns the overlay through Qt parenting: resetting this pointer deletes both, so a pointer
    // returned by overlay() is dead after the reset or after another overlay() call.
    std::unique_ptr<QWidget> m_window;
    const QString m_login = kApiPath + "api_user.php";

    // A session validated a minute ago: the automatic login accepts it offline.
    void putOfflineSession()
    {
        put("lastuserid", "7");
        put("usertoken", "tok-awa-0001");
        put("cached_user", R"({"id": 7, "firstname": "Awa"})");
        // The time is computed from the current clock, so the validation is recent whenever the
        // test runs.
        put("last_online_validation",
            AuthService::formatValidationTime(QDateTime::currentDateTime().addSecs(-60)));
    }

    // Laid over a stand-in main window as the main window does it.
    LoginOverlay *overlay(const QSize &size = QSize(1000, 700))
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        // The window is the parent and deletes the overlay; the returned pointer must not be
        // deleted by the caller.
        auto *o = new LoginOverlay(m_standin->url(kApiPath), kApp, &m_pool, true, m_window.get());
        o->move(0, 0);
        o->resize(size);
        o->raise();
        m_window->show();
        o->show();
        return o;
    }

    // Setting the texts from code sends no key event, so a login starts only when a test clicks or
    // presses a key.
    static void fill(LoginOverlay *o, const QString &event, const QString &user, const QString &password)
    {
        o->event_edit->setText(event);
        o->user_edit->setText(user);
        o->password_edit->setText(password);
    }

    // Counts only the calls to the login address, so other requests do not disturb the result.
    int loginRequests() const { return int(m_standin->journalFor(m_login).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        // The user record travels as a signal argument. QSignalSpy and queued connections can
        // store it only if its type is registered, so this comes before the tests.
        qRegisterMetaType<ordered_json>();
        startStandin();
    }

    void cleanupTestCase()
    {
        m_window.reset();
        stopStandin();
    }

    void init() { freshSession(true); }

    void cleanup()
    {
        // The order matters. Worker tasks end first, the wait then lets the event loop deliver the
        // signals they queued, and only after that is the window destroyed.
        m_pool.waitForDone();
        QTest::qWait(20); // late task signals go to a live overlay or to none
        m_window.reset();
    }

    void view()
    {
        LoginOverlay *o = overlay();
        QCOMPARE(o->panel->objectName(), QStringLiteral("loginPanel"));
        QCOMPARE(o->panel->size(), QSize(560, 440));
        QCOMPARE(o->event_edit->placeholderText(), QStringLiteral("Event"));
        QCOMPARE(o->user_edit->placeholderText(), QStringLiteral("Pseud0"));
        QCOMPARE(o->password_edit->placeholderText(), QStringLiteral("Mot de Passe"));
        QCOMPARE(o->password_edit->echoMode(), QLineEdit::Password);
        QCOMPARE(o->login_button->text(), QStringLiteral("CONNEXION"));
        QCOMPARE(o->error_label->text(), QString());
        QVERIFY(o->testAttribute(Qt::WA_StyledBackground));
        QCOMPARE(o->graphicsEffect(), o->overlay_effect);
        QCOMPARE(o->auth->parent(), o);
        QCOMPARE(o->auth->appname, kApp);
        QCOMPARE(o->auth->threadpool, &m_pool);
        // The two labels are the title and the error line; one more label in the panel would break
        // this count.
        const auto labels = o->panel->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.first()->text(), QStringLiteral("ZYV SYSTEME CONNEXION"));
        QCOMPARE(labels.first()->height(), 60);
        QCOMPARE(o->overlay_anim->duration(), 250);
        // The overlay fades in over 250 ms, so full opacity is waited for and not checked at once.
        QTRY_COMPARE(o->overlay_effect->opacity(), 1.0);
        QVERIFY(o->event_edit->hasFocus());
        // Tab must go from event to user to password to button, the order in which the form is
        // filled.
        QCOMPARE(o->event_edit->nextInFocusChain(), o->user_edit);
        QCOMPARE(o->user_edit->nextInFocusChain(), o->password_edit);
        QCOMPARE(o->password_edit->nextInFocusChain(), o->login_button);

        QVERIFY(!saveScreenshot(m_window.get(), QStringLiteral("login_overlay")).isEmpty());
        // An empty password gives an error without a request, so the second picture can be taken
        // right after the click.
        fill(o, "EVT2025", "awa", "");
        QTest::mouseClick(o->login_button, Qt::LeftButton);
        QVERIFY(!saveScreenshot(m_window.get(), QStringLiteral("login_overlay_error")).isEmpty());
    }

    void checksInOrder_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // The first failing check wins. "user empty" also has an empty password, and "all empty"
        // lacks everything, so these rows prove the order: event, user, password.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "Event exigé";
        QTest::newRow("event blanks") << "  \t "
                                      << "awa"
                                      << "pw"
                                      << "Event exigé";
        QTest::newRow("user empty") << "EVT2025"
                                    << ""
                                    << ""
                                    << "Pseudo exigé";
        QTest::newRow("user blanks") << "EVT2025"
                                     << "   "
                                     << "pw"
                                     << "Pseudo exigé";
        QTest::newRow("password empty") << "EVT2025"
                                        << "awa"
                                        << ""
                                        << "Mot de Passe exigé";
        QTest::newRow("password blanks") << "EVT2025"
                                         << "awa"
                                         << "   "
                                         << "Mot de Passe exigé";
    }

    void checksInOrder()
    {
        QFETCH(QString, event);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        LoginOverlay *o = overlay();
        fill(o, event, user, password);
        QTest::mouseClick(o->login_button, Qt::LeftButton);
        QCOMPARE(o->error_label->text(), expected);
        // A refused form never enters the busy state: the button stays enabled and keeps its first
        // text, CONNEXION.
        QVERIFY(o->login_button->isEnabled());
        QCOMPARE(o->login_button->text(), QStringLiteral("CONNEXION"));
        // A request would leave from a worker thread, so an empty journal means something only
        // after a short wait.
        QTest::qWait(100);
        QCOMPARE(int(m_standin->journal().size()), 0);
    }

    // Blanks around the values pass the checks and go out as typed.
    void untrimmedTextsSentThenError()
    {
        // The reply is held back for 400 ms, which leaves time to check the busy state between the
        // click and the answer.
        m_standin->script({{"path", m_login.toStdString()}, {"delay_ms", 400}});
        LoginOverlay *o = overlay();
        // An old error is put in place to show that a new attempt clears it at the click and not
        // only when the reply arrives.
        o->error_label->setText(QStringLiteral("Pseudo exigé"));
        fill(o, "  EVT2025 ", " awa", "s3cret pw ");
        QSignalSpy success(o, &LoginOverlay::login_success);
        QTest::mouseClick(o->login_button, Qt::LeftButton);
        QVERIFY(!o->login_button->isEnabled());
        QCOMPARE(o->login_button->text(), QStringLiteral("Connexion en cours..."));
        QCOMPARE(o->error_label->text(), QString());
        QVERIFY(o->event_edit->isEnabled()); // the fields stay editable

        // The button is enabled again once the reply has been handled, so it marks the end of the
        // attempt. Its text is then LOGIN and no longer the CONNEXION of a new form.
        QTRY_VERIFY_WITH_TIMEOUT(o->login_button->isEnabled(), 10000);
        QCOMPARE(o->login_button->text(), QStringLiteral("LOGIN"));
        QCOMPARE(o->error_label->text(), QStringLiteral("Nom d'utilisateur ou mot de passe incorrect"));
        QCOMPARE(o->password_edit->text(), QStringLiteral("s3cret pw "));
        QCOMPARE(success.count(), 0);
        QVERIFY(o->isVisible());

        const auto calls = m_standin->journalFor(m_login);
        QCOMPARE(int(calls.size()), 1);
        const auto fields = form(calls[0]);
        QCOMPARE(fields.value(0), qMakePair(QStringLiteral("event"), QStringLiteral("  EVT2025 ")));
        QCOMPARE(fields.value(1), qMakePair(QStringLiteral("username"), QStringLiteral(" awa")));
        QCOMPARE(fields.value(2), qMakePair(QStringLiteral("password"), QStringLiteral("s3cret pw ")));
    }

    void failureTextOfTheService()
    {
        // Without this entry the service fails by itself, and the overlay shows the service's own
        // text unchanged.
        m_store->remove(kApp, "apptoken");
        LoginOverlay *o = overlay();
        fill(o, "EVT2025", "awa", "s3cret pw");
        QTest::mouseClick(o->login_button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(o->error_label->text(), QStringLiteral("Apptoken error"), 10000);
        QCOMPARE(o->login_button->text(), QStringLiteral("LOGIN"));
    }

    void returnKey()
    {
        // The delay keeps the first login running while Return is pressed a second time.
        m_standin->script({{"path", m_login.toStdString()}, {"delay_ms", 500}});
        LoginOverlay *o = overlay();
        fill(o, "EVT2025", "awa", "wrong");
        // Key clicks are delivered before the call returns, so the button would already be
        // disabled if one of these keys had started a login. An empty error line shows that the
        // checks did not run either.
        QTest::keyClick(o->event_edit, Qt::Key_Return);
        QTest::keyClick(o->user_edit, Qt::Key_Return);
        QTest::keyClick(o->user_edit, Qt::Key_Enter);
        QVERIFY(o->login_button->isEnabled());
        QCOMPARE(o->error_label->text(), QString());

        QTest::keyClick(o->password_edit, Qt::Key_Return);
        QVERIFY(!o->login_button->isEnabled());
        QTest::keyClick(o->password_edit, Qt::Key_Return); // while it runs: nothing more
        QTRY_VERIFY_WITH_TIMEOUT(o->login_button->isEnabled(), 10000);
        // A second request would arrive a little later than the first reply, so the count is read
        // only after a further wait.
        QTest::qWait(200);
        QCOMPARE(loginRequests(), 1);
    }

    void panelPosition_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // The panel is centred: (1920 - 560) / 2 = 680 and (1080 - 440) / 2 = 320. Halves are
        // rounded down, also below zero: 402.5 gives 402, and (501 - 560) / 2 = -29.5 gives -30,
        // where a plain integer division would give -29.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(680, 320);
        QTest::newRow("1365x767") << QSize(1365, 767) << QPoint(402, 163);
        QTest::newRow("1001x700") << QSize(1001, 700) << QPoint(220, 130);
        QTest::newRow("narrower than the panel") << QSize(501, 300) << QPoint(-30, -70);
    }

    void panelPosition()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        // The overlay starts at another size and is then resized, so the position must follow a
        // resize and not just the first layout. The panel keeps its size even when it does not
        // fit.
        LoginOverlay *o = overlay(QSize(800, 600));
        o->resize(size);
        QCOMPARE(o->panel->pos(), expected);
        QCOMPARE(o->panel->size(), QSize(560, 440));
    }

    void successHandsOverThenHides()
    {
        LoginOverlay *o = overlay();
        fill(o, "EVT2025", "awa", "s3cret pw");
        ordered_json user;
        QElapsedTimer sinceHandOver;
        QString tokenAtHandOver;
        connect(o, &LoginOverlay::login_success, this, [&](const ordered_json &u) {
            user = u;
            // Read inside the receiver, this proves that the token is stored before login_success
            // is emitted, so a receiver can use it at once.
            tokenAtHandOver = entry("usertoken");
            QTest::qWait(100); // a slow receiver: the fade starts after it
            // The clock starts as the last act of the receiver. It also serves as the flag awaited
            // below, since a timer is valid only once started.
            sinceHandOver.start();
        });
        QTest::mouseClick(o->login_button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sinceHandOver.isValid(), 10000);
        QCOMPARE(user.value("id", 0), 7);
        QCOMPARE(tokenAtHandOver, QStringLiteral("tok-awa-0001"));
        QCOMPARE(o->login_button->text(), QStringLiteral("LOGIN"));
        QCOMPARE(o->error_label->text(), QString());
        QVERIFY(o->isVisible());
        QTest::qWait(150);
        // About 150 ms into a 300 ms fade the overlay should still be visible. On a slow machine
        // more time may have passed, and then a hidden overlay is accepted.
        QVERIFY(o->isVisible() || sinceHandOver.elapsed() >= 280); // still fading, unless this machine lagged
        QTRY_VERIFY_WITH_TIMEOUT(o->isHidden(), 10000);
        // The 300 ms fade: hidden no sooner, and well before ten times that.
        const qint64 elapsed = sinceHandOver.elapsed();
        // The lower bound is 280 and not 300 because timers and animation steps are not exact to
        // the millisecond.
        QVERIFY2(elapsed >= 280 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        QCOMPARE(o->overlay_effect->opacity(), 0.0);
        QCOMPARE(o->fade_anim->duration(), 300);
    }

    // The receiver asks for the event code in a modal dialog; a forced logout
    // while it is open retires this overlay, deleted inside the dialog's loop.
    void overlayDeletedDuringHandOver()
    {
        putOfflineSession();
        // A QPointer turns null when its object is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<LoginOverlay> o = overlay();
        // The address is a closed one, so the login takes the offline path with the cached user
        // stored above.
        o->auth->apiurl = closedApiUrl();
        bool handedOver = false;
        connect(o.data(), &LoginOverlay::login_success, this, [&] {
            handedOver = true;
            QEventLoop dialogLoop;
            // The deletion is requested from inside the nested loop, so that same loop carries it
            // out. The second timer ends the loop 50 ms later, when the overlay must be gone.
            QTimer::singleShot(0, &dialogLoop, [&] { o->deleteLater(); });
            QTimer::singleShot(50, &dialogLoop, &QEventLoop::quit);
            dialogLoop.exec();
            QVERIFY(o.isNull());
        });
        // The signal is emitted within this call, so the whole dialog loop runs before it returns.
        // The service is a child of the overlay and is deleted with it, so neither may be used
        // once the receiver is done.
        o->auth->try_auto_login(); // must not touch the deleted overlay afterwards
        QVERIFY(handedOver);
        QVERIFY(o.isNull());
        // This is longer than the 300 ms fade, so an animation started after the hand-over would
        // have run by now.
        QTest::qWait(400); // no fade left running on a deleted widget
    }

    void automaticLogin()
    {
        // Offline: the record with its offline flag goes on unchanged.
        putOfflineSession();
        LoginOverlay *o = overlay();
        o->auth->apiurl = closedApiUrl();
        QSignalSpy success(o, &LoginOverlay::login_success);
        o->auth->try_auto_login();
        // The offline login ends within the call, so the signal is already counted without
        // waiting.
        QCOMPARE(success.count(), 1);
        // The record is the cached user with "offline" set to true added, the only sign for the
        // receiver that no server was asked.
        QCOMPARE(success.first().first().value<ordered_json>(),
                 ordered_json({{"id", 7}, {"firstname", "Awa"}, {"offline", true}}));
        QCOMPARE(o->login_button->text(), QStringLiteral("CONNEXION"));
        // The automatic login hides the overlay through the same fade as a typed one, hence the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(o->isHidden(), 5000);

        // Logged out: the overlay comes back; the next automatic login fails
        // quietly and leaves the form as it was.
        o->auth->logout();
        QVERIFY(o->isVisible());
        o->auth->try_auto_login();
        // The count stays at 1: after the logout there is no session left to accept, even offline.
        QCOMPARE(success.count(), 1);
        QVERIFY(o->isVisible());
        QCOMPARE(o->error_label->text(), QString());
        QCOMPARE(o->event_edit->text(), QString());
    }

    void failedAutoLoginAndLogoutErrorShow()
    {
        LoginOverlay *o = overlay();
        // The overlay is hidden before each failure, so being visible afterwards can only come
        // from the failure itself.
        o->hide();
        o->auth->try_auto_login(); // "No last user"
        QVERIFY(o->isVisible());
        o->hide();
        m_store->remove(kApp, "apptoken");
        o->auth->logout(); // "No app token"
        QVERIFY(o->isVisible());
        // Both failures bring the form back without a message, since the user had not submitted
        // anything.
        QCOMPARE(o->error_label->text(), QString());
    }
};

// Creates the application object that widgets need, then runs the private slots in the order they
// are declared, with init() and cleanup() around each.
QTEST_MAIN(TestLoginOverlay)
#include "tst_loginoverlay.moc"
