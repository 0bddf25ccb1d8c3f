#include "modules/ItemAttestation/AttestationRun.h"

#include "modules/ItemAttestation/AttestationFiles.h"
#include "modules/ItemAttestation/PageLayout.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/PngEncode.h"
#include "modules/records/JsonText.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <deque>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace attestation
{

namespace
{

// The work of one page, done on a pool thread.
struct PageJob {
    Person person;
    QString path;
    bool upload = false;
    std::vector<int> key; // the cipher key indices, drawn in person order
};

struct PageDone {
    bool ok = false;
    bool written = false; // the unit file exists
    QString error;
    QString identity, typeText;
    QByteArray png;
    int bonus_pixel = 0;
    qint64 drawMs = 0, pdfMs = 0, pngMs = 0;
};

// Pages' large buffers are freed on many threads; glibc keeps such memory
// in per-thread arenas unless asked to hand it back, which is done once the
// pages are drawn (asking after every page would map it afresh each time).
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

PageDone makePage(const PageSetup &setup, RunImages &images, const PageJob &job)
{
    PageDone done;
    QElapsedTimer t;
    t.start();
    auto next = std::make_shared<size_t>(0);
    const std::vector<int> indices = job.key;
    const KeySource replay = [next, indices](int bound) {
        const int v = *next < indices.size() ? indices[*next] : 0;
        ++*next;
        return v % bound;
    };
    AttestationPage page;
    if (!drawAttestationPage(setup, job.person, images, replay, &page, &done.error))
        return done;
    done.drawMs = t.restart();
    done.identity = page.identity;
    done.typeText = page.typeText;
    done.bonus_pixel = page.bonus_pixel;
    QString error;
    if (!saveUnitFile(page.image, job.path, &error)) {
        done.error = QStringLiteral("Désolé ...\nImpossible d'enregistrer l'attestation %1 :\n%2")
                         .arg(QDir::toNativeSeparators(job.path), error);
        return done;
    }
    done.written = true;
    done.pdfMs = t.restart();
    if (job.upload) {
        done.png = imaging::encodePng(std::move(page.image), 6, 300); // the page is not needed after
        done.pngMs = t.restart();
        if (done.png.isEmpty()) {
            done.error = QStringLiteral("Désolé ...\nImpossible de préparer l'image PNG de l'attestation.");
            return done;
        }
    }
    done.ok = true;
    return done;
}

QString textAt(const QStringList &list, int i)
{
    return i >= 0 && i < list.size() ? list.at(i) : QString();
}

RunOutcome failed(const QString &message)
{
    RunOutcome out;
    out.message = message;
    return out;
}

} // namespace

QString successMessage(const QStringList &refused)
{
    if (refused.isEmpty())
        return QStringLiteral("Félicitations ...\n\nATTESTATION  imprimée avec succes");
    return QStringLiteral("Attestations générées, mais le service a refusé la page de : \n") +
           refused.join(QLatin1Char('\n'));
}

bool decodeDialogInputs(const Json &row, DialogInputs *out, QString *error)
{
    return decodeTexteItem(row, &out->texts, error) && decodeTexteNlines(row, &out->nlines, error) &&
           decodeSignataires(row, &out->signataires, error);
}

RunOutcome dialogRefusedOutcome()
{
    RunOutcome out =
        failed(QStringLiteral("Désolé ...\nImpression annulée : aucun signataire n'a été choisi."));
    out.dialogRefused = true;
    return out;
}

RunOutcome f_attestation_manager(const RunInputs &in)
{
    QElapsedTimer total;
    total.start();
    QString error;
    const Json &row = in.CertificatSettingsRead;

    // The settings row decoded afresh, as the dialog was opened with it; the
    // choice goes into this run's own signatory record.
    DialogInputs asked;
    if (!decodeDialogInputs(row, &asked, &error))
        return failed(error);
    const SignatoryChoice *choice = &in.choice;
    recordChoice(asked.signataires, choice->chosen);

    PageSetup setup;
    setup.texts = choice->descriptions;
    setup.nlines = asked.nlines;
    if (!decodeTemplateItem(row, &setup.geometry, &error) ||
        !chosenSignatories(asked.signataires, choice->chosen, &setup.signatories, &error))
        return failed(error);
    // Stretched once here; each page then starts from a copy.
    if (!in.certificatTemplateImageObj.isNull())
        setup.templateImage = imaging::resized(in.certificatTemplateImageObj, kPageWidth, kPageHeight)
                                  .convertToFormat(QImage::Format_ARGB32);
    setup.eventQr = in.qrcodeDefautPath;
    setup.eSignePath = in.eSignePath;
    setup.event = in.EVENTDATA;
    setup.checkAddressBase = checkAddressBase(in.api);
    setup.isAttestationTexte = in.isAttestationTexte;
    setup.isAttestationTexte2 = in.isAttestationTexte2;
    setup.isAttestationCustid = in.isAttestationCustid;
    setup.timeout = in.timeout;
    if (!checkPageSetup(setup, &error))
        return failed(error);

    RunOutcome out;
    out.all_caractere_secure = allCaractereSecure();
    const bool clean = choice->parametres.value(QStringLiteral("nettoyer_attestations_unitaires"), true);
    const int count = in.attestationNom.size();
    if (count == 0) {
        out.ok = true;
        out.message = successMessage({});
        return out;
    }

    const QString eventCode = QString::fromStdString(records::jsonText(in.EVENTDATA, "event"));
    const QString folder = attestationFolder(in.folder_impression, eventCode, &error);
    if (folder.isEmpty())
        return failed(error);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return failed(QStringLiteral("Désolé ...\nImpossible de créer le dossier %1")
                          .arg(QDir::toNativeSeparators(folder)));
    out.folder = folder;
    const QString date = (in.runDate.isValid() ? in.runDate : QDateTime::currentDateTimeUtc().date())
                             .toString(QStringLiteral("yyyyMMdd"));

    // Everything decided in person order before any page is drawn: the file
    // names, whether the page is sent, its cipher key.
    const KeySource key = in.key ? in.key : systemKeySource();
    const int alphabet = allCaractereSecure().size();
    std::vector<PageJob> jobs(static_cast<size_t>(count));
    platform::TakenNames taken;
    bool eventQrNeeded = false;
    for (int i = 0; i < count; ++i) {
        PageJob &job = jobs[size_t(i)];
        job.person.name = in.attestationNom.at(i);
        if (in.isAttestationTexte)
            job.person.texte = textAt(in.attestationTexte, in.isUniqueTexte ? 0 : i);
        if (in.isAttestationTexte2)
            job.person.texte2 = textAt(in.attestationTexte2, in.isUniqueTexte2 ? 0 : i);
        if (in.isAttestationCustid)
            job.person.custid = textAt(in.attestationCustid, i);
        job.upload = in.isAttestationCustid && numericParticipantId(job.person.custid).has_value();
        eventQrNeeded = eventQrNeeded || !job.upload;
        if (job.upload)
            for (int n = 0; n < 6; ++n)
                job.key.push_back(key(alphabet));
        job.path = unitFilePath(
            folder, identityText(job.person.name, in.isAttestationTexte2 ? job.person.texte2 : QString()),
            &taken);
    }

    // The run's images, fetched once here, are only read by the threads.
    RunImages images(in.timeout);
    if (eventQrNeeded)
        images.image(setup.eventQr);
    for (const Signatory &s : setup.signatories)
        if (s.cachet && s.k >= 1 && s.k <= int(setup.eSignePath.size()))
            images.image(setup.eSignePath[size_t(s.k - 1)]);
    out.stats.downloads = images.downloads();

    QThreadPool pool;
    const int threads = in.drawThreads > 0 ? in.drawThreads : qMax(1, QThread::idealThreadCount());
    pool.setMaxThreadCount(threads);
    const int window = threads * 2; // pages drawn ahead of the uploads
    std::deque<QFuture<PageDone>> pending;
    int submitted = 0;
    auto submit = [&] {
        while (submitted < count && int(pending.size()) < window) {
            const PageJob *job = &jobs[size_t(submitted++)];
            pending.push_back(
                QtConcurrent::run(&pool, [&setup, &images, job] { return makePage(setup, images, *job); }));
        }
    };
    // After a failure: the pages already started end, and their files go.
    auto stopAt = [&](int failedIndex) {
        pool.clear(); // pages not started yet are dropped
        pool.waitForDone();
        for (int j = failedIndex + 1; j < submitted; ++j) // absent for the dropped ones
            QFile::remove(jobs[size_t(j)].path);
    };

    const QString eventid = QString::fromStdString(records::jsonText(in.EVENTDATA, "eventid"));
    const QString userid = QString::fromStdString(records::jsonText(in.USERDATA, "id"));
    for (int i = 0; i < count; ++i) {
        submit();
        QFuture<PageDone> future = pending.front();
        pending.pop_front();
        const PageDone done = future.result();
        out.stats.drawMs += done.drawMs;
        out.stats.pdfMs += done.pdfMs;
        out.stats.pngMs += done.pngMs;
        if (done.written)
            out.unitFiles << jobs[size_t(i)].path;
        if (!done.ok) {
            stopAt(i);
            out.message = done.error;
            out.stats.totalMs = total.elapsed();
            return out;
        }
        ++out.stats.pages;
        out.bonus_pixel = done.bonus_pixel;
        if (!jobs[size_t(i)].upload)
            continue;
        QElapsedTimer t;
        t.start();
        PageUpload up;
        up.api = in.api;
        up.appname = in.appname;
        up.timeout = in.timeout;
        // The id as the QR payload carries it, without the blanks around it.
        up.custid = numericParticipantId(jobs[size_t(i)].person.custid).value_or(QString());
        up.event = eventCode;
        up.eventid = eventid;
        up.userid = userid;
        up.texte = texteJson(setup.texts, done.identity, done.typeText);
        up.png = done.png;
        up.cancel = in.cancel;
        const UploadAnswer answer = uploadPage(up);
        out.stats.uploadMs += t.elapsed();
        ++out.stats.uploads;
        if (answer.kind == UploadAnswer::Kind::Failed) {
            stopAt(i);
            out.message = answer.message;
            out.stats.totalMs = total.elapsed();
            return out;
        }
        if (answer.kind == UploadAnswer::Kind::Refused)
            out.refused << jobs[size_t(i)].person.name;
    }

    pool.waitForDone();
    releaseFreedMemory();
    QElapsedTimer t;
    t.start();
    const MergeResult merged = mergeUnitFiles(out.unitFiles, folder, in.attestationType, date, clean);
    out.stats.mergeMs = t.elapsed();
    out.mergedFiles = merged.merged;
    out.unitFilesRemoved = merged.removed;
    out.ok = merged.ok;
    out.message = merged.ok ? successMessage(out.refused) : merged.failure;
    out.stats.totalMs = total.elapsed();
    return out;
}

} // namespace attestation
