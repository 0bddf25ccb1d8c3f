/*
 * Builds the BADGE window from its Ui class and checks it as a user would meet it: names, menus,
 * starting texts, colours, layout and table search. Each test creates its own QMainWindow and
 * calls setupUi on it before touching any member, so no state passes from one test to the next.
 * Most tests read properties without showing the window; the popup and layout tests show it first
 * and wait until it is exposed, since they depend on real painting and geometry. The two helpers
 * at the top turn a grabbed image into a contrast ratio for the popup test.
 */
#include <QtTest>

#include <QMainWindow>

#include "badge_view_names.h"
#include "ui/BADGE/Ui_BADGE.h"
#include "ui/screenshot.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtMath>

namespace
{

// Relative luminance of a colour, 0 (black) to 1 (white).
double luminance(QRgb c)
{
    // Undoes the sRGB curve so that the channel becomes linear light. Very dark values use the
    // straight part: 10 / 255 is about 0.0392, just under the limit, and is only divided by 12.92.
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : qPow((x + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white gives 1 and black 0. Green counts most and blue
    // least, as the eye sees them.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The strongest contrast ratio between the most common colour of the area
// (its background) and any other colour in it (its text).
double contrastIn(const QImage &image, const QRect &area)
{
    // Each distinct pixel value gets its own count, so the blended shades at the edges of letters
    // are candidates for the text colour too.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    // Starting below zero lets the first colour win whatever its count. If the area is empty, no
    // colour is found and the function returns 1, which fails the caller's check.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    // A ratio of 1 means no contrast at all, the answer for an area of one colour.
    double best = 1.0;
    const double lb = luminance(background);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(it.key());
        // The lighter value goes on top, so the ratio is never below 1. The 0.05 keeps the
        // division finite for black: white on black gives 1.05 / 0.05 = 21.
        best = qMax(best, (qMax(l, lb) + 0.05) / (qMin(l, lb) + 0.05));
    }
    return best;
}

} // namespace

class tst_ui_badge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void window()
    {
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        QCOMPARE(w.objectName(), QStringLiteral("BADGE"));
        QCOMPARE(w.size(), QSize(1135, 645));
        QCOMPARE(w.windowTitle(), QStringLiteral("BADGE"));
        QCOMPARE(w.styleSheet(), QString::fromLatin1(BADGE_STYLESHEET));
        QCOMPARE(w.centralWidget(), ui.central_widget);
        QCOMPARE(w.menuBar(), ui.menubar);
        QCOMPARE(w.statusBar(), ui.statusbar);
        QVERIFY(ui.statusbar->currentMessage().isEmpty());
    }

    void objectNamesResolve()
    {
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        for (const auto &[name, cls] : badgeViewNames()) {
            // Asking for all matches and not just the first also catches a name given to two
            // objects, which would make a lookup by name ambiguous.
            const QList<QObject *> found = w.findChildren<QObject *>(QString::fromLatin1(name));
            QVERIFY2(found.size() == 1, name);
            // inherits() also accepts a subclass, so a widget may be replaced by a more special
            // one without changing the list of names.
            QVERIFY2(found.first()->inherits(cls), name);
        }
    }

    void menus()
    {
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        // The whole menu tree is compared as one text, so order, nesting and labels are checked
        // together.
        QCOMPARE(menuOutline(ui.menubar->actions()), QString::fromUtf8(expectedBadgeMenus()));
        // Only objects whose name begins with "action" are counted. That leaves out actions Qt
        // creates itself, such as the one behind a menu title.
        const QList<QAction *> actions =
            w.findChildren<QAction *>(QRegularExpression(QStringLiteral("^action")));
        QCOMPARE(actions.size(), 12);
        for (QAction *a : actions) {
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
            // Being a child of the window ties the action's lifetime to it, whichever menus show
            // it.
            QCOMPARE(a->parent(), &w);
        }
        for (QMenu *m : w.findChildren<QMenu *>())
            QVERIFY2(m->icon().isNull(), qPrintable(m->objectName()));
        QVERIFY(!ui.btn_search_table->icon().isNull());
        QVERIFY(ui.btn_search_table->text().isEmpty());
    }

    void initialState()
    {
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        // The form itself brings no entries; an item added there would come before those filled in
        // later and shift their indexes.
        for (QComboBox *c : {ui.select_statut, ui.select_custtype, ui.cbbox_table_setting, ui.BadgeTemplate})
            QCOMPARE(c->count(), 0);
        QCOMPARE(ui.in_table_now->text(), QStringLiteral("Nothing"));
        QCOMPARE(ui.table->rowCount(), 0);
        QCOMPARE(ui.table->columnCount(), 0);
        QCOMPARE(
            ui.table->placeholderLabel()->text(),
            QStringLiteral("Aucune donnée chargée.\n\nUtilisez le menu \"Tableau\" pour charger une liste."));
        for (QCheckBox *c : {ui.ImprimerTous, ui.BadgeFormat10P, ui.BadgeFormat4P, ui.checkboxBadgeLibre})
            QVERIFY(!c->isChecked());
        // Covers the children Qt creates inside the widgets as well, since findChildren searches
        // the whole tree.
        for (QWidget *widget : w.findChildren<QWidget *>())
            QVERIFY2(widget->isEnabled() && widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
        // The texts keep their doubled blanks.
        QCOMPARE(ui.btn_imageHeaderBadge->text(), QStringLiteral("Image Header  ?"));
        QCOMPARE(ui.btn_imageFooterBadge->text(), QStringLiteral("Image Footer  ?"));
        QCOMPARE(ui.label_14->text(), QStringLiteral("Texte 1 (exemple:  Participant )"));
        QCOMPARE(ui.label_4->text(), QStringLiteral("Tranche de  numeros"));
        QCOMPARE(ui.imageHeaderBadge->text(), QStringLiteral("---"));
        QCOMPARE(ui.groupBox_3->title(), QStringLiteral("Selection Tableau (choisir un element)"));
        QCOMPARE(ui.groupBox_2->title(), QStringLiteral("Parametres BADGE | CARTE"));
        QCOMPARE(ui.groupBox_5->title(), QStringLiteral("Parametres Badges Libres"));
        QCOMPARE(ui.groupBox_4->title(), QStringLiteral("Action Tableau 1"));
        QCOMPARE(ui.groupBox->title(), QStringLiteral("Action Tableau 2"));
        QCOMPARE(ui.search_table->placeholderText(), QStringLiteral("Recherche rapide..."));
        QCOMPARE(ui.EffacerTable->text(), QStringLiteral("X"));
    }

    void placeholderColours()
    {
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        const QColor grey(110, 110, 110);
        // A palette keeps one colour per group, so setting it for the active group alone would let
        // the grey change when the window loses focus or the field is disabled.
        for (QLineEdit *e : {ui.BadgeDE, ui.BadgeA, ui.TableNomColonneSetting})
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                QCOMPARE(e->palette().color(group, QPalette::PlaceholderText), grey);
        QCOMPARE(ui.BadgeDE->placeholderText(), QStringLiteral("DE"));
        QCOMPARE(ui.BadgeA->placeholderText(), QStringLiteral("A"));
        QVERIFY(ui.BadgeNumToPrint->placeholderText().isEmpty());
        QCOMPARE(ui.TableNomColonneSetting->placeholderText(),
                 QStringLiteral("Nom colonnes séparés par ' , '"));
        QLineEdit red;
        // Called on a bare line edit with another colour, to show that the helper uses its
        // argument and not a fixed grey.
        appliquer_couleur_placeholder(&red, Qt::red);
        QCOMPARE(red.palette().color(QPalette::PlaceholderText), QColor(Qt::red));
    }

    // In every combo box of the view, the item under the pointer stays
    // readable: its text stands out from the highlight drawn behind it.
    void comboPopupItemUnderThePointerIsReadable()
    {
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<QComboBox *> combos = w.findChildren<QComboBox *>();
        QVERIFY(!combos.isEmpty());
        for (QComboBox *combo : combos) {
            // The combo boxes start out empty, so each gets its own items here. The first becomes
            // current, which leaves row 1 free to prove that the pointer moved the highlight.
            combo->clear();
            combo->addItems({"-- Sélectionnez STATUT ", "Attente", "Valide", "Brouillon"});
            combo->showPopup();
            QAbstractItemView *view = combo->view();
            QVERIFY(QTest::qWaitForWindowExposed(view->window()));
            // The rectangle is in viewport coordinates, which is why both the mouse move and the
            // grab below use the viewport and not the popup window.
            const QRect item = view->visualRect(view->model()->index(1, 0));
            QTest::mouseMove(view->viewport(), item.center());
            // The move reaches the view through the event loop, so the check is repeated until row
            // 1 is current or the time runs out.
            QTRY_COMPARE(view->currentIndex().row(), 1);
            // The current row can change before the highlight is drawn; the short wait lets the
            // repaint happen before the grab.
            QTest::qWait(50);
            const QImage shot = view->viewport()->grab().toImage();
            saveScreenshot(view->window(), QStringLiteral("badge-combo-popup-hover-") + combo->objectName());
            // Inside the item, clear of any outline drawn round it.
            const QRect inside = item.adjusted(4, 3, -4, -3).intersected(shot.rect());
            const double contrast = contrastIn(shot, inside);
            QVERIFY2(contrast >= 3.0,
                     qPrintable(QStringLiteral("%1: contrast %2").arg(combo->objectName()).arg(contrast)));
            // Closed before the next round, so that one popup does not cover the next or take its
            // mouse events.
            combo->hidePopup();
        }
    }

    // Fixed groups keep their size and their children's places; the body
    // takes what the top bar leaves.
    void layoutOnResize_data()
    {
        QTest::addColumn<QSize>("size");
        // This is the size setupUi gives the window, so the first row checks the untouched layout.
        QTest::newRow("small") << QSize(1135, 645);
        QTest::newRow("wide") << QSize(1900, 1000);
    }
    void layoutOnResize()
    {
        QFETCH(QSize, size);
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The same exact sizes are expected for both window sizes, so a group that stretches fails
        // in the wide row.
        QCOMPARE(ui.groupBox_3->size(), QSize(371, 131));
        QCOMPARE(ui.groupBox_2->size(), QSize(371, 171));
        QCOMPARE(ui.groupBox_5->size(), QSize(371, 181));
        QCOMPARE(ui.BadgeNumToPrint->geometry(), QRect(50, 91, 301, 25));
        QCOMPARE(ui.BadgeTemplate->geometry(), QRect(130, 50, 221, 25));
        QCOMPARE(ui.checkboxBadgeLibre->geometry(), QRect(130, 27, 91, 20));
        QCOMPARE(ui.top_bar_widget->height(), 60);
        QCOMPARE(ui.search_bar_frame->height(), 40);
        QVERIFY(ui.search_bar_frame->width() >= 420);
        // QRect::right() is x + width - 1. With a top bar 1135 wide, the frame must end at 1119,
        // as 1119 + 15 = 1134: a margin of 15 pixels on the right.
        QCOMPARE(ui.search_bar_frame->geometry().right() + 15, ui.top_bar_widget->width() - 1);
        QVERIFY(ui.left_panel->width() >= 390 && ui.left_panel->width() <= 500);
        QVERIFY(ui.right_panel->width() >= 700 && ui.right_panel->height() >= 500);
        QVERIFY(ui.table->width() >= 660 && ui.table->height() >= 360);
        QVERIFY(ui.in_table_now->height() <= 40);
        QVERIFY(ui.EffacerTable->width() >= 30 && ui.EffacerTable->width() <= 50);
        // Left column reads top down: selection, parameters, free badges.
        QVERIFY(ui.groupBox_3->y() < ui.groupBox_2->y());
        QVERIFY(ui.groupBox_2->y() < ui.groupBox_5->y());
        // The body reaches the last pixel row of the central widget, so no gap is left beneath it
        // at either size.
        QCOMPARE(ui.body_widget->geometry().bottom(), ui.central_widget->height() - 1);
    }

    void searchFiltersTheTable()
    {
        QMainWindow w;
        Ui_BADGE ui;
        ui.setupUi(&w);
        ui.table->setColumnCount(1);
        ui.table->setRowCount(3);
        const char *names[] = {"Amélie", "Bruno", "amelie B."};
        for (int r = 0; r < 3; ++r)
            ui.table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(names[r])));

        // Typed key by key without Enter, so the filter has to follow the text as it changes.
        // Capitals still find "Bruno".
        QTest::keyClicks(ui.search_table, QStringLiteral("BRU"));
        QVERIFY(ui.table->isRowHidden(0) && !ui.table->isRowHidden(1) && ui.table->isRowHidden(2));
        ui.search_table->clear();
        QVERIFY(!ui.table->isRowHidden(0) && !ui.table->isRowHidden(2));

        // The button applies the unchanged text again.
        ui.search_table->setText(QStringLiteral("amelie"));
        // Case is ignored but accents are not: "amelie" keeps "amelie B." and hides "Amélie".
        QVERIFY(ui.table->isRowHidden(0) && ui.table->isRowHidden(1) && !ui.table->isRowHidden(2));
        // Row 1 is shown again by hand while the text stays the same. No text change is reported,
        // so only the button can hide it again.
        ui.table->setRowHidden(1, false);
        ui.btn_search_table->click();
        QVERIFY(ui.table->isRowHidden(1));
    }
};

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(tst_ui_badge)
#include "tst_ui_badge.moc"
