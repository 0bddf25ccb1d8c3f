#include "modules/records/RecordTable.h"
#include "modules/records/XlsxReader.h"
#include "modules/records/XlsxWriter.h"

#include <QtTest>

using Json = RecordTable::Record;

namespace
{

const QString kScripts = QStringLiteral(ZYV_SOURCE_DIR "/tests/records/");

// Runs one of the Python helpers beside this file; returns its standard output.
QByteArray runPython(const QString &script, const QString &arg)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {kScripts + script, arg});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "python3" << script << "failed:" << p.readAllStandardError();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

// Cells of one sheet by reference, as an independent reader sees them.
struct Inspected {
    std::vector<std::string> sheets;
    std::map<std::string, Json> cells;
    Json shared;
    bool anyFormula = false;

    std::string text(const std::string &ref) const
    {
        const Json &c = cells.at(ref);
        if (c["t"] == "s")
            return shared.at(std::stoul(c["v"].get<std::string>()));
        return c["is"].get<std::string>();
    }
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
    if (bytes.isEmpty())
        return out;
    const Json doc = Json::parse(bytes.toStdString());
    out.sheets = doc["sheets"].get<std::vector<std::string>>();
    out.shared = doc["shared"];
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
    std::unique_ptr<QTemporaryDir> m_staging; // the writer's temporary files

    QString outDir() const { return m_base; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(), "python3 is needed");
        m_base = QDir::tempPath();
        m_staging.reset(new QTemporaryDir(m_base + QStringLiteral("/zyv-staging-XXXXXX")));
        QVERIFY(m_staging->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_staging->path()));
    }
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
        QVERIFY(!x.anyFormula);
        const std::vector<std::string> header{"custid", "name", "formula", "score", "ok", "note"};
        for (std::size_t c = 0; c < header.size(); ++c) {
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
        QCOMPARE(x.cells.at("A2")["v"].get<std::string>(), std::string("12"));
        QCOMPARE(x.cells.at("D2")["v"].get<std::string>(), std::string("2.5"));
        QCOMPARE(x.cells.at("D3")["v"].get<std::string>(), std::string("-4"));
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
        options.sheetName = "Données & co";
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        QVERIFY(records::writeXlsx(sample(), path, options));
        QCOMPARE(inspect(path, options.sheetName).sheets, std::vector<std::string>{"Données & co"});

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
        for (int c = 0; c < 24; ++c)
            t.setCell(static_cast<std::size_t>(c % 2), "col" + std::to_string(c),
                      c % 3 ? Json(c) : Json("t" + std::to_string(c)));
        t.setCell(0, "cr", "a\rb\tc\r\nd");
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
        QCOMPARE(back.columns(), t.columns());
        const std::vector<Json> expected = withoutNulls(t);
        QCOMPARE(back.rowCount(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r)
            QCOMPARE(back.recordInColumnOrder(r).dump(), expected[r].dump());
        QVERIFY(back.cell(0, "custid")->is_number_integer());
    }

    void readsWorkbooksOfOtherPrograms()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        const QString path = dir.filePath(QStringLiteral("liste.xlsx"));
        runPython(QStringLiteral("make_xlsx.py"), path);
        QVERIFY(QFile::exists(path));

        XlsxReader reader;
        QString error;
        QVERIFY2(reader.open(path, &error), qPrintable(error));
        QCOMPARE(reader.sheetNames(), (std::vector<std::string>{"Liste", "Autre & co"}));

        RecordTable t;
        QVERIFY2(reader.readSheet("Liste", &t, &error), qPrintable(error));
        QCOMPARE(t.columns(), (std::vector<std::string>{"lastname", "firstname", "custid", "Unnamed: 3",
                                                        "lastname.1", "far"}));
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
        QVERIFY2(reader.readSheet("Autre & co", &other, &error), qPrintable(error));
        QCOMPARE(other.columns(), std::vector<std::string>{"a"});
        QCOMPARE(other.rowCount(), std::size_t(1));
        QCOMPARE(other.text(0, "a"), std::string("1"));
    }

    void readerRefusals()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        XlsxReader reader;
        QString error;
        QVERIFY(!reader.open(dir.filePath(QStringLiteral("absent.xlsx")), &error));
        QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))));

        const QString text = dir.filePath(QStringLiteral("liste.xlsx"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("custid,lastname\r\n1,Ama\r\n");
        f.close();
        error.clear();
        QVERIFY(!reader.open(text, &error));
        QVERIFY((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))));
        QVERIFY(reader.sheetNames().empty());

        const QString good = dir.filePath(QStringLiteral("good.xlsx"));
        QVERIFY(records::writeXlsx(sample(), good));
        QVERIFY(reader.open(good, &error));
        RecordTable t = sample();
        error.clear();
        QVERIFY(!reader.readSheet("Feuil9", &t, &error));
        QVERIFY(error.contains(QStringLiteral("Feuil9")));
        QCOMPARE(t.rowCount(), std::size_t(2)); // untouched
    }

    void writeFailureLeavesNothing()
    {
        QTemporaryDir dir(m_base + QStringLiteral("/zyv-xlsx-XXXXXX"));
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QString error;
        QVERIFY(!records::writeXlsx(sample(), dir.filePath(QStringLiteral("plain/liste.xlsx")), {}, &error));
        QVERIFY2((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))), qPrintable(error));
        error.clear();
        QVERIFY(!records::writeXlsx(sample(), dir.filePath(QStringLiteral("absent/liste.xlsx")), {}, &error));
        QVERIFY2((!error.isEmpty() && !error.contains(QStringLiteral("Désolé"))), qPrintable(error));

        // A text longer than a cell can hold: refused, and an older file stays as it was.
        const QString path = dir.filePath(QStringLiteral("export.xlsx"));
        QVERIFY(records::writeXlsx(sample(), path));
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
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"export.xlsx", "plain"}));
    }
};

QTEST_MAIN(tst_xlsx)
#include "tst_xlsx.moc"
