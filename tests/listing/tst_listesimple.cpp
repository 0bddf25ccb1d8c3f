// The simple PDF list: several pages, rows in order, the closing block,
// the logo from the service when it has one, file names never reused.
#include "common/ListScreenFixture.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/listing/ExportBox.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using nlohmann::ordered_json;
using Record = RecordTable::Record;

namespace
{

// Runs a program to its end and returns its standard output as UTF-8. A program that cannot start
// gives an empty string, and one still running after 60 seconds gives only what it had printed so
// far, so a missing tool shows up in the callers' checks on the text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// qpdf prints the bare number and a newline, hence trimmed(). toInt() turns anything else into 0,
// so an unreadable PDF counts as no pages and fails the checks that use this.
int pageCount(const QString &pdf)
{
    return run("qpdf", {"--show-npages", pdf}).trimmed().toInt();
}

int imageCount(const QString &pdf)
{
    // pdfimages -list: one line per image, its transparency mask apart.
    int n = 0;
    for (const QString &line : run("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.simplified().split(' ');
        // The third column of the list is the type. The heading has "type" there, the dashed line
        // is a single field, and a transparency mask is "smask", so none of them count: a logo
        // with transparency still gives 1. The size test keeps f[2] within the list on short
        // lines.
        n += f.size() > 2 && f[2] == QLatin1String("image");
    }
    return n;
}

} // namespace

class TestListeSimple : public QObject
{
    Q_OBJECT

    QTemporaryDir data, home;
    // Members are built in the order they are declared, so data must stay above standin, whose
    // options take its path. They go in the reverse order: the process ends before its folder is
    // removed.
    StandinProcess standin{StandinProcess::Options{data.path(), {}, {}, false}};

    // Gives the window an event, a user and `rows` records. It replaces these fields whole, so a
    // second call on the same window brings back whatever a test has dropped or erased.
    void prepare(TestListWindow &w, int rows)
    {
        w.settings.apipath = {{"eventitem", standin.url("/ressources/eventitem/").toStdString()}};
        // The exports swap the last three folders of this path for the event code, the box name
        // and LISTE: .../ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM becomes
        // .../ZYV-File/EVT/BADGE/LISTE.
        w.settings.folder_impression = home.filePath("ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
        w.EVENTDATA = {{"event", "EVT"},
                       {"eventname", "Forum de l'Innovation"},
                       {"eventlogo", "EVT-logo.png"},
                       {"city", "Ouagadougou"},
                       {"country", "Burkina Faso"},
                       {"address", "Avenue Kwame Nkrumah"},
                       {"phone", "+226 25 30 00 00"},
                       {"email", "contact@forum.test"}};
        w.USERDATA = {{"firstname", "Awa"}, {"lastname", "Ouédraogo"}};
        std::vector<Record> records;
        for (int i = 1; i <= rows; ++i) {
            Record r{{"custid", i},           {"lastname", "NOM" + std::to_string(i)},
                     {"firstname", "Élise"},  {"email", "p" + std::to_string(i) + "@example.org"},
                     {"country", "Togo"},     {"city", "Lomé"},
                     {"custtype", "VISITEUR"}};
            // One name too long for its column, so that lists of three rows or more contain a
            // wrapped cell.
            if (i == 3)
                r["lastname"] = "Très long nom de famille qui doit passer à la ligne dans sa colonne étroite";
            records.push_back(r);
        }
        w.list.TABLEDATA = records;
        // The lists are written from this table, not from the records. A test that changes
        // TABLEDATA later has to build it again.
        w.list.TABLEDATAFRAME = listing::shownTable(records);
    }

private slots:
    void initTestCase()
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before the service starts.
        std::ofstream(QDir(data.path()).filePath("events.json").toStdString())
            << R"({"events": [{"eventid": 1, "event": "EVT", "eventname": "F", "eventlogo": "EVT-logo.png"}],
                   "eventitems": {"EVT": ["EVT-logo.png"]}})";
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }

    void multiPageListWithLogo()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        prepare(w, 60);
        const QString path = listing::showExportOutcome(w, listing::exportSimpleList(w, "BADGE"));
        // The first name has two blanks after the event code. The numbered names further down have
        // one blank and the number straight after "Simple".
        QCOMPARE(path, home.filePath("ZYV-File/EVT/BADGE/LISTE/EVT  Liste Simple.pdf"));
        QCOMPARE(prompter.last().title, QStringLiteral("ZYVSCHOOLing"));
        QCOMPARE(prompter.last().text, QStringLiteral("Félicitations ... Liste imprimée avec succes"));

        // A lower bound leaves room for changes of row height, while the single image shows that
        // the logo is not drawn again on the following pages.
        QVERIFY(pageCount(path) >= 3);
        QCOMPARE(imageCount(path), 1);
        const QString text = run("pdftotext", {"-layout", path, "-"});
        for (const char *s :
             {"Ouagadougou, Burkina Faso", "EVT", "Avenue Kwame Nkrumah", "+226 25 30 00 00",
              "contact@forum.test", "Forum de l'Innovation", "Liste", "Effectif : 60", "NUM", "NOM & PRÉNOM",
              "CONTACT", "RESIDENCE", "TYPE", "CUSTID", "Togo, Lomé", "Liste imprimé le : ", "Awa Ouédraogo"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        // Rows in order, numbered from 1; titles on the first page only.
        int at = 0;
        for (int i = 1; i <= 60; ++i) {
            // Each search starts at the previous match, so an address out of order is not found
            // and gives -1. The "@" keeps p1 from matching p10. Only the first address may stand
            // at position 0.
            const int next = text.indexOf(QStringLiteral("p%1@example.org").arg(i), at);
            QVERIFY2(next > at || (i == 1 && next >= 0), qPrintable(QString::number(i)));
            at = next;
        }
        QCOMPARE(text.count(QStringLiteral("RESIDENCE")), 1);
        QVERIFY(text.contains(QStringLiteral("passer à la ligne")));
        const QString date = QDateTime::currentDateTimeUtc().toString("dd/MM/yyyy");
        QVERIFY(text.contains(QStringLiteral("Liste imprimé le : ") + date));

        // The next ones are numbered, never over an existing file.
        QCOMPARE(listing::showExportOutcome(w, listing::exportSimpleList(w, "BADGE")),
                 home.filePath("ZYV-File/EVT/BADGE/LISTE/EVT Liste Simple1.pdf"));
        QCOMPARE(listing::showExportOutcome(w, listing::exportSimpleList(w, "BADGE")),
                 home.filePath("ZYV-File/EVT/BADGE/LISTE/EVT Liste Simple2.pdf"));
        // With 1 removed and 2 still there, the next list must take 1: the first free number, not
        // the highest plus one.
        QVERIFY(QFile::remove(home.filePath("ZYV-File/EVT/BADGE/LISTE/EVT Liste Simple1.pdf")));
        QCOMPARE(listing::showExportOutcome(w, listing::exportSimpleList(w, "BADGE")),
                 home.filePath("ZYV-File/EVT/BADGE/LISTE/EVT Liste Simple1.pdf"));
    }

    // Names in scripts and symbols the list font lacks are in the list.
    void glyphsTheListFontLacks()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        prepare(w, 2);
        w.list.TABLEDATA[1]["lastname"] = "محمد ★";
        w.list.TABLEDATA[1]["firstname"] = "देवी 😀";
        w.list.TABLEDATAFRAME = listing::shownTable(w.list.TABLEDATA);
        // Calls the writer directly, without showExportOutcome, so the outcome can be read field
        // by field and no box may appear.
        const listing::ExportOutcome out =
            HomeItem::ListeSimple(w, w.list.TABLEDATAFRAME, home.filePath("scripts"));
        const QString path = out.path;
        QVERIFY2(!path.isEmpty(), qPrintable(out.message));
        // The writer shows nothing: the screen shows its outcome.
        QVERIFY(prompter.calls.isEmpty());
        QCOMPARE(out.kind, listing::ExportOutcome::Kind::Written);
        QCOMPARE(out.title, QStringLiteral("ZYVSCHOOLing"));
        // Text extraction can return Arabic letters as presentation forms. NFKC folds them back to
        // the plain letters, for example U+FEE3 to U+0645, so they compare equal to the source
        // text.
        const QString text = run("pdftotext", {"-raw", path, "-"}).normalized(QString::NormalizationForm_KC);
        for (const QString &want : {QStringLiteral("★"), QStringLiteral("देवी"), QStringLiteral("😀")})
            QVERIFY2(text.contains(want), qPrintable(want + QStringLiteral(" not in:\n") + text));
        // Letter by letter, so the check does not depend on the order in which right-to-left text
        // is extracted.
        for (const QChar c : QStringLiteral("محمد"))
            QVERIFY2(text.contains(c), qPrintable(text));
    }

    void withoutLogoWhenNotServed()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        prepare(w, 3);
        w.EVENTDATA["eventlogo"] = "absent.png";
        // A folder given to the writer is used as it is, with no event or box folder added, and
        // its missing parents are made.
        const QString path =
            HomeItem::ListeSimple(w, w.list.TABLEDATAFRAME, home.filePath("nologo/a/b")).path;
        QVERIFY(path.endsWith("nologo/a/b/EVT  Liste Simple.pdf"));
        QCOMPARE(imageCount(path), 0);
        QCOMPARE(pageCount(path), 1);
        QVERIFY(run("pdftotext", {path, "-"}).contains("Effectif : 3"));
        // A logo that is not an image is left out too.
        standin.script(
            {{"path", "/ressources/eventitem/EVT/absent.png"}, {"status", 200}, {"body", "pas une image"}});
        // The scripted answer has status 200, so the status alone cannot tell that there is no
        // logo: the bytes have to fail as an image, and the list is still written.
        QCOMPARE(
            imageCount(HomeItem::ListeSimple(w, w.list.TABLEDATAFRAME, home.filePath("nologo/a/b")).path), 0);
    }

    void failuresWriteNothing()
    {
        ScopedRecordingPrompter prompter;
        TestListWindow w;
        prepare(w, 3);
        // Only the shown table loses the column; the records keep their e-mail addresses. The
        // writer must refuse and name the column.
        w.list.TABLEDATAFRAME.dropColumns({"email"});
        const listing::ExportOutcome out =
            HomeItem::ListeSimple(w, w.list.TABLEDATAFRAME, home.filePath("fail"));
        QCOMPARE(out.kind, listing::ExportOutcome::Kind::Failed);
        QVERIFY(out.path.isEmpty());
        QVERIFY(out.message.contains("email"));
        QVERIFY(prompter.calls.isEmpty());
        // The missing column must be noticed before the folder is made.
        QVERIFY(!QFileInfo::exists(home.filePath("fail")));

        // Puts the e-mail column back, so the only thing missing now is the user's last name,
        // which the closing block prints.
        prepare(w, 3);
        w.USERDATA.erase("lastname");
        QVERIFY(listing::showExportOutcome(w, listing::exportSimpleList(w, "BADGE")).isEmpty());
        // The one box comes from this second failure, as the first went through the writer alone.
        QCOMPARE(prompter.count("about"), 1);
        QCOMPARE(prompter.last().title, QStringLiteral("ZYV - Liste"));
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Désolé")));
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestListeSimple)
#include "tst_listesimple.moc"
