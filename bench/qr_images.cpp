// Participant QR images of a large event: 1,000 rows, from the records to the
// PNG files (texts, cipher, codes, pictures, files).
#include "bench_common.h"

#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQrImages.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/platform/CredentialStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <numeric>

// Prepares a private environment and 1,000 records, then times one call that makes the images. The
// exit status is 1 when no folder is obtained or when the call reports a failure.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir tmp;
    // Both variables point into the temporary folder, and the credential store is replaced by one
    // in memory, before the window is built and Data_ runs.
    qputenv("APPDATA", tmp.filePath("appdata").toUtf8());
    qputenv("USERPROFILE", tmp.filePath("profile").toUtf8());
    CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
    ZyvWindowBase w;
    HomeItem::Data_(w);

    const int count = 1000;
    RecordTable table;
    for (int i = 0; i < count; ++i) {
        RecordTable::Record r = RecordTable::Record::object();
        r["custid"] = std::to_string(10000 + i);
        // First names start again after 977 rows: row 977 gets "Prénom-0" like row 0. The custid
        // still tells such rows apart.
        r["firstname"] = "Prénom-" + std::to_string(i % 977);
        r["lastname"] = "NOM DE FAMILLE Éèà " + std::to_string(i * 7919 % 100003);
        r["email"] = "personne" + std::to_string(i) + "@example.org";
        table.appendRecord(std::move(r));
    }
    // Row positions, not custid values: 0 to 999 selects the whole table.
    std::vector<long long> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    const nlohmann::ordered_json event{{"event", "EV2025"}, {"ekey", "987654321987654321"}};
    QString error;
    // An empty result means failure, with the reason in error; stopping here keeps a failed setup
    // out of the timing.
    const QString folder = imaging::participantQrFolder(w, "EV2025", &error);
    if (folder.isEmpty()) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    std::printf("threads %d, before run peak %ld KiB\n", QThread::idealThreadCount(), bench::peakKiB());

    QElapsedTimer timer;
    // Started after the table and the folder are ready, so only the image run is counted.
    timer.start();
    const auto run = imaging::createParticipantQrImages(w, table, rows, event, folder);
    const qint64 ms = timer.elapsed();
    // Sizes are summed after the time is taken, so listing the folder does not weigh on the
    // result.
    qint64 bytes = 0;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
        bytes += f.size();
    std::printf("%d images %s in %lld ms (%.2f ms each), %lld bytes on disk, peak %ld KiB\n", run.count,
                run.ok ? "ok" : qPrintable(run.message), static_cast<long long>(ms), double(ms) / count,
                static_cast<long long>(bytes), bench::peakKiB());
    return run.ok ? 0 : 1;
}
