/*
 * Builds the attestation view on a bare main window, without the screen's logic, and checks what
 * the user would see. The first slots read names, texts, sizes and menus from a view that isn't
 * shown; the later ones show it, because layout, filtering and painting are under test there. Each
 * slot builds its own view, so they share no widgets. The last slot also changes the application
 * font, which is global, and has to put it back before any check can end it.
 */
#include <QtTest>

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMainWindow>
#include <QStyleOptionGroupBox>

#include "modules/ItemAttestation/gui/DialogChoixSignataires.h"

#include "modules/ui/ScreenView.h"
#include "ui/ATTESTATION/Ui_ATTESTATION.h"
#include "ui/screenshot.h"

// The attestation view as built: every object name reaches its class, the
// texts and sizes, the menus, the quick search and the resize behaviour.
class tst_ui_attestation : public QObject
{
    Q_OBJECT

    struct View : QMainWindow, Ui_ATTESTATION {
        // The form class is a base of the window it fills, so a test reaches the widgets directly,
        // as in v.table.
        View() { setupUi(this); }
    };

private Q_SLOTS:
    void objectNames()
    {
        View v;
        // Object name first, class name second. Both are plain text because they are compared with
        // what Qt's meta-object system reports at run time.
        const QList<QPair<const char *, const char *>> names = {{"central_widget", "QWidget"},
                                                                {"top_bar_widget", "QWidget"},
                                                                {"btn_ouvrir_modele", "QPushButton"},
                                                                {"btn_ouvrir", "QPushButton"},
                                                                {"btn_charger_plus", "QPushButton"},
                                                                {"search_bar_frame", "QFrame"},
                                                                {"search_table", "QLineEdit"},
                                                                {"btn_search_table", "QPushButton"},
                                                                {"body_widget", "QWidget"},
                                                                {"left_panel", "QWidget"},
                                                                {"groupBox_4", "QGroupBox"},
                                                                {"SelectionDE", "QLineEdit"},
                                                                {"SelectionnerTous", "QCheckBox"},
                                                                {"SelectionA", "QLineEdit"},
                                                                {"SelectionNum", "QLineEdit"},
                                                                {"label_4", "QLabel"},
                                                                {"label_7", "QLabel"},
                                                                {"label_5", "QLabel"},
                                                                {"label_9", "QLabel"},
                                                                {"groupBox_3", "QGroupBox"},
                                                                {"select_attestation_type", "QComboBox"},
                                                                {"label_18", "QLabel"},
                                                                {"file_data", "QLabel"},
                                                                {"btn_picker_data", "QPushButton"},
                                                                {"file_template", "QLabel"},
                                                                {"btn_picker_template", "QPushButton"},
                                                                {"right_panel", "QWidget"},
                                                                {"filters_widget", "QWidget"},
                                                                {"select_custtype", "QComboBox"},
                                                                {"select_gate", "QComboBox"},
                                                                {"select_option1", "QComboBox"},
                                                                {"table_panel", "QWidget"},
                                                                {"table", "TableWithPlaceholder"},
                                                                {"table_footer_widget", "QWidget"},
                                                                {"in_table_now", "QLabel"},
                                                                {"EffacerTable", "QPushButton"},
                                                                {"menubar", "QMenuBar"},
                                                                {"menuHome", "QMenu"},
                                                                {"menuElement", "QMenu"},
                                                                {"actionOuvrir", "QAction"},
                                                                {"actionQuitter", "QAction"},
                                                                {"actionImprimer", "QAction"},
                                                                {"statusbar", "QStatusBar"}};
        for (const auto &n : names) {
            // The search goes through all descendants, not just direct children. A missing name
            // gives 0 hits and a name used twice gives 2; both fail, and the message is the name.
            const QList<QObject *> found = v.findChildren<QObject *>(QString::fromLatin1(n.first));
            QVERIFY2(found.size() == 1, n.first);
            // inherits() also accepts a subclass, so a widget may be replaced by a more special
            // one without breaking this table.
            QVERIFY2(found[0]->inherits(n.second), n.first);
        }
        // findChildren leaves out the object it is called on, so the window's own name needs its
        // own check.
        QCOMPARE(v.objectName(), QStringLiteral("ATTESTATION"));
        QCOMPARE(v.windowTitle(), QStringLiteral("ATTESTATION"));
    }

    void textsAndMenus()
    {
        View v;
        // The two leading spaces belong to the expected text.
        QCOMPARE(v.btn_ouvrir_modele->text(), QStringLiteral("  MODELE FICHIER EXCEL"));
        QCOMPARE(v.btn_ouvrir->text(), QStringLiteral("  OUVRIR CUST LISTE"));
        QCOMPARE(v.btn_charger_plus->text(), QStringLiteral("  CHARGER PLUS"));
        QVERIFY(!v.btn_ouvrir->icon().isNull() && !v.actionImprimer->icon().isNull());
        QCOMPARE(v.file_data->text(), QStringLiteral("---"));
        QCOMPARE(v.in_table_now->text(), QStringLiteral("Nothing"));
        QCOMPARE(v.SelectionDE->placeholderText(), QStringLiteral("DE"));
        // The view hasn't been shown, so these are the sizes the setup itself gives the groups,
        // before a layout pass on screen.
        QCOMPARE(v.groupBox_4->size(), QSize(361, 121));
        QCOMPARE(v.groupBox_3->size(), QSize(361, 345));
        QCOMPARE(v.menubar->actions().size(), 2);
        // The lists are compared in order and in full. A separator is an action too, so adding one
        // to a menu would fail here.
        QCOMPARE(v.menuHome->actions(), QList<QAction *>({v.actionOuvrir, v.actionQuitter}));
        QCOMPARE(v.menuElement->actions(), QList<QAction *>({v.actionImprimer}));
        QCOMPARE(
            v.table->placeholderLabel()->text(),
            QStringLiteral("Aucune donnée chargée.\n\nUtilisez les boutons en haut pour charger une liste."));
    }

    void searchAndResize()
    {
        View v;
        v.table->setColumnCount(1);
        v.table->setRowCount(2);
        // The table takes ownership of the items, so nothing has to delete them.
        v.table->setItem(0, 0, new QTableWidgetItem("Awa"));
        v.table->setItem(1, 0, new QTableWidgetItem("Moussa"));
        v.show();
        // The search ignores case and matches part of a cell: "mou" keeps "Moussa" and hides
        // "Awa".
        v.search_table->setText("mou");
        QVERIFY(v.table->isRowHidden(0) && !v.table->isRowHidden(1));
        // With both rows filtered out, the placeholder changes its text from the "nothing loaded"
        // one checked above to one about the search.
        v.search_table->setText("zzz");
        QCOMPARE(v.table->placeholderLabel()->text(), QStringLiteral("Aucun résultat pour cette recherche."));

        // The same bounds must hold for a small and a large window. In the small one the two
        // panels need at least 380 + 680 = 1060 of the 1120 pixels, which leaves 60 for margins
        // and spacing.
        for (const QSize &size : {QSize(1120, 594), QSize(2400, 1400)}) {
            v.resize(size);
            // Gives the event loop time to carry out the resize and the layout before anything is
            // measured.
            QTest::qWait(20);
            QCOMPARE(v.top_bar_widget->height(), 60);
            QVERIFY(v.search_bar_frame->width() >= 420);
            QVERIFY(v.left_panel->width() >= 380 && v.left_panel->width() <= 600);
            QVERIFY(v.right_panel->width() >= 680);
            QCOMPARE(v.filters_widget->height(), 45); // the table takes the added height
        }
    }

    // The signatory dialog opened over the screen looks as it does alone:
    // the screen's group style stays on the screen, and the group title
    // stands clear of its list.
    void signatoryDialogKeepsItsLook()
    {
        // A font whose glyph ink is narrower than its advance, as on a bare X
        // server: the title must not lose its last letter.
        const QFont before = QApplication::font();
        // The font applies to the whole application and must be set before the view is built, so
        // that the view and both dialogs use it.
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
        View v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // Two signatories, so the dialog has the two check boxes clicked below.
        attestation::Json record = {{"num", 2}, {"nom1", "Awa Diop"}, {"nom2", "Jean Sarr"}};
        // Faults are written to a string instead of being checked here. A QVERIFY inside the
        // lambda would only leave the lambda, and the font has to be restored before the test can
        // end.
        auto shot = [&record](QWidget *parent, QImage *image, QString *problem) {
            // A new dialog for each picture, destroyed at the end of the call, so both start from
            // the same state and differ only in their parent.
            attestation::DialogChoixSignataires d(record, "a", "b", "c", "d", parent);
            // A fixed size, because pictures of different sizes couldn't be compared pixel by
            // pixel.
            d.resize(700, 520);
            // The second box is clicked before the first, so the order of choice differs from the
            // order of the boxes.
            d.checkboxes[1]->click();
            d.checkboxes[0]->click();
            d.show();
            if (!QTest::qWaitForWindowExposed(&d))
                *problem = QStringLiteral("not shown");
            // The list sits directly in the group box, so its geometry and the title rectangle
            // computed below use the same coordinates.
            auto *group = d.order_list->parentWidget();
            auto *box = qobject_cast<QGroupBox *>(group);
            // QGroupBox keeps its own option filling protected, so the fields the style needs to
            // place the title are set by hand.
            QStyleOptionGroupBox opt;
            opt.initFrom(box);
            opt.text = box->title();
            opt.lineWidth = 1;
            opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            opt.textAlignment = box->alignment();
            const QRect label =
                box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
            // The title must end above the list and be at least as wide as its text. With the
            // list's top at 20, a title bottom of 19 passes and 20 is reported.
            if (label.bottom() >= d.order_list->geometry().top() ||
                label.width() < box->fontMetrics().horizontalAdvance(box->title()))
                *problem = QStringLiteral("title %1 over the list at %2")
                               .arg(QString::number(label.bottom()),
                                    QString::number(d.order_list->geometry().top()));
            *image = d.grab().toImage();
            // Only the dialog over the screen is saved; the other picture serves for the
            // comparison alone.
            if (parent)
                saveScreenshot(&d, QStringLiteral("signatory_dialog"));
        };
        QImage alone, overScreen;
        QString problemAlone, problemOver;
        shot(nullptr, &alone, &problemAlone);
        shot(&v, &overScreen, &problemOver);
        // Restored before the first check, since a failing check returns at once and would leave
        // this font to whatever runs next.
        QApplication::setFont(before);
        QVERIFY2(problemAlone.isEmpty(), qPrintable(problemAlone));
        QVERIFY2(problemOver.isEmpty(), qPrintable(problemOver));
        // The sizes come first because their failure message shows both values, while the picture
        // comparison only says true or false.
        QCOMPARE(overScreen.size(), alone.size());
        QVERIFY(overScreen == alone);
        // The screen's own groups keep their blue.
        const QImage screen = v.groupBox_4->grab().toImage();
        // Samples the background in the middle of the width, four pixels above the bottom edge,
        // away from the title. For a picture of 361 by 121 that is the point (180, 117).
        QCOMPARE(screen.pixelColor(screen.width() / 2, screen.height() - 4), QColor(207, 214, 255));
    }
};

QTEST_MAIN(tst_ui_attestation)
#include "tst_ui_attestation.moc"
