// An attestation run of many persons, nine in ten with a numeric participant
// id (their pages posted to the stand-in on loopback), three signatories,
// the template and images served by the stand-in, clean-up on. Prints the
// run's wall time, its CPU time, the peak memory of the process and where
// the time went.
//   bench_attestation_run [persons=200] [--threads N] [--floor]
// The floor: the template itself taken as every page, with no drawing: its
// unit files written, its PNG copies made and sent, the files merged, on as
// many threads.
#include "bench_common.h"
#include "common/StandinProcess.h"
#include "common/testsupport.h"
#include "modules/ItemAttestation/AttestationFiles.h"
#include "modules/ItemAttestation/AttestationRun.h"
#include "modules/ItemAttestation/PageLayout.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/PngEncode.h"
#include "modules/net/HttpClient.h"
#include "modules/platform/CredentialStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <cstdio>

using namespace attestation;

namespace
{

// The same files, copies, uploads and merge as the run, the template as
// every page.
int floorRun(RunInputs &in, int persons)
{
    // A peak never goes down, so this is the highest use up to here, printed beside the final peak
    // to show what the run added.
    const long before = bench::peakKiB() / 1024;
    const double cpu0 = bench::cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // section(0, -2) drops the last part of the QR image's address: ".../ATT/ATT-eventqrcode.png"
    // becomes ".../ATT", and the template's name is put after it. The download lies inside the
    // timed part, as it does in the full run.
    const net::HttpResult tpl = net::HttpClient::get(
        in.qrcodeDefautPath.address.section('/', 0, -2) + "/ATT-Certificat-Participation.png", {}, {});
    QImage page;
    imaging::decodeImage(tpl.body, &page);
    // Scaled and converted once, before the tasks start. Each task then holds a QImage that shares
    // these pixels and only reads them, so no page is copied per person.
    page = imaging::resized(page, kPageWidth, kPageHeight).convertToFormat(QImage::Format_ARGB32);
    const QString folder = attestationFolder(in.folder_impression, "ATT");
    QDir().mkpath(folder);
    // A pool of its own, so that the thread count asked for is not shared with other users of the
    // global pool. Zero or less means one thread per core.
    QThreadPool pool;
    pool.setMaxThreadCount(in.drawThreads > 0 ? in.drawThreads : QThread::idealThreadCount());
    std::vector<QFuture<QByteArray>> pngs;
    QStringList units;
    for (int i = 0; i < persons; ++i) {
        units << QDir(folder).filePath(QStringLiteral("attest-%1.pdf").arg(i));
        const QString path = units.last();
        // Decided here by the same index as the name and the file. value() gives an empty string
        // past the end of the list, so a missing id counts as no id.
        const bool sent = in.attestationCustid.value(i).size() > 0;
        // The task writes the unit file in every case and encodes a PNG only for a page that will
        // be sent. An empty byte array tells the loop below that there is nothing to upload.
        pngs.push_back(QtConcurrent::run(&pool, [page, path, sent] {
            saveUnitFile(page, path);
            return sent ? imaging::encodePng(page, 6, 300) : QByteArray();
        }));
    }
    qint64 uploadMs = 0;
    int uploads = 0;
    for (int i = 0; i < persons; ++i) {
        // result() waits for this page while the pool works on later ones, so the uploads go out
        // in person order. It must stay before the skip: it is also what makes sure that every
        // unit file has been written, sent or not, before the merge starts.
        const QByteArray png = pngs[size_t(i)].result();
        if (png.isEmpty())
            continue;
        // Started after the wait for the page, so uploadMs holds the time spent in posting and not
        // the time spent waiting for the encoder.
        QElapsedTimer t;
        t.start();
        PageUpload up;
        up.api = in.api;
        up.appname = in.appname;
        up.custid = in.attestationCustid.value(i);
        // The event and user numbers repeat those that main() puts in events.json and users.json;
        // change them together.
        up.event = QStringLiteral("ATT");
        up.eventid = QStringLiteral("57");
        up.userid = QStringLiteral("4");
        up.texte = QStringLiteral("{}");
        up.png = png;
        uploadPage(up);
        uploadMs += t.elapsed();
        ++uploads;
    }
    QElapsedTimer t;
    t.start();
    // The unit files are handed over in person order, and the merge's outcome alone decides the
    // exit code.
    const MergeResult merged = mergeUnitFiles(units, folder, in.attestationType, "20260303", true);
    std::printf("floor of %d persons: the template as every page, %d pages sent, %d threads (%s)\n", persons,
                uploads, pool.maxThreadCount(), merged.ok ? "ok" : qPrintable(merged.failure));
    std::printf("  wall time  : %.2f s\n", wall.elapsed() / 1000.0);
    std::printf("  CPU time   : %.2f s\n", bench::cpuSeconds() - cpu0);
    std::printf("  peak memory: %ld MiB (%ld MiB before)\n", bench::peakKiB() / 1024, before);
    std::printf("  on the run thread: uploads %lld ms in all, merge %lld ms\n", uploadMs, t.elapsed());
    return merged.ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int persons = 200, threads = 0;
    bool floor = false;
    // A positive number sets the persons, and the last one given wins. "--threads" as the last
    // argument has no value to take, falls through to toInt(), gives 0 and is ignored, as is any
    // unknown word.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--floor")
            floor = true;
        else if (arg == "--threads" && i + 1 < argc)
            threads = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (arg.toInt() > 0)
            persons = arg.toInt();
    }
    QTemporaryDir tmp;
    testsupport::writeFile(tmp.filePath("data/users.json"),
                           R"([{"id": 4, "userid": 4, "username": "admin", "userrole": "ADMIN",)"
                           R"( "password": "pw", "usertoken": "tok-admin"}])");
    testsupport::writeFile(tmp.filePath("data/events.json"),
                           R"([{"eventid": 57, "event": "ATT", "eventname": "Atelier"}])");
    StandinProcess standin(StandinProcess::Options{tmp.filePath("data"), {}, {}, true});
    if (!standin.start()) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(standin.errorString()));
        return 1;
    }
    // An in-memory store that holds the token of the user written above. It has to be set before
    // the first request that needs the token.
    auto store = std::make_shared<MemoryCredentialStore>();
    store->set("ZYV", "usertoken", "tok-admin");
    CredentialStore::setInstance(store);

    // Ends with a slash, because the image names are appended to it directly.
    const QString items = standin.url("/ressources/eventitem/ATT/");
    RunInputs in;
    // The signatories are numbered from 1 in the keys ("titre1", "nom1", "profil1", "cachet1"),
    // while the C arrays start at 0, hence k - 1. "num" must agree with the number of key groups.
    Json sig{{"num", 3}};
    const char *titles[] = {"Le Président", "La Secrétaire", "Le Rapporteur"};
    const char *names[] = {"Jean DUPONT", "Awa DIOP", "Moussa SALL"};
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        sig["titre" + n] = titles[k - 1];
        sig["nom" + n] = names[k - 1];
        sig["profil" + n] = Json::array({"Université de Dakar", "Faculté de médecine"});
        sig["cachet" + n] = true;
    }
    // Each setting is itself JSON text inside the outer object, which is why every inner value is
    // dumped and not nested. decodeDialogInputs() below receives it in this form.
    in.CertificatSettingsRead =
        Json{{"texte_item",
              Json{{"texte0", "Attestation de participation"},
                   {"texte1", "a participé à l'atelier régional sur la santé publique et la prévention "
                              "des maladies tropicales"},
                   {"texte2", "organisé à Dakar du 1er au 3 mars 2026"},
                   {"texte3", "Dakar, le 3 mars 2026"}}
                  .dump()},
             {"texte_nlines", Json{{"identity_nlines", 2}, {"titre_nlines", 2}, {"texte1_nlines", 3}}.dump()},
             {"signataires", sig.dump()},
             {"template_item",
              Json{{"y_up", 500}, {"y_down", 1470}, {"border_size", 150}, {"qrcode_y", 60}, {"zyvlogo_y", 0}}
                  .dump()}};
    // The lists are parallel: entry i of each belongs to the same person, so every pass appends
    // one entry to each, even an empty one. The ids at i = 9, 19, 29 and so on are empty; with 200
    // persons, 180 have an id and 20 have none.
    for (int i = 0; i < persons; ++i) {
        in.attestationNom << QStringLiteral("NDIAYE Fatou Binetou %1").arg(i + 1);
        in.attestationCustid << (i % 10 == 9 ? QString() : QString::number(1000 + i));
        in.attestationTexte << QStringLiteral("Participant");
        in.attestationTexte2 << QStringLiteral("Sénégal, Ministère de la Santé");
    }
    in.isAttestationTexte = in.isAttestationTexte2 = in.isAttestationCustid = true;
    in.qrcodeDefautPath = {tmp.filePath("res/qr.png"), items + "ATT-eventqrcode.png"};
    for (int k = 1; k <= 3; ++k) {
        const QString name = QStringLiteral("ATT-esigne-Participation%1.png").arg(k);
        in.eSignePath[size_t(k - 1)] = {tmp.filePath("res/" + name), items + name};
    }
    in.EVENTDATA = Json{{"event", "ATT"}, {"eventid", 57}};
    in.USERDATA = Json{{"id", 4}};
    in.folder_impression = tmp.filePath("profile/ZYV-File/ZYVEVENT/ZYVIMPRESSION/ZYVITEM");
    in.api = standin.url("/php-rest-api/api/");
    in.appname = QStringLiteral("ZYV");
    in.attestationType = QStringLiteral("Participation");
    in.drawThreads = threads;
    // The three signatories, the settings' texts, clean-up on.
    DialogInputs asked;
    QString error;
    // Settings that cannot be decoded end the program here, before anything is timed. The texts it
    // yields become the descriptions of the choice below.
    if (!decodeDialogInputs(in.CertificatSettingsRead, &asked, &error)) {
        std::fprintf(stderr, "settings: %s\n", qPrintable(error));
        return 1;
    }
    // Numbers as in the settings' keys, starting from 1.
    in.choice.chosen = {1, 2, 3};
    in.choice.descriptions = asked.texts;
    in.choice.parametres.insert(QStringLiteral("nettoyer_attestations_unitaires"), true);

    // Branches only now because the floor uses the same ids, folder, addresses and thread count as
    // the full run, which keeps the two comparable.
    if (floor)
        return floorRun(in, persons);

    const long before = bench::peakKiB() / 1024;
    const double cpu0 = bench::cpuSeconds();
    // The clock starts before the template is fetched, as in the floor, so both wall times include
    // that download.
    QElapsedTimer wall;
    wall.start();
    // The template comes from the stand-in, as the print action loads it.
    const net::HttpResult tpl = net::HttpClient::get(items + "ATT-Certificat-Participation.png", {}, {});
    imaging::decodeImage(tpl.body, &in.certificatTemplateImageObj);
    const RunOutcome r = f_attestation_manager(in);
    const double seconds = wall.elapsed() / 1000.0;
    const double cpu = bench::cpuSeconds() - cpu0;

    qint64 mergedBytes = 0;
    for (const QString &f : r.mergedFiles)
        mergedBytes += QFileInfo(f).size();
    const RunStats &s = r.stats;
    std::printf("%d persons, %d pages sent, three signatories, clean-up on, %d cores (%s threads)\n", persons,
                s.uploads, QThread::idealThreadCount(),
                threads > 0 ? qPrintable(QString::number(threads)) : "default");
    std::printf("  result     : %s\n", r.ok ? "ok" : qPrintable(r.message));
    std::printf("  wall time  : %.2f s\n", seconds);
    // CPU time over wall time: 12 s of CPU in 3 s of wall time means 4.0 cores busy.
    std::printf("  CPU time   : %.2f s (%.1f cores busy on average)\n", cpu, cpu / seconds);
    std::printf("  peak memory: %ld MiB (%ld MiB before the run)\n", bench::peakKiB() / 1024, before);
    std::printf("  files      : %d unit files (removed: %s), %d merged files, %.1f MiB\n",
                int(r.unitFiles.size()), r.unitFilesRemoved ? "yes" : "no", int(r.mergedFiles.size()),
                mergedBytes / 1048576.0);
    // These sums grow on several threads at once, so they can exceed the wall time. Drawing and
    // PDF are divided by the pages, PNG by the uploads: 18000 ms of drawing over 200 pages is 90
    // ms each. qMax() avoids a division by zero when a run made no page or sent none.
    std::printf("  per page, summed over the threads: drawing %.0f ms, PDF %.0f ms, PNG %.0f ms (%d PNGs)\n",
                double(s.drawMs) / qMax(1, s.pages), double(s.pdfMs) / qMax(1, s.pages),
                double(s.pngMs) / qMax(1, s.uploads), s.uploads);
    std::printf("  on the run thread: uploads %lld ms in all (%.1f ms each), merge %lld ms, run %lld ms\n",
                s.uploadMs, double(s.uploadMs) / qMax(1, s.uploads), s.mergeMs, s.totalMs);
    // A failed run still prints its figures; the exit code tells a script about it.
    return r.ok ? 0 : 1;
}
