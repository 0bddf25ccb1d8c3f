// From sign-in to printed badges with the demo data: a super-administrator
// opens the badge screen of EVT2025, makes QR images for the first rows,
// sends them, and prints badges whose backs carry them. The pages are
// rendered with poppler, the backs read with zbar, and both kept as
// build/screenshots/badges_front.png and badges_back.png for a look by eye.
#include "common/QrDecode.h"
#include "mainwin/mainwin_support.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "screens/BADGE_M/BADGE.h"
#include "screens/BADGE_M/BadgeFront.h"
#include "screens/ScreenRegistry.h"
#include "screens/login_overlay/LoginOverlay.h"

#include <QProcess>

using namespace mainwin_support;

namespace
{

const int kRows = 4;

// Renders the one page of a PDF at the sheet's own 100 pixels per inch.
QImage renderPage(const QString &pdf, const QString &prefix)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                         QStringLiteral("-singlefile"), pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

int pageCount(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toInt();
}

} // namespace

class tst_badge_qr_demo : public MainWindowTest
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        startDemo();
        registerBuiltinScreens();
    }
    void cleanupTestCase()
    {
        unregisterScreens();
        CredentialStore::setInstance(nullptr);
        stopDemo();
    }

    void qrImagesUploadedThenPrintedOnBacks()
    {
        ScopedRecordingPrompter prompter;
        // This installation registered earlier; nobody is signed in.
        store->set(kApp, QStringLiteral("apptoken"), QStringLiteral("demo-apptoken"));
        window w;
        DialogScript dialogs;
        dialogs.eventCode = [](inputDialogFlex &) { return QStringLiteral("EVT2025"); };
        prompter.onDialog = std::ref(dialogs);
        w.create_login_overlay();
        QVERIFY(w.login_overlay);
        w.login_overlay->event_edit->setText(QStringLiteral("EVT2025"));
        w.login_overlay->user_edit->setText(QStringLiteral("superadmin"));
        w.login_overlay->password_edit->setText(QStringLiteral("demo"));
        w.login_overlay->try_login();
        QTRY_VERIFY2_WITH_TIMEOUT(w.btn_badge->isVisible(), qPrintable(w.login_overlay->error_label->text()),
                                  15000);
        QCOMPARE(w.USER_PARAM["isSuperAdmin"].get<bool>(), true);
        const Json ekey = w.EVENTDATA.at("ekey");

        w.btn_badge->click();
        auto *badge = qobject_cast<BADGE *>(w.win.data());
        QVERIFY(badge);
        badge->ui->actionTableChargerListe->trigger();
        QVERIFY(badge->ui->table->rowCount() >= kRows);

        // QR images for rows 1 to 4, then sent to the service.
        prompter.clear();
        standin->clearJournal();
        badge->ui->BadgeDE->setText(QStringLiteral("1"));
        badge->ui->BadgeA->setText(QString::number(kRows));
        badge->ui->actionCreerQrcode->trigger();
        QCOMPARE(prompter.last().text, QStringLiteral("Success\nNbre data: %1").arg(kRows));
        QStringList expected;
        for (int row = 0; row < kRows; ++row) {
            const int index = listing::recordIndexOfRow(badge->ui->table, row);
            QVERIFY(index >= 0);
            expected << ParticipantQr::participantQrText(badge->list.TABLEDATAFRAME.row(std::size_t(index)),
                                                         QStringLiteral("EVT2025"));
        }
        badge->ui->actionEnvoyerQrcode->trigger();
        QCOMPARE(prompter.last().text, QStringLiteral("%1/%1 Succes\n").arg(kRows));
        QCOMPARE(countPath(standin->journal(), api("cust_upload_qrimage.php")), kRows);

        // Badges of the same rows; four per page when that front exists.
        QString why;
        const bool fourPerPage = badge::makeFourPerPageFront(&why) != nullptr;
        if (!fourPerPage)
            qWarning("four-per-page front not available, printing ten per page: %s", qPrintable(why));
        (fourPerPage ? badge->ui->BadgeFormat4P : badge->ui->BadgeFormat10P)->setChecked(true);
        badge->ui->BadgeTemplate->setCurrentIndex(1);
        prompter.clear();
        standin->clearJournal();
        badge->ui->actionImprimer_Badge->trigger();
        QCOMPARE(prompter.last().text, QStringLiteral("Félicitations ...\n\nBADGE imprimée avec succes"));
        // The backs fetched the uploaded images from the service.
        int qrFetches = 0;
        for (const auto &e : standin->journal())
            if (QString::fromStdString(e.value("path", std::string()))
                    .startsWith(QStringLiteral("/ressources/qrimage/EVT2025/EVT2025-Cust-")))
                ++qrFetches;
        QCOMPARE(qrFetches, kRows);

        const QDir cards(home->filePath(QStringLiteral("profile/Desktop/ZYV-File/EVT2025/BADGE/CARTE-ID")));
        const QString recto = cards.filePath(QStringLiteral(" badge-recto-1.pdf"));
        const QString verso = cards.filePath(QStringLiteral(" badge-verso-1.pdf"));
        QCOMPARE(pageCount(recto), 1);
        QCOMPARE(pageCount(verso), 1);

        QDir shots(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
        QVERIFY(shots.mkpath(QStringLiteral(".")));
        const QImage front = renderPage(recto, shots.filePath(QStringLiteral("badges_front")));
        const QImage back = renderPage(verso, shots.filePath(QStringLiteral("badges_back")));
        QVERIFY(!front.isNull() && !back.isNull());

        // Every back carries its participant's code, readable and deciphered.
        QStringList found;
        for (const QByteArray &code : testsupport::decodeQr(back)) {
            const auto answer = ParticipantQr::_decryptCaesarCipher_(*badge, ekey, QString::fromUtf8(code));
            QVERIFY2(answer.ok, qPrintable(answer.error));
            found << answer.text;
        }
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
    }
};

QTEST_MAIN(tst_badge_qr_demo)
#include "tst_badge_qr_demo.moc"
