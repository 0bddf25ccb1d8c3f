/*
 * Checks the CSV, XLSX and PDF lists that FileExporter writes into organised folders. Records and
 * folder entries go in as JSON; an entry picks its records by id or by row position, and two
 * option objects supply labels for coded values. The files are then read back from disk, mostly
 * with outside programs (python3, qpdf and the pdf command-line tools), which therefore have to be
 * installed. The generators return nothing when there are no records, otherwise the number of
 * folders that got a file, and the CSV one is also checked to throw when a folder is gone.
 */
#include "modules/file_exporter/FileExporter.h"
#include "modules/records/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace
{

// Runs the Python script that dumps a workbook as JSON. The last argument of parse turns off
// exceptions, so unreadable output gives a discarded value, and callers check is_object() first.
nlohmann::json xlsxCells(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(ZYV_SOURCE_DIR "/tests/records/xlsx_cells.py"), path});
    p.waitForFinished(30000);
    return nlohmann::json::parse(p.readAllStandardOutput().toStdString(), nullptr, false);
}

// Returns the standard output only. A program that cannot start gives an empty text, which then
// fails the caller's search for expected words, or reads as 0 pages.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// IDs run from 1 to n and agree with the number in REF-, Nom and the address. The phone is a JSON
// number, 22670001 for the first person, so number formatting is tested as well.
Json people(int n)
{
    Json out = Json::array();
    for (int i = 1; i <= n; ++i)
        out.push_back(Json{{"ID", i},
                           {"submissionref", "REF-" + std::to_string(i)},
                           {"nom", "Nom" + std::to_string(i)},
                           {"prenom", "Prénom"},
                           {"email", "p" + std::to_string(i) + "@exemple.test"},
                           {"phone", 22670000 + i}});
    return out;
}

// A missing file reads as empty, so callers look for content that must be there.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const Json kDefault = Json::parse(R"({"civilites": {"2": "Mme", "M1": "Dr"}, "revues": {"1": "Revue A; B"},
    "disciplines": {"1": "Santé"}, "ages": {"1": "Jeune"}, "sexes": [1, 2]})");
const Json kDb = Json::parse(R"({"liste_disciplines": {}})");

// Two records that cover the translated, kept, dropped and guarded fields.
Json records()
{
    // The ids come in three forms: the number 12, the text "13", and a record with only a
    // lower-case id. The first record has both ID 12 and id 5, which folderRecords uses to show
    // which one counts.
    return Json::parse("[\n"
                       "      {\"ID\": 12, \"submissionref\": \"R-12\", \"nom\": \"Côté\", \"civilite\": 2, "
                       "\"sexe\": 1, \"revue\": 1,\n"
                       "       \"discipline\": 1, \"age\": 1, \"titre_s\": \"=HYPERLINK(\\\"x\\\")\", "
                       "\"phone\": \"+226 70 11\", \"password\": \"p\",\n"
                       "       \"token\": \"t\", \"doc_resume\": \"a.pdf\", \"id\": 5},\n"
                       "      {\"ID\": \"13\", \"submissionref\": \"R-13\", \"nom\": \"Dupont\", "
                       "\"civilite\": \"2\", \"sexe\": 9, \"revue\": 7,\n"
                       "       \"discipline\": \"1\", \"age\": 1, \"titre_s\": \"-12\", \"phone\": \"@x\", "
                       "\"extra\": \"ligne\\ndeux\",\n"
                       "       \"civilite2\": \"M1\"},\n"
                       "      {\"id\": 14, \"nom\": \"Sans ID\", \"civilite\": \"M1\"}\n"
                       "    ]\n");
}

} // namespace

// The XLSX and CSV lists of the organised folders.
class tst_manifestation_lists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Labels, dropped columns, headings, quoting, the formula guard: exact bytes.
    void csvBytes()
    {
        const Json data = records();
        // The table is built directly from two records, without folder or file, so the bytes below
        // depend on the conversion alone.
        const RecordTable t = FileExporter::folderTable({data[0], data[1]}, kDb, kDefault);
        // Columns follow the first appearance of each field, and a missing value leaves an empty
        // cell: R-12 ends in two of them, for extra and civilite2. The codes 2 and "2" both become
        // Mme, while revue 7 has no label and stays. A leading "=" or "@" gets an apostrophe, but
        // -12 and the phone starting with "+" are kept. Fields holding a semicolon, a quote or a
        // line break are quoted, with inner quotes doubled.
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "Référence;Nom;civilite;sexe;Revue Scientifique;discipline;age;Titre "
            "Soumission;Téléphone;id;extra;"
            "civilite2\r\n"
            "R-12;Côté;Mme;1;\"Revue A; B\";1;1;\"'=HYPERLINK(\"\"x\"\")\";+226 70 11;5;;\r\n"
            "R-13;Dupont;Mme;9;7;1;1;-12;'@x;;\"ligne\ndeux\";M1\r\n";
        QCOMPARE(FileExporter::csvListBytes(t), expected);
    }

    void xlsxCells()
    {
        QTemporaryDir dir;
        const Json folders =
            Json::array({Json{{"folder", dir.path().toStdString()}, {"submission_ids", {12, 13}}}});
        FileExporter().generateExcel(nullptr, records(), folders, kDb, kDefault);
        // The leading :: is needed: inside this test the plain name would find the test method and
        // not the helper.
        const nlohmann::json x = ::xlsxCells(dir.filePath("export.xlsx"));
        QVERIFY2(x.is_object(), "unreadable workbook");
        QCOMPARE(x["sheets"], nlohmann::json::parse(R"(["Sheet1"])"));
        std::map<std::string, nlohmann::json> cells;
        // Keyed by cell reference, such as "A1", so the checks below can name a cell directly.
        for (const auto &c : x["cells"]["Sheet1"])
            cells[c["r"].get<std::string>()] = c;
        // Reads a text cell in either form: type "s" holds an index into the shared strings,
        // otherwise the text may be inline. A number cell gives an empty string.
        auto text = [&](const char *ref) {
            const auto &c = cells[ref];
            if (c.value("t", nlohmann::json()) == "s")
                return x["shared"][std::stoi(c["v"].get<std::string>())].get<std::string>();
            return c.value("is", nlohmann::json()).is_string() ? c["is"].get<std::string>() : std::string();
        };
        QCOMPARE(text("A1"), std::string("Référence"));
        QCOMPARE(text("E1"), std::string("Revue Scientifique"));
        QCOMPARE(text("C2"), std::string("Mme"));
        QCOMPARE(text("E2"), std::string("Revue A; B"));
        QCOMPARE(text("H2"), std::string("=HYPERLINK(\"x\")")); // a text cell, never a formula
        QVERIFY(!cells["H2"]["f"].get<bool>());
        // An untranslated numeric code stays a number cell.
        QCOMPARE(cells["E3"]["v"], nlohmann::json("7"));
        QVERIFY(cells["E3"]["t"].is_null() || cells["E3"]["t"] == "n");
        // "p" and "t" are the password and the token of the first record. The lookup in text()
        // finds keys that already exist, so the map does not change while it is walked.
        for (const auto &[ref, c] : cells)
            QVERIFY(text(ref.c_str()) != "p" && text(ref.c_str()) != "t");
    }

    // Which records a folder lists.
    void folderRecords_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("names");
        // Ids are compared by their text: the number 13 finds the record whose ID is "13", and in
        // the next row "12" finds the number 12.
        QTest::newRow("number takes text") << R"({"submission_ids": [13]})" << QStringList{"Dupont"};
        QTest::newRow("text takes number") << R"({"submission_ids": ["12"]})" << QStringList{"Côté"};
        QTest::newRow("id without ID") << R"({"submission_ids": [14]})" << QStringList{"Sans ID"};
        // The first record has id 5 but also ID 12. The upper-case field wins, so 5 finds nothing.
        QTest::newRow("id hidden by ID") << R"({"submission_ids": [5]})" << QStringList{};
        // When positions are given the ids are not used. Rows count from 0 and keep the order
        // asked for: 2 is Sans ID, 0 is Côté, and 9 lies past the three records and is skipped.
        QTest::newRow("positions first")
            << R"({"submission_ids": [12], "submission_rows": [2, 0, 9]})" << QStringList{"Sans ID", "Côté"};
        QTest::newRow("none") << R"({"submission_ids": []})" << QStringList{};
    }
    void folderRecords()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, names);
        QStringList got;
        for (const Json &r : FileExporter::folderRecords(records(), Json::parse(entry.toStdString())))
            got << QString::fromStdString(r["nom"].get<std::string>());
        QCOMPARE(got, names);
    }

    // Files per folder and their count, a replaced file, and a failure
    // mid-way.
    void generateRuns()
    {
        FileExporter exporter;
        QTemporaryDir dir;
        const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
        for (const QString &p : {a, b, c})
            QVERIFY(QDir().mkpath(p));
        auto entry = [](const QString &folder, const Json &ids) {
            return Json{{"folder", folder.toStdString()}, {"submission_ids", ids}};
        };
        // Folder a takes one record, b asks for an id that no record has, and c mixes a text id
        // with a number.
        const Json folders = Json::array({entry(a, {12}), entry(b, {99}), entry(c, {"13", 14})});

        // No records gives no count at all, which differs from the 0 below for records without
        // folders.
        QCOMPARE(exporter.generateCsv(nullptr, Json::array(), folders, kDb, kDefault), std::nullopt);
        QVERIFY(!QFile::exists(QDir(a).filePath("export.csv")));

        QCOMPARE(exporter.generateCsv(nullptr, records(), Json::array(), kDb, kDefault),
                 std::optional<int>(0));

        QFile::remove(QDir(c).filePath("export.xlsx"));
        // An older file of the same name is planted in c to show that it gets replaced.
        QFile old(QDir(c).filePath("export.xlsx"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Two of three: b matches no record, so it gets no file and is not counted.
        QCOMPARE(exporter.generateExcel(nullptr, records(), folders, kDb, kDefault), std::optional<int>(2));
        QVERIFY(!QFile::exists(QDir(b).filePath("export.xlsx")));
        // An XLSX file is a ZIP archive, which starts with "PK"; the planted text "old" does not.
        QVERIFY(readAll(QDir(c).filePath("export.xlsx")).startsWith("PK"));
        exporter.generateCsv(nullptr, records(), folders, kDb, kDefault);
        QVERIFY(readAll(QDir(c).filePath("export.csv")).contains("Sans ID"));

        // The first folder gone: nothing written after it, no count.
        QVERIFY(QDir(a).removeRecursively());
        // The CSV run above has already written this file. It must go first, or the last check
        // could not tell whether the failing run reached c.
        QFile::remove(QDir(c).filePath("export.csv"));
        // a is the first entry, so the run stops there, before c gets its turn.
        QVERIFY_EXCEPTION_THROWN(exporter.generateCsv(nullptr, records(), folders, kDb, kDefault),
                                 std::runtime_error);
        QVERIFY(!QFile::exists(QDir(c).filePath("export.csv")));
    }

    // Header, headings, rows in data order, footer; page breaks at 26 rows on
    // the first page and 27 on the next ones.
    void pdfReport()
    {
        QTemporaryDir dir;
        const Json event = Json{{"event", "EVT2025"}, {"country", "Burkina Faso"}};
        Json data = people(3);
        // The middle record has a text ID and no phone, and still has to be printed in its place.
        data[1]["ID"] = "2";
        data[1].erase("phone");
        std::vector<Json> rows = {data[0], data[1], data[2]};
        const QString path = dir.filePath("export.pdf");
        FileExporter::writePdf(event, rows, path);
        // The option -layout keeps the arrangement of the page, and "-" sends the text to standard
        // output, where run() picks it up.
        const QString text = run("pdftotext", {"-layout", path, "-"});
        for (const char *want : {"Burkina Faso", "EVT2025", "Référence", "Prénom", "Téléphone", "Page 1/1"})
            QVERIFY2(text.contains(QString::fromUtf8(want)), want);
        QVERIFY(text.indexOf("REF-1") < text.indexOf("REF-2") &&
                text.indexOf("REF-2") < text.indexOf("REF-3"));
        QVERIFY(text.contains("22670001"));

        const QString png = dir.filePath("page");
        run("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", path, png});
        // pdftoppm may pad the page number with zeros, so both spellings of the file name are
        // accepted.
        QVERIFY(QFile::exists(png + "-1.png") || QFile::exists(png + "-01.png"));
        // The picture is kept for looking at; the test does not depend on whether the copy
        // succeeds.
        QFile::copy(QFile::exists(png + "-1.png") ? png + "-1.png" : png + "-01.png",
                    QCoreApplication::applicationDirPath() + "/../screenshots/submissions_pdf.png");

        // These counts sit on both sides of each page break: 26 rows fill page one and the 27th
        // opens page two, which is full at 26 + 27 = 53, so the 54th opens page three.
        for (const auto &[count, pages] : {std::pair<int, int>{26, 1}, {27, 2}, {53, 2}, {54, 3}}) {
            const Json many = people(count);
            FileExporter::writePdf(Json(), std::vector<Json>(many.begin(), many.end()), path);
            QCOMPARE(run("qpdf", {"--show-npages", path}).trimmed().toInt(), pages);
        }
        // Each round writes to the same path, so the file now is the one with 54 rows, hence three
        // pages.
        QVERIFY(run("pdftotext", {path, "-"}).contains("Page 3/3"));
        QVERIFY(run("pdftotext", {path, "-"}).contains(QStringLiteral("Événement")));
    }

    // Characters the list font lacks come, glyph by glyph, from installed
    // fonts that have them: in the text layer, in the fonts of the file, and
    // colour emoji as pictures.
    void pdfGlyphsTheListFontLacks()
    {
        QTemporaryDir dir;
        // One name per script or symbol group, some mixed within a name, so that the font has to
        // change in the middle of a cell.
        const QStringList names{QStringLiteral("★ Étoile ✓"),    QStringLiteral("محمد علي"),
                                QStringLiteral("देवी"),           QStringLiteral("አበበ በቀለ"),
                                QStringLiteral("Արամ ⵜⴰⵎⴰⵣⵉⵖⵜ"), QStringLiteral("สมชาย"),
                                QStringLiteral("Zoé 😀 fin"),     QStringLiteral("李明 さくら 김민준")};
        Json data = people(names.size());
        std::vector<Json> rows;
        for (int i = 0; i < names.size(); ++i) {
            data[i]["nom"] = names[i].toStdString();
            rows.push_back(data[i]);
        }
        const QString path = dir.filePath("export.pdf");
        // The star in the event code checks the page header in the same way as the table cells.
        FileExporter::writePdf(Json{{"event", "EVT ★"}}, rows, path);
        // The option -raw keeps the order in which the text was drawn, so a name put together from
        // several fonts is still found as one string.
        const QString text = run("pdftotext", {"-raw", path, "-"});
        for (const QString &want :
             {QStringLiteral("EVT ★"), QStringLiteral("★ Étoile ✓"), QStringLiteral("देवी"),
              QStringLiteral("አበበ በቀለ"), QStringLiteral("Արամ ⵜⴰⵎⴰⵣⵉⵖⵜ"), QStringLiteral("Zoé"),
              QStringLiteral("😀"), QStringLiteral("李明 さくら 김민준")})
            QVERIFY2(text.contains(want), qPrintable(want + QStringLiteral(" not in:\n") + text));
        // Right-to-left and shaped scripts: every letter is there (Arabic as
        // its contextual forms).
        const QString letters = text.normalized(QString::NormalizationForm_KC);
        for (const QChar c : QStringLiteral("محمدعلي") + QStringLiteral("สมชาย"))
            QVERIFY2(letters.contains(c), qPrintable(QString(c) + QStringLiteral(" not in:\n") + text));
        // The replacement character would mean that some glyph has no usable character behind it.
        QVERIFY(!text.contains(QChar(0xFFFD)));

        const QString fonts = run("pdffonts", {path});
        // One family for each script used above, next to the list font; the machine running the
        // test must have them installed.
        for (const char *family : {"Liberation", "DejaVuSans", "NotoSansArabic", "NotoSansDevanagari",
                                   "NotoSansEthiopic", "NotoSansThai", "NotoSansCJK"})
            QVERIFY2(fonts.contains(QLatin1String(family)), qPrintable(fonts));
        // The emoji, from the colour font, is a picture.
        QVERIFY2(!fonts.contains(QLatin1String("Emoji")), qPrintable(fonts));
        const QString images = run("pdfimages", {"-list", path});
        // Matches a line of the listing that begins with page 1, an image number and the type
        // "image". The multiline option lets the anchor match at every line start, so count()
        // gives the pictures on that page: one, for the single emoji.
        const QRegularExpression picture(QStringLiteral("^\\s*1\\s+\\d+\\s+image\\s"),
                                         QRegularExpression::MultilineOption);
        QVERIFY2(images.count(picture) == 1, qPrintable(images));

        const QString png = dir.filePath("page");
        run("pdftoppm", {"-png", "-r", "100", "-f", "1", "-l", "1", path, png});
        QFile::copy(QFile::exists(png + "-1.png") ? png + "-1.png" : png + "-01.png",
                    QCoreApplication::applicationDirPath() + "/../screenshots/submissions_pdf_scripts.png");
    }

    // A row taller than a page is cut to what one page holds.
    void pdfTallRow()
    {
        QTemporaryDir dir;
        Json data = people(2);
        QString words;
        // 400 words in one cell wrap over more lines than a page can hold.
        for (int i = 0; i < 400; ++i)
            words += QStringLiteral("mot%1 ").arg(i);
        data[0]["email"] = words.toStdString();
        const QString path = dir.filePath("export.pdf");
        FileExporter::writePdf(Json(), {data[0], data[1]}, path);
        // The cut row fills a fresh page, from y 30 to 192: the headings
        // alone on page 1, the next row on page 3.
        QCOMPARE(run("qpdf", {"--show-npages", path}).trimmed().toInt(), 3);
        const QString page2 = run("pdftotext", {"-f", "2", "-l", "2", path, "-"});
        // The ellipsis character marks where the text was cut.
        QVERIFY(page2.contains("REF-1") && page2.contains(QChar(0x2026)));
        QVERIFY(!page2.contains("REF-2"));
        QVERIFY(run("pdftotext", {"-f", "3", "-l", "3", path, "-"}).contains("REF-2"));
    }

    // The logo only from a plain file name of the working folder.
    void pdfLogo_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<int>("images");
        QTest::newRow("plain name") << "logo.png" << 1;
        QTest::newRow("absent name") << "none.png" << 0;
        QTest::newRow("unreadable") << "broken.png" << 0;
        // This file exists and is a valid picture, so only the folder in its name keeps it out.
        QTest::newRow("path") << "sub/logo.png" << 0;
    }
    void pdfLogo()
    {
        QFETCH(QString, logo);
        QFETCH(int, images);
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // The logo is looked up in the working folder, so the test moves into its temporary
        // folder.
        QDir::setCurrent(dir.path());
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save("logo.png"));
        QDir().mkdir("sub");
        QVERIFY(img.save("sub/logo.png"));
        QFile broken("broken.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a png");
        broken.close();
        const Json data = people(1);
        FileExporter::writePdf(Json{{"eventlogo", logo.toStdString()}, {"event", "E"}}, {data[0]},
                               "export.pdf");
        const QStringList lines = run("pdfimages", {"-list", "export.pdf"}).split('\n', Qt::SkipEmptyParts);
        // The old folder is restored before the comparison, because a failing QCOMPARE leaves the
        // function at once and later tests would run in a folder that no longer exists.
        QDir::setCurrent(before);
        // The listing starts with two heading lines: three lines mean one picture, two mean none.
        QCOMPARE(lines.size() - 2, images);
    }

    void pdfFolders()
    {
        QTemporaryDir dir;
        Json folders = Json::array();
        for (const char *name : {"a", "b", "c"}) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            // Folder b asks for id 99, which neither of the two people has.
            folders.push_back(Json{{"folder", dir.filePath(name).toStdString()},
                                   {"submission_ids", std::string(name) == "b" ? Json{99} : Json{1}}});
        }
        // a and c get a file and b none, so the count is 2, by the same rule as for the other two
        // kinds.
        QCOMPARE(FileExporter().generatePdf(nullptr, people(2), folders), std::optional<int>(2));
        QVERIFY(QFile::exists(dir.filePath("a/export.pdf")) && QFile::exists(dir.filePath("c/export.pdf")));
        QVERIFY(!QFile::exists(dir.filePath("b/export.pdf")));
        QCOMPARE(FileExporter().generatePdf(nullptr, Json::array(), folders), std::nullopt);
    }

    // The XLSX cell limit cuts a long text instead of refusing the workbook.
    void longTextCut()
    {
        QTemporaryDir dir;
        // 40000 characters exceed the 32767 that a cell may hold.
        Json data = Json::array({Json{{"ID", 1}, {"resume_s", std::string(40000, 'x')}}});
        FileExporter().generateExcel(
            nullptr, data, Json::array({Json{{"folder", dir.path().toStdString()}, {"submission_ids", {1}}}}),
            Json::object(), Json::object());
        const nlohmann::json x = ::xlsxCells(dir.filePath("export.xlsx"));
        QVERIFY(x.is_object());
        const std::string dump = x.dump();
        // Together the two searches fix the length: a run of 32767 is present and one of 32768 is
        // not, so the text is cut exactly at the limit.
        QVERIFY(dump.find(std::string(32767, 'x')) != std::string::npos);
        QVERIFY(dump.find(std::string(32768, 'x')) == std::string::npos);

        // A text within the limit is written whole, however many line breaks
        // its escaped form adds.
        std::string lines;
        // 10000 times three characters make 30000, below the limit. The limit must therefore be
        // measured on the text itself and not on its longer escaped form.
        for (int i = 0; i < 10000; ++i)
            lines += "ab\r";
        data[0]["resume_s"] = lines;
        FileExporter().generateExcel(
            nullptr, data, Json::array({Json{{"folder", dir.path().toStdString()}, {"submission_ids", {1}}}}),
            Json::object(), Json::object());
        // Reading back with XlsxReader undoes the escaping, so the result can be compared with the
        // original text.
        XlsxReader reader;
        RecordTable back;
        QString error;
        QVERIFY2(reader.open(dir.filePath("export.xlsx"), &error) &&
                     reader.readSheet("Sheet1", &back, &error),
                 qPrintable(error));
        // The column is found by its printed heading, which stands for the field resume_s.
        QVERIFY(back.text(0, "Resumé Soumission") == lines);
    }

    // Credential fields, in any case, are in no list of any kind.
    void credentialFieldsInNoList()
    {
        QTemporaryDir dir;
        // The names vary in case and in what precedes "token", and each value contains "secret",
        // so one search covers them all.
        const Json data = Json::array({Json{{"ID", 1},
                                            {"nom", "Kaboré"},
                                            {"PASSWORD", "secret-1"},
                                            {"usertoken", "secret-2"},
                                            {"AppToken", "secret-3"},
                                            {"Token", "secret-4"},
                                            {"password", "secret-5"}}});
        const Json folders =
            Json::array({Json{{"folder", dir.path().toStdString()}, {"submission_ids", Json::array({1})}}});
        FileExporter().generateCsv(nullptr, data, folders, Json::object(), Json::object());
        FileExporter().generateExcel(nullptr, data, folders, Json::object(), Json::object());
        FileExporter().generatePdf(nullptr, data, folders);
        const QByteArray csv = readAll(dir.filePath("export.csv"));
        // Only the name is left: the ID column is dropped as well as the five credential fields.
        QCOMPARE(csv, QByteArray("\xEF\xBB\xBFNom\r\nKaboré\r\n"));
        const std::string xlsx = ::xlsxCells(dir.filePath("export.xlsx")).dump();
        // Finding the name first proves that there is content, so the searches below do not pass
        // on an empty dump. Only its ASCII part is used, so the form of the accented letter does
        // not matter.
        QVERIFY(xlsx.find("Kabor") != std::string::npos);
        const QString pdf = run("pdftotext", {dir.filePath("export.pdf"), "-"});
        QVERIFY(pdf.contains(QStringLiteral("Kaboré")));
        for (const QString &text : {QString::fromUtf8(csv), QString::fromStdString(xlsx), pdf}) {
            QVERIFY2(!text.contains(QStringLiteral("secret"), Qt::CaseInsensitive), qPrintable(text));
            // Together with the search for "password", this covers the column headings, which
            // could name a field even if its values were left out.
            QVERIFY2(!text.contains(QStringLiteral("token"), Qt::CaseInsensitive), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(text));
        }
    }
};

// Unlike a core application, this one starts the GUI side of Qt, which fonts and PDF painting
// need.
QTEST_MAIN(tst_manifestation_lists)
#include "tst_manifestation_lists.moc"
