// Which shown rows the QR action takes, and its exact refusals.
#include "screens/BADGE_M/BadgeQrSelection.h"

#include <QtTest>

using namespace badge;
using Positions = std::vector<long long>;

// Lets QVariant hold the vector, which addColumn and QFETCH need. It must stand at global scope
// and before the first use of the type in test data.
Q_DECLARE_METATYPE(Positions)

namespace
{

// "Incorrecte" is for numbers that can be read but do not fit the table or are reversed, such as
// 0-3 or 5-3. The text is complete and is compared exactly.
const QString kRangeIncorrect =
    QStringLiteral("Désolé...\nImpression impossible. Tranche des impressions incorrecte !!!");
// "Invalide" is for text that cannot be read as a number. It ends with a line break because the
// reason for the failure follows; selection() uses that line break to choose a comparison by
// prefix.
const QString kRangeInvalid =
    QStringLiteral("Désolé...\nImpression impossible. Tranche des impressions invalide !!!\n");
const QString kListIncorrect =
    QStringLiteral("Désolé...\nImpression impossible. Liste des numeros pour impression incorrecte !!!");
const QString kListInvalid =
    QStringLiteral("Désolé...\nImpression impossible. Liste des numeros pour impression invalide !!!\n");
const QString kNothing =
    QStringLiteral("Désolé ... \nDonnées sélectionnées invalides, Choisir entre les options ci-dessous:\n"
                   "1) Cliquez dans une ligne du tableau pour une impression individuelle;\n"
                   "2) Cochez la case 'Imprimer Tous' pour imprimer tout le tableau;\n"
                   "3) Indiquez une plage d'impresion en indiquant les numeros dans les cases 'De' et 'A';\n"
                   "4) Indiquez une liste de numeros à imprimer dans la case 'liste de numeros'.");
// Too long for a signed 64-bit integer, whose largest value has 19 digits. The rows that use it
// expect the "incorrecte" text: too large a number counts as out of range, not as unreadable.
const QString k20Digits = QStringLiteral("99999999999999999999");

} // namespace

class tst_badge_qrselection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selection_data()
    {
        QTest::addColumn<int>("rows");
        // The clicked row is text counted from 0, and empty text means no click. The from, to and
        // list columns hold numbers counted from 1, as typed, while the expected positions count
        // from 0 again.
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("list");
        QTest::addColumn<Positions>("positions");
        QTest::addColumn<QString>("message"); // exact, or the start of it when it ends with "\n"

        const Positions none;
        // Refusals before any rule.
        QTest::newRow("empty table, all ticked")
            << 0 << "0" << true << ""
            << ""
            << "" << none << "Désolé ... \nAction impossible, Table de données vide";
        QTest::newRow("nothing chosen") << 5 << "" << false << ""
                                        << ""
                                        << "" << none << kNothing;
        // One filled end does not make a range, and it is not refused as a bad one either: the
        // rule is passed over, and nothing else was chosen.
        QTest::newRow("only De filled, no click") << 5 << "" << false << "2"
                                                  << ""
                                                  << "" << none << kNothing;

        // The first rule that applies wins.
        QTest::newRow("all beats range and list") << 4 << "1" << true << "2"
                                                  << "3"
                                                  << "1" << Positions{0, 1, 2, 3} << "";
        // 2 to 4 gives positions 1, 2 and 3. The list would have given 6 and the click 0, so the
        // result shows which rule was used.
        QTest::newRow("range beats list and click") << 9 << "0" << false << "2"
                                                    << "4"
                                                    << "7" << Positions{1, 2, 3} << "";
        QTest::newRow("list beats click") << 9 << "0" << false << ""
                                          << ""
                                          << "7" << Positions{6} << "";
        // The click is already a position: "6" stays 6, where a typed 7 would be needed for the
        // same row.
        QTest::newRow("click with De alone") << 9 << "6" << false << "3"
                                             << ""
                                             << "" << Positions{6} << "";
        // Position 8 does not exist in a table of 3 rows, yet it is accepted here. Unlike typed
        // numbers, a click is not checked against the row count, so whoever uses the positions has
        // to handle a lost row.
        QTest::newRow("click past the table is passed on") << 3 << "8" << false << ""
                                                           << ""
                                                           << "" << Positions{8} << "";

        // Ranges.
        QTest::newRow("range 4-4") << 9 << "" << false << "4"
                                   << "4"
                                   << "" << Positions{3} << "";
        QTest::newRow("range 1-N") << 3 << "" << false << "1"
                                   << "3"
                                   << "" << Positions{0, 1, 2} << "";
        // Leading zeros do not change the value: 007 and 08 are read as 7 and 8, giving positions
        // 6 and 7.
        QTest::newRow("range leading zeros") << 9 << "" << false << "007"
                                             << "08"
                                             << "" << Positions{6, 7} << "";
        // A reversed range is refused, not turned round.
        QTest::newRow("range 5-3") << 9 << "" << false << "5"
                                   << "3"
                                   << "" << none << kRangeIncorrect;
        QTest::newRow("range 0-3") << 9 << "" << false << "0"
                                   << "3"
                                   << "" << none << kRangeIncorrect;
        QTest::newRow("range 1-N+1") << 9 << "" << false << "1"
                                     << "10"
                                     << "" << none << kRangeIncorrect;
        QTest::newRow("range 20 digits")
            << 9 << "" << false << "1" << k20Digits << "" << none << kRangeIncorrect;
        QTest::newRow("range 20 digits both")
            << 9 << "" << false << k20Digits << k20Digits << "" << none << kRangeIncorrect;
        QTest::newRow("range unreadable") << 9 << "" << false << "1"
                                          << "x2"
                                          << "" << none << kRangeInvalid;
        // A single blank is not the same as an empty field: the range counts as given, and then
        // its lower end cannot be read.
        QTest::newRow("range blank") << 9 << "" << false << " "
                                     << "2"
                                     << "" << none << kRangeInvalid;

        // Lists.
        QTest::newRow("list 2, 4,2 repeats kept") << 5 << "" << false << ""
                                                  << ""
                                                  << "2, 4,2" << Positions{1, 3, 1} << "";
        // Positions follow the order written, not the table's, and blanks around a number are
        // ignored: " 5 ,1 " gives 4, then 0.
        QTest::newRow("list order written") << 5 << "" << false << ""
                                            << ""
                                            << " 5 ,1 " << Positions{4, 0} << "";
        QTest::newRow("list empty piece") << 5 << "" << false << ""
                                          << ""
                                          << "1,,2" << none << kListInvalid;
        // A comma at the end leaves an empty last piece, which is refused just like an empty piece
        // in the middle.
        QTest::newRow("list final comma") << 5 << "" << false << ""
                                          << ""
                                          << "1,2," << none << kListInvalid;
        // 9 is too large for 5 rows and comes first, but the expected message is the one for
        // unreadable text. All pieces must therefore be read before any is checked against the
        // table.
        QTest::newRow("list unreadable before out of range") << 5 << "" << false << ""
                                                             << ""
                                                             << "9, ,1" << none << kListInvalid;
        QTest::newRow("list blank inside a number") << 5 << "" << false << ""
                                                    << ""
                                                    << "1 2" << none << kListInvalid;
        // One bad number refuses the whole list; position 0 from the valid "1" is not returned.
        QTest::newRow("list 0") << 5 << "" << false << ""
                                << ""
                                << "1,0" << none << kListIncorrect;
        QTest::newRow("list N+1") << 5 << "" << false << ""
                                  << ""
                                  << "6" << none << kListIncorrect;
        QTest::newRow("list 20 digits") << 5 << "" << false << ""
                                        << "" << k20Digits << none << kListIncorrect;
    }

    void selection()
    {
        QFETCH(int, rows);
        QFETCH(QString, clicked);
        QFETCH(bool, all);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, list);
        QFETCH(Positions, positions);
        QFETCH(QString, message);

        QrSelectionInputs in;
        in.rowCount = rows;
        in.clickedRow = clicked;
        in.printAll = all;
        in.from = from;
        in.to = to;
        in.list = list;
        const QrSelection s = qrSelection(in);
        // An empty expected message stands for success, so only these rows compare positions.
        if (message.isEmpty()) {
            QVERIFY2(s.ok, qPrintable(s.message));
            QCOMPARE(s.positions, positions);
            return;
        }
        QVERIFY(!s.ok);
        // A refusal must not leave positions behind, so a caller cannot act on part of a refused
        // choice.
        QVERIFY(s.positions.empty());
        if (message.endsWith(QLatin1Char('\n'))) {
            // Followed by the reading failure.
            QVERIFY2(s.message.startsWith(message) && s.message.size() > message.size(),
                     qPrintable(s.message));
        } else {
            QCOMPARE(s.message, message);
        }
    }
};

// The rules take plain values and need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_badge_qrselection)
#include "tst_badge_qrselection.moc"
