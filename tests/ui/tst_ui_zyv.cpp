/*
 * Builds the main window view with Ui_ZYV::setupUi() and checks the result from outside, without
 * any application logic behind it. Each test makes its own QMainWindow and its own Ui_ZYV, so
 * nothing carries over from one to the next and they can run in any order. The structural tests
 * read the object tree and the layouts of a window that is never shown. The geometry and picture
 * tests must show the window first and wait for it to be exposed, since sizes are settled only
 * then.
 */
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QSpacerItem>
#include <QtTest>

#include "modules/ui/Icons.h"
#include "screenshot.h"
#include "ui/ZYV/Ui_ZYV.h"

class tst_ui_zyv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void window()
    {
        QMainWindow w;
        Ui_ZYV ui;
        ui.setupUi(&w);
        QCOMPARE(w.objectName(), QStringLiteral("ZYV"));
        QCOMPARE(w.size(), QSize(1337, 773));
        QCOMPARE(w.windowTitle(), QStringLiteral("ZYV"));
        QCOMPARE(w.styleSheet(), QString::fromLatin1(ZYV_STYLESHEET));
        QCOMPARE(w.centralWidget(), ui.central_widget);
        QCOMPARE(w.menuBar(), ui.menubar);
        QCOMPARE(w.statusBar(), ui.statusbar);
        // QStatusBar makes a size grip of its own, which can be one direct child. A permanent
        // widget added by the view would come on top of it and bring the count to two.
        QVERIFY(ui.statusbar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size() <= 1);
    }

    // A row pairs an object name with the exact class expected under it. The object name also
    // serves as the row name, so a failure says which object is concerned.
    void objectNamesResolve_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        const QList<QPair<const char *, const char *>> rows = {
            {"central_widget", "QWidget"},
            {"body_widget", "QWidget"},
            {"dashboard_groupBox", "QGroupBox"},
            {"dashboard_scroll_area", "QScrollArea"},
            {"dashboard_scroll_content", "QWidget"},
            {"btn_accueil", "QPushButton"},
            {"btn_badge", "QPushButton"},
            {"btn_activity", "QPushButton"},
            {"btn_info", "QPushButton"},
            {"btn_attestation", "QPushButton"},
            {"btn_manifestation", "QPushButton"},
            {"btn_ressources", "QPushButton"},
            {"btn_compte", "QPushButton"},
            {"logos_widget", "QWidget"},
            {"event_logo", "AspectRatioLabel"},
            {"footer_widget", "QWidget"},
            {"zyv_logo", "AspectRatioLabel"},
            {"footer_label", "QLabel"},
            {"menubar", "QMenuBar"},
            {"menuHome", "QMenu"},
            {"actionOuvrir", "QAction"},
            {"actionDocumentation", "QAction"},
            {"actionRestart", "QAction"},
            {"actionLogOut", "QAction"},
            {"actionQuitter", "QAction"},
            {"statusbar", "QStatusBar"},
            {"main_layout", "QVBoxLayout"},
            {"body_layout", "QHBoxLayout"},
            {"dashboard_outer_layout", "QVBoxLayout"},
            {"dashboard_layout", "QVBoxLayout"},
            {"logos_column_layout", "QVBoxLayout"},
            {"logos_layout", "QVBoxLayout"},
            {"footer_layout", "QHBoxLayout"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.first) << QString::fromLatin1(r.first) << QString::fromLatin1(r.second);
    }
    void objectNamesResolve()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QMainWindow w;
        Ui_ZYV ui;
        ui.setupUi(&w);
        // The search is recursive and typed as QObject, so it reaches layouts and actions as well
        // as widgets. A size of 1 rules out both a missing name and one used twice.
        const QList<QObject *> found = w.findChildren<QObject *>(name);
        QCOMPARE(found.size(), 1);
        // className() gives the most derived class that has Q_OBJECT, so a plain QLabel in the
        // place of an AspectRatioLabel fails here.
        QCOMPARE(QString::fromLatin1(found.first()->metaObject()->className()), className);
        // isHidden() is used because isVisible() would be false for the whole tree while the
        // window is not shown. A QMenu is a popup window and stays hidden until opened, hence the
        // exception.
        if (auto *widget = qobject_cast<QWidget *>(found.first()))
            QVERIFY(!widget->isHidden() || qobject_cast<QMenu *>(widget)); // the view hides nothing
    }

    void sideButtonsInOrder()
    {
        QMainWindow w;
        Ui_ZYV ui;
        ui.setupUi(&w);
        const QList<QPair<QPushButton *, QString>> expected = {
            {ui.btn_accueil, "ACCUEIL"},         {ui.btn_badge, "BADGE"},
            {ui.btn_activity, "ACTIVITE"},       {ui.btn_info, "INFORMATION"},
            {ui.btn_attestation, "ATTESTATION"}, {ui.btn_manifestation, "MANIFESTATION"},
            {ui.btn_ressources, "RESSOURCES"},   {ui.btn_compte, "COMPTE"},
        };
        // Eight buttons at indexes 0 to 7 plus the closing spacer at index 8.
        QCOMPARE(ui.dashboard_layout->count(), 9);
        for (int i = 0; i < expected.size(); ++i) {
            // widget() is null for a spacer or a nested layout. The comparison that follows then
            // fails and leaves the test before b is dereferenced.
            auto *b = qobject_cast<QPushButton *>(ui.dashboard_layout->itemAt(i)->widget());
            QCOMPARE(b, expected[i].first);
            QCOMPARE(b->text(), expected[i].second);
            QCOMPARE(b->parentWidget(), ui.dashboard_scroll_content);
            QCOMPARE(b->minimumSize(), QSize(180, 35));
            QCOMPARE(b->maximumSize(), QSize(240, 50));
        }
        // spacerItem() is null when the last item is something else. The expanding policy lets
        // this item take the spare height, which keeps the buttons together at the top.
        QSpacerItem *tail = ui.dashboard_layout->itemAt(8)->spacerItem();
        QVERIFY(tail);
        QCOMPARE(tail->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(ui.dashboard_layout->contentsMargins(), QMargins(5, 5, 5, 10));
        QCOMPARE(ui.dashboard_layout->spacing(), 10);
        QCOMPARE(ui.dashboard_groupBox->title(), QStringLiteral("ACCUEIL"));
        QCOMPARE(ui.dashboard_scroll_area->widget(), ui.dashboard_scroll_content);
        QVERIFY(ui.dashboard_scroll_area->widgetResizable());
        QCOMPARE(ui.dashboard_scroll_area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(ui.dashboard_scroll_area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(ui.dashboard_scroll_area->frameShape(), QFrame::NoFrame);
    }

    void homeMenu()
    {
        QMainWindow w;
        Ui_ZYV ui;
        ui.setupUi(&w);
        QCOMPARE(ui.menubar->actions().size(), 1);
        QCOMPARE(ui.menubar->actions().first()->text(), QStringLiteral("Home"));
        QStringList names, texts;
        // actions() returns the entries in menu order, so the two lists collected here check
        // order, number and wording in one comparison each.
        for (QAction *a : ui.menuHome->actions()) {
            names << a->objectName();
            texts << a->text();
            QVERIFY(a->icon().isNull());
            QVERIFY(a->shortcut().isEmpty());
            // The window owns the actions, not the menu, so they live as long as the window does.
            QCOMPARE(a->parent(), &w);
        }
        QCOMPARE(names, (QStringList{"actionOuvrir", "actionDocumentation", "actionRestart", "actionLogOut",
                                     "actionQuitter"}));
        QCOMPARE(texts, (QStringList{"Ouvrir", "Documentation", "Redemarrer", "Deconnexion", "Quitter"}));
    }

    void layoutAtWindowSize()
    {
        QMainWindow w;
        Ui_ZYV ui;
        ui.setupUi(&w);
        w.show();
        // Showing the window activates the layouts; the geometry read below would not be final
        // before that.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize logo = ui.event_logo->size();
        QVERIFY(logo.width() >= 440 && logo.width() <= 480);
        QVERIFY(logo.height() >= 440 && logo.height() <= 480);
        QVERIFY(ui.dashboard_groupBox->width() <= 280);
        QVERIFY(ui.footer_widget->height() <= 50);
        QCOMPARE(ui.footer_layout->stretch(0), 0);
        // With stretch 0 for the first item and 1 for the second, the second takes the spare width
        // of the footer.
        QCOMPARE(ui.footer_layout->stretch(1), 1);
        QVERIFY(ui.footer_label->font().bold());
        QCOMPARE(ui.footer_label->alignment(), Qt::AlignCenter);
        QCOMPARE(ui.footer_label->text(), QString::fromUtf8(ZYV_FOOTER_TEXT));

        // The logo column sits midway between the button column and the window's edge.
        const int left = ui.dashboard_groupBox->geometry().right();
        // geometry() is relative to the parent, so the sums hold only while both columns sit
        // directly in body_widget. QRect::right() is left + width - 1, which makes both gaps one
        // pixel too large: a box ending at 279 and logos starting at 380 give 101 for 100 free
        // pixels. The extra pixel cancels out in the difference.
        const QRect logos = ui.logos_widget->geometry();
        const int gapLeft = logos.left() - left;
        const int gapRight = ui.body_widget->width() - logos.right();
        QVERIFY2(qAbs(gapLeft - gapRight) <= 12,
                 qPrintable(QStringLiteral("%1 / %2").arg(gapLeft).arg(gapRight)));
        QVERIFY(!ui.dashboard_scroll_area->horizontalScrollBar()->isVisible());
    }

    void screenshot()
    {
        QMainWindow w;
        Ui_ZYV ui;
        ui.setupUi(&w);
        QImage logo(300, 200, QImage::Format_ARGB32);
        logo.fill(QColor(0, 120, 200));
        {
            // The inner block ends the painter before the image is converted to a pixmap; an image
            // should not be read while a painter is still active on it.
            QPainter p(&logo);
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
            p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("EVENT"));
        }
        ui.event_logo->setPixmap(QPixmap::fromImage(logo));
        ui.zyv_logo->setPixmap(Icons::pixmap(QStringLiteral("fa5s.id-badge"), QColor(200, 50, 200), 64));
        ui.statusbar->showMessage(QStringLiteral(" | Déconnecté"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The picture is not compared with a reference. The test asks only that saveScreenshot()
        // returns something that is not empty.
        QVERIFY(!saveScreenshot(&w, QStringLiteral("main_window_view")).isEmpty());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(tst_ui_zyv)
#include "tst_ui_zyv.moc"
