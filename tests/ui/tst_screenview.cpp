// The view pieces every screen builds alike, on a bare window: the top bar
// with the search at its right end filtering the table, the menu icons, the
// window font and the placeholder colour.
#include "modules/ui/Icons.h"
#include "modules/ui/ScreenView.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtTest>

class tst_screenview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void topBarSearchFiltersTheTable()
    {
        QMainWindow w;
        auto *central = new QWidget(&w);
        auto *layout = new QVBoxLayout(central);
        const view::TopBar bar = view::makeTopBar(central);
        auto *own = new QPushButton(QStringLiteral("OUVRIR"), bar.top_bar_widget);
        bar.top_bar_layout->addWidget(own);
        const view::SearchBar search = view::makeSearchBar(bar.top_bar_widget);
        view::addSearchBarAtEnd(bar, search);
        auto *table = new TableWithPlaceholder(central, QStringLiteral("vide"));
        table->setColumnCount(1);
        table->setRowCount(3);
        for (int r = 0; r < 3; ++r)
            table->setItem(r, 0, new QTableWidgetItem(QStringList{"Awa", "Bah", "Awad"}[r]));
        layout->addWidget(bar.top_bar_widget);
        layout->addWidget(table);
        w.setCentralWidget(central);
        view::connectSearchBar(search, table);
        QStatusBar *status = view::makeStatusBar(&w);
        QCOMPARE(w.statusBar(), status);
        QCOMPARE(status->objectName(), QStringLiteral("statusbar"));

        w.resize(1200, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(bar.top_bar_widget->height(), 60);
        QCOMPARE(search.search_bar_frame->height(), 40);
        QVERIFY(search.search_bar_frame->width() >= 420);
        // The view's own button first, the search bar at the right end.
        QCOMPARE(own->geometry().left(), 15);
        QCOMPARE(search.search_bar_frame->geometry().right() + 15, bar.top_bar_widget->width() - 1);
        QCOMPARE(search.search_table->placeholderText(), QStringLiteral("Recherche rapide..."));
        QVERIFY(!search.btn_search_table->icon().isNull() && search.btn_search_table->text().isEmpty());

        QTest::keyClicks(search.search_table, QStringLiteral("awa"));
        QCOMPARE((QList<bool>{table->isRowHidden(0), table->isRowHidden(1), table->isRowHidden(2)}),
                 (QList<bool>{false, true, false}));
        // The button filters with the field's text too (here after a change
        // made without the field's signal).
        search.search_table->blockSignals(true);
        search.search_table->setText(QStringLiteral("bah"));
        search.search_table->blockSignals(false);
        search.btn_search_table->click();
        QCOMPARE((QList<bool>{table->isRowHidden(0), table->isRowHidden(1), table->isRowHidden(2)}),
                 (QList<bool>{true, false, true}));
    }

    void menuIcons()
    {
        QMainWindow w;
        auto *open = new QAction(QStringLiteral("Ouvrir"), &w);
        open->setObjectName(QStringLiteral("actionOuvrir"));
        auto *quit = new QAction(QStringLiteral("Quitter"), &w);
        quit->setObjectName(QStringLiteral("actionQuitter"));
        view::appliquer_icones_menu({open, quit},
                                    {{"actionOuvrir", "folder-open"}, {"actionQuitter", "sign-out-alt"}});
        QVERIFY(!open->icon().isNull() && !quit->icon().isNull());

        // A table naming an action the view does not have, or an unknown
        // icon, stops the view's construction.
        QVERIFY_EXCEPTION_THROWN(view::appliquer_icones_menu({open}, {{"actionImprimer", "print"}}),
                                 UnknownIconError);
        QVERIFY_EXCEPTION_THROWN(view::appliquer_icones_menu({open}, {{"actionOuvrir", "no-such-icon"}}),
                                 UnknownIconError);
    }

    // The shared font, whatever the platform's default size: the window's
    // 8 points, except a size a widget was given, in points or in pixels;
    // nothing said on the console.
    void fontAndPlaceholderColour_data()
    {
        QTest::addColumn<qreal>("platformPoints");
        QTest::newRow("default 9 points") << qreal(9);
        QTest::newRow("default 10 points") << qreal(10);
    }
    void fontAndPlaceholderColour()
    {
        QFETCH(qreal, platformPoints);
        const QFont before = QApplication::font();
        QFont platform = before;
        platform.setPointSizeF(platformPoints);
        QApplication::setFont(platform);
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });

        QWidget w;
        w.setStyleSheet(QStringLiteral("QLineEdit#sheet { font-size: 14px; }"));
        auto *bold = new QLineEdit(&w);
        QFont boldFont = bold->font();
        boldFont.setBold(true);
        bold->setFont(boldFont);
        auto *plain = new QLineEdit(&w);
        auto *ten = new QPushButton(&w);
        QFont tenFont;
        tenFont.setPointSize(10);
        ten->setFont(tenFont);
        auto *pixels = new QLineEdit(&w);
        QFont pixelFont;
        pixelFont.setPixelSize(13);
        pixels->setFont(pixelFont);
        auto *sheet = new QLineEdit(&w);
        sheet->setObjectName(QStringLiteral("sheet"));
        sheet->ensurePolished(); // the style sheet's font is in place before the shared one comes

        appliquer_police(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        qInstallMessageHandler(previous);
        QApplication::setFont(before);

        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(plain->font().pointSizeF(), 8.0);
        QCOMPARE(bold->font().pointSizeF(), 8.0);
        QVERIFY(bold->font().bold() && !plain->font().bold());
        QCOMPARE(ten->font().pointSizeF(), 10.0);
        QCOMPARE(pixels->font().pixelSize(), 13);
        QCOMPARE(sheet->font().pixelSize(), 14);
        for (QWidget *x : std::initializer_list<QWidget *>{plain, bold, ten, pixels, sheet})
            QCOMPARE(x->font().family(), view::screenWindowFont().family());

        appliquer_couleur_placeholder(plain);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(plain->palette().color(group, QPalette::PlaceholderText), QColor(110, 110, 110));
    }
};

QTEST_MAIN(tst_screenview)
#include "tst_screenview.moc"
