#include <QtTest>

#include <QMainWindow>

#include "modules/ui/ScreenView.h"
#include "ui/ATTESTATION/Ui_ATTESTATION.h"

// The attestation view as built: every object name reaches its class, the
// texts and sizes, the menus, the quick search and the resize behaviour.
class tst_ui_attestation : public QObject
{
    Q_OBJECT

    struct View : QMainWindow, Ui_ATTESTATION {
        View() { setupUi(this); }
    };

private Q_SLOTS:
    void objectNames()
    {
        View v;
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
            const QList<QObject *> found = v.findChildren<QObject *>(QString::fromLatin1(n.first));
            QVERIFY2(found.size() == 1, n.first);
            QVERIFY2(found[0]->inherits(n.second), n.first);
        }
        QCOMPARE(v.objectName(), QStringLiteral("ATTESTATION"));
        QCOMPARE(v.windowTitle(), QStringLiteral("ATTESTATION"));
    }

    void textsAndMenus()
    {
        View v;
        QCOMPARE(v.btn_ouvrir_modele->text(), QStringLiteral("  MODELE FICHIER EXCEL"));
        QCOMPARE(v.btn_ouvrir->text(), QStringLiteral("  OUVRIR CUST LISTE"));
        QCOMPARE(v.btn_charger_plus->text(), QStringLiteral("  CHARGER PLUS"));
        QVERIFY(!v.btn_ouvrir->icon().isNull() && !v.actionImprimer->icon().isNull());
        QCOMPARE(v.file_data->text(), QStringLiteral("---"));
        QCOMPARE(v.in_table_now->text(), QStringLiteral("Nothing"));
        QCOMPARE(v.SelectionDE->placeholderText(), QStringLiteral("DE"));
        QCOMPARE(v.groupBox_4->size(), QSize(361, 121));
        QCOMPARE(v.groupBox_3->size(), QSize(361, 345));
        QCOMPARE(v.menubar->actions().size(), 2);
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
        v.table->setItem(0, 0, new QTableWidgetItem("Awa"));
        v.table->setItem(1, 0, new QTableWidgetItem("Moussa"));
        v.show();
        v.search_table->setText("mou");
        QVERIFY(v.table->isRowHidden(0) && !v.table->isRowHidden(1));
        v.search_table->setText("zzz");
        QCOMPARE(v.table->placeholderLabel()->text(), QStringLiteral("Aucun résultat pour cette recherche."));

        for (const QSize &size : {QSize(1120, 594), QSize(2400, 1400)}) {
            v.resize(size);
            QTest::qWait(20);
            QCOMPARE(v.top_bar_widget->height(), 60);
            QVERIFY(v.search_bar_frame->width() >= 420);
            QVERIFY(v.left_panel->width() >= 380 && v.left_panel->width() <= 600);
            QVERIFY(v.right_panel->width() >= 680);
            QCOMPARE(v.filters_widget->height(), 45); // the table takes the added height
        }
    }
};

QTEST_MAIN(tst_ui_attestation)
#include "tst_ui_attestation.moc"
