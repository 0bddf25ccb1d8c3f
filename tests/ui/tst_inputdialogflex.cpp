/*
 * Tests a one-line input dialog with optional suggestions: its size and place, the ways to leave
 * it, and the value it returns. Two flags steer the exits: either one blocks Escape and closing,
 * while only required refuses an empty value. Suggestions that are absent, empty or filled lead to
 * three layouts, and update_suggestions() can later turn the first two into the list layout. The
 * dialog follows its parent window until it is accepted or rejected. The last slots run it modally
 * and save pictures of it.
 */
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include "modules/ui/inputDialogFlex.h"
#include "screenshot.h"

using Options = inputDialogFlex::Options;

class tst_inputdialogflex : public QObject
{
    Q_OBJECT
private:
    // Sets the two flags and leaves the other options at their defaults.
    static Options withFlags(bool mandatory, bool required)
    {
        Options o;
        o.is_mandatory = mandatory;
        o.required = required;
        return o;
    }
    // Checks minimum, maximum and current size together, since a dialog that merely has the right
    // size could still be resized by the user.
    static bool fixedAt(const QWidget &w, const QSize &s)
    {
        return w.minimumSize() == s && w.maximumSize() == s && w.size() == s;
    }
    // The expected place, computed apart from the dialog. The cast cuts the sum and not the
    // offset: a 1001 by 801 parent at (200, 100) with a 520 by 390 dialog gives 440.5 and 305.5,
    // so (440, 305).
    static QPoint centredOn(const QWidget &parent, const QWidget &dlg)
    {
        const QRect g = parent.geometry();
        return QPoint(int(g.x() + (g.width() - dlg.width()) / 2.0),
                      int(g.y() + (g.height() - dlg.height()) / 2.0));
    }

private Q_SLOTS:
    void defaultsWithParentOnly()
    {
        QWidget parent;
        parent.setGeometry(100, 80, 1000, 700);
        inputDialogFlex dlg(&parent);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Tamvero Zyv"));
        QCOMPARE(dlg.label_info->text(), QStringLiteral("Entrez la valeur :"));
        QVERIFY(dlg.label_info->wordWrap());
        QCOMPARE(dlg.btn_left->text(), QStringLiteral("Annuler"));
        // The cancel button exists but is hidden, because by default the dialog may not be left
        // without an answer.
        QVERIFY(dlg.btn_left->isHidden());
        QCOMPARE(dlg.btn_right->text(), QStringLiteral("VALIDER"));
        // With no suggestions given, neither the list nor the action button is created, and their
        // pointers are null.
        QVERIFY(!dlg.list_suggestions);
        QVERIFY(!dlg.btn_action);
        QVERIFY(dlg.label_error->isHidden());
        QCOMPARE(dlg.label_error->text(), QStringLiteral("⚠ Réponse exigée"));
        QVERIFY(fixedAt(dlg, QSize(520, 270)));
        QVERIFY(dlg.mandatory_mode());
        QVERIFY(dlg.windowFlags() & Qt::CustomizeWindowHint);
        QVERIFY(dlg.windowFlags() & Qt::WindowTitleHint);
        QVERIFY(!(dlg.windowFlags() & Qt::WindowContextHelpButtonHint));
        // (1000 - 520) / 2 is 240 and (700 - 270) / 2 is 215, added to the corner of the parent.
        QCOMPARE(dlg.pos(), QPoint(100 + 240, 80 + 215));
        QCOMPARE(dlg.input_field->minimumHeight(), 40);
    }

    // Absent and empty suggestions are different cases: an empty set brings an action button and a
    // height of 320, an absent one has nothing extra and stays at 270. A filled set gives a list
    // and a height of 390.
    void sizeFollowsSuggestions_data()
    {
        QTest::addColumn<int>("kind"); // 0 absent, 1 empty mapping, 2 mapping, 3 list
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("action");
        QTest::newRow("absent") << 0 << QSize(520, 270) << QStringList() << false;
        QTest::newRow("empty mapping") << 1 << QSize(520, 320) << QStringList() << true;
        QTest::newRow("mapping keeps its order") << 2 << QSize(520, 390) << QStringList{"B", "A"} << false;
        QTest::newRow("list") << 3 << QSize(520, 390) << QStringList{"Z", "Y", "X"} << false;
    }
    void sizeFollowsSuggestions()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(QStringList, shown);
        QFETCH(bool, action);
        Options o;
        if (kind == 1)
            o.suggestions = inputDialogFlex::suggestion_texts(nlohmann::ordered_json::object());
        // The pairs form an object, and ordered_json keeps B before A where the default nlohmann
        // type would sort the keys.
        if (kind == 2)
            o.suggestions = inputDialogFlex::suggestion_texts(nlohmann::ordered_json{{"B", "B"}, {"A", "A"}});
        if (kind == 3)
            o.suggestions = QStringList{"Z", "Y", "X"};
        inputDialogFlex dlg(nullptr, o);
        QVERIFY(fixedAt(dlg, size));
        QCOMPARE(dlg.items_to_display, shown);
        QCOMPARE(bool(dlg.btn_action), action);
        // The list widget is there only when it has something to show; an empty mapping gives the
        // button in its place.
        QCOMPARE(bool(dlg.list_suggestions), !shown.isEmpty());
        if (dlg.list_suggestions) {
            QStringList items;
            for (int i = 0; i < dlg.list_suggestions->count(); ++i)
                items << dlg.list_suggestions->item(i)->text();
            QCOMPARE(items, shown);
            QCOMPARE(dlg.list_suggestions->maximumHeight(), 110);
        }
        if (dlg.btn_action) {
            QCOMPARE(dlg.btn_action->text(), QStringLiteral("Parcourir / Action"));
            dlg.show();
            QTest::mouseClick(dlg.btn_action, Qt::LeftButton); // no callback: nothing happens
            QVERIFY(dlg.isVisible());
        }
    }

    void waysOut_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("required");
        QTest::newRow("mandatory+required") << true << true;
        QTest::newRow("mandatory only") << true << false;
        QTest::newRow("required only") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void waysOut()
    {
        QFETCH(bool, mandatory);
        QFETCH(bool, required);
        // Either flag is enough to block leaving without an answer.
        const bool locked = mandatory || required;
        QWidget parent;
        parent.setGeometry(50, 50, 900, 700);

        // Escape
        {
            inputDialogFlex dlg(&parent, withFlags(mandatory, required));
            dlg.show();
            QCOMPARE(dlg.btn_left->isHidden(), locked);
            QTest::keyClick(dlg.input_field, Qt::Key_Escape);
            QCOMPARE(dlg.isVisible(), locked);
            QCOMPARE(dlg.label_error->isVisible(), locked);
            // A refused Escape puts the focus back in the field, so the user can type at once.
            if (locked)
                QCOMPARE(dlg.focusWidget(), dlg.input_field);
            else
                QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        // close request
        {
            inputDialogFlex dlg(&parent, withFlags(mandatory, required));
            dlg.show();
            // close() returns false when the close event was ignored, which is how the refusal
            // shows here.
            QCOMPARE(dlg.close(), !locked);
            QCOMPARE(dlg.isVisible(), locked);
            QCOMPARE(dlg.label_error->isVisible(), locked);
        }
        // left button, where there is one
        if (!locked) {
            inputDialogFlex dlg(&parent, withFlags(mandatory, required));
            QSignalSpy rejected(&dlg, &QDialog::rejected);
            dlg.show();
            QTest::mouseClick(dlg.btn_left, Qt::LeftButton);
            QVERIFY(!dlg.isVisible());
            // The signal must come once, with no second emission from the closing of the window.
            QCOMPARE(rejected.count(), 1);
        }
        // empty value
        {
            inputDialogFlex dlg(&parent, withFlags(mandatory, required));
            QSignalSpy accepted(&dlg, &QDialog::accepted);
            dlg.show();
            QTest::mouseClick(dlg.btn_right, Qt::LeftButton);
            // Here the flags differ: with mandatory alone an empty value is accepted, although
            // Escape and closing are refused.
            QCOMPARE(accepted.count(), required ? 0 : 1);
            QCOMPARE(dlg.label_error->isVisible(), required);
            if (!required)
                QCOMPARE(dlg.get_value(), QString());
        }
    }

    // The default options are used, so a value is required, and one made of spaces counts as
    // empty.
    void valueIsTrimmedAndBlankRefused()
    {
        inputDialogFlex dlg;
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        dlg.show();
        QTest::keyClicks(dlg.input_field, QStringLiteral("   "));
        QTest::keyClick(dlg.input_field, Qt::Key_Return);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dlg.label_error->isVisible());
        QTest::keyClicks(dlg.input_field, QStringLiteral("ABC  ")); // first change hides the warning
        QVERIFY(dlg.label_error->isHidden());
        QTest::keyClick(dlg.input_field, Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The field now holds three spaces, ABC and two more spaces; the value loses them at both
        // ends.
        QCOMPARE(dlg.get_value(), QStringLiteral("ABC"));
    }

    void suggestionClickFillsFieldAndStaysOpen()
    {
        Options o;
        o.suggestions = QStringList{"ZYV-2025", "ZYV-2026"};
        inputDialogFlex dlg(nullptr, o);
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // Typed first, to show that the suggestion replaces the text and is not added to it.
        QTest::keyClicks(dlg.input_field, QStringLiteral("typed"));
        dlg.reject(); // refused: the warning shows
        QVERIFY(dlg.label_error->isVisible());
        // Takes the focus away from the field, so that the later check proves the click brought it
        // back.
        dlg.btn_right->setFocus();

        QListWidget *list = dlg.list_suggestions;
        // An item view gets its mouse events on the viewport, and visualItemRect() is in viewport
        // coordinates, so the click must go there.
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(dlg.input_field->text(), QStringLiteral("ZYV-2026"));
        QVERIFY(dlg.label_error->isHidden());
        QCOMPARE(dlg.focusWidget(), dlg.input_field);
        QVERIFY(dlg.isVisible());
        // A double click only chooses the entry as well; accepting is left to the button or the
        // Return key.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(dlg.isVisible());
        QCOMPARE(accepted.count(), 0);

        QTest::mouseClick(dlg.btn_right, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dlg.get_value(), QStringLiteral("ZYV-2026"));
    }

    void centringTruncatesTowardZero_data()
    {
        QTest::addColumn<int>("parentX");
        QTest::addColumn<int>("expectedX");
        QTest::newRow("positive") << 100 << 240;
        // (801 - 520) / 2 is 140.5, so the sum is -759.5 and cutting gives -759; rounding down
        // would give -760. The positive row, 240.5 to 240, cannot tell the two apart.
        QTest::newRow("negative") << -900 << -759;
    }
    void centringTruncatesTowardZero()
    {
        QFETCH(int, parentX);
        QFETCH(int, expectedX);
        QWidget parent;
        parent.setGeometry(parentX, 0, 801, 601);
        inputDialogFlex dlg(&parent);
        QCOMPARE(dlg.pos(), QPoint(expectedX, 165)); // (601 - 270) / 2 = 165.5
    }

    void noParentNoCentring()
    {
        inputDialogFlex dlg;
        dlg.move(7, 9);
        // With no parent to centre on, the call must leave the dialog where it is.
        dlg.center_on_parent();
        QCOMPARE(dlg.pos(), QPoint(7, 9));
    }

    // Starts from a dialog without suggestions or from one with the action button, and gives
    // either a list afterwards.
    void updateSuggestions_data()
    {
        QTest::addColumn<bool>("actionState");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("plain state") << false << QStringList{"E1", "E2"};
        QTest::newRow("action state") << true << QStringList{"E1"};
        QTest::newRow("action state, empty") << true << QStringList();
    }
    void updateSuggestions()
    {
        QFETCH(bool, actionState);
        QFETCH(QStringList, texts);
        QWidget parent;
        parent.setGeometry(200, 100, 1001, 801);
        Options o;
        // An empty list, as opposed to leaving the option unset, is what brings up the action
        // button.
        if (actionState)
            o.suggestions = QStringList();
        inputDialogFlex dlg(&parent, o);
        dlg.show();
        dlg.update_suggestions(texts);

        QVERIFY(dlg.list_suggestions);
        QCOMPARE(dlg.list_suggestions->count(), texts.size());
        // The height is 390 even for an empty update, because the list widget is created whatever
        // the number of texts.
        QVERIFY(fixedAt(dlg, QSize(520, 390)));
        // The dialog grew, so its old position would no longer be centred; the first update places
        // it again.
        QCOMPARE(dlg.pos(), centredOn(parent, dlg));
        const int list = dlg.main_layout->indexOf(dlg.list_suggestions);
        // The warning must stay right below the list, so the list is inserted before it and not
        // appended at the end.
        QCOMPARE(dlg.main_layout->indexOf(dlg.label_error), list + 1);
        if (actionState) {
            // The button is only hidden and keeps its index, so the list comes directly after it.
            QCOMPARE(dlg.main_layout->indexOf(dlg.btn_action), list - 1);
            QVERIFY(dlg.btn_action->isHidden());
        } else {
            QCOMPARE(dlg.main_layout->indexOf(dlg.input_field), list - 1);
        }
        QVERIFY(!dlg.suggestions || dlg.suggestions->isEmpty()); // never replaced
        QVERIFY(dlg.items_to_display.isEmpty());

        // Second call: items replaced, size and place kept.
        dlg.move(5, 5);
        // For a mapping the keys are shown, in their given order, and the values 1 and 2 are
        // ignored.
        dlg.update_suggestions(nlohmann::ordered_json{{"K2", 1}, {"K1", 2}});
        QCOMPARE(dlg.list_suggestions->count(), 2);
        QCOMPARE(dlg.list_suggestions->item(0)->text(), QStringLiteral("K2"));
        // The list is already there, so the dialog is not centred again and a position chosen by
        // the user is kept.
        QCOMPARE(dlg.pos(), QPoint(5, 5));
        QVERIFY(fixedAt(dlg, QSize(520, 390)));
    }

    // The callback gets the dialog by reference and may change it while the click is still being
    // handled: here it disables the button and then has it hidden by the new suggestions.
    void actionCallbackGetsTheDialog()
    {
        Options o;
        o.suggestions = QStringList();
        o.btn_action_text = QStringLiteral("🔄 Charger mes événements associés");
        int calls = 0;
        o.action_callback = [&calls](inputDialogFlex &d) {
            ++calls;
            d.btn_action->setText(QStringLiteral("Chargement..."));
            d.btn_action->setEnabled(false);
            d.update_suggestions(nlohmann::ordered_json{{"EV1", "EV1"}});
        };
        inputDialogFlex dlg(nullptr, o);
        dlg.show();
        QTest::mouseClick(dlg.btn_action, Qt::LeftButton);
        QCOMPARE(calls, 1);
        QVERIFY(dlg.btn_action->isHidden());
        QCOMPARE(dlg.list_suggestions->item(0)->text(), QStringLiteral("EV1"));
    }

    // Moves and resizes of a shown top-level parent reach its filters at once;
    // the checks are made right after them, before the platform answers.
    void followsParentUntilAccepted()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 900, 700);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        inputDialogFlex dlg(&parent);
        dlg.show();
        parent.move(300, 200);
        QCOMPARE(dlg.pos(), centredOn(parent, dlg));
        parent.resize(1200, 800);
        QCOMPARE(dlg.pos(), centredOn(parent, dlg));

        // A value is needed, or validate_and_accept() would refuse and the dialog would go on
        // following.
        dlg.input_field->setText(QStringLiteral("X"));
        dlg.validate_and_accept();
        const QPoint before = dlg.pos();
        parent.move(10, 10);
        // Once accepted, the dialog must ignore its parent, for moves as well as for the resize
        // below.
        QCOMPARE(dlg.pos(), before);
        parent.resize(600, 500);
        QCOMPARE(dlg.pos(), before);
    }

    void stopsFollowingAfterReject()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 900, 700);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Both flags are off because reject() would otherwise be refused and the dialog would stay
        // open.
        inputDialogFlex dlg(&parent, withFlags(false, false));
        dlg.show();
        dlg.reject();
        const QPoint before = dlg.pos();
        parent.resize(500, 400);
        QCOMPARE(dlg.pos(), before);
        parent.move(20, 30);
        QCOMPARE(dlg.pos(), before);
    }

    void execIsModalAndRefusesEscape()
    {
        QWidget parent;
        parent.resize(900, 700);
        Options o;
        o.window_title = QStringLiteral("Configuration ZYV");
        o.label_text = QStringLiteral("Veuillez saisir votre code d'événement :");
        o.placeholder = QStringLiteral("Ex: ZYV-2026");
        inputDialogFlex dlg(&parent, o);
        bool refusedWhileRunning = false;
        // Queued before exec() and run by its event loop, so the keys arrive while the dialog is
        // modal.
        QTimer::singleShot(0, &dlg, [&]() {
            QTest::keyClick(dlg.input_field, Qt::Key_Escape);
            // Kept in a variable and checked after exec(): a QVERIFY here would only return from
            // the lambda, before the keys that end the dialog.
            refusedWhileRunning = dlg.isVisible() && dlg.label_error->isVisible();
            QTest::keyClicks(dlg.input_field, QStringLiteral(" ZYV-2026 "));
            QTest::keyClick(dlg.input_field, Qt::Key_Return);
        });
        // The result -1 is not Accepted, so a timeout fails the next check. With the dialog as
        // context, the timer is dropped if the dialog is destroyed first.
        QTimer::singleShot(5000, &dlg, [&dlg]() { dlg.done(-1); }); // never hang
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY(refusedWhileRunning);
        QCOMPARE(dlg.get_value(), QStringLiteral("ZYV-2026"));
    }

    void screenshots()
    {
        Options o;
        o.window_title = QStringLiteral("Configuration ZYV");
        o.label_text = QStringLiteral("Veuillez saisir votre code d'événement :");
        o.placeholder = QStringLiteral("Ex: ZYV-2026");
        o.suggestions = QStringList();
        o.btn_action_text = QStringLiteral("🔄 Charger mes événements associés");
        inputDialogFlex action(nullptr, o);
        action.show();
        // Refused under the default flags, which makes the warning visible in the picture.
        action.reject();
        QVERIFY(!saveScreenshot(&action, QStringLiteral("input_dialog_action")).isEmpty());

        o.suggestions = QStringList{"ZYV-2025", "ZYV-2026", "SALON-AFRIQUE"};
        // With both flags off the cancel button is shown too, so the second picture covers the
        // other look of the dialog.
        o.is_mandatory = false;
        o.required = false;
        inputDialogFlex list(nullptr, o);
        list.show();
        QVERIFY(!saveScreenshot(&list, QStringLiteral("input_dialog_list")).isEmpty());
    }
};

QTEST_MAIN(tst_inputdialogflex)
#include "tst_inputdialogflex.moc"
