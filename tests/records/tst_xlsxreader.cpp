// The workbook reader on good workbooks of several origins and on hostile
// ones. Each hostile file is read in a child process of its own, whose time
// and peak memory come from wait4's resource usage.
#include "common/Sanitizers.h"
#include "modules/records/RecordTable.h"
#include "modules/records/XlsxReader.h"
#include "modules/records/XlsxWriter.h"

#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using Json = RecordTable::Record;
using Failure = XlsxReader::Failure;
// Makes Failure a type QVariant can hold, so it can be a data column and come back through QFETCH
// in hostileWorkbooks. The macro specialises a Qt template, so it must stay outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Failure)

namespace
{

// Ends in a slash because script names are appended to it directly.
const QString kScripts = QStringLiteral(ZYV_SOURCE_DIR "/tests/records/");

// Runs a script to its end and reports success as a bool for QVERIFY. A start that fails, a run
// over 120 seconds, a crash and a non-zero exit code all give false, with the script's stderr in
// the warning. Arguments go as a list with no shell between, so paths need no quoting.
bool runPython(const QString &interpreter, const QStringList &args)
{
    QProcess p;
    p.start(interpreter, args);
    // The order of the tests matters: the exit status means something only once the process has
    // finished, and the exit code only after a normal exit.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << interpreter << args << "failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

// "key=value" pairs lowering the reader's limits.
XlsxLimits limitsFrom(const QStringList &pairs)
{
    // Starts from the default limits, so a key that isn't given keeps its default. Keys must be
    // spelled as below; any other changes nothing.
    XlsxLimits l;
    for (const QString &pair : pairs) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Takes what follows the first "=": "fileBytes=4000" gives the key "fileBytes" and 4000.
        // Text that is not a number gives 0.
        const std::int64_t v = pair.section(QLatin1Char('='), 1).toLongLong();
        if (key == QLatin1String("fileBytes"))
            l.fileBytes = v;
        else if (key == QLatin1String("partBytes"))
            l.partBytes = v;
        else if (key == QLatin1String("totalBytes"))
            l.totalBytes = v;
        else if (key == QLatin1String("entries"))
            l.entries = v;
        else if (key == QLatin1String("sheets"))
            l.sheets = v;
        else if (key == QLatin1String("dataRows"))
            l.dataRows = v;
        else if (key == QLatin1String("columns"))
            l.columns = v;
        else if (key == QLatin1String("cells"))
            l.cells = v;
        else if (key == QLatin1String("cellChars"))
            l.cellChars = v;
    }
    return l;
}

// What one whole read came to. The defaults describe a read that has not succeeded, so a caller
// must not take ok == false alone as proof that the reader refused the file.
struct Outcome {
    bool ok = false;
    Failure failure = Failure::None;
    QString error;
    std::size_t rows = 0;
    // Filled only by readAll in the same process; probe does not write it, so it stays empty in an
    // outcome that comes from a child.
    std::vector<std::string> sheets;
};

// Opens the workbook and reads every sheet, stopping at the first failure.
Outcome readAll(const QString &path, const XlsxLimits &limits = XlsxLimits())
{
    Outcome out;
    XlsxReader reader(limits);
    // The failure kind is held by the reader, which is local, so it has to be copied out before
    // each early return.
    if (!reader.open(path, &out.error)) {
        out.failure = reader.failure();
        return out;
    }
    out.sheets = reader.sheetNames();
    for (const auto &name : reader.sheetNames()) {
        // A fresh table for each sheet, so that memory for one sheet's rows is released before the
        // next is read.
        RecordTable t;
        if (!reader.readSheet(name, &t, &out.error)) {
            out.failure = reader.failure();
            return out;
        }
        // A sum over the sheets read so far, header rows not included.
        out.rows += t.rowCount();
    }
    // Set only here, after the last sheet, so a failure in any sheet leaves ok false even if
    // earlier ones were read.
    out.ok = true;
    return out;
}

// The child's side: reads and writes the outcome as JSON.
int probe(int argc, char **argv)
{
    // The arguments are laid out by measureInChild: argv[1] is "--probe", argv[2] the workbook,
    // argv[3] the result file, and the limit pairs start at argv[4].
    QStringList pairs;
    for (int i = 4; i < argc; ++i)
        pairs << QString::fromLocal8Bit(argv[i]);
    // fromLocal8Bit undoes the toLocal8Bit of the parent; both sides must use the same encoding
    // for the paths to match.
    const Outcome o = readAll(QString::fromLocal8Bit(argv[2]), limitsFrom(pairs));
    // The failure kind travels as its integer value. Parent and child are the same executable, so
    // the values agree. A key renamed here must be renamed in measureInChild too.
    const Json j{{"ok", o.ok},
                 {"failure", static_cast<int>(o.failure)},
                 {"error", o.error.toStdString()},
                 {"rows", o.rows}};
    QFile f(QString::fromLocal8Bit(argv[3]));
    // The code 2 makes the parent see a child that did not end normally, instead of an outcome
    // without data.
    if (!f.open(QIODevice::WriteOnly))
        return 2;
    f.write(QByteArray::fromStdString(j.dump()));
    // A refused workbook also ends with 0: the refusal is in the JSON, and the exit code only says
    // that the process survived and delivered it.
    return 0;
}

// The outcome of a read in a child process with what that process cost, its start-up included.
struct Measured {
    Outcome outcome;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    // True only for a child that exited with code 0. It stays false if fork, exec or wait failed,
    // or if a signal ended the child, and then outcome holds mere defaults.
    bool exited = false;
};

// Starts this same executable with "--probe", waits for it, and takes its resource usage from
// wait4, which reports on that one child and not on all children together. The outcome comes back
// through outFile.
Measured measureInChild(const QString &path, const QStringList &limits, const QString &outFile)
{
    Measured m;
    // Owns the bytes that argv points into, so it must be complete before the pointers are taken
    // and must not change until execv has run.
    QByteArrayList args{QCoreApplication::applicationFilePath().toLocal8Bit(), "--probe", path.toLocal8Bit(),
                        outFile.toLocal8Bit()};
    for (const QString &l : limits)
        args << l.toLocal8Bit();
    std::vector<char *> argv;
    // Iterates by non-const reference because execv wants char pointers that are not const, and a
    // copy of the array would die with each pass.
    for (QByteArray &a : args)
        argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    // Everything that allocates is done before the fork, so the child calls nothing but execv and
    // _exit, which are allowed there even if the parent has other threads.
    const pid_t pid = fork();
    if (pid == 0) {
        // Returns only on failure, so reaching the next line means the program was not started.
        execv(argv[0], argv.data());
        // _exit, not exit: the child is still a copy of the test process here and must not run its
        // exit handlers or flush its buffered output a second time.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // The pid is tested first because wait4 given -1 would wait for any child. With options 0 the
    // call blocks until the child ends.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.wallSeconds = timer.nsecsElapsed() / 1e9;
    // User plus system time, seconds and microseconds added separately: 1 s + 250000 µs of user
    // time and 0 s + 50000 µs of system time make 1.3.
    m.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Linux gives ru_maxrss in KiB, so 307200 becomes 300 MiB.
    m.peakMiB = usage.ru_maxrss / 1024.0;
    // WEXITSTATUS has a meaning only when WIFEXITED holds, hence the order.
    m.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile f(outFile);
    // The file is read only after a clean exit, since a child that crashed may have left it absent
    // or half written, and parsing that would throw.
    if (m.exited && f.open(QIODevice::ReadOnly)) {
        const Json j = Json::parse(f.readAll().toStdString());
        m.outcome.ok = j["ok"].get<bool>();
        m.outcome.failure = static_cast<Failure>(j["failure"].get<int>());
        m.outcome.error = QString::fromStdString(j["error"].get<std::string>());
        m.outcome.rows = j["rows"].get<std::size_t>();
    }
    return m;
}

} // namespace

// QTest calls initTestCase first, then each test slot once per row of its "_data" slot if it has
// one. The tests share the files in m_dir, which is removed with the object, so none of them may
// alter a fixture.
class tst_xlsxreader : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The data rows reach this same file as fixture("writer.xlsx").
    QString m_writerFile;
    // Its exited flag also tells whether the measurement has been made: while it is false,
    // hostileWorkbooks runs it.
    Measured m_ordinary; // the ordinary large workbook, read once

    // Builds a path only, whether or not the file exists; it also serves to name files about to be
    // written, such as the children's JSON results.
    QString fixture(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // Produces the workbooks the tests read. A check that fails here makes QTest skip all the
    // tests, so none runs on a missing fixture.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(runPython(QStringLiteral("python3"), {kScripts + "xlsx_fixtures.py", m_dir.path()}));
        // openpyxl as the system's Python has it (the set-up installs it there).
        const QString system = QStringLiteral("/usr/bin/python3");
        // Falls back to the python3 on the PATH when there is none in /usr/bin; that one must then
        // have openpyxl.
        QVERIFY(runPython(QFile::exists(system) ? system : QStringLiteral("python3"),
                          {kScripts + "openpyxl_xlsx.py", fixture("openpyxl.xlsx")}));

        RecordTable t({"custid", "nom", "note"});
        // The text "=A1" must come back as text, not as a formula; goodWorkbooks expects it
        // unchanged.
        t.appendRecord(Json{{"custid", 1}, {"nom", "=A1"}, {"note", 2.5}});
        t.appendRecord(Json{{"custid", 2}, {"nom", "Ama"}, {"note", true}});
        // One field is absent and one is null. Both are expected back as missing cells, leaving
        // {"custid":3}.
        t.appendRecord(Json{{"custid", 3}, {"note", nullptr}});
        m_writerFile = fixture("writer.xlsx");
        QString error;
        QVERIFY2(records::writeXlsx(t, m_writerFile, records::XlsxOptions(), &error), qPrintable(error));
    }

    // Expected columns and records are written as JSON, which lets a row state the type of a value
    // as well: 12, "12" and 12.0 are three different expectations.
    void goodWorkbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("records"); // in column order, missing cells left out
        const auto row = [](const char *name, const char *file, const char *sheet, const char *columns,
                            const char *records) {
            QTest::newRow(name) << QString::fromUtf8(file) << QString::fromUtf8(sheet)
                                << QString::fromUtf8(columns) << QString::fromUtf8(records);
        };
        row("shared and inline strings", "good.xlsx", "Textes", R"(["nom","prénom"])",
            R"([{"nom":"Ama","prénom":"Kodjo "},{"nom":"en ligne","prénom":"=1+1"},{"nom":"a\rb_x0041_"},
                {"nom":"<&> é😀","prénom":"<brut> & "}])");
        // A date cell is expected as its serial number of days: 45306 is 15 January 2024 and .5 is
        // noon, the same moment as the "date ISO" text, which stays text.
        row("numbers and dates", "good.xlsx", "Nombres",
            R"(["entier","décimal","exposant","négatif","date","date ISO","texte"])",
            R"([{"entier":12,"décimal":0.1,"exposant":1000,"négatif":-4.5,"date":45306.5,
                 "date ISO":"2024-01-15T12:00:00","texte":"douze"},
                {"entier":7,"décimal":1e20,"exposant":12,"négatif":0}])");
        row("booleans", "good.xlsx", "Booléens", R"(["vrai","faux"])", R"([{"vrai":true,"faux":false}])");
        // An error value arrives as its text. The column "sans valeur" has no value in the record,
        // yet it remains in the columns.
        row("formulas: cached values only", "good.xlsx", "Formules",
            R"(["calcul","texte","erreur","sans valeur"])",
            "[{\"calcul\":2,\"texte\":\"A\",\"erreur\":\"#DIV/0!\"}]");
        // An untitled column is named after its index counted from zero, so the first is "Unnamed:
        // 0", and a repeated title gets a suffix, the second "b" becoming "b.1". Rows without
        // values give no record.
        row("empty rows and gaps", "good.xlsx", "Trous",
            R"(["Unnamed: 0","b","Unnamed: 2","b.1","Unnamed: 4"])",
            R"([{"b":"1","Unnamed: 4":"sans titre"},{"b.1":"d"},{"Unnamed: 0":"x","Unnamed: 2":"z"}])");
        // A header without data gives columns and no records, whereas the sheet of the next row
        // has neither.
        row("header only", "good.xlsx", "En-tête seul", R"(["custid","lastname"])", "[]");
        row("empty sheet", "good.xlsx", "Vide", "[]", "[]");
        // "0012" is expected as text with its zeros. "Unnamed: 6" comes from a value under no
        // title, and "total" is kept as a column although no record has a value for it.
        row("written by openpyxl", "openpyxl.xlsx", "Participants",
            R"(["custid","lastname","score","present","arrivée","total","Unnamed: 6","lastname.1"])",
            R"([{"custid":7,"lastname":"Ama","score":2.5,"present":true,"arrivée":45306.5,"lastname.1":"bis"},
                {"lastname":"Kodjo\nÉlodie","score":-3,"present":false,"arrivée":45292,"Unnamed: 6":"hors titre"},
                {"custid":"0012","lastname":"=pas une formule"}])");
        row("openpyxl header only", "openpyxl.xlsx", "Vide", R"(["custid","lastname"])", "[]");
        row("written by the program", "writer.xlsx", "Sheet1", R"(["custid","nom","note"])",
            R"([{"custid":1,"nom":"=A1","note":2.5},{"custid":2,"nom":"Ama","note":true},{"custid":3}])");
    }
    // Compares types as well as values. The last loop lets a floating-point value through only if
    // it has a fraction or reaches 9e15 in size, about where doubles stop holding every integer:
    // 0.1 and 1e20 pass, 12.0 would not.
    void goodWorkbooks()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QString, columns);
        QFETCH(QString, records);
        XlsxReader reader;
        QString error;
        QVERIFY2(reader.open(fixture(file), &error), qPrintable(error));
        RecordTable t;
        QVERIFY2(reader.readSheet(sheet.toStdString(), &t, &error), qPrintable(error));
        // Both sides are dumped to text, so spacing in the expected JSON doesn't matter and a
        // mismatch prints readable strings.
        QCOMPARE(QString::fromStdString(Json(t.columns()).dump()),
                 QString::fromStdString(Json::parse(columns.toStdString()).dump()));
        Json got = Json::array();
        for (std::size_t r = 0; r < t.rowCount(); ++r)
            got.push_back(t.recordInColumnOrder(r));
        // Compared as text because JSON equality would take 12 and 12.0 for equal, while their
        // dumps differ.
        QCOMPARE(QString::fromStdString(got.dump()),
                 QString::fromStdString(Json::parse(records.toStdString()).dump()));
        // Whole numbers are integers, as the tables show them ("12", not "12.0").
        for (std::size_t r = 0; r < t.rowCount(); ++r)
            for (const auto &c : t.columns())
                if (const Json *v = t.cell(r, c); v && v->is_number_float())
                    QVERIFY(std::floor(v->get<double>()) != v->get<double>() ||
                            std::fabs(v->get<double>()) >= 9e15);
        // Also shows that one open reader can read the same sheet twice.
        QVERIFY(reader.readSheet(sheet.toStdString(), nullptr, &error)); // the check alone
    }

    void sheetNamesAndBytes()
    {
        XlsxReader reader;
        QString error;
        QVERIFY2(reader.open(fixture("good.xlsx"), &error), qPrintable(error));
        const std::vector<std::string> names{"Textes", "Nombres",      "Booléens", "Formules",
                                             "Trous",  "En-tête seul", "Vide"};
        // Order counts: the names must come in the order listed.
        QCOMPARE(reader.sheetNames(), names);

        // From the bytes already in memory, as from the file.
        QFile f(fixture("good.xlsx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        XlsxReader fromBytes;
        QVERIFY2(fromBytes.openData(f.readAll(), &error), qPrintable(error));
        QCOMPARE(fromBytes.sheetNames(), names);
        RecordTable a, b;
        QVERIFY(reader.readSheet("Textes", &a) && fromBytes.readSheet("Textes", &b));
        QCOMPARE(Json(a.records()).dump(), Json(b.records()).dump());
    }

    // Sheets that lie exactly on the default limits must pass; rows_100001, columns_257 and
    // cell_32768 in hostileWorkbooks_data go one past them and must fail. The same table is used
    // for all three reads, so each read has to replace what the last one left.
    void atTheLimits()
    {
        XlsxReader reader;
        QString error;
        QVERIFY2(reader.open(fixture("at_limits.xlsx"), &error), qPrintable(error));
        RecordTable t;
        QVERIFY2(reader.readSheet("Lignes", &t, &error), qPrintable(error));
        QCOMPARE(t.rowCount(), std::size_t(100000));
        QVERIFY2(reader.readSheet("Colonnes", &t, &error), qPrintable(error));
        QCOMPARE(t.columnCount(), std::size_t(256));
        QCOMPARE(t.text(0, "c255"), std::string("2"));
        QVERIFY2(reader.readSheet("Cellule", &t, &error), qPrintable(error));
        // The length is in bytes: 65534 bytes in a cell allowed 32767 characters shows that the
        // limit counts characters, not bytes of UTF-8.
        QCOMPARE(t.text(0, "long").size(), std::size_t(2 * 32767));
        QCOMPARE(t.text(1, "long"), std::string(32767, 'A'));
    }

    // A row's cost is linear in its width: 30 rows of the sheet's full width
    // (16,384 cells each; reading one such row took seconds when each cell
    // looked up its column), with the column cap raised as a screen may. A
    // quiet machine reads them in a fifth of a second.
    void fullWidthRows()
    {
        XlsxLimits limits;
        // Only this limit needs raising: 30 × 16384 is 491520 cells, well below the default of
        // 2000000.
        limits.columns = 16384;
        XlsxReader reader(limits);
        QString error;
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(reader.open(fixture("wide.xlsx"), &error), qPrintable(error));
        RecordTable t;
        QVERIFY2(reader.readSheet("Large", &t, &error), qPrintable(error));
        const qint64 ms = timer.elapsed();
        qInfo("30 rows x 16384 cells read in %lld ms", ms);
        QCOMPARE(t.columnCount(), std::size_t(16384));
        // The first of the 30 rows is the header.
        QCOMPARE(t.rowCount(), std::size_t(29));
        // Repeated titles are numbered, so the column at index 16383 is "3.16383", a suffix as
        // long as the numbering gets at full width.
        QCOMPARE(t.columns()[16383], std::string("3.16383"));
        QCOMPARE(t.text(28, "3.16383"), std::string("3"));
        // Far above the normal time, so only a cost that grows much faster than the row's width
        // trips it, not a slow machine.
        QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
    }

    // Each limit is an option; a breach names it.
    void lowerLimits_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("limits");
        QTest::addColumn<QString>("error");
        // Sizes are shown in units of 1000000 bytes with a decimal comma, so 4000 bytes read as
        // 0,004 Mo.
        QTest::newRow("file") << "good.xlsx" << QStringList{"fileBytes=4000"}
                              << "le fichier dépasse 0,004 Mo";
        QTest::newRow("part")
            << "good.xlsx" << QStringList{"partBytes=1000"}
            << "la partie « xl/_rels/workbook.xml.rels » dépasse 0,001 Mo une fois décompressée";
        QTest::newRow("total") << "good.xlsx" << QStringList{"totalBytes=3000"}
                               << "le contenu décompressé du classeur dépasse 0,003 Mo";
        QTest::newRow("entries") << "good.xlsx" << QStringList{"entries=5"}
                                 << "l'archive contient plus de 5 fichiers";
        // The workbook has seven sheets, so 6 is the highest limit that refuses it.
        QTest::newRow("sheets") << "good.xlsx" << QStringList{"sheets=6"}
                                << "le classeur contient plus de 6 feuilles";
        QTest::newRow("data rows") << "good.xlsx" << QStringList{"dataRows=2"}
                                   << "la feuille « Textes » contient plus de 2 lignes de données";
        // "Textes" has two columns and passes; "Nombres" has seven and is the first to go over.
        QTest::newRow("columns") << "good.xlsx" << QStringList{"columns=6"}
                                 << "la feuille « Nombres » contient plus de 6 colonnes";
        QTest::newRow("cells") << "good.xlsx" << QStringList{"cells=8"}
                               << "la feuille « Textes » contient plus de 8 cellules remplies";
        QTest::newRow("cell characters") << "good.xlsx" << QStringList{"cellChars=5"}
                                         << "le texte partagé n° 1 compte plus de 5 caractères";
        // The header counts too: "custid" in A1 has six characters.
        QTest::newRow("inline characters")
            << "writer.xlsx" << QStringList{"cellChars=3"}
            << "la feuille « Sheet1 » a une cellule de plus de 3 caractères (A1)";
    }
    // Runs in the test process itself, since good files with lowered limits need no measuring.
    void lowerLimits()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, limits);
        QFETCH(QString, error);
        const Outcome o = readAll(fixture(file), limitsFrom(limits));
        QVERIFY(!o.ok);
        QCOMPARE(o.error, error);
        QCOMPARE(o.failure, Failure::LimitExceeded);
        // The same file must pass with the default limits, which pins the refusal on the lowered
        // one.
        QVERIFY(readAll(fixture(file)).ok);
    }

    // A read that fails must leave the caller's table as it was, both rows and columns. The
    // workbook opens without error and fails only in readSheet, so the table is really at stake.
    void failedReadKeepsTable()
    {
        XlsxReader reader;
        QString error;
        QVERIFY(reader.open(fixture("shared_out_of_range.xlsx"), &error));
        RecordTable t({"a"});
        t.appendRecord(Json{{"a", 1}});
        QVERIFY(!reader.readSheet("Feuil1", &t, &error));
        QCOMPARE(t.rowCount(), std::size_t(1));
        QCOMPARE(t.columns(), std::vector<std::string>{"a"});
    }

    // Every hostile file is refused, its text naming the limit or the damage,
    // within a second of CPU time and 300 MiB, and the process goes on.
    void hostileWorkbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("error");
        // The file name is also the row's tag, and hostileWorkbooks names the child's result file
        // after it, so a file may appear only once.
        const auto row = [](const char *file, Failure failure, const char *error) {
            QTest::newRow(file) << QString::fromUtf8(file) << failure << QString::fromUtf8(error);
        };
        const Failure limit = Failure::LimitExceeded, damaged = Failure::Damaged;
        const char *sheetTooLarge =
            "la partie « xl/worksheets/sheet1.xml » dépasse 200 Mo une fois décompressée";
        row("bomb_sheet.xlsx", limit, sheetTooLarge);
        row("bomb_lying.xlsx", limit, sheetTooLarge);
        // The number of elements is capped apart from the size, as tiny elements fit under the
        // size cap: 16000000 times the four bytes of <c/> is 64 MB, below 200.
        const char *sheetElements =
            "la partie « xl/worksheets/sheet1.xml » contient plus de 16000000 éléments XML";
        row("bomb_cells.xlsx", limit, sheetElements);
        row("bomb_elements.xlsx", limit, sheetElements);
        row("bomb_shared_tiny.xlsx", limit,
            "la partie « xl/sharedStrings.xml » contient plus de 16000000 éléments XML");
        row("bomb_shared.xlsx", limit,
            "la partie « xl/sharedStrings.xml » dépasse 200 Mo une fois décompressée");
        // This cap covers the parts together, so it can be reached while each one stays within its
        // own 200 Mo.
        row("bomb_total.xlsx", limit, "le contenu décompressé du classeur dépasse 400 Mo");
        row("bomb_filled.xlsx", limit, "la feuille « Feuil1 » contient plus de 2000000 cellules remplies");
        row("wide_row.xlsx", limit, "la feuille « Feuil1 » contient plus de 256 colonnes");
        row("entity_bomb.xlsx", damaged,
            "la partie « xl/worksheets/sheet1.xml » est endommagée (déclaration de type "
            "de document (entités XML) refusée)");
        row("shared_out_of_range.xlsx", damaged,
            "la feuille « Feuil1 » est endommagée (texte partagé n° 2 absent)");
        // This cap is on the text the cells yield. A shared string is stored once but may be cited
        // by many cells, so the size of the parts does not bound it.
        row("shared_amplified.xlsx", limit, "la feuille « Feuil1 » contient plus de 200 Mo de texte");
        row("shared_negative.xlsx", damaged,
            "la feuille « Feuil1 » est endommagée (texte partagé n° -1 absent)");
        // XFD is column 16384, the last one (24 × 676 + 6 × 26 + 4), and XFE is the next.
        row("column_past_xfd.xlsx", limit,
            "la feuille « Feuil1 » a une référence hors de A1:XFD1048576 (XFE1)");
        // Here the message gives the place as "XFD+1" instead of a cell reference.
        row("column_past_xfd_unreferenced.xlsx", limit,
            "la feuille « Feuil1 » a une référence hors de A1:XFD1048576 (XFD+1)");
        row("row_past_limit.xlsx", limit,
            "la feuille « Feuil1 » a une référence hors de A1:XFD1048576 (1048577)");
        row("bad_reference_4_letters.xlsx", limit,
            "la feuille « Feuil1 » a une référence hors de A1:XFD1048576 (AAAA1)");
        row("cell_row_past_limit.xlsx", limit,
            "la feuille « Feuil1 » a une référence hors de A1:XFD1048576 (A1048577)");
        row("rows_100001.xlsx", limit, "la feuille « Feuil1 » contient plus de 100000 lignes de données");
        row("columns_257.xlsx", limit, "la feuille « Feuil1 » contient plus de 256 colonnes");
        row("cell_32768.xlsx", limit, "la feuille « Feuil1 » a une cellule de plus de 32767 caractères (A2)");
        row("cell_32768_escapes.xlsx", limit,
            "la feuille « Feuil1 » a une cellule de plus de 32767 caractères (A2)");
        row("shared_32768.xlsx", limit, "le texte partagé n° 0 compte plus de 32767 caractères");
        row("file_51mb.xlsx", limit, "le fichier dépasse 50 Mo");
        row("entries_10001.xlsx", limit, "l'archive contient plus de 10000 fichiers");
        row("too_many_sheets.xlsx", limit, "le classeur contient plus de 250 feuilles");
        row("encrypted.xlsx", Failure::Encrypted, "le classeur est protégé par un mot de passe");
        row("zip_encrypted.xlsx", Failure::Encrypted, "le classeur est protégé par un mot de passe");
        row("legacy.xls", Failure::LegacyFormat,
            "le fichier est un classeur Excel 97-2003 (.xls), format non pris en charge (enregistrez-le au "
            "format .xlsx)");
        row("not_zip.xlsx", Failure::NotWorkbook, "le fichier n'est pas un classeur .xlsx");
        row("truncated.xlsx", damaged, "l'archive est tronquée ou endommagée");
        row("truncated_tail.xlsx", damaged, "l'archive est tronquée ou endommagée");
        // An empty text means that the message is not compared; the failure kind still is.
        row("damaged_data.xlsx", damaged, "");
        row("missing_sheet_part.xlsx", damaged, "la partie « xl/worksheets/sheet1.xml » est absente");
        const auto xml = [&](const char *file, const char *why) {
            QTest::newRow(file) << QString::fromUtf8(file) << damaged
                                << QStringLiteral(
                                       "la partie « xl/worksheets/sheet1.xml » est endommagée (%1)")
                                       .arg(QString::fromUtf8(why));
        };
        xml("deep_xml.xlsx", "XML imbriqué sur plus de 256 niveaux");
        // Excess in the XML's own structure, as in this row and its neighbours, is expected as
        // Damaged, not as LimitExceeded.
        xml("long_names.xlsx", "nom d'élément XML de plus de 1024 octets");
        xml("huge_attribute.xlsx", "élément XML de plus de 1048576 octets");
        xml("mismatched_tags.xlsx", "balise fermante inattendue </rows>");
        xml("unquoted_attribute.xlsx", "attribut XML invalide");
        xml("unclosed.xlsx", "XML tronqué");
        xml("unknown_entity.xlsx", "caractère interdit ou texte non UTF-8");
        xml("control_character.xlsx", "caractère interdit ou texte non UTF-8");
        xml("invalid_utf8.xlsx", "caractère interdit ou texte non UTF-8");
        xml("utf16.xlsx", "encodage autre que UTF-8");
        xml("latin1_declared.xlsx", "encodage autre que UTF-8");
        // For damage in the sheet's meaning rather than its XML: the message names the sheet,
        // where the helper above names the part.
        const auto sheetDamaged = [&](const char *file, const char *why) {
            QTest::newRow(file)
                << QString::fromUtf8(file) << damaged
                << QStringLiteral("la feuille « Feuil1 » est endommagée (%1)").arg(QString::fromUtf8(why));
        };
        const auto sharedDamaged = [&](const char *file, const char *why) {
            QTest::newRow(file) << QString::fromUtf8(file) << damaged
                                << QStringLiteral("la partie « xl/sharedStrings.xml » est endommagée (%1)")
                                       .arg(QString::fromUtf8(why));
        };
        sharedDamaged("text_after_root.xlsx", "texte hors de l'élément racine");
        sharedDamaged("two_roots.xlsx", "plusieurs éléments racine");
        sheetDamaged("bad_reference.xlsx", "référence de cellule « 1A » invalide");
        // Rows are counted from 1, so row 0 is malformed rather than out of range.
        sheetDamaged("bad_reference_a0.xlsx", "référence de cellule « A0 » invalide");
        sheetDamaged("bad_row_number.xlsx", "numéro de ligne « x » invalide");
        sheetDamaged("row_zero.xlsx", "numéro de ligne « 0 » invalide");
        sheetDamaged("cell_outside_row.xlsx", "cellule hors d'une ligne");
        sheetDamaged("row_in_row.xlsx", "ligne dans une ligne");
    }
    // Reads each file in a child with the default limits, then checks survival, refusal, message
    // and kind, and last the cost.
    void hostileWorkbooks()
    {
        QFETCH(QString, file);
        QFETCH(Failure, failure);
        QFETCH(QString, error);
        const Measured m = measureInChild(fixture(file), {},
                                          fixture(QString::fromLatin1(QTest::currentDataTag()) + ".json"));
        qInfo("%s: %.3f s (CPU %.3f s), peak %.0f MiB: %s", QTest::currentDataTag(), m.wallSeconds,
              m.cpuSeconds, m.peakMiB, qPrintable(m.outcome.error));
        // Must come before the outcome is looked at: a child that crashed leaves ok at its default
        // of false, which the next check would take for a refusal.
        QVERIFY2(m.exited, "the reading process did not end normally");
        QVERIFY(!m.outcome.ok);
        if (!error.isEmpty())
            QCOMPARE(m.outcome.error, error);
        QCOMPARE(m.outcome.failure, failure);
#ifdef ZYV_UNDER_ASAN
        return; // the sanitizers' own time and memory are no measure of the reader's
#endif
        QVERIFY2(m.peakMiB < 300, qPrintable(QString::number(m.peakMiB)));
        // A refusal stops at a limit, so it costs no more than reading the
        // largest ordinary workbook the limits let through, measured here on
        // the same machine: work that grows with the bomb rather than with
        // the limits goes far past it. The factor leaves room for a machine
        // whose load changes between the two reads.
        if (!m_ordinary.exited) {
            // Measured by the first row that gets this far and kept for the others, so running a
            // single row still has its yardstick.
            m_ordinary = measureInChild(fixture("ordinary_large.xlsx"), {}, fixture("ordinary_large.json"));
            qInfo("ordinary_large.xlsx: %.3f s (CPU %.3f s), peak %.0f MiB, %zu rows", m_ordinary.wallSeconds,
                  m_ordinary.cpuSeconds, m_ordinary.peakMiB, m_ordinary.outcome.rows);
            // Without this check, a baseline that had failed early would give a tiny CPU time and
            // make good rows fail below.
            QVERIFY2(m_ordinary.exited && m_ordinary.outcome.ok, qPrintable(m_ordinary.outcome.error));
            QCOMPARE(m_ordinary.outcome.rows, std::size_t(99999));
        }
        // If the ordinary workbook takes 0.8 s of CPU time, a refusal must stay under 2.4 s. CPU
        // time is used because waiting for other processes doesn't count in it.
        QVERIFY2(m.cpuSeconds < 3 * m_ordinary.cpuSeconds,
                 qPrintable(QStringLiteral("%1 s against %2 s for the ordinary workbook")
                                .arg(m.cpuSeconds)
                                .arg(m_ordinary.cpuSeconds)));
    }
};

// The executable plays two parts: the test run, and the child that measureInChild starts to read
// one workbook.
int main(int argc, char **argv)
{
    // Handled before QTest sees the arguments, as it would not know "--probe". The count makes
    // sure that argv[2] and argv[3], which probe reads unchecked, exist.
    if (argc >= 4 && std::strcmp(argv[1], "--probe") == 0) {
        QCoreApplication app(argc, argv);
        return probe(argc, argv);
    }
    QCoreApplication app(argc, argv);
    tst_xlsxreader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xlsxreader.moc"
