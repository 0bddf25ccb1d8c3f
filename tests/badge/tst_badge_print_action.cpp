// The badge print action around the run, against the stand-in: refusals and
// the final message with the normal cursor back, the texts of the runs that
// fail, each with one apology, and the progress dialog and its cancel. PDF files are
// checked with qpdf.
#include "../pdf/PdfProbe.h"
#include "common/BadgeFixture.h"
#include "common/RecordingPrompter.h"
#include "screens/BADGE_M/BadgePrintAction.h"
#include "screens/BADGE_M/BadgeRunDialog.h"
#include "ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace badge;

namespace
{

// Runs that fail before any sheet.
enum RunFault { BadEventCode, MissingTemplate, UnreadableFont };

QStringList pdfs(const QString &folder)
{
    return QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
}

} // namespace

class TestBadgePrintAction : public QObject
{
    Q_OBJECT

private slots:
    void actionMessagesAndCursor();
    void failureTexts_data();
    void failureTexts();
    void progressThenCancel_data();
    void progressThenCancel();
};

void TestBadgePrintAction::actionMessagesAndCursor()
{
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 3;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    const QString title = QStringLiteral("Tamvero Zyv");

    // Refused selection, then refused options: the message, no cursor, no file.
    {
        ScopedRecordingPrompter prompter;
        const RunResult r = f_actionImprimer_Badge(nullptr, title, {3, false, false, "", "", ""},
                                                   {true, false, 1}, fx.inputs());
        QVERIFY(!r.ok);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.last().kind, QStringLiteral("about"));
        QCOMPARE(prompter.last().title, title);
        QCOMPARE(prompter.last().text, QString::fromUtf8(text::nothingChosen));
        QVERIFY(!QApplication::overrideCursor());
    }
    {
        ScopedRecordingPrompter prompter;
        f_actionImprimer_Badge(nullptr, title, {3, false, true, "", "", ""}, {true, false, 0}, fx.inputs());
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.last().text, QString::fromUtf8(text::templateInvalid));
    }
    QVERIFY(!QFileInfo::exists(fx.badgeFolder()));

    // A run: one message, after the cursor is back.
    ScopedRecordingPrompter prompter;
    const RunResult r = f_actionImprimer_Badge(nullptr, title, {3, false, false, "1", "3", ""},
                                               {true, false, 2}, fx.inputs());
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(prompter.kinds(), QStringList{"about"});
    QCOMPARE(prompter.last().text, QString::fromUtf8(text::printed));
    QCOMPARE(prompter.dialogTitles, QStringList{title}); // the progress dialog, left to the run's end
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(pdfs(fx.badgeFolder()).size(), 2);
}

void TestBadgePrintAction::failureTexts_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("text"); // %1: the run's scratch folder
    QTest::newRow("event code cannot name a folder")
        << int(BadEventCode)
        << QStringLiteral(
               "Désolé ... \nle code de l'événement « ../EVT » ne peut pas servir de nom de dossier.\n"
               "Évitez les caractères / \\ < > : \" | ? * et les noms . ou ..");
    QTest::newRow("missing template")
        << int(MissingTemplate)
        << QStringLiteral(
               "Désolé ... \nImage illisible : %1/ressources/Template/badge10p1.jpg (File not found)");
    QTest::newRow("unreadable font") << int(UnreadableFont)
                                     << QStringLiteral("Désolé ... \nPolice illisible : %1/ALGER.TTF");
}

// A run that fails before any sheet: one box, the run's own words after the
// screen's one apology, the cursor back, no file.
void TestBadgePrintAction::failureTexts()
{
    QFETCH(int, fault);
    QFETCH(QString, text);
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 2;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    QTemporaryDir scratch;
    if (fault == BadEventCode)
        in.event["event"] = "../EVT";
    if (fault == MissingTemplate)
        in.programDir = scratch.path();
    if (fault == UnreadableFont) {
        QFile bad(QDir(scratch.path()).filePath("ALGER.TTF"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a font");
        bad.close();
        qputenv("ZYV_FONTS_DIR", scratch.path().toLocal8Bit());
    }
    ScopedRecordingPrompter prompter;
    const RunResult r =
        f_actionImprimer_Badge(nullptr, "Tamvero Zyv", {2, false, true, "", "", ""}, {true, false, 1}, in);
    qunsetenv("ZYV_FONTS_DIR");
    QVERIFY(!r.ok);
    QCOMPARE(prompter.calls.size(), 1);
    QCOMPARE(prompter.last().title, QStringLiteral("Tamvero Zyv"));
    const QString shown = prompter.last().text;
    QCOMPARE(shown, text.contains("%1") ? text.arg(scratch.path()) : text);
    QCOMPARE(shown.count("Désolé"), 1);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(pdfs(fx.badgeFolder()).isEmpty());
}

void TestBadgePrintAction::progressThenCancel_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Annuler") << false;
    QTest::newRow("close box") << true;
}

// 600 free badges: 60 front sheets in lots of 25, then 60 backs. The run is
// stopped once some 30 sheets are saved: the first lot of fronts is joined
// and named in the message, the sheets saved since are removed, nothing else
// is joined nor drawn.
void TestBadgePrintAction::progressThenCancel()
{
    QFETCH(bool, closeBox);
    BadgeFixture fx;
    BadgeFixture::Options o;
    o.participants = 0;
    QVERIFY2(fx.start(o), qPrintable(fx.errorString()));
    RunInputs in = fx.inputs();
    in.drawThreads = 2;
    const QString title = QStringLiteral("Tamvero Zyv");
    const QRegularExpression shown(
        QStringLiteral("^Impression des badges \\.\\.\\. feuille (\\d+) sur 120$"));

    ScopedRecordingPrompter prompter;
    QStringList texts;
    bool modal = false, stayedUp = false, buttonOff = false;
    prompter.onDialog = [&](QDialog &d) {
        auto *dialog = qobject_cast<BadgeRunDialog *>(&d);
        if (!dialog)
            return -1;
        modal = dialog->windowModality() == Qt::WindowModal && dialog->windowTitle() == title &&
                dialog->cancelButton()->text() == QStringLiteral("Annuler");
        const bool reached = QTest::qWaitFor(
            [&] {
                const QString t = dialog->text();
                if (texts.isEmpty() || texts.last() != t)
                    texts << t;
                return shown.match(t).captured(1).toInt() >= 30;
            },
            60000);
        if (!reached)
            return -1;
        if (!closeBox)
            saveScreenshot(dialog, QStringLiteral("badge_run_progress"));
        if (closeBox) {
            dialog->show();
            dialog->close();
        } else {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        }
        stayedUp = dialog->result() != QDialog::Accepted; // until the current sheets are done
        buttonOff = !dialog->cancelButton()->isEnabled();
        (void)QTest::qWaitFor([&] { return dialog->result() == QDialog::Accepted; }, 60000);
        return dialog->result();
    };
    const RunResult r =
        f_actionImprimer_Badge(nullptr, title, {0, true, false, "1", "600", ""}, {true, false, 1}, in);
    QVERIFY(modal);
    QVERIFY(stayedUp);
    QVERIFY(buttonOff);
    QVERIFY2(texts.size() >= 3, qPrintable(texts.join('|'))); // the text moved on while the run worked
    for (const QString &t : texts)                            // before the sheets are planned, the text alone
        QVERIFY2(shown.match(t).hasMatch() || t == QStringLiteral("Impression des badges ..."),
                 qPrintable(t));

    QVERIFY(!r.ok);
    QVERIFY(r.cancelled);
    const QString message = QStringLiteral("Impression annulée\n") +
                            QDir::toNativeSeparators(fx.badgeFolder()) +
                            QStringLiteral("\n\nFichiers assemblés :\n badge-recto-1.pdf");
    QCOMPARE(QDir::cleanPath(r.folder), QDir::cleanPath(fx.badgeFolder()));
    QCOMPARE(prompter.kinds(), QStringList{"about"});
    QCOMPARE(QDir::cleanPath(prompter.last().text), QDir::cleanPath(message));
    QCOMPARE(prompter.last().title, title);

    // The joined lot with its 25 pages, alone: no sheet, no back.
    QCOMPARE(pdfs(fx.badgeFolder()), QStringList{" badge-recto-1.pdf"});
    QCOMPARE(r.frontFiles.size(), 1);
    QVERIFY(r.backFiles.isEmpty());
    QCOMPARE(probe::pages(QDir(fx.badgeFolder()).filePath(" badge-recto-1.pdf")), 25);
}

QTEST_MAIN(TestBadgePrintAction)
#include "tst_badge_print_action.moc"
