/*
 * Exercises a table built from an array of JSON objects: how columns are found, how cells become
 * text, and how rows are filtered, sorted, picked and renamed in place. Most tests parse a JSON
 * literal, apply one or more of these calls and compare a column of ids, which shows which rows
 * survived and in what order. Where a call must be refused, the whole content is dumped before and
 * after and must not differ. The last test chains the reshaping calls and follows each row back to
 * its original position.
 */
#include "modules/records/JsonText.h"
#include "modules/records/RecordTable.h"

#include <QtTest>

using Json = RecordTable::Record;

namespace
{

// Text that is not JSON throws from the parser, while valid JSON with a wrong element throws from
// fromJson, so the exception type tells the two apart.
RecordTable table(const char *json)
{
    return RecordTable::fromJson(Json::parse(json));
}

// Columns and rows, as stored, for before/after comparisons.
std::string snapshot(const RecordTable &t)
{
    // The columns are stored beside the rows because a column can exist without a cell in any row,
    // which the records alone would not show.
    Json s = Json::object();
    s["columns"] = t.columns();
    s["rows"] = t.records();
    return s.dump();
}

// One column's cells as text, "<missing>" and "<null>" told apart.
QStringList column(const RecordTable &t, const std::string &name)
{
    QStringList out;
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        // A missing cell is a null pointer and a stored null is a JSON value, so the pointer has
        // to be tested before is_null is called on it.
        const Json *v = t.cell(r, name);
        out << (!v             ? QStringLiteral("<missing>")
                : v->is_null() ? QStringLiteral("<null>")
                               : QString::fromStdString(records::jsonText(*v)));
    }
    return out;
}

} // namespace

class tst_recordtable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnsInFirstSeenOrderAndMissingApartFromNull()
    {
        const RecordTable t = table(R"([{"b":1,"a":2},{"c":null,"a":3},{"d":"x","b":4}])");
        // b and a come from the first record, c from the second and d from the third. The second
        // record naming c before a does not move a.
        QCOMPARE(t.columns(), (std::vector<std::string>{"b", "a", "c", "d"}));
        QCOMPARE(t.rowCount(), std::size_t(3));
        QVERIFY(t.isMissing(0, "c"));
        QVERIFY(!t.isMissing(1, "c"));
        QVERIFY(t.cell(1, "c")->is_null());
        // As text, a missing cell and a null one are both empty; only isMissing and cell can
        // separate them.
        QCOMPARE(t.text(0, "c"), std::string());
        QCOMPARE(t.text(1, "c"), std::string());
        QCOMPARE(t.text(2, "b"), std::string("4"));
        // The record was given as d, b and comes back as b, d. The columns it lacks, a and c, are
        // left out and not filled with null.
        QCOMPARE(t.recordInColumnOrder(2).dump(), std::string(R"({"b":4,"d":"x"})"));
        // The element 5 is not an object, and one such element is enough to refuse the whole
        // array.
        QVERIFY_EXCEPTION_THROWN(table(R"([{"a":1}, 5])"), std::invalid_argument);
    }

    void jsonText_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << R"("Élodie")"
                              << "Élodie";
        QTest::newRow("integer") << "12"
                                 << "12";
        QTest::newRow("negative") << "-7"
                                  << "-7";
        // A float with a whole value loses its ".0", so 12 and 12.0 read the same.
        QTest::newRow("integral float") << "12.0"
                                        << "12";
        QTest::newRow("float") << "2.5"
                               << "2.5";
        QTest::newRow("shortest digits") << "0.1"
                                         << "0.1";
        // Very small and very large numbers are spelled out in full, because an exponent would be
        // a different text.
        QTest::newRow("small, no exponent") << "1.5e-7"
                                            << "0.00000015";
        QTest::newRow("large, no exponent") << "1e20"
                                            << "100000000000000000000";
        // This is the largest unsigned 64-bit integer. It does not fit a signed one, and passing
        // through a double would round it up to 18446744073709551616.
        QTest::newRow("big unsigned") << "18446744073709551615"
                                      << "18446744073709551615";
        QTest::newRow("null") << "null"
                              << "";
        QTest::newRow("boolean") << "true"
                                 << "true";
        // Arrays become compact JSON, in which an inner text keeps its quotes, while a text on its
        // own, as in the first case, has none.
        QTest::newRow("array") << R"([1,"a"])"
                               << R"([1,"a"])";
    }
    void jsonText()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(records::jsonText(Json::parse(json.toStdString()))), text);
    }

    void duplicatesKeepEveryMemberInOrder()
    {
        // A and C share (lastname, city); B and E lack city and share lastname,
        // and so does F, whose null city reads as empty like a missing one; D
        // is alone (case counts).
        RecordTable t = table(R"([
            {"id":"A","lastname":"Kodjo","city":"Lomé"},
            {"id":"B","lastname":"Ama"},
            {"id":"C","lastname":"Kodjo","city":"Lomé"},
            {"id":"D","lastname":"kodjo","city":"Lomé"},
            {"id":"E","lastname":"Ama"},
            {"id":"F","lastname":"Ama","city":null}])");
        // Rows count as duplicates when they agree on both columns together. All members of a
        // group stay, not just the later ones, and the groups keep their original interleaving: A,
        // B, C, E.
        t.keepDuplicates({"lastname", "city"});
        QCOMPARE(column(t, "id"), (QStringList{"A", "B", "C", "E", "F"}));
        // Only rows go; the id, lastname and city columns remain.
        QCOMPARE(t.columns().size(), std::size_t(3));

        // A null and a missing key are one empty value; an empty text is not.
        RecordTable e = table(R"([{"id":"x","a":1,"b":null},{"id":"y","a":1},{"id":"z","a":1,"b":""}])");
        e.keepDuplicates({"a", "b"});
        QCOMPARE(column(e, "id"), (QStringList{"x", "y"}));

        // Numbers compare by value (1 equals 1.0), never equal to a text.
        RecordTable n =
            table(R"([{"id":"a","v":1},{"id":"b","v":"1"},{"id":"c","v":1.0},{"id":"d","v":" 1"}])");
        // The text " 1" does not match "1" either, so texts are compared without trimming and both
        // rows are dropped.
        n.keepDuplicates({"v"});
        QCOMPARE(column(n, "id"), (QStringList{"a", "c"}));

        // No duplicate at all: no row left.
        RecordTable none = table(R"([{"v":1},{"v":2}])");
        none.keepDuplicates({"v"});
        QCOMPARE(none.rowCount(), std::size_t(0));
    }

    void sort_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QStringList>("keys"); // "name" or "-name" for descending
        QTest::addColumn<QStringList>("ids");
        // Code points give A (65), a (97), b (98), z (122), é (233). Capitals therefore precede
        // small letters and accented letters follow z, unlike in a dictionary.
        QTest::newRow("texts by code point")
            << R"([{"id":"1","v":"b"},{"id":"2","v":"é"},{"id":"3","v":"z"},{"id":"4","v":"A"},{"id":"5","v":"a"}])"
            << QStringList{"v"} << QStringList{"4", "5", "1", "3", "2"};
        QTest::newRow("numbers by value")
            << R"([{"id":"1","v":10},{"id":"2","v":9},{"id":"3","v":2.5},{"id":"4","v":-1}])"
            << QStringList{"v"} << QStringList{"4", "3", "2", "1"};
        // Between texts "10" precedes "9", since the first characters decide.
        QTest::newRow("digit texts as texts")
            << R"([{"id":"1","v":"9"},{"id":"2","v":"10"}])" << QStringList{"v"} << QStringList{"2", "1"};
        // Rows 1 and 3 have nothing to compare, so they go last and keep their order, whether the
        // key is absent or null.
        QTest::newRow("missing and null last")
            << R"([{"id":"1"},{"id":"2","v":"b"},{"id":"3","v":null},{"id":"4","v":"a"}])" << QStringList{"v"}
            << QStringList{"4", "2", "1", "3"};
        // Descending order reverses the values only: 3, 2, 1, and then still the row without a
        // value. Reversing an ascending result would put that row first.
        QTest::newRow("missing last when descending")
            << R"([{"id":"1"},{"id":"2","v":1},{"id":"3","v":3},{"id":"4","v":2}])" << QStringList{"-v"}
            << QStringList{"3", "4", "2", "1"};
        QTest::newRow("stable on ties")
            << R"([{"id":"1","t":"B"},{"id":"2","t":"A"},{"id":"3","t":"B"},{"id":"4","t":"A"}])"
            << QStringList{"t"} << QStringList{"2", "4", "1", "3"};
        // Within A the n values run y, w and then the row without one; within B they run z, x.
        // Each key has its own direction.
        QTest::newRow("second key breaks ties, own direction")
            << R"([{"id":"1","t":"B","n":"x"},{"id":"2","t":"A","n":"y"},{"id":"3","t":"B","n":"z"},
                  {"id":"4","t":"A","n":"w"},{"id":"5","t":"A"}])"
            << QStringList{"t", "-n"} << QStringList{"2", "4", "5", "3", "1"};
        // An unknown column is not an error: all rows tie on it and stay where they are.
        QTest::newRow("column nobody has")
            << R"([{"id":"2"},{"id":"1"}])" << QStringList{"zz"} << QStringList{"2", "1"};
    }
    void sort()
    {
        QFETCH(QString, records);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, ids);
        RecordTable t = table(records.toUtf8().constData());
        std::vector<RecordTable::SortKey> sortKeys;
        // "-n" becomes the key {"n", false} and "t" becomes {"t", true}; the second member is true
        // for ascending.
        for (const QString &k : keys)
            sortKeys.push_back({(k.startsWith('-') ? k.mid(1) : k).toStdString(), !k.startsWith('-')});
        QString error;
        QVERIFY2(t.sortBy(sortKeys, &error), qPrintable(error));
        QCOMPARE(column(t, "id"), ids);
    }

    void sortRefusesWhatCannotBeOrdered_data()
    {
        QTest::addColumn<QString>("records");
        // The values of t already differ, so comparing the two rows never needs v. The sort must
        // be refused all the same, and not only when a tie happens to reach the mixed column.
        QTest::newRow("numbers and texts") << R"([{"id":"1","t":"a","v":1},{"id":"2","t":"b","v":"2"}])";
        // Two objects are of the same kind, yet they have no order to sort by.
        QTest::newRow("objects") << R"([{"id":"1","t":"a","v":{"x":1}},{"id":"2","t":"b","v":{"x":0}}])";
    }
    void sortRefusesWhatCannotBeOrdered()
    {
        QFETCH(QString, records);
        RecordTable t = table(records.toUtf8().constData());
        // Descending ids put row 2 first, whereas sorting on t would put row 1 first, so a sort
        // that was applied in part would change the snapshot.
        t.sortBy({{"id", false}}); // a real order to keep
        const std::string before = snapshot(t);
        QString error;
        QVERIFY(!t.sortBy({{"t", true}, {"v", true}}, &error));
        QVERIFY2((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))) &&
                     error.contains(QStringLiteral("« v »")),
                 qPrintable(error));
        QCOMPARE(snapshot(t), before);
    }

    void dropAndRenameColumns()
    {
        RecordTable t = table(R"([{"a":1,"b":2,"c":3},{"c":4,"d":null}])");
        // A name that is no column is skipped, and d is dropped although its only cell is null.
        t.dropColumns({"b", "nope", "d"});
        QCOMPARE(t.columns(), (std::vector<std::string>{"a", "c"}));
        QCOMPARE(t.records()[0].dump(), std::string(R"({"a":1,"c":3})"));
        QCOMPARE(t.records()[1].dump(), std::string(R"({"c":4})"));

        QString error;
        // A rename from an unknown column is skipped too, and the call still succeeds.
        QVERIFY(t.renameColumns({{"a", "Référence"}, {"absent", "x"}}, &error));
        QCOMPARE(t.columns(), (std::vector<std::string>{"Référence", "c"}));
        QCOMPARE(t.text(0, "Référence"), std::string("1"));
        QVERIFY(t.isMissing(1, "Référence"));
        QCOMPARE(t.columnIndex("c"), 1);

        const std::string before = snapshot(t);
        // d was dropped above, so the name is free; the clash is between the two renames
        // themselves. Neither may be applied, not even the first.
        QVERIFY(!t.renameColumns({{"c", "d"}, {"Référence", "d"}}, &error));
        QVERIFY(error.contains(QStringLiteral("« d »")));
        QCOMPARE(snapshot(t), before);

        // Every column gone: the rows stay, empty.
        t.dropColumns({"Référence", "c"});
        QCOMPARE(t.columnCount(), std::size_t(0));
        QCOMPARE(t.rowCount(), std::size_t(2));
    }

    void selectRowsAndSetCell()
    {
        RecordTable t = table(R"([{"id":"a"},{"id":"b"},{"id":"c"}])");
        // The list gives both the choice and the new order: positions 2 and 0 yield c, then a, and
        // b is gone.
        t.selectRows({2, 0});
        QCOMPARE(column(t, "id"), (QStringList{"c", "a"}));
        // Setting a cell in an unknown column appends the column. The other row stays missing
        // there, not null.
        t.setCell(1, "civilite", "Madame");
        QCOMPARE(t.columns(), (std::vector<std::string>{"id", "civilite"}));
        QVERIFY(t.isMissing(0, "civilite"));
        // An index past the end throws, and the rows from before the call are kept.
        QVERIFY_EXCEPTION_THROWN(t.selectRows({5}), std::out_of_range);
        QCOMPARE(t.rowCount(), std::size_t(2));
    }

    // Each row keeps the position of the record it was built from through
    // every reshaping, so it can reach that record as loaded.
    void sourceRowFollowsTheRows()
    {
        RecordTable t = table(
            R"([{"id":"a","k":2},{"id":"b","k":1},{"id":"c","k":2},{"id":"d","k":1},{"id":"e","k":3}])");
        QVERIFY(t.sortBy({{"k", true}})); // b d a c e
        t.dropColumns({"id"});
        // Only e has k = 3, so it alone is dropped. The id column is already gone here, which
        // leaves the source position as the only way to recognise a row.
        t.keepDuplicates({"k"}); // b d a c
        t.selectRows({3, 0, 2}); // c b a
        QCOMPARE(t.rowCount(), std::size_t(3));
        // The final order c, b, a maps to the positions 2, 1, 0 in the array the table was built
        // from.
        QCOMPARE(t.sourceRow(0), std::size_t(2));
        QCOMPARE(t.sourceRow(1), std::size_t(1));
        QCOMPARE(t.sourceRow(2), std::size_t(0));
        QString error;
        RecordTable mixed = table(R"([{"v":1},{"v":"x"}])");
        QVERIFY(!mixed.sortBy({{"v", true}}, &error)); // a refused sort moves nothing
        QCOMPARE(mixed.sourceRow(1), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(tst_recordtable)
#include "tst_recordtable.moc"
