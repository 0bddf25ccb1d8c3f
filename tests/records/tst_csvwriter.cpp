/*
 * Compares the CSV writer's output with literal bytes, in memory through csvBytes and on disk
 * through writeCsv. A small fixture carries the awkward values, and data rows vary the separator,
 * the byte order mark, the quoting and the line end. A second, generated table is long enough to
 * show lost, repeated or misplaced rows. The remaining tests look at the folder around the file:
 * what an export replaces, and what a refused one leaves there. The tests share no state, since
 * fixture() builds a new table at each call, so they can run in any order.
 */
#include "modules/records/CsvWriter.h"
#include "modules/records/RecordTable.h"

#include <QtTest>

#include <unistd.h>

using records::CsvOptions;

namespace
{

// Commas, semicolons, quotes, line breaks (LF and CR), accents, a number that
// is whole but stored as a float, null and missing cells.
RecordTable fixture()
{
    using Json = RecordTable::Record;
    // The first record has all four keys and so fixes the column order. Later records leave some
    // keys out without moving the columns.
    RecordTable t;
    t.appendRecord(
        Json{{"custid", 1}, {"lastname", "Dupont, Jean"}, {"firstname", "Élodie"}, {"note", "dit \"Jo\""}});
    // The 2.0 must come out as "2", while the 2.5 of the last record keeps its decimals.
    t.appendRecord(
        Json{{"custid", 2.0}, {"lastname", "Martin"}, {"firstname", "Zoé"}, {"note", "ligne1\nligne2"}});
    t.appendRecord(Json{{"custid", 3}, {"lastname", "Lee;Kim"}, {"note", nullptr}});
    // The empty firstname and the absent note must give the same empty field, so a reader of the
    // CSV cannot tell them apart.
    t.appendRecord(Json{{"custid", 2.5}, {"lastname", "cr\rici"}, {"firstname", ""}});
    return t;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // The marker text keeps a file that could not be opened from passing for an empty one in a
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class tst_csvwriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exactBytes_data()
    {
        QTest::addColumn<QByteArray>("separator");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<bool>("quoteAll");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("expected");

        // The line end option applies between records only: the LF inside "ligne1\nligne2" stays a
        // lone LF even though the records end in CR LF. Quotes inside a field are doubled, so dit
        // "Jo" becomes "dit ""Jo""".
        QTest::newRow("comma, no BOM, CR LF") << QByteArray(",") << false << false << QByteArray("\r\n")
                                              << QByteArray("custid,lastname,firstname,note\r\n"
                                                            "1,\"Dupont, Jean\",Élodie,\"dit \"\"Jo\"\"\"\r\n"
                                                            "2,Martin,Zoé,\"ligne1\nligne2\"\r\n"
                                                            "3,\"Lee;Kim\",,\r\n"
                                                            "2.5,\"cr\rici\",,\r\n");
        // "Dupont, Jean" is quoted here although the separator is a semicolon, just as "Lee;Kim"
        // is quoted in the comma case. Which fields need quotes does not depend on the separator
        // in use.
        QTest::newRow("semicolon with BOM") << QByteArray(";") << true << false << QByteArray("\r\n")
                                            << QByteArray("\xEF\xBB\xBF"
                                                          "custid;lastname;firstname;note\r\n"
                                                          "1;\"Dupont, Jean\";Élodie;\"dit \"\"Jo\"\"\"\r\n"
                                                          "2;Martin;Zoé;\"ligne1\nligne2\"\r\n"
                                                          "3;\"Lee;Kim\";;\r\n"
                                                          "2.5;\"cr\rici\";;\r\n");
        // With everything quoted, null, missing and empty cells become "" instead of nothing, and
        // the header is quoted too.
        QTest::newRow("all quoted, LF") << QByteArray(",") << false << true << QByteArray("\n")
                                        << QByteArray("\"custid\",\"lastname\",\"firstname\",\"note\"\n"
                                                      "\"1\",\"Dupont, Jean\",\"Élodie\",\"dit \"\"Jo\"\"\"\n"
                                                      "\"2\",\"Martin\",\"Zoé\",\"ligne1\nligne2\"\n"
                                                      "\"3\",\"Lee;Kim\",\"\",\"\"\n"
                                                      "\"2.5\",\"cr\rici\",\"\",\"\"\n");
    }
    void exactBytes()
    {
        QFETCH(QByteArray, separator);
        QFETCH(bool, bom);
        QFETCH(bool, quoteAll);
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, expected);
        CsvOptions options;
        options.separator = separator;
        options.byteOrderMark = bom;
        options.quoting = quoteAll ? CsvOptions::Quoting::All : CsvOptions::Quoting::Needed;
        options.lineEnd = lineEnd;
        QCOMPARE(records::csvBytes(fixture(), options), expected);

        // The file must hold the same bytes as the in-memory form, with no line end translated on
        // the way to disk. The doubled space in the file name must be kept as well.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("E  Liste.csv"));
        QString error;
        QVERIFY2(records::writeCsv(fixture(), path, options, &error), qPrintable(error));
        QCOMPARE(readAll(path), expected);
    }

    void shapesWithoutRowsOrColumns()
    {
        // Columns without rows still give a header line.
        QCOMPARE(records::csvBytes(RecordTable(std::vector<std::string>{"a", "b"})), QByteArray("a,b\r\n"));
        RecordTable noColumns = RecordTable::fromJson(RecordTable::Record::parse(R"([{},{}])"));
        // Two records without any key give three line ends: one for the empty header and one for
        // each row.
        QCOMPARE(records::csvBytes(noColumns), QByteArray("\r\n\r\n\r\n"));
    }

    void replacesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        {
            // The old content is far longer than the new one, so a writer that did not cut the
            // file would leave a tail of x. The inner scope closes the old file before the export
            // starts.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(10000, 'x'));
        }
        QVERIFY(records::writeCsv(fixture(), path));
        QCOMPARE(readAll(path), records::csvBytes(fixture()));
        // Hidden entries are listed too, so a temporary file left beside the export would show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.csv"});
    }

    // A long table is made in parts on several threads: the file holds one
    // mark, one header and every row once, in order, as a row-by-row writer
    // would put them.
    void longTableInOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("mark");
        QTest::newRow("parts, the last one short") << 20001 << true;
        // This count and the next differ by one row, to cover both sides of the boundary their
        // names speak of.
        QTest::newRow("just enough for parts") << 4096 << false;
        QTest::newRow("one part") << 4095 << true;
    }
    void longTableInOrder()
    {
        QFETCH(int, rows);
        QFETCH(bool, mark);
        using Json = RecordTable::Record;
        RecordTable table;
        // The expected bytes are put together by hand next to the table, so they owe nothing to
        // the writer under test.
        QByteArray expected = mark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        expected += "id;name;note\n";
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i);
            // Row 3 gives 3;"dit ""3"""; with its cells back in column order. Row 0 takes the
            // other branch, which is what fixes the order id, name, note before such a record
            // arrives.
            if (i % 7 == 3) { // keys out of the columns' order, a quote, no note
                table.appendRecord(Json{{"name", "dit \"" + n + "\""}, {"id", i}});
                expected += QByteArray::number(i) + ";\"dit \"\"" + QByteArray(n.c_str()) + "\"\"\";\n";
            } else {
                // Multiples of 5 get a null note: row 5 gives "5;n5;" and row 1 gives 1;n1;"a;b".
                table.appendRecord(
                    Json{{"id", i}, {"name", "n" + n}, {"note", i % 5 ? Json("a;b") : Json()}});
                expected +=
                    QByteArray::number(i) + ";n" + QByteArray(n.c_str()) + (i % 5 ? ";\"a;b\"\n" : ";\n");
            }
        }
        CsvOptions options;
        options.separator = ";";
        options.lineEnd = "\n";
        options.byteOrderMark = mark;
        QCOMPARE(records::csvBytes(table, options), expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.csv"));
        QString error;
        QVERIFY2(records::writeCsv(table, path, options, &error), qPrintable(error));
        QCOMPARE(readAll(path), expected);
    }

    void failureIsReportedAndWritesNothing()
    {
        QTemporaryDir dir;
        // A folder path that runs through a plain file, a folder that does not
        // exist, and a destination that is a folder.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        // Opening for writing creates the file, which is then closed; only its presence as a
        // non-folder matters.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
        const QStringList targets{dir.filePath(QStringLiteral("plain/liste.csv")),
                                  dir.filePath(QStringLiteral("absent/liste.csv")),
                                  dir.filePath(QStringLiteral("taken.csv"))};
        for (const QString &path : targets) {
            // A new string for each target, so a message left from the previous one cannot satisfy
            // the check.
            QString error;
            QVERIFY2(!records::writeCsv(fixture(), path, CsvOptions(), &error), qPrintable(path));
            QVERIFY2((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))), qPrintable(error));
        }
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.csv"))).isDir());
        // The list also proves that the missing folder "absent" was not created to make room for
        // the file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"plain", "taken.csv"}));

        if (geteuid() != 0) { // permissions bind everyone but root
            const QString locked = dir.filePath(QStringLiteral("locked"));
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
            // Without the write right the folder can still be listed and entered, but no file can
            // be created in it. Reading stays allowed so that isEmpty can look inside.
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            QString error;
            QVERIFY(
                !records::writeCsv(fixture(), locked + QStringLiteral("/liste.csv"), CsvOptions(), &error));
            QVERIFY(!error.isEmpty());
            QVERIFY(QDir(locked).isEmpty());
            // The write right is given back before the temporary folder is removed with its
            // content.
            QFile::setPermissions(locked,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
};

// The guiless main needs no display. The .moc include below it is required because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_csvwriter)
#include "tst_csvwriter.moc"
