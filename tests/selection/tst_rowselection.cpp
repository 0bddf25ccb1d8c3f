// Row numbers typed in a list screen's selection fields, the two screens'
// selection rules, and the records behind the rows as shown (the rows a
// sorted table shows are tst_shownrows).
#include "modules/selection/RowSelection.h"
#include "screens/ATTESTATION_M/AttestationPrint.h"
#include "screens/INFORMATION_M/InformationMessage.h"

#include <QtTest>

using Positions = std::vector<int>;
// Lets a test column hold a std::vector<int>, so the expected positions can be written in the data
// rows and fetched by type.
Q_DECLARE_METATYPE(Positions)

namespace
{

// Short marks in place of the screens' sentences, so a result shows which rule refused it. In
// order: unreadable, reversed, from zero, past the end. The first ends in ": " because the reading
// failure is added after it.
const listing::RangeTexts kRange{"illisible: ", "inverse", "zero", "au-dela"};
// A list has one text for numbers outside the table, used for 0 and for numbers past the end
// alike.
const listing::ListTexts kList{"liste illisible: ", "hors tableau"};

// The two screens' own refusals, as the user reads them.
const QString kEmptyTable = QStringLiteral("Désolé ...\nAction impossible, Tableau vide.");
// Expected when there is neither a complete range nor a list, and on the information screen no
// type either.
const QString kNothingChosen =
    QStringLiteral("Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n\n"
                   "1) Cliquez dans une ligne du tableau pour une selection individuelle;\n\n"
                   "2) Cochez la case 'Selectionner Tous' pour selectionner tout le tableau;\n\n"
                   "3) Indiquez une plage de selection en indiquant les numeros (voir tableau) dans les "
                   "cases 'DE' et 'A';\n\n"
                   "4) Indiquez une liste de numeros à selectionner dans la case 'Liste Numeros'.");
// Serves as a whole message when the numbers are readable but not allowed, and as the start of a
// longer one when a reason follows.
const QString kBadRange =
    QStringLiteral("Désolé...\n\nAction impossible. Tranche des numeros incorrecte !!!");
// Ends with a line break, so a reason is added to it directly. Used when the list cannot be read,
// or when a chosen row lacks its id.
const QString kInvalidList =
    QStringLiteral("Désolé...\n\nAction impossible. Liste des numeros invalide !!!\n");
// Used when the list reads well but names a row outside the table.
const QString kBadList = QStringLiteral("Désolé...\n\nAction impossible. Liste des numeros incorrecte !!!");
const QString kPrompt = QStringLiteral("-- Sélectionnez TYPE");

} // namespace

class tst_rowselection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Numbers are plain digits with optional blanks around them. Signs and inner blanks are
    // refused, and too large values are held at the 64-bit maximum.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint64>("value");
        QTest::newRow("plain") << "42" << true << quint64(42);
        QTest::newRow("blanks around") << " \t7 " << true << quint64(7);
        QTest::newRow("leading zeros") << "0007" << true << quint64(7);
        QTest::newRow("largest 64-bit") << "18446744073709551615" << true << quint64(18446744073709551615ULL);
        // Saturating instead of wrapping matters: a wrapped value would be 0 or a small number and
        // could pass for a real row. The maximum fails the later check against the table's size.
        QTest::newRow("one more saturates")
            << "18446744073709551616" << true << quint64(18446744073709551615ULL);
        QTest::newRow("20 nines saturate")
            << "99999999999999999999" << true << quint64(18446744073709551615ULL);
        QTest::newRow("empty") << "" << false << quint64(0);
        QTest::newRow("sign") << "+3" << false << quint64(0);
        QTest::newRow("minus") << "-3" << false << quint64(0);
        QTest::newRow("inner blank") << "1 2" << false << quint64(0);
        // Superscript two is a Unicode character with a numeric meaning, but it is not one of the
        // digits 0 to 9.
        QTest::newRow("superscript") << QString::fromUtf8("\u00b2") << false << quint64(0);
    }

    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(quint64, value);
        quint64 v = 0;
        QString error;
        QCOMPARE(listing::readRowNumber(text, &v, &error), ok);
        // The value is compared on success alone; a refusal has to come with an explanation
        // instead.
        if (ok)
            QCOMPARE(v, value);
        else
            QVERIFY(!error.isEmpty());
    }

    // Ranges and lists against the last allowed number; the screen's texts
    // come back as given, reading failures after them.
    void picks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("list"); // used when from and to are empty
        QTest::addColumn<quint64>("lastAllowed");
        // 0 means no limit on the number of rows: the three rows of "range 2-4" pass with it.
        QTest::addColumn<quint64>("maxCount");
        QTest::addColumn<Positions>("positions");
        QTest::addColumn<QString>("message"); // exact, or the start when it ends with ": "
        const Positions none;
        // Numbers typed by the user start at 1 and positions at 0, so 2 to 4 gives 1, 2, 3.
        QTest::newRow("range 2-4") << "2"
                                   << "4"
                                   << "" << quint64(5) << quint64(0) << Positions{1, 2, 3} << "";
        // Both ends are included, so 5 to 005 is the single last row, and the leading zeros do not
        // count.
        QTest::newRow("range up to the last") << "5"
                                              << "005"
                                              << "" << quint64(5) << quint64(0) << Positions{4} << "";
        // 3 to 0 breaks two rules. The order of the ends is checked before zero, so the text is
        // the one for a reversed range.
        QTest::newRow("range reversed before zero") << "3"
                                                    << "0"
                                                    << "" << quint64(5) << quint64(0) << none << "inverse";
        QTest::newRow("range from zero") << "0"
                                         << "2"
                                         << "" << quint64(5) << quint64(0) << none << "zero";
        QTest::newRow("range past the end") << "1"
                                            << "6"
                                            << "" << quint64(5) << quint64(0) << none << "au-dela";
        // The number saturates when it is read and is then past the last row 5, so it is refused
        // as too large and not as unreadable.
        QTest::newRow("range 20 digits") << "1"
                                         << "99999999999999999999"
                                         << "" << quint64(5) << quint64(0) << none << "au-dela";
        QTest::newRow("range unreadable") << "1"
                                          << "x"
                                          << "" << quint64(5) << quint64(0) << none << "illisible: ";
        // 11 to 20 is exactly ten rows, which the limit of 10 still allows.
        QTest::newRow("range at the cap")
            << "11"
            << "20"
            << "" << quint64(999) << quint64(10) << Positions{10, 11, 12, 13, 14, 15, 16, 17, 18, 19} << "";
        // 11 to 21 is eleven rows. Both ends lie well within 999, so the limit alone refuses it,
        // with the text for going past the end.
        QTest::newRow("range over the cap") << "11"
                                            << "21"
                                            << "" << quint64(999) << quint64(10) << none << "au-dela";
        // With no rows the last allowed number is 0, so even row 1 is past the end.
        QTest::newRow("range of an empty table") << "1"
                                                 << "1"
                                                 << "" << quint64(0) << quint64(0) << none << "au-dela";
        // The list keeps the order typed and its repeats: 2, 4, 2 becomes 1, 3, 1.
        QTest::newRow("list repeats kept")
            << ""
            << ""
            << "2, 4,2" << quint64(5) << quint64(0) << Positions{1, 3, 1} << "";
        QTest::newRow("list 0") << ""
                                << ""
                                << "1,0" << quint64(5) << quint64(0) << none << "hors tableau";
        QTest::newRow("list past the end") << ""
                                           << ""
                                           << "6" << quint64(5) << quint64(0) << none << "hors tableau";
        // 9 is past the end, but the blank second element is what gets reported: the whole text is
        // read before any number is checked against the table.
        QTest::newRow("list read whole first")
            << ""
            << ""
            << "9, ,1" << quint64(5) << quint64(0) << none
            << "liste illisible: Element 2 : numero vide (espaces seulement)";
        // A final comma opens a third element, which is empty and so refused rather than skipped.
        QTest::newRow("list final comma")
            << ""
            << ""
            << "1,2," << quint64(5) << quint64(0) << none << "liste illisible: Element 3 : numero vide";
    }

    void picks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, list);
        QFETCH(quint64, lastAllowed);
        QFETCH(quint64, maxCount);
        QFETCH(Positions, positions);
        QFETCH(QString, message);
        // An empty "from" sends the row to the list reader, which takes no limit on the count.
        const listing::RowPick pick = from.isEmpty()
                                          ? listing::rowList(list, lastAllowed, kList)
                                          : listing::rowRange(from, to, lastAllowed, kRange, maxCount);
        if (message.isEmpty()) {
            QVERIFY2(pick.ok, qPrintable(pick.message));
            QCOMPARE(pick.positions, positions);
            return;
        }
        QVERIFY(!pick.ok);
        // A refused pick holds no positions, so nothing half-read can be used by mistake.
        QVERIFY(pick.positions.empty());
        if (message.endsWith(QLatin1String(": ")))
            QVERIFY2(pick.message.startsWith(message) && pick.message.size() > message.size(),
                     qPrintable(pick.message));
        else
            QCOMPARE(pick.message, message);
    }

    // The attestation and information screens share the selection rules and
    // keep their own texts and results. Each row gives both screens' outcome
    // on a table of four rows, the fourth without an id: a refusal's exact
    // text, or the rows to print and the recipients value.
    void screenSelections_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("type"); // the information screen's combo; empty for its prompt
        QTest::addColumn<QString>("attestation");
        QTest::addColumn<QString>("information");
        // Keeps each case on a line or two and converts the C strings as UTF-8. The two last
        // arguments are the outcomes on the attestation screen and on the information screen.
        const auto row = [](const char *name, int rows, bool all, const char *from, const char *to,
                            const char *list, const char *type, const QString &attestation,
                            const QString &information) {
            QTest::newRow(name) << rows << all << QString::fromUtf8(from) << QString::fromUtf8(to)
                                << QString::fromUtf8(list) << QString::fromUtf8(type) << attestation
                                << information;
        };
        // An empty table comes before all other rules, although the box is ticked and every field
        // is filled.
        row("empty table, all ticked", 0, true, "1", "2", "1", "VIP", kEmptyTable, kEmptyTable);
        // A "from" without a "to" is not a range and counts as nothing chosen.
        row("nothing chosen", 4, false, "1", "", "", "", kNothingChosen, kNothingChosen);
        // The ticked box wins over a reversed range, an unreadable list and a type, none of which
        // is examined. The attestation screen lists all four rows; the information screen answers
        // with the event code.
        row("all", 4, true, "9", "1", "x", "VIP", "0,1,2,3", "EVT1");
        // Rows 2 and 3 are positions 1 and 2 for printing, and ids 102 and 103 for the recipients.
        // The id text has a comma at both ends as well as between ids.
        row("range", 4, false, "2", "3", "", "", "1,2", ",102,103,");
        // A complete range wins over the list, so the 9 that lies outside the table is not
        // reported, and it wins over the type too.
        row("range over the list and the type", 4, false, "2", "2", "9", "VIP", "1", ",102,");
        row("range reversed", 4, false, "3", "2", "", "", kBadRange, kBadRange);
        row("range from 0", 4, false, "0", "2", "", "", kBadRange, kBadRange);
        row("range past the table", 4, false, "1", "5", "", "", kBadRange, kBadRange);
        // Both screens add the same reason, but the information screen puts a line break before
        // it.
        row("range unreadable", 4, false, "1", "x", "", "",
            kBadRange + QStringLiteral("« x » n'est pas un nombre entier"),
            kBadRange + QStringLiteral("\n« x » n'est pas un nombre entier"));
        // Printing needs no id, so rows 3 and 4 pass there. The recipients need one for each row,
        // and the missing id of row 4 refuses the whole range, not just that row.
        row("range over a row without id", 4, false, "3", "4", "", "", "2,3",
            kBadRange + QStringLiteral("\nligne 4 : le champ « custid » manque"));
        // Order and repeats are kept up to the result: 3, 1, 3 gives positions 2, 0, 2 and ids
        // 103, 101, 103.
        row("list", 4, false, "", "", "3, 1 ,3", "", "2,0,2", ",103,101,103,");
        row("list empty piece", 4, false, "", "", "1,,2", "",
            kInvalidList + QStringLiteral("Element 2 : numero vide"),
            kInvalidList + QStringLiteral("Element 2 : numero vide"));
        // Blanks alone still count as a list that was given, so this is an unreadable element and
        // not "nothing chosen".
        row("list blanks only", 4, false, "", "", "  ", "",
            kInvalidList + QStringLiteral("Element 1 : numero vide (espaces seulement)"),
            kInvalidList + QStringLiteral("Element 1 : numero vide (espaces seulement)"));
        // 9 is outside the table of four rows, but the empty second element is reported first, as
        // in the shared list reader.
        row("list read whole before checks", 4, false, "", "", "9,,1", "",
            kInvalidList + QStringLiteral("Element 2 : numero vide"),
            kInvalidList + QStringLiteral("Element 2 : numero vide"));
        row("list past the table", 4, false, "", "", "1,5", "", kBadList, kBadList);
        row("list with a row without id", 4, false, "", "", "4", "", "3",
            kInvalidList + QStringLiteral("ligne 4 : le champ « custid » manque"));
        // The incomplete range is passed over. The information screen then falls back on the type,
        // while the attestation screen has no type and finds nothing chosen.
        row("type with an incomplete range", 4, false, "1", "", "", "VIP", kNothingChosen, "VIP");
    }

    void screenSelections()
    {
        QFETCH(int, rows);
        QFETCH(bool, all);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, list);
        QFETCH(QString, type);
        QFETCH(QString, attestation);
        QFETCH(QString, information);
        // The refusal texts all start with this word and no accepted result does, so the expected
        // value itself tells which outcome is meant.
        const auto refusal = [](const QString &expected) {
            return expected.startsWith(QStringLiteral("Désolé"));
        };

        // The initialiser is positional, so the values must stay in the order of the input type's
        // fields.
        const attestation_screen::Selection a =
            attestation_screen::f_selectionCustomer({rows, all, from, to, list});
        QCOMPARE(a.isCustomer, !refusal(attestation));
        if (refusal(attestation)) {
            QCOMPARE(a.message, attestation);
        } else {
            QVERIFY(a.message.isEmpty());
            QStringList printed;
            for (int p : a.PrintTrancheList)
                printed << QString::number(p);
            QCOMPARE(printed.join(QLatin1Char(',')), attestation);
        }

        information::RecipientInputs in;
        in.rowCount = rows;
        in.all = all;
        in.from = from;
        in.to = to;
        in.list = list;
        // The combo shows its prompt until a type is picked, so an empty column is turned into the
        // prompt, which must count as no type.
        in.type = type.isEmpty() ? kPrompt : type;
        in.typePrompt = kPrompt;
        in.event = QStringLiteral("EVT1");
        // Three records with ids and a fourth without are there whatever the row count says. In
        // the empty table case rowCount is 0 and the screen must go by that.
        for (int id : {101, 102, 103})
            in.shownRecords.appendRecord({{"custid", id}, {"firstname", "Awa"}, {"lastname", "Bah"}});
        in.shownRecords.appendRecord({{"firstname", "Sans"}, {"lastname", "Id"}});
        const information::Recipients r = information::selectRecipients(in);
        QCOMPARE(r.isCustomer, !refusal(information));
        // Message and result exclude each other: a refusal leaves the recipients empty, and a
        // success leaves the message empty.
        QCOMPARE(r.message, refusal(information) ? information : QString());
        QCOMPARE(r.customer, refusal(information) ? QString() : information);
    }

    // Row i of the result is the loaded record behind shown row i, even when
    // the shown table was sorted and lost columns to the table tools.
    void recordsAsShown()
    {
        // Only custid differs between the three records, so the checks below can tell them apart
        // by it.
        std::vector<RecordTable::Record> loaded;
        for (int id : {10, 20, 30})
            loaded.push_back({{"custid", id}, {"firstname", "f"}, {"lastname", "n"}});
        RecordTable shown = RecordTable::fromRecords(loaded);
        QVERIFY(shown.sortBy({{"custid", false}})); // 30, 20, 10
        // Drops the one column that differs, so what the shown table still holds cannot identify a
        // record. The link to the loaded record has to survive both the sort and the drop.
        shown.dropColumns({"firstname", "custid"});
        // The shown order is 30, 20, 10, so position 2 is record 10, 0 is 30 and 1 is 20.
        // Positions -1 and 7 do not exist.
        const RecordTable records = listing::recordsAsShown(shown, loaded, {2, 0, -1, 1, 7});
        QCOMPARE(records.rowCount(), std::size_t(5));
        QCOMPARE(records.row(0)["custid"].get<int>(), 10);
        QCOMPARE(records.row(0)["firstname"].get<std::string>(), std::string("f"));
        QCOMPARE(records.row(1)["custid"].get<int>(), 30);
        // A position outside the table gives an empty record and is not left out, so the rows
        // after it keep their places.
        QVERIFY(records.row(2).empty());
        QCOMPARE(records.row(3)["custid"].get<int>(), 20);
        QVERIFY(records.row(4).empty());
    }
};

// The rules work on plain values and tables without widgets, so no display is needed.
QTEST_GUILESS_MAIN(tst_rowselection)
#include "tst_rowselection.moc"
