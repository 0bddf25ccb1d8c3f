// The "Export" box the submissions window shows after each list export: the
// count and the kind's text, nothing without a window or without records,
// and the count of a real run behind it.
#include "common/RecordingPrompter.h"
#include "modules/file_exporter/gui/ExportBox.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using Json = nlohmann::ordered_json;
// The enum is a column type in the data table below. QTest keeps such cells by metatype, and the
// declaration has to stand at global scope, ahead of its use in addColumn.
Q_DECLARE_METATYPE(FileExporter::Kind)

class tst_manifestation_lists_box : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data()
    {
        QTest::addColumn<FileExporter::Kind>("kind");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("text");
        QTest::newRow("pdf") << FileExporter::Kind::Pdf << 2 << "2 PDF(s) généré(s) avec succès.";
        QTest::newRow("excel") << FileExporter::Kind::Excel << 3
                               << "3 fichier(s) Excel généré(s) avec succès.";
        // Zero is still a count, so the box appears with "0". Only an absent count, as in noBox(),
        // suppresses it.
        QTest::newRow("csv none") << FileExporter::Kind::Csv << 0
                                  << "0 fichier(s) CSV généré(s) avec succès.";
    }
    void texts()
    {
        QFETCH(FileExporter::Kind, kind);
        QFETCH(int, written);
        QFETCH(QString, text);
        ScopedRecordingPrompter prompter;
        QWidget window;
        showExportBox(&window, kind, written);
        // The whole list is compared, so a second box would fail the row too.
        QCOMPARE(prompter.kinds(), QStringList{"information"});
        QCOMPARE(prompter.last().title, QStringLiteral("Export"));
        QCOMPARE(prompter.last().text, text);
    }

    void noBox()
    {
        ScopedRecordingPrompter prompter;
        QWidget window;
        // Each call lacks one thing: the first has a count but no window, the second a window but
        // no count. Both report to the same recorder, so a box from either one fails the check.
        showExportBox(nullptr, FileExporter::Kind::Pdf, 2);
        showExportBox(&window, FileExporter::Kind::Csv, std::nullopt);
        QVERIFY(prompter.calls.isEmpty());
    }

    // Two folders of three hold records: the box counts the files written.
    void countOfARun()
    {
        ScopedRecordingPrompter prompter;
        QWidget window;
        QTemporaryDir dir;
        Json folders = Json::array();
        for (const char *name : {"a", "b", "c"}) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            // Folders a and c ask for submission 1, which the data holds. Folder b asks for 99,
            // which matches no record, hence 2 files from 3 folders. The braces in Json{1} build
            // the array [1], not a bare number.
            folders.push_back(Json{{"folder", dir.filePath(name).toStdString()},
                                   {"submission_ids", std::string(name) == "b" ? Json{99} : Json{1}}});
        }
        const Json data = Json::array({Json{{"ID", 1}, {"submissionref", "REF-1"}, {"nom", "Diop"}}});
        // The generator's result goes straight into the box, so the number shown comes from the
        // run itself.
        showExportBox(&window, FileExporter::Kind::Csv,
                      FileExporter().generateCsv(nullptr, data, folders, Json::object(), Json::object()));
        QCOMPARE(prompter.last().text, QStringLiteral("2 fichier(s) CSV généré(s) avec succès."));
    }
};

QTEST_MAIN(tst_manifestation_lists_box)
#include "tst_manifestation_lists_box.moc"
