/*
 * Checks a modal two-button dialog: its defaults, its layout, its rendered text and the result
 * given by each way of leaving it. offer builds the options for several cases, and the mandatory
 * flag travels in them as a raw QVariant whose truth decides the left button's words and the
 * window hint. The results cases queue an action before exec, because exec blocks until the dialog
 * is closed.
 */
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "modules/ui/FlexActionDialog.h"
#include "screenshot.h"

using Options = FlexActionDialog::Options;

namespace
{
const char *const OFFER_TEXT =
    "<h2 style='color: #b30000; font-size: 19px; margin-bottom: 6px;'>Une mise à jour est disponible</h2>"
    "<p style='font-size: 14px; color: #333333; margin-bottom: 10px;'>Pour continuer à utiliser <b>Ce "
    "Logiciel</b>"
    " de manière sécurisée, veuillez installer la dernière version.</p>"
    "<hr style='border: 0; border-top: 1px solid #ddd; margin-bottom: 10px;'>";

// The flag is passed on as it came, so the dialog has to judge it by itself; the text "0" counts
// as true and gives the quitting label.
Options offer(const QVariant &mandatory)
{
    Options o;
    // Decoded as UTF-8, or the accented letters would be garbled.
    o.html_text = QString::fromUtf8(OFFER_TEXT);
    o.btn_left_text = FlexActionDialog::truth(mandatory) ? QStringLiteral("Annuler et Quitter le Logiciel")
                                                         : QStringLiteral("Ignorer ce message");
    o.btn_right_text = QStringLiteral("Mettre à jour");
    o.is_mandatory = mandatory;
    return o;
}
} // namespace

class tst_flexactiondialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        // Declared before the dialog so that it is destroyed after it; in the other order the
        // parent would delete a child that lives on the stack.
        QWidget parent;
        FlexActionDialog dlg(&parent);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Tamvero Zyv"));
        QCOMPARE(dlg.btn_left->text(), QStringLiteral("Quitter"));
        QCOMPARE(dlg.btn_right->text(), QStringLiteral("Continuer"));
        // Equal minimum and maximum make the size fixed.
        QCOMPARE(dlg.minimumSize(), QSize(520, 250));
        QCOMPARE(dlg.maximumSize(), QSize(520, 250));
        QCOMPARE(dlg.is_mandatory, QVariant(true));
        QVERIFY(dlg.windowFlags() & Qt::CustomizeWindowHint);
        QVERIFY(!(dlg.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dlg.parentWidget(), &parent);
    }

    void buttonsAndLayout()
    {
        FlexActionDialog dlg(nullptr, offer(true));
        QCOMPARE(dlg.btn_left->text(), QStringLiteral("Annuler et Quitter le Logiciel"));
        QCOMPARE(dlg.btn_right->text(), QStringLiteral("Mettre à jour"));
        QVERIFY(dlg.btn_right->font().bold());
        QVERIFY(!dlg.btn_left->font().bold());
        for (QPushButton *b : {dlg.btn_left, dlg.btn_right}) {
            QCOMPARE(b->minimumHeight(), 35);
            QCOMPARE(b->minimumWidth(), 150);
        }
        QCOMPARE(dlg.label_text->textFormat(), Qt::RichText);
        QVERIFY(dlg.label_text->wordWrap());
        QCOMPARE(dlg.label_text->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        auto *layout = qobject_cast<QVBoxLayout *>(dlg.layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(25, 25, 25, 20));
        QCOMPARE(layout->spacing(), 10);

        // Button positions mean nothing until the layout has run, which showing the dialog
        // ensures.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.btn_left->geometry().right() < dlg.btn_right->geometry().left());
        QVERIFY(!saveScreenshot(&dlg, QStringLiteral("flex_action_dialog")).isEmpty());
    }

    void markupIsRendered()
    {
        Options o;
        o.html_text = QStringLiteral("<p>Maintenance <b>serveur</b></p>");
        FlexActionDialog dlg(nullptr, o);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Rendered, the tags take no room: the text is narrower than its source.
        QLabel plain(o.html_text);
        // Forced to plain text, since the default format would recognise the tags and render them
        // too.
        plain.setTextFormat(Qt::PlainText);
        QVERIFY(dlg.label_text->sizeHint().width() < plain.sizeHint().width());
    }

    // Right button accepts; every other way out rejects, mandatory or not.
    void results_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<int>("way"); // 0 right, 1 left, 2 Escape, 3 close
        QTest::addColumn<int>("result");
        // Two flags times four exits give eight rows, each named after both, such as "optional
        // escape".
        for (bool m : {true, false}) {
            const char *tag = m ? "mandatory" : "optional";
            QTest::addRow("%s right", tag) << m << 0 << int(QDialog::Accepted);
            QTest::addRow("%s left", tag) << m << 1 << int(QDialog::Rejected);
            QTest::addRow("%s escape", tag) << m << 2 << int(QDialog::Rejected);
            QTest::addRow("%s close", tag) << m << 3 << int(QDialog::Rejected);
        }
    }
    void results()
    {
        QFETCH(bool, mandatory);
        QFETCH(int, way);
        QFETCH(int, result);
        FlexActionDialog dlg(nullptr, offer(mandatory));
        QCOMPARE(bool(dlg.windowFlags() & Qt::CustomizeWindowHint), mandatory);
        // Queued now, run by the loop inside exec. Capturing by reference holds because exec
        // returns before the locals go away, and dlg as context cancels the call if the dialog is
        // gone.
        QTimer::singleShot(0, &dlg, [&]() {
            switch (way) {
            case 0:
                QTest::mouseClick(dlg.btn_right, Qt::LeftButton);
                break;
            case 1:
                QTest::mouseClick(dlg.btn_left, Qt::LeftButton);
                break;
            case 2:
                QTest::keyClick(&dlg, Qt::Key_Escape);
                break;
            default:
                dlg.close();
                break;
            }
        });
        // -1 is neither Accepted nor Rejected, so a stuck dialog fails the comparison after five
        // seconds.
        QTimer::singleShot(5000, &dlg, [&dlg]() { dlg.done(-1); }); // never hang
        QCOMPARE(dlg.exec(), result);
    }

    void truthOfFlags_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("truth");
        // In this table zero, emptiness and null count as false.
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("0.0") << QVariant(0.0) << false;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("empty list") << QVariant(QVariantList()) << false;
        QTest::newRow("empty map") << QVariant(QVariantMap()) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("2") << QVariant(2) << true;
        // QVariant::toBool would call this text and the next false; what counts here is that they
        // are not empty.
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << true;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true;
        // One element is enough, even when it is 0.
        QTest::newRow("list") << QVariant(QVariantList{0}) << true;
    }
    void truthOfFlags()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, truth);
        QCOMPARE(FlexActionDialog::truth(value), truth);
        FlexActionDialog dlg(nullptr, offer(value));
        // The same value goes through the dialog, so its window hint must agree with truth.
        QCOMPARE(bool(dlg.windowFlags() & Qt::CustomizeWindowHint), truth);
    }
};

QTEST_MAIN(tst_flexactiondialog)
#include "tst_flexactiondialog.moc"
