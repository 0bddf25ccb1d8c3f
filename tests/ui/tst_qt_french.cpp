// Qt's own dialogs speak French once the program has loaded Qt's French
// catalogue, as main() does at start-up.
#include "modules/platform/QtTranslations.h"
#include "ui/screenshot.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The catalogue installed by initTestCase() stays in place for the whole run, and the tests after
// it depend on it.
class tst_qt_french : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others. The English check must precede the installation,
    // as the same call would give French text afterwards.
    void initTestCase()
    {
        // Before: Qt's English texts.
        QCOMPARE(QMessageBox::tr("&Yes"), QStringLiteral("&Yes"));
        // Receives the path of the catalogue that was loaded, so a failure shows which file was
        // taken.
        QString from;
        QVERIFY(platform::installQtFrench(*QCoreApplication::instance(), &from));
        QVERIFY2(from.endsWith(QStringLiteral("qtbase_fr.qm")), qPrintable(from));
    }

    // The Yes/No question the program asks before closing.
    void questionBox()
    {
        // Title and question are passed in already written; only the button labels come from Qt's
        // catalogue.
        QMessageBox box(QMessageBox::Question, QStringLiteral("ZYV"),
                        QStringLiteral("Cette action Fermera Le Logiciel. Continuer ?\n\n"
                                       "Cliquez sur YES pour continuer | sur NO pour annuler"),
                        QMessageBox::Yes | QMessageBox::No);
        // show() returns at once, where exec() would wait for a click that never comes.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Oui"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Non"));
        QVERIFY(!saveScreenshot(&box, QStringLiteral("qt-french-question")).isEmpty());
    }

    // The file dialog of "Ouvrir": its buttons, labels and columns.
    void fileDialog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The temporary QFile closes at the end of the statement and leaves an empty file for the
        // dialog to list.
        QFile(dir.filePath(QStringLiteral("liste.pdf"))).open(QIODevice::WriteOnly);
        QFileDialog dialog(nullptr, QStringLiteral("OUVRIR FICHIER"), dir.path());
        // A native dialog has no Qt child widgets, so the button box and labels looked up below
        // would not be found. The option must be set before the dialog is shown.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.resize(760, 460);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(300); // the folder's listing arrives from a thread
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Ouvrir"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
        QStringList labels;
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            labels << l->text();
        // On failure the message lists all the labels found, which shows whether the text is
        // untranslated or just worded differently.
        QVERIFY2(labels.contains(QStringLiteral("Voir dans :")), qPrintable(labels.join('|')));
        QVERIFY(!saveScreenshot(&dialog, QStringLiteral("qt-french-file-dialog")).isEmpty());
    }
};

QTEST_MAIN(tst_qt_french)
#include "tst_qt_french.moc"
