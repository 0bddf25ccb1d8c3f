// Print selection and badge options: which rows, in which order, and every
// refusal with its exact text.
#include "screens/BADGE_M/BadgeSelection.h"

#include <QtTest>

using namespace badge;

// QFETCH reads the positions column back through Qt's meta-type system, which needs this type
// declared. The macro has to stay at global scope, outside any namespace.
Q_DECLARE_METATYPE(std::vector<int>)

namespace
{

// Both ends are included, so range(0, 3) gives 0, 1, 2, 3. When from is greater than to the loop
// never runs and the result is empty.
std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

// The text constants are decoded as UTF-8 here, so accents such as the one in "Désolé" compare as
// single characters and not as two bytes.
QString msg(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestBadgeSelection : public QObject
{
    Q_OBJECT

private slots:
    void selection_data();
    void selection();
    void listReadingFailureNamesThePiece();
    void options_data();
    void options();
    void formatBoxes();
    void freeBadgeBox();
    void quotedTexts();
};

// Values are streamed by position, so a row must follow the order and types of the addColumn
// calls. Adding or moving a column means changing the rows and the QFETCH lines in selection()
// along with it.
void TestBadgeSelection::selection_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("freeBadge");
    QTest::addColumn<bool>("printAll");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Positions count from 0 while typed numbers count from 1: a typed 3 is expected here as
    // position 2.
    QTest::addColumn<std::vector<int>>("positions");

    // The rows check which refusal is chosen, by comparing with the same constants the code under
    // test uses. A change of wording therefore passes here and is caught by quotedTexts() instead.
    const QString empty = msg(text::tableEmpty), nothing = msg(text::nothingChosen),
                  reversed = msg(text::rangeReversed), past = msg(text::rangePastTable),
                  zero = msg(text::rangeStartZero), wrong = msg(text::listOutOfTable),
                  tooMany = msg(text::freeRangeTooLarge);
    // A refused row expects no positions at all, not the part that was read before the refusal.
    const std::vector<int> none;

    // Precedence.
    QTest::newRow("empty table") << 0 << false << true << "1"
                                 << "2"
                                 << "1" << empty << none;
    // The table has rows here, so the refusal can only come from the three inputs all being blank.
    QTest::newRow("nothing chosen") << 5 << false << false << ""
                                    << ""
                                    << "" << nothing << none;
    // Free mode lifts the empty-table refusal: with 0 rows and no input the answer is the "nothing
    // chosen" text, where the first row of this group gets the "table empty" one.
    QTest::newRow("nothing chosen, free mode, empty table") << 0 << true << false << ""
                                                            << ""
                                                            << "" << nothing << none;
    // One filled bound does not make a range. The choice falls through to the list, and as that is
    // empty too, the answer is "nothing chosen" and not a complaint about the range.
    QTest::newRow("only DE, empty list") << 5 << false << false << "2"
                                         << ""
                                         << "" << nothing << none;
    QTest::newRow("only A, empty list") << 5 << false << false << ""
                                        << "2"
                                        << "" << nothing << none;
    // The lone DE value is ignored once the list has something in it: 3 gives position 2, and the
    // 2 in DE leaves no trace.
    QTest::newRow("only DE, list 3") << 5 << false << false << "2"
                                     << ""
                                     << "3"
                                     << "" << std::vector<int>{2};
    // The three inputs would give different results, so the winner shows: all rows give 0 to 3,
    // the range 2 to 3 gives 1 and 2, the list gives 0.
    QTest::newRow("all wins over range and list") << 4 << false << true << "2"
                                                  << "3"
                                                  << "1"
                                                  << "" << range(0, 3);
    // Same device one step lower: the range 2 to 3 gives positions 1 and 2, while the list would
    // have given position 0.
    QTest::newRow("range wins over list") << 6 << false << false << "2"
                                          << "3"
                                          << "1"
                                          << "" << range(1, 2);

    // Range form.
    QTest::newRow("range 5 to 5") << 12 << false << false << "5"
                                  << "5"
                                  << ""
                                  << "" << std::vector<int>{4};
    // Both bounds lie inside the 12 rows, so only their order can be the reason for the refusal.
    QTest::newRow("range 7 to 5") << 12 << false << false << "7"
                                  << "5"
                                  << "" << reversed << none;
    QTest::newRow("range 1 to N") << 12 << false << false << "1"
                                  << "12"
                                  << ""
                                  << "" << range(0, 11);
    // First number past the end: 13 against 12 rows. Together with the row before, it pins the
    // limit as inclusive.
    QTest::newRow("range 1 to N+1") << 12 << false << false << "1"
                                    << "13"
                                    << "" << past << none;
    // Leading zeros are dropped and the number is read as decimal: 003 to 0004 means 3 to 4, hence
    // positions 2 and 3.
    QTest::newRow("range leading zeros") << 12 << false << false << "003"
                                         << "0004"
                                         << ""
                                         << "" << range(2, 3);
    QTest::newRow("range start 0") << 12 << false << false << "0"
                                   << "3"
                                   << "" << zero << none;
    // Zero is refused even when the bounds are equal and the range is not reversed, so the start
    // needs its own check.
    QTest::newRow("range 0 to 0") << 12 << false << false << "0"
                                  << "0"
                                  << "" << zero << none;
    // Twenty nines do not fit in 64 bits. The value must still count as a very large number and
    // end in "past the table", not wrap round to a small one or be reported as unreadable.
    QTest::newRow("range end 20 digits") << 12 << false << false << "1"
                                         << "99999999999999999999"
                                         << "" << past << none;
    // The oversized start still compares as greater than 3, so the answer is "reversed", just as
    // it would be for 7 to 5.
    QTest::newRow("range start 20 digits") << 12 << false << false << "99999999999999999999"
                                           << "3"
                                           << "" << reversed << none;

    // Free-badge mode.
    QTest::newRow("free, empty table, 1 to 50") << 0 << true << false << "1"
                                                << "50"
                                                << ""
                                                << "" << range(0, 49);
    QTest::newRow("free, 9 to 3") << 0 << true << false << "9"
                                  << "3"
                                  << "" << reversed << none;
    // In free mode a range is not held to the table: 5 to 8 is accepted with only 3 rows and gives
    // positions 4 to 7.
    QTest::newRow("free, past the table") << 3 << true << false << "5"
                                          << "8"
                                          << ""
                                          << "" << range(4, 7);
    // Largest accepted free range. The next row asks for one badge more and is refused, so the
    // limit of 10000 is inclusive.
    QTest::newRow("free, 10000 badges") << 0 << true << false << "1"
                                        << "10000"
                                        << ""
                                        << "" << range(0, 9999);
    QTest::newRow("free, 10001 badges") << 0 << true << false << "1"
                                        << "10001"
                                        << "" << tooMany << none;
    QTest::newRow("free, 20 digits") << 0 << true << false << "1"
                                     << "99999999999999999999"
                                     << "" << tooMany << none;
    // This range holds a single number, so a check on the count alone would let it through. It
    // must be refused too, since such a number has no int position.
    QTest::newRow("free, one huge number") << 0 << true << false << "99999999999999999999"
                                           << "99999999999999999999"
                                           << "" << tooMany << none;
    QTest::newRow("free, start 0") << 0 << true << false << "0"
                                   << "5"
                                   << "" << zero << none;
    // Only the range form is freed from the table. A list in free mode is still checked against
    // it, so 4 is refused with 3 rows, and 3 is accepted in the next row.
    QTest::newRow("free, list bound by the table") << 3 << true << false << ""
                                                   << ""
                                                   << "4" << wrong << none;
    QTest::newRow("free, list in the table") << 3 << true << false << ""
                                             << ""
                                             << "3"
                                             << "" << std::vector<int>{2};

    // List form.
    QTest::newRow("list repeats in typed order") << 3 << false << false << ""
                                                 << ""
                                                 << " 3, 1 ,3 "
                                                 << "" << std::vector<int>{2, 0, 2};
    QTest::newRow("list leading zeros") << 3 << false << false << ""
                                        << ""
                                        << "002"
                                        << "" << std::vector<int>{1};
    // One bad number refuses the whole list; the valid 1 before it yields no position. Zero shares
    // its text with numbers past the end, unlike the range form, which has a text of its own for
    // it.
    QTest::newRow("list holds 0") << 3 << false << false << ""
                                  << ""
                                  << "1,0" << wrong << none;
    QTest::newRow("list N+1") << 3 << false << false << ""
                              << ""
                              << "4" << wrong << none;
    QTest::newRow("list N") << 3 << false << false << ""
                            << ""
                            << "3"
                            << "" << std::vector<int>{2};
    // A number too large to store is still a number: it gets the "out of table" text, not the
    // "unreadable" one.
    QTest::newRow("list 20 digits") << 3 << false << false << ""
                                    << ""
                                    << "99999999999999999999" << wrong << none;
}

void TestBadgeSelection::selection()
{
    QFETCH(int, rows);
    QFETCH(bool, freeBadge);
    QFETCH(bool, printAll);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, list);
    QFETCH(QString, message);
    QFETCH(std::vector<int>, positions);

    // The input is filled by position, in the order of the first six columns. The two booleans sit
    // side by side, so swapping them would still compile.
    const Selection s = f_selectionCustomer({rows, freeBadge, printAll, from, to, list});
    QCOMPARE(s.message, message);
    // Acceptance and an empty message must go together: a refusal always carries a text, and an
    // accepted selection carries none.
    QCOMPARE(s.isCustomer, message.isEmpty());
    QCOMPARE(s.PrintTrancheList, positions);
}

// Blanks are not empty: a list of blanks is read, and refused as unreadable.
void TestBadgeSelection::listReadingFailureNamesThePiece()
{
    const QString head = msg(text::listUnreadable);
    // The pieces that cannot be read are an empty one in the middle, at the end and at the start,
    // a list of blanks only, two numbers without a comma, and a piece made of blanks.
    for (const QString &list : {QStringLiteral("1,,2"), QStringLiteral("1,2,"), QStringLiteral(",1"),
                                QStringLiteral("   "), QStringLiteral("1 2"), QStringLiteral("1,  ,2")}) {
        // With 5 rows the numbers 1 and 2 are both in the table, so the refusal can only come from
        // reading the list.
        const Selection s = f_selectionCustomer({5, false, false, "", "", list});
        QVERIFY2(!s.isCustomer, qPrintable(list));
        QVERIFY(s.PrintTrancheList.empty());
        QVERIFY2(s.message.startsWith(head), qPrintable(s.message));
        // One line after the fixed text, naming the piece.
        const QString detail = s.message.mid(head.size());
        QVERIFY2(!detail.isEmpty() && !detail.contains('\n'), qPrintable(detail));
        QVERIFY(detail.startsWith("Element "));
    }
    // Pieces are numbered from 1 and quoted with their inner blank: "1 2" is one piece, not two
    // numbers and not 12.
    QCOMPARE(f_selectionCustomer({5, false, false, "", "", "1 2"}).message,
             head + QStringLiteral("Element 1 : « 1 2 » n'est pas un nombre entier"));
    // No number is checked against the table once one piece is unreadable.
    QVERIFY(f_selectionCustomer({5, false, false, "", "", "9,x"}).message.startsWith(head));
}

void TestBadgeSelection::options_data()
{
    QTest::addColumn<bool>("ten");
    QTest::addColumn<bool>("four");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("templateIndex");
    QTest::addColumn<int>("perPage");
    // The template index is handed back unchanged even on refusal, while nbreParPage stays 0
    // because no format was chosen. Index 3 would be a valid template, which shows that the format
    // is judged first.
    QTest::newRow("no format") << false << false << 3 << false << msg(text::formatInvalid) << 3 << 0;
    // An index of -1 is what a combo box reports when it has no current item, as with an empty
    // list. The missing format is still the reason given.
    QTest::newRow("no format, empty list")
        << false << false << -1 << false << msg(text::formatInvalid) << -1 << 0;
    // Index 0 is the ":::" entry, which stands for no template. The page size is already set to 10
    // although the options are refused, so callers must test isSelectionBadge and not nbreParPage.
    QTest::newRow("10, ::: current") << true << false << 0 << false << msg(text::templateInvalid) << 0 << 10;
    QTest::newRow("10, template 3") << true << false << 3 << true << "" << 3 << 10;
    QTest::newRow("4, template 5") << false << true << 5 << true << "" << 5 << 4;
    QTest::newRow("4, ::: current") << false << true << 0 << false << msg(text::templateInvalid) << 0 << 4;
    // Both boxes can be checked for a moment while one is being switched for the other, as
    // formatBoxes() plays through, so this state needs a defined answer: 4 per page.
    QTest::newRow("4 wins when both") << true << true << 2 << true << "" << 2 << 4;
}

void TestBadgeSelection::options()
{
    QFETCH(bool, ten);
    QFETCH(bool, four);
    QFETCH(int, index);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QFETCH(int, templateIndex);
    QFETCH(int, perPage);
    // The braces fill the input by position: the 10 box, the 4 box, then the current template
    // index.
    const Options o = f_parametresBadge({ten, four, index});
    QCOMPARE(o.isSelectionBadge, ok);
    QCOMPARE(o.message, message);
    QCOMPARE(o.BadgeTemplateIndex, templateIndex);
    QCOMPARE(o.nbreParPage, perPage);
}

void TestBadgeSelection::formatBoxes()
{
    // The first entry in both lists is ":::", so a real template starts at index 1, which matches
    // the refusal of index 0 in options().
    const QStringList ten = {":::",        "Template 1", "Template 2", "Template 3",
                             "Template 4", "Template 5", "Template 6", "Template 7"};
    const QStringList four = {":::", "Template 1", "Template 2", "Template 3", "Template 4", "Template 5"};

    // Checking a box fills the list with its own entries, then unchecks the other.
    FormatBoxChange c = formatBoxChanged(true, false, ten);
    QCOMPARE(c.list, FormatBoxChange::List::Fill);
    QCOMPARE(c.entries, ten);
    QVERIFY(c.uncheckOther);

    // Switching from 10 to 4: the 4 box fills its 6 entries; unchecking the 10
    // box then leaves them, since the 4 box is checked.
    c = formatBoxChanged(true, true, four);
    QCOMPARE(c.list, FormatBoxChange::List::Fill);
    QCOMPARE(c.entries.size(), 6);
    QCOMPARE(c.entries.first(), QStringLiteral(":::"));
    // Unchecking the other box from code reports a change of its own. If that second change
    // cleared or refilled the list, the 4 entries just placed there would be lost.
    QCOMPARE(formatBoxChanged(false, true, ten).list, FormatBoxChange::List::Keep);

    // Unchecking the only checked box empties the list.
    c = formatBoxChanged(false, false, four);
    QCOMPARE(c.list, FormatBoxChange::List::Clear);
    // With nothing left checked there is no other box to uncheck, and asking for it could set off
    // a further change.
    QVERIFY(!c.uncheckOther);
}

void TestBadgeSelection::freeBadgeBox()
{
    FreeBadgeChange on = freeBadgeChanged(true);
    // The optional tells two cases apart: a held false means uncheck the box, while no value means
    // leave it as it is.
    QCOMPARE(on.printAllChecked, std::optional<bool>(false));
    QVERIFY(!on.printAllEnabled);
    QVERIFY(on.clearList);
    QVERIFY(!on.listEnabled);

    // Turned off: enabled again, nothing checked or filled back.
    FreeBadgeChange off = freeBadgeChanged(false);
    // No value is given, so the caller does not touch the check mark. The box becomes usable again
    // but stays as turning free mode on left it.
    QVERIFY(!off.printAllChecked.has_value());
    QVERIFY(off.printAllEnabled);
    QVERIFY(!off.clearList);
    QVERIFY(off.listEnabled);
}

// Texts are compared character for character, including blanks before line breaks: "Désolé ... \n"
// in one and "Désolé...\n\n" in another are both intended to match as they stand. The three texts
// in the closing loop are held to their first word only.
void TestBadgeSelection::quotedTexts()
{
    QCOMPARE(msg(text::tableEmpty), QStringLiteral("Désolé ...\n\nAction impossible, Tableau vide."));
    QCOMPARE(msg(text::nothingChosen),
             QStringLiteral(
                 "Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n1) "
                 "Cliquez dans une ligne du tableau pour une impression individuelle;\n2) Cochez la case "
                 "'Imprimer Tous' pour imprimer tout le tableau;\n3) Indiquez une plage d'impresion en "
                 "indiquant les numeros dans les cases 'De' et 'A';\n4) Indiquez une liste de numeros à "
                 "imprimer dans la case 'liste de numeros'."));
    QCOMPARE(msg(text::rangeReversed), QStringLiteral("Désolé...\n\nAction impossible. Tranche des numeros "
                                                      "incorrecte.\n\nNumero de debut est supérieur à "
                                                      "celui de la fin."));
    QCOMPARE(msg(text::rangePastTable), QStringLiteral("Désolé...\n\nAction impossible. Tranche des numeros "
                                                       "incorrecte.\n\nNumero de fin est supérieur au total "
                                                       "du tableau"));
    QCOMPARE(msg(text::listUnreadable),
             QStringLiteral("Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n"));
    QCOMPARE(msg(text::listOutOfTable),
             QStringLiteral("Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!"));
    QCOMPARE(msg(text::formatInvalid), QStringLiteral("Désolé ... \nFormat de Badge sélectionné invalide"));
    QCOMPARE(msg(text::templateInvalid),
             QStringLiteral("Désolé ... \nTemplate de Badge sélectionné invalide"));
    QCOMPARE(msg(text::buttonDisabled), QStringLiteral("Désolé, Bouton déactivé"));
    QCOMPARE(msg(text::printed), QStringLiteral("Félicitations ...\n\nBADGE imprimée avec succes"));
    // Every refusal of this program begins with "Désolé".
    for (const char *t : {text::rangeStartZero, text::freeRangeTooLarge, text::rangeUnreadable})
        QVERIFY(msg(t).startsWith(QStringLiteral("Désolé")));
}

// These tests need no widgets, so a core application is enough and they run without a display. The
// moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBadgeSelection)
#include "tst_badgeselection.moc"
