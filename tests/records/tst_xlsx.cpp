/*
 * Checks the xlsx writer and reader against each other and against Python helpers run as separate
 * processes, so that an error made alike on both sides does not cancel out. One helper lists the
 * cells of a written file as JSON, which inspect() turns into a map by cell reference; another
 * makes a workbook for the reader to open. One staging folder, made before the tests and set as
 * TMPDIR, is shared by them all and must be empty after each. The tests put their own files in
 * folders beside it, under the temporary path read before that change.
 */
#include "modules/records/RecordTable.h"
#include "modules/records/XlsxReader.h"
#include "modules/records/XlsxWriter.h"

#include <QtTest>

using Json = RecordTable::Record;

namespace
{

// The build must define ZYV_SOURCE_DIR as a string literal for this to join up. The final slash is
// needed because script names are appended directly.
const QString kScripts = QStringLiteral(ZYV_SOURCE_DIR "/tests/records/");

// Runs one of the Python helpers beside this file; returns its standard output.
QByteArray runPython(const QString &script, const QString &arg)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {kScripts + script, arg});
    // The wait is at most 60 seconds, and it also returns false when python3 could not be started.
    // The exit status is tested before the code because the code means nothing after a crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "python3" << script << "failed:" << p.readAllStandardError();
        // An empty result stands for failure, so a helper whose output is used must print
        // something.
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

// Cells of one sheet by reference, as an independent reader sees them.
struct Inspected {
    std::vector<std::string> sheets;
    // Keyed by reference such as "B2". The members used are r for the reference, t for the type, v
    // for the stored value, is for inline text and f for the presence of a formula.
    std::map<std::string, Json> cells;
    // The workbook's shared texts, which cells of type "s" point into by number.
    Json shared;
    bool anyFormula = false;

    std::string text(const std::string &ref) const
    {
        // at() throws for a cell that was not written, so a lost cell ends the test instead of
        // reading as empty. The const operator[] below has no such check and needs the member to
        // be there, null if it has no value.
        const Json &c = cells.at(ref);
        // A shared cell holds an index as text: with v = "3" the result is the fourth entry of
        // shared. Otherwise the text is in the cell itself.
        if (c["t"] == "s")
            return shared.at(std::stoul(c["v"].get<std::string>()));
        return c["is"].get<std::string>();
    }
    // Both ways of storing text are accepted, so the writer may use either one without breaking
    // the tests.
    bool isTextCell(const std::string &ref) const
    {
        const Json &c = cells.at(ref);
        return c["t"] == "s" || c["t"] == "inlineStr";
    }
};

Inspected inspect(const QString &path, const std::string &sheet)
{
    Inspected out;
    const QByteArray bytes = runPython(QStringLiteral("xlsx_cells.py"), path);
    // After a failed helper the result has no sheets, which makes the callers' comparison of sheet
    // names fail.
    if (bytes.isEmpty())
        return out;
    const Json doc = Json::parse(bytes.toStdString());
    out.sheets = doc["sheets"].get<std::vector<std::string>>();
    out.shared = doc["shared"];
    // For an unknown sheet name the cells stay empty, but the list of sheets is filled in all the
    // same.
    if (doc["cells"].contains(sheet))
        for (const Json &c : doc["cells"][sheet]) {
            out.cells[c["r"].get<std::string>()] = c;
            out.anyFormula = out.anyFormula || c["f"].get<bool>();
        }
    return out;
}

RecordTable sample()
{
    RecordTable t;
    t.appendRecord(Json{{"custid", 12},
                        {"name", "Élodie <&> \"Jo\""},
                        {"formula", "=1+1"},
                        {"score", 2.5},
                        {"ok", true},
                        {"note", nullptr}});
    t.appendRecord(Json{
        {"custid", 13}, {"name", "deux\nlignes"}, {"score", -4}, {"ok", false}, {"note", "=SUM(A1:A2)"}});
    return t;
}

// What a reader gives back for a written table: empty cells are missing.
std::vector<Json> withoutNulls(const RecordTable &t)
{
    // A null is not written to the sheet and cannot be told from a missing cell when read, so both
    // are left out of the expected records.
    std::vector<Json> out;
    for (std::size_t r = 0; r < t.rowCount(); ++r) {
        Json rec = Json::object();
        for (const auto &c : t.columns())
            if (const Json *v = t.cell(r, c); v && !v->is_null())
                rec[c] = *v;
        out.push_back(rec);
    }
    return out;
}

} // namespace

class tst_xlsx : public QObject
{
    Q_OBJECT
    QString m_base;                           // where the test files go
    // Held by pointer because the folder can only be created once m_base is known, in
    // initTestCase. It is removed with the test object.
    std::unique_ptr<QTemporaryDir> m_staging; // the writer's temporary files

    QString outDir() const { return m_base; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(), "python3 is needed");
        // This has to come before TMPDIR is set, since tempPath reads that variable. In the other
        // order the tests' own folders would land in the staging folder and fail the check in
        // cleanup().
        m_base = QDir::tempPath();
        m_staging.reset(new QTemporaryDir(m_base + QStringLiteral("/zyv-staging-XXXXXX")));
        QVERIFY(m_staging->isValid());
        // From here on, temporary files made through the usual path of the process go to the
        // staging folder, where they can be counted.
        qputenv("TMPDIR", QFile::encodeName(m_staging->path()));
    }
    // QtTest calls this after each test function and each data row, so a file left behind is
    // reported against the case that made it.
    void cleanup()
    {
        // Nothing of the writer's work stays behind, whether it succeeded or not.
        QCOMPARE(QDir(m_staging->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void writtenCellsReadIndependently()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        const QString path = dir.filePath(QStringLiteral("E  Liste.xlsx"));
        QString error;
        QVERIFY2(records::writeXlsx(sample(), path, records::XlsxOptions(), &error), qPrintable(error));

        const Inspected x = inspect(path, "Sheet1");
        QCOMPARE(x.sheets, std::vector<std::string>{"Sheet1"});
        // Two of the sample's texts begin with "=", so a writer that took them for formulas would
        // be caught here.
        QVERIFY(!x.anyFormula);
        const std::vector<std::string> header{"custid", "name", "formula", "score", "ok", "note"};
        for (std::size_t c = 0; c < header.size(); ++c) {
            // Index 0 gives "A1" and 5 gives "F1". One letter is enough here, but the expression
            // would not hold beyond 26 columns.
            const std::string ref = std::string(1, char('A' + c)) + "1";
            QVERIFY(x.isTextCell(ref));
            QCOMPARE(x.text(ref), header[c]);
        }
        // A text that looks like a formula is a text cell.
        QVERIFY(x.isTextCell("C2"));
        QCOMPARE(x.text("C2"), std::string("=1+1"));
        QVERIFY(x.isTextCell("F3"));
        QCOMPARE(x.text("F3"), std::string("=SUM(A1:A2)"));
        QCOMPARE(x.text("B2"), std::string("Élodie <&> \"Jo\""));
        QCOMPARE(x.text("B3"), std::string("deux\nlignes"));
        // Numbers and booleans keep their kind.
        QVERIFY(x.cells.at("A2")["t"].is_null() || x.cells.at("A2")["t"] == "n");
        // The helper passes values on as the text found in the file, hence the comparison with
        // "12" and not 12.
        QCOMPARE(x.cells.at("A2")["v"].get<std::string>(), std::string("12"));
        QCOMPARE(x.cells.at("D2")["v"].get<std::string>(), std::string("2.5"));
        QCOMPARE(x.cells.at("D3")["v"].get<std::string>(), std::string("-4"));
        // A boolean is a cell of type b holding 1 for true, not the word "true".
        QCOMPARE(x.cells.at("E2")["t"].get<std::string>(), std::string("b"));
        QCOMPARE(x.cells.at("E2")["v"].get<std::string>(), std::string("1"));
        // Null and missing cells are not written at all.
        QVERIFY(!x.cells.count("F2"));
        QVERIFY(!x.cells.count("C3"));
    }

    void sheetName()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        records::XlsxOptions options;
        // The ampersand has to be escaped in the workbook's XML and must come back as a plain
        // character.
        options.sheetName = "Données & co";
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        QVERIFY(records::writeXlsx(sample(), path, options));
        QCOMPARE(inspect(path, options.sheetName).sheets, std::vector<std::string>{"Données & co"});

        // A sheet name cannot contain a slash. The writer must refuse it and quote it in the
        // message, without replacing the character or starting a file.
        options.sheetName = "a/b";
        QString error;
        const QString refused = dir.filePath(QStringLiteral("refused.xlsx"));
        QVERIFY(!records::writeXlsx(sample(), refused, options, &error));
        QVERIFY2(error.contains(QStringLiteral("a/b")), qPrintable(error));
        QVERIFY(!QFile::exists(refused));
    }

    void roundTrip()
    {
        // Thirty columns so that names run past Z; texts with line ends and tabs.
        RecordTable t = sample();
        // The six columns of the sample and these 24 reach AD, and the three set afterwards reach
        // AG. As c % 2 picks the row, each new column is filled in one row only: col0 holds "t0"
        // in the first and col1 holds 1 in the second. The reader must therefore place cells by
        // reference, not by counting them.
        for (int c = 0; c < 24; ++c)
            t.setCell(static_cast<std::size_t>(c % 2), "col" + std::to_string(c),
                      c % 3 ? Json(c) : Json("t" + std::to_string(c)));
        t.setCell(0, "cr", "a\rb\tc\r\nd");
        // 1e20 is beyond 64-bit integers and must come back as a floating-point number for the
        // dumps to agree; 0.1 must come back without extra digits.
        t.setCell(1, "big", 1e20);
        t.setCell(1, "frac", 0.1);

        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        const QString path = dir.filePath(QStringLiteral("rt.xlsx"));
        QString error;
        QVERIFY2(records::writeXlsx(t, path, records::XlsxOptions(), &error), qPrintable(error));

        XlsxReader reader;
        QVERIFY2(reader.open(path, &error), qPrintable(error));
        QCOMPARE(reader.sheetNames(), std::vector<std::string>{"Sheet1"});
        RecordTable back;
        QVERIFY2(reader.readSheet("Sheet1", &back, &error), qPrintable(error));
        // The names must survive in order even though many cells below them are empty.
        QCOMPARE(back.columns(), t.columns());
        const std::vector<Json> expected = withoutNulls(t);
        QCOMPARE(back.rowCount(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r)
            QCOMPARE(back.recordInColumnOrder(r).dump(), expected[r].dump());
        // The kind of number counts as well: 12 returns as an integer, not as 12.0.
        QVERIFY(back.cell(0, "custid")->is_number_integer());
    }

    void readsWorkbooksOfOtherPrograms()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        const QString path = dir.filePath(QStringLiteral("liste.xlsx"));
        // The helper's output is not used; the file's existence on the next line is what shows
        // that it worked.
        runPython(QStringLiteral("make_xlsx.py"), path);
        QVERIFY(QFile::exists(path));

        XlsxReader reader;
        QString error;
        QVERIFY2(reader.open(path, &error), qPrintable(error));
        QCOMPARE(reader.sheetNames(), (std::vector<std::string>{"Liste", "Autre & co"}));

        RecordTable t;
        QVERIFY2(reader.readSheet("Liste", &t, &error), qPrintable(error));
        // A column without a header is named after its position counted from 0, so the fourth is
        // "Unnamed: 3". A repeated header gets a numbered suffix, here "lastname.1".
        QCOMPARE(t.columns(), (std::vector<std::string>{"lastname", "firstname", "custid", "Unnamed: 3",
                                                        "lastname.1", "far"}));
        // Keys absent from a line are cells without a value. An error value such as #N/A is read
        // as text, and 12 and 1000 as integers. The expected lines are parsed and dumped again
        // below, so their spacing and escapes do not matter.
        const char *expected[] = {
            R"({"lastname":"Kodjo","firstname":"Élodie","custid":12,"Unnamed: 3":3.5,"lastname.1":true,"far":"z"})",
            R"({"lastname":"Ama","custid":2,"lastname.1":"#N/A"})",
            R"({"firstname":"line\rbreak","custid":1000})",
            R"({"lastname":"calc","firstname":"Rich"})",
        };
        QCOMPARE(t.rowCount(), std::size(expected));
        for (std::size_t r = 0; r < t.rowCount(); ++r)
            QCOMPARE(t.recordInColumnOrder(r).dump(), Json::parse(expected[r]).dump());

        RecordTable other;
        // The second sheet is read through the same reader, without opening the file again.
        QVERIFY2(reader.readSheet("Autre & co", &other, &error), qPrintable(error));
        QCOMPARE(other.columns(), std::vector<std::string>{"a"});
        QCOMPARE(other.rowCount(), std::size_t(1));
        QCOMPARE(other.text(0, "a"), std::string("1"));
    }

    void readerRefusals()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        // One reader serves the whole test, so each failure() value must come from the latest call
        // and a failed open must not prevent a later one from succeeding.
        XlsxReader reader;
        QString error;
        QVERIFY(!reader.open(dir.filePath(QStringLiteral("absent.xlsx")), &error));
        QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))));
        QVERIFY2(error.contains(QStringLiteral("absent.xlsx")), qPrintable(error));
        QCOMPARE(reader.failure(), XlsxReader::Failure::FileUnreadable);

        // CSV text under an .xlsx name: the content decides, not the extension. It gives a
        // different failure from a file that cannot be read.
        const QString text = dir.filePath(QStringLiteral("liste.xlsx"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("custid,lastname\r\n1,Ama\r\n");
        // Closing writes out the buffered bytes, so the reader sees the complete text.
        f.close();
        // Cleared before the call, as the message of the absent file would otherwise satisfy the
        // check for a non-empty one.
        error.clear();
        QVERIFY(!reader.open(text, &error));
        QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))));
        QCOMPARE(error, QStringLiteral("le fichier n'est pas un classeur .xlsx"));
        QCOMPARE(reader.failure(), XlsxReader::Failure::NotWorkbook);
        QVERIFY(reader.sheetNames().empty());

        const QString good = dir.filePath(QStringLiteral("good.xlsx"));
        QVERIFY(records::writeXlsx(sample(), good));
        QVERIFY(reader.open(good, &error));
        // Filled beforehand with two rows, so that a reader which emptied its target before
        // looking for the sheet would be noticed.
        RecordTable t = sample();
        error.clear();
        QVERIFY(!reader.readSheet("Feuil9", &t, &error));
        QVERIFY(error.contains(QStringLiteral("Feuil9")));
        QCOMPARE(reader.failure(), XlsxReader::Failure::NoSuchSheet);
        QCOMPARE(t.rowCount(), std::size_t(2)); // untouched
    }

    // Texts XML cannot hold: written in the sheet's escaped form, read back
    // as they were by the program's reader, and well-formed for another one.
    void textsXmlCannotHold_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("readBack"); // by the program's own reader
        QTest::addColumn<QByteArray>("stored");   // the cell text as an XML parser sees it
        const auto row = [](const char *name, QByteArray text, QByteArray back, QByteArray stored) {
            QTest::newRow(name) << text << back << stored;
        };
        // The length is given because building a QByteArray from the bare literal would stop at
        // the zero byte and test only "a".
        row("U+0000 keeps what follows", QByteArray("a\0b", 3), QByteArray("a\0b", 3), "a_x0000_b");
        row("U+FFFF", "x\xEF\xBF\xBFy", "x\xEF\xBF\xBFy", "x_xFFFF_y");
        row("U+FFFE", "\xEF\xBF\xBE", "\xEF\xBF\xBE", "_xFFFE_");
        row("U+0001", "\x01", "\x01", "_x0001_");
        // The literal is split because b is a hexadecimal digit: written together, \x0Bb would be
        // read as one longer escape.
        row("U+000B",
            "a\x0B"
            "b",
            "a\x0B"
            "b",
            "a_x000B_b");
        row("U+001F and escape", "\x1F\x1B", "\x1F\x1B", "_x001F__x001B_");
        // An XML parser turns a bare CR, or a CR LF pair, into LF. Each CR is therefore escaped,
        // while the LF can stay as it is.
        row("carriage return", "a\rb\r\nc", "a\rb\r\nc", "a_x000D_b_x000D_\nc");
        // A text that already looks like an escape would be read back as "A". Its first underscore
        // is written as _x005F_, which leaves x0041_ as ordinary characters.
        row("literal escape", "_x0041_", "_x0041_", "_x005F_x0041_");
        // The middle underscore ends one escape and starts the next, so both the first and the
        // middle one are escaped: _x005F_, x005F, _x005F_, x0041_.
        row("literal escaped escape", "_x005F_x0041_", "_x005F_x0041_", "_x005F_x005F_x005F_x0041_");
        // G is no hexadecimal digit, 12 is too short and the X is a capital, so none of the three
        // is an escape and nothing is changed.
        row("not an escape", "_x00G1_ _x12_ _X0041_", "_x00G1_ _x12_ _X0041_", "_x00G1_ _x12_ _X0041_");
        // Each invalid byte becomes one U+FFFD, and the parenthesis after the broken lead byte is
        // kept. The original bytes are lost, so the text read back differs from the one given.
        row("invalid UTF-8", "a\xC3(b\xFF", "a\xEF\xBF\xBD(b\xEF\xBF\xBD", "a\xEF\xBF\xBD(b\xEF\xBF\xBD");
        // These three bytes would encode U+D800, which UTF-8 does not allow, and each is replaced
        // on its own.
        row("encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
        row("astral and accents", "é \xF0\x9F\x98\x80", "é \xF0\x9F\x98\x80", "é \xF0\x9F\x98\x80");
    }
    void textsXmlCannotHold()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, readBack);
        QFETCH(QByteArray, stored);
        // Built with its length so that a zero byte inside the text is kept; the same goes for
        // back below.
        const std::string value(text.constData(), static_cast<std::size_t>(text.size()));
        // The text also goes into a column name, because header cells are written and read as
        // texts too and need the same escaping.
        RecordTable t({"k", "nom " + value});
        t.appendRecord(Json{{"k", 1}, {"nom " + value, value}});

        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        const QString path = dir.filePath(QStringLiteral("textes.xlsx"));
        QString error;
        QVERIFY2(records::writeXlsx(t, path, records::XlsxOptions(), &error), qPrintable(error));

        const std::string back(readBack.constData(), static_cast<std::size_t>(readBack.size()));
        XlsxReader reader;
        RecordTable read;
        QVERIFY2(reader.open(path, &error) && reader.readSheet("Sheet1", &read, &error), qPrintable(error));
        QCOMPARE(read.columns(), (std::vector<std::string>{"k", "nom " + back}));
        QCOMPARE(read.text(0, "nom " + back), back);

        const Inspected x = inspect(path, "Sheet1"); // fails on a file that is not well-formed
        QCOMPARE(x.sheets, std::vector<std::string>{"Sheet1"});
        // B2 is the value and B1 the header. Both are compared in their escaped form, which shows
        // how the text was stored and not merely that the two sides agree.
        QCOMPARE(QByteArray::fromStdString(x.text("B2")), stored);
        QCOMPARE(QByteArray::fromStdString(x.text("B1")), "nom " + stored);
    }

    // The cell limit counts the text's own characters: line breaks written
    // as _x000D_ and accents of two bytes count as one each.
    void cellLimitCountsTheTextsOwnCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("written");
        QString breaks;
        for (int i = 0; i < 10000; ++i)
            breaks += QStringLiteral("ab\r");
        // As stored, each CR takes the seven characters of _x000D_, so this text grows to 90,000.
        // Counting the stored form would refuse it.
        QTest::newRow("30,000 with 10,000 CR") << breaks << true;
        // 16,383 pairs and one x make 32,767 characters, exactly the limit.
        QTest::newRow("32,767 with CR LF")
            << QString(QStringLiteral("\r\n")).repeated(16383) + QLatin1Char('x') << true;
        // 65,534 bytes in UTF-8 but 32,767 characters, so a count of bytes would refuse it. The
        // two cases below are one character too long.
        QTest::newRow("32,767 accents") << QString(32767, QChar(0xE9)) << true;
        QTest::newRow("32,768 accents") << QString(32768, QChar(0xE9)) << false;
        QTest::newRow("32,768 CR") << QString(32768, QLatin1Char('\r')) << false;
    }
    void cellLimitCountsTheTextsOwnCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, written);
        RecordTable t = sample();
        t.setCell(0, "resume", text.toStdString());
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        QString error;
        QCOMPARE(records::writeXlsx(t, path, {}, &error), written);
        if (!written) {
            // The message has to give the limit, and no file may be left behind.
            QVERIFY2(error.contains(QStringLiteral("32767")), qPrintable(error));
            QVERIFY(!QFile::exists(path));
            return;
        }
        XlsxReader reader;
        RecordTable back;
        QVERIFY2(reader.open(path, &error) && reader.readSheet("Sheet1", &back, &error), qPrintable(error));
        // An accepted text must come back whole, not cut at the limit.
        QVERIFY(back.text(0, "resume") == text.toStdString());
    }

    void writeFailureLeavesNothing()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QString error;
        // The two targets fail for different reasons: here a plain file stands where a folder is
        // needed, and in the next call the folder does not exist.
        QVERIFY(!records::writeXlsx(sample(), dir.filePath(QStringLiteral("plain/liste.xlsx")), {}, &error));
        QVERIFY2((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))), qPrintable(error));
        error.clear();
        QVERIFY(!records::writeXlsx(sample(), dir.filePath(QStringLiteral("absent/liste.xlsx")), {}, &error));
        QVERIFY2((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))), qPrintable(error));

        // A text longer than a cell can hold: refused, and an older file stays as it was.
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        QVERIFY(records::writeXlsx(sample(), path));
        // Read in a lambda so that the file is closed again before the next export tries to
        // replace it.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        RecordTable t = sample();
        t.setCell(1, "resume", std::string(40000, 'x'));
        error.clear();
        QVERIFY(!records::writeXlsx(t, path, {}, &error));
        QVERIFY2(error.contains(QStringLiteral("ligne 3")) && error.contains(QStringLiteral("« resume »")),
                 qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The refused export must not have touched the older file, which means the new content
        // cannot be written over it before the whole table is accepted.
        QCOMPARE(f.readAll(), before);
        // Hidden files are included, so a partly written copy beside the export would be seen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"export.xlsx", "plain"}));
    }
};

QTEST_GUILESS_MAIN(tst_xlsx)
#include "tst_xlsx.moc"
