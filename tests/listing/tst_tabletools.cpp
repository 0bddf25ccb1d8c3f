// The table tools: column names as typed, refusals, composition and
// "AFFICHER TOUT", through the shown table and the widget.
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "modules/HomeItem/gui/TableFiller.h"
#include "modules/listing/TableTools.h"
#include "modules/ui/TableWithPlaceholder.h"

#include <QtTest>

using Record = RecordTable::Record;
using listing::TableToolTexts;

namespace
{

// The data serves several tools at once: Awa and Jean each occur twice and Zoé once, "abdou" and
// "Abdou" differ only in case, city exists only in record 4 and password only in record 2.
std::vector<Record> loaded()
{
    return {
        Record{{"custid", 1}, {"firstname", "Awa"}, {"lastname", "Kaboré"}, {"custtype", "VISITEUR"}},
        Record{{"custid", 2},
               {"firstname", "Jean"},
               {"lastname", "abdou"},
               {"custtype", "EXPOSANT"},
               {"password", "secret"}},
        Record{{"custid", 3}, {"firstname", "Awa"}, {"lastname", "Kaboré"}, {"custtype", "EXPOSANT"}},
        Record{{"custid", 4},
               {"firstname", "Zoé"},
               {"lastname", "Abdou"},
               {"custtype", "VISITEUR"},
               {"city", "Lomé"}},
        Record{{"custid", 5}, {"firstname", "Jean"}, {"lastname", "Sow"}, {"custtype", "EXPOSANT"}},
    };
}

// Lists one column from top to bottom, with "-" for a record that lacks the key, so that an absent
// value can't be mistaken for an empty text.
QStringList column(const RecordTable &t, const std::string &name)
{
    QStringList out;
    for (std::size_t r = 0; r < t.rowCount(); ++r)
        out << (t.isMissing(r, name) ? QStringLiteral("-") : QString::fromStdString(t.text(r, name)));
    return out;
}

// Sets the raw records and the shown table built from them, but does not fill the widget: it stays
// without rows until a tool or the filler runs.
void load(TestListWindow &w)
{
    w.list.TABLEDATA = loaded();
    w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
    w.list.allCount = 5;
}

} // namespace

class TestTableTools : public QObject
{
    Q_OBJECT

private slots:
    void parseColumnNames_data()
    {
        // The text is cut at commas, spaces are removed even inside a name ("LAST NAME" gives
        // "lastname"), and empty pieces are kept. An empty piece matters later: it is an unknown
        // column, so "custid," is refused instead of being read as "custid".
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("case and blanks") << " FirstName , LAST NAME" << QStringList{"firstname", "lastname"};
        QTest::newRow("trailing comma") << "custid," << QStringList{"custid", ""};
        QTest::newRow("blanks only") << "   " << QStringList{""};
        QTest::newRow("only a comma") << "," << QStringList{"", ""};
        QTest::newRow("tab stays") << "a\tb" << QStringList{"a\tb"};
        QTest::newRow("accents lowered") << "PRÉNOM" << QStringList{"prénom"};
    }
    void parseColumnNames()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, names);
        QCOMPARE(listing::parseColumnNames(field), names);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        const TableToolTexts t;
        // A valid name is given for each of the five indexes, which shows that the check for an
        // empty table comes before the tool is looked at.
        for (int i = 0; i <= 4; ++i)
            QTest::addRow("empty table %d", i) << true << i << "custid" << t.noData;
        // An empty field and a blank one get different answers: "" means no column was given,
        // while "   " parses to one empty name and is refused as a bad column.
        QTest::newRow("no field") << false << 3 << "" << t.noColumn;
        QTest::newRow("prompt, no field") << false << 0 << "" << t.noColumn;
        QTest::newRow("blanks") << false << 2 << "   " << t.badColumn;
        QTest::newRow("trailing comma") << false << 3 << "custid," << t.badColumn;
        // One unknown name refuses the whole request; the tool is not applied to custid alone.
        QTest::newRow("one bad of two") << false << 4 << "custid, nom" << t.badColumn;
        // The raw records do hold a password, but names are checked against the shown table, where
        // it is not a column.
        QTest::newRow("credential") << false << 4 << "password" << t.badColumn;
        // The names are valid here and the sort itself fails, because the column holds both a text
        // and a number. The expected text is only the start of the message.
        QTest::newRow("mixed sort") << false << 3 << "mixed"
                                    << "Désolé, tri impossible : ";
    }
    void refusals()
    {
        QFETCH(bool, empty);
        QFETCH(int, index);
        QFETCH(QString, field);
        QFETCH(QString, message);
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        if (!empty) {
            load(w);
            // Records 6 and 7 put "x" and 2 in the same column. The shown table has to be built
            // again afterwards, since it was made before they were added.
            w.list.TABLEDATA.push_back(Record{{"custid", 6}, {"mixed", "x"}});
            w.list.TABLEDATA.push_back(Record{{"custid", 7}, {"mixed", 2}});
            w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
            listing::f_showTableData(w, w.list.TABLEDATAFRAME);
        }
        // The rows, the count line and the columns are noted before the call, so that a refusal
        // can be shown to change none of them. For an empty table they are simply the state of a
        // new window.
        const QList<QStringList> before = shownRows(w.table);
        const QString footerBefore = w.in_table_now->text();
        const std::vector<std::string> columnsBefore = w.list.TABLEDATAFRAME.columns();

        listing::f_cbbox_table_setting(w, index, field);
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.last().title, QStringLiteral("ZYV - Liste"));
        QVERIFY2(prompter.last().text.startsWith(message), qPrintable(prompter.last().text));
        // The screen's words come once, whatever the table said.
        QVERIFY2(prompter.last().text.count(QStringLiteral("Désolé")) <= 1, qPrintable(prompter.last().text));
        QCOMPARE(shownRows(w.table), before);
        QCOMPARE(w.in_table_now->text(), footerBefore);
        QVERIFY(w.list.TABLEDATAFRAME.columns() == columnsBefore);
    }

    void promptWithGoodNamesDoesNothing()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        load(w);
        // The prompt entry with a valid name is neither an error nor an action. As load() leaves
        // the widget without rows, a count of 0 proves that no fill took place.
        listing::f_cbbox_table_setting(w, listing::ToolPrompt, "custid");
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(w.table->rowCount(), 0); // not refilled
    }

    // Each tool works on the result of the one before it, so the order of these steps matters: the
    // expected ids of a step depend on all the earlier ones.
    void toolsCompose()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        load(w);
        const TableToolTexts texts;

        // Sort by type then name: code-point order, capitals first.
        listing::f_cbbox_table_setting(w, listing::ToolSort, "CustType, LastName");
        QCOMPARE(prompter.last().text, texts.sorted);
        // EXPOSANT comes first with Kaboré (3), Sow (5), abdou (2), then VISITEUR with Abdou (4),
        // Kaboré (1). The lower-case "abdou" goes after "Sow" because small letters have higher
        // code points than capitals.
        QCOMPARE(column(w.list.TABLEDATAFRAME, "custid"), (QStringList{"3", "5", "2", "4", "1"}));
        QCOMPARE(shownRows(w.table).at(0).at(0), QStringLiteral("3"));
        QCOMPARE(w.in_table_now->text(), QStringLiteral("Total Affiché : 5 / 5"));

        // Duplicates keep the sorted order and every member.
        listing::f_cbbox_table_setting(w, listing::ToolDuplicates, "firstname");
        QCOMPARE(prompter.last().text, texts.duplicates);
        // Zoé (4) is the only first name that occurs once, so only that record goes. The total in
        // the count line stays 5.
        QCOMPARE(column(w.list.TABLEDATAFRAME, "custid"), (QStringList{"3", "5", "2", "1"}));
        QCOMPARE(w.in_table_now->text(), QStringLiteral("Total Affiché : 4 / 5"));

        // Removal of two columns; a removed name is refused afterwards.
        listing::f_cbbox_table_setting(w, listing::ToolRemove, "firstname,CITY");
        QCOMPARE(prompter.last().text, texts.removed);
        QVERIFY(w.list.TABLEDATAFRAME.columns() ==
                (std::vector<std::string>{"custid", "lastname", "custtype"}));
        QCOMPARE(w.table->columnCount(), 3);
        listing::f_cbbox_table_setting(w, listing::ToolSort, "firstname");
        QCOMPARE(prompter.last().text, texts.badColumn);

        // Show all: every record, load order, every column but the credentials.
        listing::f_cbbox_table_setting(w, listing::ToolShowAll, QString());
        QCOMPARE(prompter.last().text, texts.shownAll);
        QCOMPARE(column(w.list.TABLEDATAFRAME, "custid"), (QStringList{"1", "2", "3", "4", "5"}));
        QVERIFY(w.list.TABLEDATAFRAME.columns() ==
                (std::vector<std::string>{"custid", "firstname", "lastname", "custtype", "city"}));
        QCOMPARE(w.table->rowCount(), 5);
        QCOMPARE(w.list.TABLEDATA.size(), std::size_t(5)); // never changed by a tool
        QVERIFY(w.list.TABLEDATA[1].contains("password"));
    }

    void duplicatesNoneEmptiesUntilNextLoad()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        load(w);
        listing::TableToolTexts texts;
        // A caller's own wording replaces one default text, and the last check expects it, which
        // shows that messages come from the texts passed in.
        texts.removed = QStringLiteral("Colonnes retirées avec succes");
        // All ids differ, so no record is left. Unlike a direct call of the filler with an empty
        // table, the tool does clear the widget and resets the count line.
        listing::f_cbbox_table_setting(w, listing::ToolDuplicates, "custid", texts);
        QCOMPARE(prompter.last().text, texts.duplicates);
        QCOMPARE(w.table->rowCount(), 0);
        QCOMPARE(w.in_table_now->text(), QStringLiteral("Total Affiché :  0 / 0 "));
        // A child of a window that is not shown reports itself as not visible, so the placeholder
        // is compared with the table and not with true.
        QCOMPARE(w.table->placeholderLabel()->isVisible(), w.table->isVisible());
        // With the shown table empty, even show all is refused. Only a new load, as below, makes
        // the tools usable again.
        listing::f_cbbox_table_setting(w, listing::ToolShowAll, QString(), texts);
        QCOMPARE(prompter.last().text, texts.noData);

        load(w);
        listing::f_cbbox_table_setting(w, listing::ToolRemove, "city", texts);
        QCOMPARE(prompter.last().text, texts.removed);
    }
};

QTEST_MAIN(TestTableTools)
#include "tst_tabletools.moc"
