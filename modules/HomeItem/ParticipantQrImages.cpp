/*
 * Makes one QR picture file per chosen row and sums up the run in one message. prepare does what
 * depends on the data, all in memory: it checks the event, builds and enciphers the texts and
 * encodes them. write then draws the pictures and puts them on disk, and is skipped when prepare
 * returned a reason; both return an empty text for success. A Job carries its row through the
 * stages, and in the parallel steps each worker touches only its own Job, so no lock is needed.
 * The output folder must exist beforehand, which participantQrFolder can see to.
 */
#include "modules/HomeItem/ParticipantQrImages.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/imaging/QrImage.h"
#include "modules/platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <filesystem>
#include <system_error>

using nlohmann::ordered_json;

namespace imaging
{

namespace
{

const int kScale = 20;
const int kQuietZone = 4;

// The position stays with the job because refused rows get none, so a job's index no longer tells
// its row. data feeds code and code feeds png; write empties the last two once they are used.
struct Job {
    long long position = 0;
    qint64 custid = 0;
    QByteArray data; // enciphered text, UTF-8
    QrImage code;
    QByteArray png;
    QString error;
};

// Written beside the target, then renamed over it in one step: a failure
// never leaves a partial picture for the upload to send. No flush to the
// disk per file (a thousand of them would take seconds): an image lost to a
// power cut is simply made again.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Made in the target's own folder, so the rename stays on one file system and can replace the
    // target in one step.
    QTemporaryFile file(QFileInfo(path).dir().filePath(QStringLiteral(".qr-XXXXXX")));
    QString why;
    // A failed open, a short write or a failed flush ends before the rename, so an earlier picture
    // at path stays as it was.
    if (!file.open()) {
        why = file.errorString();
    } else if (file.write(bytes) != bytes.size() || !file.flush()) {
        why = file.errorString();
    } else {
        file.close();
        // A temporary file is private to its owner; a picture need not be.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                            QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        std::error_code ec;
        std::filesystem::rename(platform::fsPath(file.fileName()), platform::fsPath(path), ec);
        if (!ec) {
            // Auto-removal stays on until the rename has succeeded, so each failing path deletes
            // the temporary file when it goes out of scope.
            file.setAutoRemove(false);
            return true;
        }
        why = QString::fromLocal8Bit(ec.message().c_str());
    }
    *error =
        QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(QDir::toNativeSeparators(path), why);
    return false;
}

QString participant(const Job &job)
{
    return QStringLiteral("ligne %1 (participant %2) : ").arg(job.position + 1).arg(job.custid);
}

// Everything up to the files: texts, cipher, codes. An empty result means
// success; otherwise the reason, and nothing has been written.
QString nameOf(const ordered_json &record)
{
    const auto part = [&record](const char *key) {
        const auto it = record.find(key);
        return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                     : QString();
    };
    return part("firstname") + QLatin1Char(' ') + part("lastname");
}

// A character as the report shows it; invisible ones by their code.
QString shownCharacter(uint c)
{
    const QString code = QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper();
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || QChar::isSpace(c))
        return code;
    return QStringLiteral("« %1 »").arg(QString::fromUcs4(&c, 1));
}

QString oneLine(QString s)
{
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar(0xfffd);
    return s;
}

QString prepare(const ZyvWindowBase &w, const RecordTable &table, const std::vector<long long> &positions,
                const ordered_json &eventRecord, QString *event, std::vector<Job> *jobs,
                std::vector<ParticipantQrRun::Refused> *refused)
{
    const auto eventValue = eventRecord.is_object() ? eventRecord.find("event") : eventRecord.end();
    if (eventValue == eventRecord.end() || !eventValue->is_string())
        return QStringLiteral("le code de l'événement (event) manque");
    *event = QString::fromStdString(eventValue->get<std::string>());
    QString error;
    // The code becomes part of every file name.
    if (!EventPaths::checkEventCode(*event, &error))
        return error;

    std::vector<ParticipantQr::Entry> entries;
    try {
        // Throws at the first bad row or position, before any cipher work. Otherwise entries[i]
        // belongs to positions[i], which the loop below relies on.
        entries = ParticipantQr::entriesByTrancheList(table, positions, *event);
    } catch (const ParticipantQrError &e) {
        return e.message();
    }

    if (!eventRecord.contains("ekey"))
        return QStringLiteral("la clé de chiffrement de l'événement (ekey) manque");
    const ordered_json &key = eventRecord.at("ekey");
    int shift = 0;
    // Only the key's validity matters here; the cipher computes the shift again. The modulus is at
    // least 1 so that an empty alphabet is not reported as a bad key but by the cipher itself.
    if (!ParticipantQr::keyShift(key, std::max(1, w.settings.alpha_num.size()), &shift))
        return QStringLiteral("la clé de chiffrement de l'événement (ekey) n'est pas un nombre entier");

    jobs->reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Job job;
        job.position = positions[i];
        job.custid = entries[i].custid;
        const ParticipantQr::CipherAnswer a = ParticipantQr::_encryptCaesarCipher_(w, key, entries[i].text);
        // A non-zero refused means a character outside the alphabet, which concerns this row
        // alone. The other cipher failures come from the key or the alphabet, shared by all rows,
        // so they end the run below.
        if (!a.ok && a.refused != 0) {
            // The alphabet is shared with the service and the readers: this
            // participant is left out, the others still get their image.
            refused->push_back({job.position + 1, nameOf(table.row(std::size_t(job.position))), a.refused});
            continue;
        }
        if (!a.ok)
            return participant(job) +
                   QStringLiteral("le texte du code QR ne peut pas être chiffré (%1)").arg(a.error);
        job.data = a.text.toUtf8();
        jobs->push_back(std::move(job));
    }

    // Errors stay in their jobs until the map is done, so the reason returned is that of the first
    // failing row, whatever order the threads finished in.
    QtConcurrent::blockingMap(*jobs, [](Job &job) {
        if (!QrImage::encode(job.data, &job.code, &job.error))
            job.error.prepend(participant(job));
    });
    for (const Job &job : *jobs) {
        if (!job.error.isEmpty())
            return job.error;
    }
    return QString();
}

// Draws the pictures in parallel, a slice at a time to bound the memory, and
// writes them in row order, so a failing file leaves exactly the earlier ones.
QString write(std::vector<Job> &jobs, const QDir &folder, const QString &event, ParticipantQrRun *run)
{
    // Gives 16 pictures per thread: with 8 threads a slice is 128, so 300 jobs go as 128, 128 and
    // 44. The floor of 1 keeps the slice above 0, without which the loop would not advance.
    const std::size_t slice = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount())) * 16;
    for (std::size_t begin = 0; begin < jobs.size(); begin += slice) {
        const std::size_t end = std::min(jobs.size(), begin + slice);
        QtConcurrent::blockingMap(jobs.begin() + static_cast<std::ptrdiff_t>(begin),
                                  jobs.begin() + static_cast<std::ptrdiff_t>(end), [](Job &job) {
                                      job.png = job.code.pngBytes(kScale, kQuietZone, &job.error);
                                      job.code = QrImage();
                                  });
        for (std::size_t i = begin; i < end; ++i) {
            Job &job = jobs[i];
            // An empty picture counts as a failure; the rows before it are already on disk and
            // listed in run.
            if (job.png.isEmpty())
                return participant(job) + job.error;
            const QString path = folder.filePath(ParticipantQr::qrImageFileName(event, job.custid));
            QString error;
            if (!replaceFile(path, job.png, &error))
                return participant(job) + error;
            job.png.clear();
            run->files << path;
            ++run->count;
        }
    }
    return QString();
}

} // namespace

QString participantQrFolder(const ZyvWindowBase &w, const QString &eventCode, QString *error)
{
    const QString folder = EventPaths::impressionFolder(
        w.settings.folder_impression, eventCode, QStringLiteral("BADGE"), QStringLiteral("QRIMAGE"), error);
    if (folder.isEmpty())
        return QString();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Impossible de créer le dossier des images QR :\n%1")
                         .arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    return folder;
}

ParticipantQrRun createParticipantQrImages(const ZyvWindowBase &w, const RecordTable &table,
                                           const std::vector<long long> &positions,
                                           const ordered_json &eventRecord, const QString &outputFolder)
{
    ParticipantQrRun run;
    QString event;
    std::vector<Job> jobs;
    QString error = prepare(w, table, positions, eventRecord, &event, &jobs, &run.refused);
    if (error.isEmpty())
        error = write(jobs, QDir(outputFolder), event, &run);
    run.ok = error.isEmpty();
    if (!run.ok) {
        run.message = QStringLiteral("Error\n: ") + error;
        // After a failure count and files still tell what write finished before it stopped, while
        // refused is emptied and the message holds the reason alone.
        run.refused.clear();
    } else {
        // An empty selection also ends here with a count of 0, and so does a run whose rows were
        // all refused.
        run.message = QStringLiteral("Success\nNbre data: %1").arg(run.count);
        if (!run.refused.empty()) {
            run.message += QStringLiteral("\nImages non créées : %1 (caractère refusé par le chiffrement)")
                               .arg(run.refused.size());
            // The name comes from the record as it is, so oneLine keeps a line break in it from
            // splitting the report line.
            for (const auto &r : run.refused)
                run.message += QStringLiteral("\nligne %1, %2 : %3")
                                   .arg(r.row)
                                   .arg(oneLine(r.name), shownCharacter(r.character));
        }
    }
    return run;
}

} // namespace imaging
