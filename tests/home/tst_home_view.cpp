// The home view and its user cards, built on a plain window without the
// screen filling them.
#include "modules/ui/Icons.h"
#include "ui/HOME/Ui_HOME.h"
#include "ui/screenshot.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// Builds the home window and its user cards in memory, then compares their objects, texts,
// margins, pixels and signals with expected values. Tests of the whole window make a View, which
// runs setupUi on a fresh QMainWindow, while tests of cards make a UserCard or a
// UsersCardsContainer directly. Each test builds its own objects, so the order of the tests does
// not matter. Icons are checked by rendering the expected one through Icons and comparing the two
// images, and cards are read back through the strip's layout. Tests that measure laid-out sizes or
// scroll bars show the window first and process events before they measure.
struct View {
    QMainWindow window;
    Ui_HOME ui;
    View() { ui.setupUi(&window); }
};

// Gives the expected picture of an icon. Two QImages with different pixel formats count as
// unequal, so this helper and shown() both convert to ARGB32 before a comparison.
QImage iconImage(const char *name, const char *colour, int size)
{
    return Icons::requirePixmap(QString::fromLatin1(name), QColor(QString::fromLatin1(colour)), size)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The picture a label currently displays, which for a scaling label is the scaled one and not its
// source. A label without a pixmap gives a null image, so a comparison fails cleanly where a null
// pointer would crash.
QImage shown(const QLabel *label)
{
    return label->pixmap() ? label->pixmap()->toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Goes through the layout, not the strip's children, because replaced cards can still be children
// while their deletion is pending. The order is that of display, and the stretch is left out since
// its item has no widget.
QList<QWidget *> cardsOf(const UsersCardsContainer *c)
{
    QList<QWidget *> out;
    for (int i = 0; i < c->layout_cards->count(); ++i)
        if (QWidget *w = c->layout_cards->itemAt(i)->widget())
            out << w;
    return out;
}

// Each comparison adds 1 for a spacer item and 0 for anything else.
int stretchesOf(const QLayout *layout)
{
    int n = 0;
    for (int i = 0; i < layout->count(); ++i)
        n += layout->itemAt(i)->spacerItem() != nullptr;
    return n;
}

// The number goes into both the id and the first name, so two records never compare equal: 7 gives
// id 7 and "Awa7". Tests can therefore tell which record a card holds.
QVariantMap userRecord(int i)
{
    return {{"id", i}, {"prenom", QStringLiteral("Awa%1").arg(i)}, {"nom", "Traoré"}, {"email", "a@b.test"}};
}

} // namespace

Q_DECLARE_METATYPE(QVariantMap)

class tst_home_view : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void members()
    {
        View v;
        // An empty third column means that the object must have no name at all. Several labels
        // share a name on purpose of the check: "event_title" and "event_big_value" are each
        // matched by one style rule, so renaming a single label would drop its style.
        const struct {
            QObject *object;
            const char *className;
            const char *name;
        } expected[] = {
            {v.ui.central_widget, "QWidget", "central_widget"},
            {v.ui.main_layout, "QVBoxLayout", "main_layout"},
            {v.ui.content_widget, "QWidget", "content_widget"},
            {v.ui.content_layout, "QVBoxLayout", "content_layout"},
            {v.ui.logo_section_widget, "QWidget", "logo_section_widget"},
            {v.ui.logo_section_layout, "QHBoxLayout", ""},
            {v.ui.logo_left_widget, "QWidget", ""},
            {v.ui.logo_left_layout, "QVBoxLayout", ""},
            {v.ui.event_logo, "AspectRatioLabel", "event_logo"},
            {v.ui.event_info_frame, "QFrame", "event_info_frame"},
            {v.ui.info_layout, "QVBoxLayout", ""},
            {v.ui.lbl_event_code, "QLabel", "event_title"},
            {v.ui.lbl_event_name, "QLabel", "event_title"},
            {v.ui.lbl_city, "QLabel", "event_big_value"},
            {v.ui.lbl_country, "QLabel", "event_big_value"},
            {v.ui.lbl_dates, "QLabel", "event_big_value"},
            {v.ui.users_section_widget, "QWidget", "users_section_widget"},
            {v.ui.users_section_layout, "QVBoxLayout", "users_section_layout"},
            {v.ui.users_section_title, "QLabel", "users_section_title"},
            {v.ui.btn_all_users, "QPushButton", "btn_all_users"},
            {v.ui.users_scroll_area, "QScrollArea", "users_scroll_area"},
            {v.ui.users_container, "UsersCardsContainer", "users_container"},
            {v.ui.menubar, "QMenuBar", "menubar"},
            {v.ui.menuHome, "QMenu", "menuHome"},
            {v.ui.menuElement, "QMenu", "menuElement"},
            {v.ui.actionQuitter, "QAction", "actionQuitter"},
            {v.ui.actionOuvrir, "QAction", "actionOuvrir"},
            {v.ui.statusbar, "QStatusBar", "statusbar"},
        };
        for (const auto &e : expected) {
            QVERIFY2(e.object, e.name);
            // Compares the exact class, so a subclass fails here too; the scaling logo label must
            // report AspectRatioLabel and not merely be some QLabel.
            QCOMPARE(e.object->metaObject()->className(), e.className);
            QCOMPARE(e.object->objectName(), QString::fromLatin1(e.name));
            // Every widget, menu and action is owned by the window.
            QObject *up = e.object;
            // The climb ends at the window or at null. Null means a chain of parents that misses
            // the window, and so an object that would not be destroyed with it.
            while (up && up != &v.window)
                up = up->parent();
            QVERIFY2(up == &v.window, e.name);
        }
        QCOMPARE(v.window.objectName(), QStringLiteral("HOME"));
        QCOMPARE(v.window.windowTitle(), QStringLiteral("HOME"));
        QCOMPARE(v.window.size(), QSize(1101, 600));
        QCOMPARE(v.window.centralWidget(), v.ui.central_widget);
        QCOMPARE(v.window.menuBar(), v.ui.menubar);
        QCOMPARE(v.window.statusBar(), v.ui.statusbar);
        QCOMPARE(v.ui.users_scroll_area->widget(), v.ui.users_container);
        QCOMPARE(v.ui.main_layout->contentsMargins(), QMargins(50, 50, 50, 50));
        QCOMPARE(v.ui.content_layout->contentsMargins(), QMargins(20, 20, 20, 20));
        QCOMPARE(v.ui.logo_section_layout->contentsMargins(), QMargins(25, 20, 25, 20));
        QCOMPARE(v.ui.users_section_layout->contentsMargins(), QMargins(15, 10, 15, 10));
        QCOMPARE(v.ui.content_layout->indexOf(v.ui.logo_section_widget), 0);
        QCOMPARE(v.ui.content_layout->indexOf(v.ui.users_section_widget), 1);
        // These factors share out height, but the section below is also held at 260 pixels, as
        // shownEmptyAndLaidOut() checks, so further height goes to the logo section.
        QCOMPARE(v.ui.content_layout->stretch(0), 2);
        QCOMPARE(v.ui.content_layout->stretch(1), 3);
        // The 4 to 6 split of the width; shownEmptyAndLaidOut() measures its effect on real
        // widths.
        QCOMPARE(v.ui.logo_section_layout->stretch(0), 4);
        QCOMPARE(v.ui.logo_section_layout->stretch(1), 6);
    }

    // The info frame from top to bottom: rows, the name line, separators, a stretch.
    void rows()
    {
        View v;
        const struct {
            const char *icon;
            const char *caption;
            QLabel *value; // the value label in the row, or none
            const char *text;
        } rowsTable[] = {
            {"fa5s.tag", "Code :", v.ui.lbl_event_code, "EVT2030"},
            {"fa5s.book", "Nom :", nullptr, nullptr},
            {"fa5s.map-marker-alt", "Ville :", v.ui.lbl_city, "Ville de l'événement"},
            {"fa5s.globe-africa", "Pays :", v.ui.lbl_country, "Pays de l'événement"},
            {"fa5s.calendar-alt", "Dates :", v.ui.lbl_dates, "01 - 03 janvier 2030"},
        };
        // R: a row, N: the name label, S: a separator, T: the closing stretch.
        const QString shape = QStringLiteral("RSRNSRSRSRT");
        // Checked before the loop, so that itemAt(i) has an item for each letter and a surplus
        // item at the end is noticed. The shape has 11 letters, five of them R, which matches the
        // five entries of rowsTable and keeps row++ inside the table.
        QCOMPARE(v.ui.info_layout->count(), shape.size());
        int row = 0;
        for (int i = 0; i < shape.size(); ++i) {
            QLayoutItem *item = v.ui.info_layout->itemAt(i);
            switch (shape[i].toLatin1()) {
            case 'R': {
                const auto &r = rowsTable[row++];
                auto *line = qobject_cast<QHBoxLayout *>(item->layout());
                QVERIFY(line);
                // A full row holds icon, caption, value and stretch. The "Nom :" row has no value
                // label and so three items; its value is the separate name label directly below,
                // with no separator between them.
                const int n = r.value ? 4 : 3;
                QCOMPARE(line->count(), n);
                auto *icon = qobject_cast<QLabel *>(line->itemAt(0)->widget());
                QVERIFY(icon && icon->text().isEmpty() && icon->objectName().isEmpty());
                QCOMPARE(shown(icon), iconImage(r.icon, "#2E64FE", 22));
                auto *caption = qobject_cast<QLabel *>(line->itemAt(1)->widget());
                QCOMPARE(caption->text(), QString::fromUtf8(r.caption));
                QCOMPARE(caption->objectName(), QStringLiteral("event_caption"));
                if (r.value) {
                    QCOMPARE(line->itemAt(2)->widget(), r.value);
                    QCOMPARE(r.value->text(), QString::fromUtf8(r.text));
                }
                // The last item of a row must be a stretch, which takes the spare width and keeps
                // icon, caption and value together on the left.
                QVERIFY(line->itemAt(n - 1)->spacerItem());
                break;
            }
            case 'N':
                QCOMPARE(item->widget(), v.ui.lbl_event_name);
                QCOMPARE(v.ui.lbl_event_name->text(), QStringLiteral("Nom complet de l'événement"));
                break;
            case 'S': {
                auto *line = qobject_cast<QFrame *>(item->widget());
                QVERIFY(line && line->frameShape() == QFrame::HLine);
                QCOMPARE(line->objectName(), QStringLiteral("event_separator"));
                break;
            }
            case 'T':
                QVERIFY(item->spacerItem());
                break;
            }
        }
        QCOMPARE(v.ui.event_logo->minimumSize(), QSize(180, 180));
        QCOMPARE(v.ui.event_logo->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(v.ui.event_logo->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        // Compares the source picture, not the displayed one, because the label rescales what it
        // shows to its own size.
        QCOMPARE(v.ui.event_logo->originalPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                 iconImage("fa5s.image", "#c8ccdf", 180));
        // Only the event name wraps.
        for (QLabel *l : v.ui.event_info_frame->findChildren<QLabel *>())
            QCOMPARE(l->wordWrap(), l == v.ui.lbl_event_name);
    }

    void menus()
    {
        View v;
        QCOMPARE(v.ui.menubar->actions(),
                 (QList<QAction *>{v.ui.menuHome->menuAction(), v.ui.menuElement->menuAction()}));
        QCOMPARE(v.ui.menuHome->title(), QStringLiteral("Home"));
        QCOMPARE(v.ui.menuElement->title(), QStringLiteral("Element"));
        QVERIFY(v.ui.menuElement->actions().isEmpty());
        QCOMPARE(v.ui.menuHome->actions(), (QList<QAction *>{v.ui.actionQuitter, v.ui.actionOuvrir}));
        QCOMPARE(v.ui.actionQuitter->text(), QStringLiteral("Quitter"));
        QCOMPARE(v.ui.actionOuvrir->text(), QStringLiteral("Ouvrir"));
        // An icon has no direct comparison, so both sides are rendered at 16 pixels and compared
        // as images.
        const auto icon = [](QAction *a) { return a->icon().pixmap(16).toImage(); };
        QCOMPARE(icon(v.ui.actionQuitter), Icons::require("fa5s.sign-out-alt").pixmap(16).toImage());
        QCOMPARE(icon(v.ui.actionOuvrir), Icons::require("fa5s.folder-open").pixmap(16).toImage());
        // Guards the two comparisons above: if the icons all came out alike, for instance blank,
        // those would still pass.
        QVERIFY(icon(v.ui.actionOuvrir) != icon(v.ui.actionQuitter));
        QCOMPARE(v.ui.menubar->geometry(), QRect(0, 0, 1101, 21));
    }

    // Order counts in a Qt style sheet, since of two equally specific rules the later one wins.
    // The selectors are therefore compared as a sequence, and an added, removed or moved rule
    // fails the test.
    void styleRulesInOrder()
    {
        const QStringList selectors = {
            "QWidget#users_section_widget",  "QLabel#users_section_title",
            "QScrollArea#users_scroll_area", "QFrame#user_card",
            "QFrame#user_card:hover",        "QLabel#user_card_photo",
            "QLabel#user_card_nom",          "QLabel#user_card_email",
            "QWidget#content_widget",        "QWidget#logo_section_widget",
            "QFrame#event_info_frame",       "QLabel#event_title",
            "QLabel#event_caption",          "QLabel#event_big_value",
            "QFrame#event_separator",        "QPushButton",
            "QPushButton#btn_all_users",     "QPushButton#btn_all_users:hover",
        };
        const QString sheet = QString::fromUtf8(HOME_STYLESHEET);
        QStringList found;
        // Cutting at each closing brace leaves pieces such as "QPushButton {...", and the part
        // before the opening brace is the selector. Blank text after the last rule is skipped. A
        // comment written above a rule in the sheet would be taken as part of its selector.
        for (const QString &rule : sheet.split(QLatin1Char('}'), QString::SkipEmptyParts)) {
            if (!rule.trimmed().isEmpty())
                found << rule.section(QLatin1Char('{'), 0, 0).trimmed();
        }
        QCOMPARE(found, selectors);
        QVERIFY(sheet.contains("QFrame#event_separator {background: rgb(225, 228, 236); min-height: 1px; "
                               "max-height: 1px; border: none;}"));
        View v;
        QCOMPARE(v.window.styleSheet(), sheet);
    }

    // Shown with nothing filled in: the texts, the placeholder, an empty strip.
    void shownEmptyAndLaidOut()
    {
        View v;
        v.window.show();
        // Sizes are measured further down, and the layouts are dependable for that once the window
        // is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&v.window));
        QCOMPARE(cardsOf(v.ui.users_container).size(), 0);
        // The one item is the closing stretch, which the strip holds even without cards.
        QCOMPARE(v.ui.users_container->layout_cards->count(), 1);
        QVERIFY(v.ui.statusbar->currentMessage().isEmpty());
        QCOMPARE(v.ui.users_section_title->text(), QStringLiteral("\U0001F465  Utilisateurs récents"));
        QCOMPARE(v.ui.btn_all_users->text(), QStringLiteral("Voir tous les utilisateurs"));
        QCOMPARE(v.ui.btn_all_users->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!v.ui.users_container->findChild<QLabel *>()); // no placeholder text
        saveScreenshot(&v.window, "home_view_empty");

        // A long name wraps inside the frame; the logo and the header keep their floors.
        v.ui.lbl_event_name->setText(QString("Rencontre annuelle ").repeated(12));
        // The first size asks for less than the content needs: 300 for the logo section, 260 for
        // the users and 2 x 50 plus 2 x 20 of margins already make 700 in height. The minimum
        // sizes must hold there as well.
        const QList<QSize> sizes = {QSize(700, 560), QSize(1400, 900), QSize(1900, 1100)};
        for (const QSize &s : sizes) {
            v.window.resize(s);
            // The layouts react to a resize through events; without this the checks could read the
            // sizes of the previous round.
            QCoreApplication::processEvents();
            QVERIFY(v.ui.event_logo->width() >= 180 && v.ui.event_logo->height() >= 180);
            QVERIFY(v.ui.logo_section_widget->height() >= 300);
            QCOMPARE(v.ui.users_section_widget->height(), 260);
            QVERIFY(v.ui.lbl_event_name->height() > v.ui.lbl_city->height()); // wrapped onto lines
            QVERIFY(v.ui.event_info_frame->geometry().right() <= v.ui.logo_section_widget->width());
            // The logo is drawn to the label's whole size.
            const QSize label = v.ui.event_logo->size();
            // The placeholder is square and keeps its proportions, so the shorter side of the
            // label decides: a label of 400 x 320 shows a picture of 320 x 320.
            const int side = qMin(label.width(), label.height());
            QCOMPARE(v.ui.event_logo->pixmap()->size(), QSize(side, side));
        }
        // Extra width is shared 4 : 6 between the logo column and the info frame.
        v.window.resize(1400, 900);
        QCoreApplication::processEvents();
        // Growth is compared rather than total width, because minimum widths and margins would
        // distort a ratio of totals.
        const int w1 = v.ui.logo_left_widget->width(), f1 = v.ui.event_info_frame->width();
        v.window.resize(1900, 900);
        QCoreApplication::processEvents();
        const int dw = v.ui.logo_left_widget->width() - w1, df = v.ui.event_info_frame->width() - f1;
        // Of 500 extra pixels, 200 go to the logo and 300 to the frame, and 200 x 6 - 300 x 4 is
        // 0. Each pixel that shifts from one to the other changes the result by 10, so the limit
        // of 60 allows 6 pixels of drift. Asking for dw > 0 stops two unchanged widths from
        // passing as 0 and 0.
        QVERIFY2(dw > 0 && qAbs(dw * 6 - df * 4) <= 10 * 6, qPrintable(QString("%1 %2").arg(dw).arg(df)));
        // The rows stay at the top of the frame.
        QCOMPARE(v.ui.lbl_event_code->mapTo(v.ui.event_info_frame, QPoint()).y() < 20, true);
    }

    void cardNameLine_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("line");
        // The em dash a card shows when neither name part leaves any text.
        const QString dash(QChar(0x2014));
        QTest::newRow("both") << QVariantMap{{"prenom", "Awa"}, {"nom", "Traoré"}} << "Awa Traoré";
        QTest::newRow("none") << QVariantMap{{"id", 3}} << dash;
        QTest::newRow("empty") << QVariantMap{{"prenom", ""}, {"nom", ""}} << dash;
        // Each part is trimmed before it is judged empty, so spaces and tabs count as no name.
        QTest::newRow("blanks") << QVariantMap{{"prenom", "  "}, {"nom", "\t"}} << dash;
        QTest::newRow("first only") << QVariantMap{{"prenom", " Awa "}} << "Awa";
        QTest::newRow("last only") << QVariantMap{{"nom", "Traoré"}} << "Traoré";
        // Numbers are accepted as names, and a whole number held as a double is written without
        // decimals: 12.0 gives "12".
        QTest::newRow("number") << QVariantMap{{"prenom", 12.0}, {"nom", 2030}} << "12 2030";
        QTest::newRow("null") << QVariantMap{{"prenom", QVariant()}, {"nom", "Sow"}} << "Sow";
        // A value that has no text form counts as a missing part, and the other part stands alone
        // without a leading blank.
        QTest::newRow("picture") << QVariantMap{{"prenom", QPixmap(4, 4)}, {"nom", "Sow"}} << "Sow";
    }
    void cardNameLine()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, line);
        UserCard card(record);
        QCOMPARE(card.label_nom_prenom->text(), line);
        // The record is kept as it came; trimming and conversion affect just the label, not the
        // data handed on later.
        QCOMPARE(card.user_data, record);
    }

    void cardPhoto_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<bool>("icon");
        // Exactly twice the label's width, so fitting it into 95 x 95 halves it to 95 x 47.5. The
        // height may round either way, hence the tolerance of one pixel in cardPhoto().
        QPixmap wide(190, 95);
        wide.fill(Qt::red);
        QTest::newRow("missing") << QVariantMap{{"nom", "A"}} << true;
        // An address given as text is not loaded by the card; it falls back on the icon like a
        // missing photo.
        QTest::newRow("text") << QVariantMap{{"photo", "https://x.test/a.png"}} << true;
        QTest::newRow("null variant") << QVariantMap{{"photo", QVariant()}} << true;
        QTest::newRow("null picture") << QVariantMap{{"photo", QPixmap()}} << true;
        QTest::newRow("image not pixmap") << QVariantMap{{"photo", QImage()}} << true;
        QTest::newRow("empty record") << QVariantMap() << true;
        QTest::newRow("wide") << QVariantMap{{"photo", wide}} << false;
    }
    void cardPhoto()
    {
        QFETCH(QVariantMap, record);
        QFETCH(bool, icon);
        UserCard card(record);
        QCOMPARE(card.photo_label->size(), QSize(95, 95));
        QCOMPARE(card.photo_label->objectName(), QStringLiteral("user_card_photo"));
        const QImage picture = shown(card.photo_label);
        if (icon) {
            // The source is the 50 pixel icon, while the picture on display is checked separately
            // at the label's 95 pixels.
            QCOMPARE(card.photo_label->originalPixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                     iconImage("fa5s.user", "#9aa0c8", 50));
            QCOMPARE(picture.size(), QSize(95, 95)); // enlarged to the label
        } else {
            // Twice as wide as high: the label's width, half its height, centred.
            QCOMPARE(picture.width(), 95);
            QVERIFY(qAbs(picture.height() - 47) <= 1);
            QCOMPARE(card.photo_label->alignment(), Qt::AlignCenter);
        }
        // Applies to the "empty record" row. The name falls back on the dash, but the e-mail label
        // simply stays empty.
        if (record.isEmpty()) {
            QCOMPARE(card.label_nom_prenom->text(), QString(QChar(0x2014)));
            QCOMPARE(card.label_email->text(), QString());
        }
    }

    void cardLook()
    {
        UserCard card(QVariantMap{{"email", "awa@x.test"}});
        QCOMPARE(card.objectName(), QStringLiteral("user_card"));
        QCOMPARE(card.size(), QSize(170, 220));
        // Equal minimum and maximum sizes fix the card's size, so the strip's layout can neither
        // squeeze nor stretch it.
        QCOMPARE(card.minimumSize(), card.maximumSize());
        QCOMPARE(card.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(card.toolTip(), QStringLiteral("Double-cliquez pour ouvrir"));
        QCOMPARE(card.label_email->text(), QStringLiteral("awa@x.test"));
        QCOMPARE(card.label_email->objectName(), QStringLiteral("user_card_email"));
        QCOMPARE(card.label_nom_prenom->objectName(), QStringLiteral("user_card_nom"));
        QVERIFY(card.label_email->wordWrap() && card.label_nom_prenom->wordWrap());
        QCOMPARE(card.label_email->alignment(), Qt::AlignCenter);
        // A card never calls home for its record: it reads no file and fetches nothing.
        UserCard none;
        QVERIFY(none.user_data.isEmpty());
    }

    void doubleClickHandsOverTheWholeRecord_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void doubleClickHandsOverTheWholeRecord()
    {
        QFETCH(int, button);
        UsersCardsContainer strip;
        // "service" is a key that no label shows; it proves that the full record is passed on and
        // not just the displayed fields.
        const QVariantMap record{{"id", 42}, {"prenom", "Awa"}, {"service", "Accueil"}};
        strip.set_users({record, userRecord(2)});
        strip.show();
        QSignalSpy spy(&strip, &UsersCardsContainer::user_double_clicked);
        // The strip lays cards out in the order of the list, so the first one belongs to record.
        QWidget *first = cardsOf(&strip).at(0);
        QTest::mouseClick(first, Qt::MouseButton(button));
        QCOMPARE(spy.count(), 0); // a single click hands over nothing
        QTest::mouseDClick(first, Qt::MouseButton(button));
        QCOMPARE(spy.count(), 1);
        // The first index picks the emission, the second its argument. The card's own signal has
        // been relayed by the strip with the map unchanged.
        QCOMPARE(spy.at(0).at(0).value<QVariantMap>(), record);

        // A card without a record still reports a double click, once, with an empty map, so
        // receivers must be ready for a record without an id.
        UserCard empty;
        QSignalSpy own(&empty, &UserCard::double_clicked);
        QTest::mouseDClick(&empty, Qt::MouseButton(button));
        QCOMPARE(own.count(), 1);
        QVERIFY(own.at(0).at(0).value<QVariantMap>().isEmpty());
    }

    void setUsersReplacesTheStrip()
    {
        UsersCardsContainer strip;
        QCOMPARE(strip.layout_cards->contentsMargins(), QMargins(15, 10, 15, 10));
        QCOMPARE(strip.layout_cards->spacing(), 15);
        strip.show();
        strip.set_users({userRecord(1), userRecord(2), userRecord(3)});
        // These are plain pointers and may be used just until the pending deletions are carried
        // out below.
        const QList<QWidget *> old = cardsOf(&strip);
        // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<QWidget> oldFirst = old.at(0);
        strip.set_users({userRecord(7), userRecord(8)});
        // The old cards are hidden at once and gone once the event loop runs.
        for (QWidget *w : old)
            QVERIFY(w->isHidden());
        const QList<QWidget *> now = cardsOf(&strip);
        QCOMPARE(now.size(), 2);
        QCOMPARE(qobject_cast<UserCard *>(now.at(0))->user_data, userRecord(7));
        QCOMPARE(qobject_cast<UserCard *>(now.at(1))->user_data, userRecord(8));
        // One stretch after two calls: refilling must not leave the earlier stretch behind, or the
        // gaps would add up.
        QCOMPARE(stretchesOf(strip.layout_cards), 1);
        QVERIFY(strip.layout_cards->itemAt(strip.layout_cards->count() - 1)->spacerItem());
        QCOMPARE(strip.layout_cards->stretch(strip.layout_cards->count() - 1), 1);
        // The test function does not return to the event loop here, so the pending deletions are
        // carried out explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!oldFirst);

        // An empty list is valid and brings the strip back to its starting state, with the stretch
        // as its single item.
        strip.set_users({});
        QCOMPARE(strip.layout_cards->count(), 1);
        QVERIFY(strip.layout_cards->itemAt(0)->spacerItem());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Searches the children rather than the layout, so a card that was taken out of the layout
        // but never destroyed would be found.
        QVERIFY(strip.findChildren<UserCard *>().isEmpty());
    }

    void manyCardsScrollSideways()
    {
        View v;
        v.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.window));
        QList<QVariantMap> users;
        // Twenty cards of 170, 19 gaps of 15 and side margins of 2 x 15 come to 3715 pixels, wider
        // than even the 1600 pixel window used below, so sideways scrolling is needed at each
        // size.
        for (int i = 0; i < 20; ++i)
            users << userRecord(i);
        v.ui.users_container->set_users(users);
        QCoreApplication::processEvents();
        // The scroll bar appears after the layout has settled, possibly later than one round of
        // events, so the check is repeated until it holds or times out.
        QTRY_VERIFY(v.ui.users_scroll_area->horizontalScrollBar()->isVisible());
        QVERIFY(!v.ui.users_scroll_area->verticalScrollBar()->isVisible());
        QCOMPARE(v.ui.users_scroll_area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        saveScreenshot(&v.window, "home_view_cards");
        for (const QSize &s : {QSize(800, 500), QSize(1600, 1200)}) {
            v.window.resize(s);
            QCoreApplication::processEvents();
            QCOMPARE(v.ui.users_section_widget->height(), 260);
            QVERIFY(!v.ui.users_scroll_area->verticalScrollBar()->isVisible());
        }
    }
};

// Widgets and pixmaps need a QApplication, which this macro creates before running the slots. The
// moc output is included below because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(tst_home_view)
#include "tst_home_view.moc"
