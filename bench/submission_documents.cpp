// The submissions' documents on loopback: N submissions whose 100 KB
// documents the stand-in serves. Times the download action, organising by
// type_s then discipline, and organising by id (one folder per
// submission), and prints the peak memory of the process.
//   bench_submission_documents [submissions=1000] [document bytes=102400]
#include "bench_common.h"
#include "common/RecordingPrompter.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/context/AppContext.h"
#include "modules/file_exporter/FileExporter.h"
#include "modules/manifestation/Mo_manifestation_organizer.h"
#include "modules/platform/CredentialStore.h"
#include "screens/manifestation/ManifestationWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using Json = nlohmann::ordered_json;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int bytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 102400;
    // toInt gives 0 for text that is not a number, so a mistyped count falls back to 1000 too.
    if (count <= 0)
        count = 1000;
    QTemporaryDir tmp;
    // The keys cover exactly the values given to the records below: 1 to 3 for type_s and 1 to 5
    // for discipline.
    const Json general = Json::parse(R"({"types_soumission": {"1": "Poster", "2": "Oral", "3": "Atelier"},
        "disciplines": {"1": "Santé", "2": "Agronomie", "3": "Économie", "4": "Physique", "5": "Droit"}})");
    Json data = Json::object();
    data["BENCH"] = Json{{"submissions", Json::array({Json{{"generate", count}, {"doc_size", bytes}}})},
                         {"default_options", general},
                         {"db_options", Json::object()}};
    testsupport::writeFile(tmp.filePath("data/submissions.json"), QByteArray::fromStdString(data.dump()));
    StandinProcess standin(StandinProcess::Options{tmp.filePath("data"), {}, {}, true});
    if (!standin.start()) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(standin.errorString()));
        return 1;
    }
    testsupport::UserFolders folders(tmp.filePath("home"));
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
    // In place before the window exists, so its prompts are recorded; the last one is printed
    // below as the download's report.
    ScopedRecordingPrompter prompter;

    // Numbered from 1. Record 7 becomes BENCH-S7 with type_s 1 + 7 % 3 = 2 (Oral) and discipline 1
    // + 7 % 5 = 3 (Économie).
    Json records = Json::array();
    for (int i = 1; i <= count; ++i)
        records.push_back(Json{{"ID", i},
                               {"submissionref", "BENCH-S" + std::to_string(i)},
                               {"type_s", 1 + i % 3},
                               {"discipline", 1 + i % 5},
                               {"doc_resume", "resume_" + std::to_string(i) + ".pdf"}});
    ManifestationWindow w(Json::object(), Json{{"eventid", 1}, {"event", "BENCH"}}, {}, {}, {},
                          Json::object(), &AppContext::instance());
    // Records and options are put into the window directly, so the download works on the same list
    // that the organiser gets later.
    w.currentSubmissions = records;
    w.default_options = general;
    w.populateTable(records);

    QElapsedTimer timer;
    timer.start();
    w.f_downloadSubmissions();
    const double download = timer.elapsed() / 1000.0;
    std::printf("download: %d documents of %d bytes in %.2f s (%s)\n", count, bytes, download,
                qPrintable(QString(prompter.last().text).replace('\n', ", ")));

    ManifestationOrganizer organizer;
    timer.restart();
    // At most 15 type and discipline pairs occur, since 3 and 5 share no factor and the pattern
    // repeats after 15 records. The same window folder is passed for both folder arguments.
    Json r = organizer.organize(records, w.db_options, w.default_options, w.LOCALE_FOLDER_RESUMES,
                                w.LOCALE_FOLDER_RESUMES, {"type_s", "discipline"});
    std::printf("organise by type_s, discipline: %.2f s (%s, %zu folders)\n", timer.elapsed() / 1000.0,
                r["message"].get<std::string>().c_str(), r["body"]["folders"].size());
    // Writes the three list formats for the folders named in the result's body and times each on
    // its own by restarting the timer. The csv time is read in the printf itself, right after the
    // last call.
    auto lists = [&](const Json &result, const char *what) {
        FileExporter exporter; // files only: no box
        QElapsedTimer t;
        t.start();
        exporter.generatePdf(nullptr, records, result["body"]["folders"]);
        const double pdf = t.elapsed() / 1000.0;
        t.restart();
        exporter.generateExcel(nullptr, records, result["body"]["folders"], w.db_options, w.default_options);
        const double xlsx = t.elapsed() / 1000.0;
        t.restart();
        exporter.generateCsv(nullptr, records, result["body"]["folders"], w.db_options, w.default_options);
        std::printf("  lists of %s: pdf %.2f s, xlsx %.2f s, csv %.2f s\n", what, pdf, xlsx,
                    t.elapsed() / 1000.0);
    };
    // Called before r is assigned again, because the folders to fill come from r.
    lists(r, "two levels");
    timer.restart();
    // Grouping by id makes far more folders than the 15 pairs at most above, so the lists that
    // follow show the cost per folder more than per record.
    r = organizer.organize(records, w.db_options, w.default_options, w.LOCALE_FOLDER_RESUMES,
                           w.LOCALE_FOLDER_RESUMES, {"id"});
    std::printf("organise by id: %.2f s (%s, %zu folders)\n", timer.elapsed() / 1000.0,
                r["message"].get<std::string>().c_str(), r["body"]["folders"].size());
    lists(r, "one folder per submission");
    // Both figures describe this process only; RUSAGE_SELF leaves out child processes.
    std::printf("peak memory: %.1f MB, cpu %.2f s\n", bench::peakKiB() / 1024.0, bench::cpuSeconds());
    return 0;
}
