// The program's own prompter: its boxes show every text as plain text, and
// the program's dialogs run through the prompter, so that a test answers them
// without a window ever blocking. The real modal loops run here; a timer
// reads and closes whatever modal window is up.
#include "common/RecordingPrompter.h"
#include "modules/platform/gui/DefaultPrompter.h"
#include "ui/screenshot.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace
{

// Runs `look` on the next modal window once it is up.
void whenModal(std::function<void(QWidget *)> look)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            look(modal);
        }
    });
    timer->start();
}

// A small dialog of the program's kind: a field and OK / Cancel.
class CodeDialog : public QDialog
{
public:
    CodeDialog()
    {
        setWindowTitle(QStringLiteral("Code"));
        field = new QLineEdit(this);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLineEdit *field;
    QDialogButtonBox *buttons;
};

} // namespace

class tst_default_prompter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A name from the service such as "<b>Awa</b>" is shown as written, in
    // every kind of box, never as markup.
    void boxesShowTheirTextAsPlainText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("information") << int(Prompter::Kind::Information);
        QTest::newRow("warning") << int(Prompter::Kind::Warning);
        QTest::newRow("critical") << int(Prompter::Kind::Critical);
        QTest::newRow("about") << int(Prompter::Kind::About);
        QTest::newRow("question") << int(Prompter::Kind::Question);
    }

    void boxesShowTheirTextAsPlainText()
    {
        QFETCH(int, kind);
        const QString text = QStringLiteral("Bienvenue <b>Awa</b> & <i>co</i>");
        QString seenText, seenTitle;
        int seenFormat = -1;
        whenModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            seenTitle = box->windowTitle();
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            seenText = label->text();
            seenFormat = int(label->textFormat());
            if (box->icon() == QMessageBox::Warning)
                saveScreenshot(box, QStringLiteral("plain_text_box"));
            box->done(QMessageBox::No);
        });
        DefaultPrompter prompter;
        prompter.message(nullptr, Prompter::Kind(kind), QStringLiteral("ZYV"), text);
        QCOMPARE(seenTitle, QStringLiteral("ZYV"));
        QCOMPARE(seenText, text);
        QCOMPARE(seenFormat, int(Qt::PlainText));
    }

    void questionAnswersYesOnlyOnYes()
    {
        DefaultPrompter prompter;
        for (const bool yes : {true, false}) {
            whenModal([yes](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                QVERIFY(box);
                QCOMPARE(box->textFormat(), Qt::PlainText);
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            QCOMPARE(prompter.question(nullptr, QStringLiteral("ZYV"), QStringLiteral("<b>Continuer ?</b>")),
                     yes);
        }
    }

    // The default prompter runs the dialog's own modal loop and answers what
    // the dialog ended with.
    void defaultPrompterRunsTheDialog()
    {
        CodeDialog dialog;
        whenModal([&dialog](QWidget *modal) {
            QCOMPARE(modal, static_cast<QWidget *>(&dialog));
            dialog.field->setText(QStringLiteral("EVT2025"));
            dialog.buttons->button(QDialogButtonBox::Ok)->click();
        });
        DefaultPrompter prompter;
        QCOMPARE(prompter.exec(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.field->text(), QStringLiteral("EVT2025"));
    }

    // Through the installed recording prompter nothing is shown: the script
    // fills the dialog and answers for it; without a script the dialog is
    // rejected.
    void recordingPrompterDrivesTheDialog()
    {
        ScopedRecordingPrompter prompter;
        CodeDialog dialog;
        prompter.onDialog = [](QDialog &d) {
            auto &code = static_cast<CodeDialog &>(d);
            code.field->setText(QStringLiteral("EVT2025"));
            code.buttons->button(QDialogButtonBox::Ok)->click();
            return code.result();
        };
        QCOMPARE(Prompter::run(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.field->text(), QStringLiteral("EVT2025"));
        QVERIFY(!dialog.isVisible());

        prompter.onDialog = nullptr;
        prompter.dialogAnswers << 7;
        QCOMPARE(Prompter::run(dialog), 7);
        QCOMPARE(Prompter::run(dialog), int(QDialog::Rejected));
        QCOMPARE(prompter.dialogTitles, (QStringList{"Code", "Code", "Code"}));
        QVERIFY(prompter.calls.isEmpty());
    }
};

QTEST_MAIN(tst_default_prompter)
#include "tst_default_prompter.moc"
