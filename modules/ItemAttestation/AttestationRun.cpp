#include "modules/ItemAttestation/AttestationRun.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/ItemAttestation/AttestationFiles.h"
#include "modules/ItemAttestation/PageLayout.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/PngEncode.h"
#include "modules/records/JsonText.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
        done.error = QStringLiteral("Impossible d'enregistrer l'attestation %1 :\n%2")
                         .arg(QDir::toNativeSeparators(job.path), error);
        return done;
    }
    done.written = true;
    done.pdfMs = t.restart();
    if (job.upload) {
        done.png = imaging::encodePng(std::move(page.image), 6, 300); // the page is not needed after
        done.pngMs = t.restart();
        if (done.png.isEmpty()) {
            done.error = QStringLiteral("Impossible de préparer l'image PNG de l'attestation.");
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

// The checks made before any file: the settings row decoded afresh, as the
// dialog was opened with it, the choice put into this run's own signatory
// record, the template stretched once (each page then starts from a copy).
bool checkedSetup(const RunInputs &in, PageSetup *setup, QString *error)
{
    const Json &row = in.CertificatSettingsRead;
    DialogInputs asked;
    if (!decodeDialogInputs(row, &asked, error))
        return false;
    recordChoice(asked.signataires, in.choice.chosen);
    setup->texts = in.choice.descriptions;
    setup->nlines = asked.nlines;
    if (!decodeTemplateItem(row, &setup->geometry, error) ||
        !chosenSignatories(asked.signataires, in.choice.chosen, &setup->signatories, error))
        return false;
    if (!in.certificatTemplateImageObj.isNull())
        setup->templateImage = imaging::resized(in.certificatTemplateImageObj, kPageWidth, kPageHeight)
                                   .convertToFormat(QImage::Format_ARGB32);
    setup->eventQr = in.qrcodeDefautPath;
    setup->eSignePath = in.eSignePath;
    setup->event = in.EVENTDATA;
    setup->checkAddressBase = checkAddressBase(in.api);
    setup->isAttestationTexte = in.isAttestationTexte;
    setup->isAttestationTexte2 = in.isAttestationTexte2;
    setup->isAttestationCustid = in.isAttestationCustid;
    setup->timeout = in.timeout;
    return checkPageSetup(*setup, error);
}

QString eventCodeOf(const RunInputs &in)
{
    return QString::fromStdString(records::jsonText(in.EVENTDATA, "event"));
}

// The event's attestation folder, made when missing; empty with the reason.
QString madeFolder(const RunInputs &in, QString *error)
{
    const QString folder = attestationFolder(in.folder_impression, eventCodeOf(in), error);
    if (folder.isEmpty() || !EventPaths::makeFolder(folder, error))
        return QString();
    return folder;
}

struct RunPlan {
    std::vector<PageJob> jobs;  // in person order
    bool eventQrNeeded = false; // some page shows the event QR image
};

// Everything decided in person order before any page is drawn: the file
// names, whether the page is sent, its cipher key.
RunPlan planPages(const RunInputs &in, const QString &folder)
{
    const KeySource key = in.key ? in.key : systemKeySource();
    const int alphabet = allCaractereSecure().size();
    const int count = in.attestationNom.size();
    RunPlan plan;
    plan.jobs.resize(static_cast<size_t>(count));
    platform::TakenNames taken;
    for (int i = 0; i < count; ++i) {
        PageJob &job = plan.jobs[size_t(i)];
        job.person.name = in.attestationNom.at(i);
        if (in.isAttestationTexte)
            job.person.texte = textAt(in.attestationTexte, in.isUniqueTexte ? 0 : i);
        if (in.isAttestationTexte2)
            job.person.texte2 = textAt(in.attestationTexte2, in.isUniqueTexte2 ? 0 : i);
        if (in.isAttestationCustid)
            job.person.custid = textAt(in.attestationCustid, i);
        job.upload = in.isAttestationCustid && numericParticipantId(job.person.custid).has_value();
        plan.eventQrNeeded = plan.eventQrNeeded || !job.upload;
        if (job.upload)
            for (int n = 0; n < 6; ++n)
                job.key.push_back(key(alphabet));
        job.path = unitFilePath(
            folder, identityText(job.person.name, in.isAttestationTexte2 ? job.person.texte2 : QString()),
            &taken);
    }
    return plan;
}

// The event QR image and the chosen e-signatures, fetched before the pages.
void fetchRunImages(const PageSetup &setup, bool eventQrNeeded, RunImages *images)
{
    if (eventQrNeeded)
        images->image(setup.eventQr);
    for (const Signatory &s : setup.signatories)
        if (s.cachet && s.k >= 1 && s.k <= int(setup.eSignePath.size()))
            images->image(setup.eSignePath[size_t(s.k - 1)]);
}

// Pages drawn on a pool a few ahead of the run thread, handed back in
// person order.
class PagePipeline
{
public:
    PagePipeline(const PageSetup &setup, RunImages &images, const std::vector<PageJob> &jobs, int threads)
        : m_setup(setup), m_images(images), m_jobs(jobs), m_window(threads * 2)
    {
        m_pool.setMaxThreadCount(threads);
    }
    ~PagePipeline() { m_pool.waitForDone(); }

    // The page of the next person, waited for.
    PageDone next()
    {
        submit();
        QFuture<PageDone> future = m_pending.front();
        m_pending.pop_front();
        return future.result();
    }

    // After a failure at `failedIndex`: the pages already started end, and
    // their files go; those not started yet are dropped.
    void stopAt(int failedIndex)
    {
        m_pool.clear();
        m_pool.waitForDone();
        for (int j = failedIndex + 1; j < m_submitted; ++j) // absent for the dropped ones
            QFile::remove(m_jobs[size_t(j)].path);
    }

private:
    void submit()
    {
        const int count = int(m_jobs.size());
        while (m_submitted < count && int(m_pending.size()) < m_window) {
            const PageJob *job = &m_jobs[size_t(m_submitted++)];
            const PageSetup *setup = &m_setup;
            RunImages *images = &m_images;
            m_pending.push_back(
                QtConcurrent::run(&m_pool, [setup, images, job] { return makePage(*setup, *images, *job); }));
        }
    }

    const PageSetup &m_setup;
    RunImages &m_images;
    const std::vector<PageJob> &m_jobs;
    const int m_window; // pages drawn ahead of the uploads
    QThreadPool m_pool;
    std::deque<QFuture<PageDone>> m_pending;
    int m_submitted = 0;
};

// Sends one person's page, with the texts it carries.
UploadAnswer sendPage(const RunInputs &in, const PageSetup &setup, const PageJob &job, const PageDone &done)
{
    PageUpload up;
    up.api = in.api;
    up.appname = in.appname;
    up.timeout = in.timeout;
    // The id as the QR payload carries it, without the blanks around it.
    up.custid = numericParticipantId(job.person.custid).value_or(QString());
    up.event = eventCodeOf(in);
    up.eventid = QString::fromStdString(records::jsonText(in.EVENTDATA, "eventid"));
    up.userid = QString::fromStdString(records::jsonText(in.USERDATA, "id"));
    up.texte = texteJson(setup.texts, done.identity, done.typeText);
    up.png = done.png;
    up.cancel = in.cancel;
    return uploadPage(up);
}

// Draws and saves every page on the pool and sends those of numeric ids on
// this thread, in person order. False, with out->message, at the first page
// that cannot be made or sent: the pages after it are not kept.
bool drawAndSend(const RunInputs &in, const PageSetup &setup, RunImages &images,
                 const std::vector<PageJob> &jobs, RunOutcome *out)
{
    const int threads = in.drawThreads > 0 ? in.drawThreads : qMax(1, QThread::idealThreadCount());
    PagePipeline pages(setup, images, jobs, threads);
    for (int i = 0; i < int(jobs.size()); ++i) {
        const PageJob &job = jobs[size_t(i)];
        const PageDone done = pages.next();
        out->stats.drawMs += done.drawMs;
        out->stats.pdfMs += done.pdfMs;
        out->stats.pngMs += done.pngMs;
        if (done.written)
            out->unitFiles << job.path;
        if (!done.ok) {
            pages.stopAt(i);
            out->message = done.error;
            return false;
        }
        ++out->stats.pages;
        out->bonus_pixel = done.bonus_pixel;
        if (!job.upload)
            continue;
        QElapsedTimer t;
        t.start();
        const UploadAnswer answer = sendPage(in, setup, job, done);
        out->stats.uploadMs += t.elapsed();
        ++out->stats.uploads;
        if (answer.kind == UploadAnswer::Kind::Failed) {
            pages.stopAt(i);
            out->message = answer.message;
            return false;
        }
        if (answer.kind == UploadAnswer::Kind::Refused)
            out->refused << job.person.name;
    }
    return true;
}

// The unit files joined in lots, then the outcome of a run whose pages were
// all made.
void mergeRun(const RunInputs &in, const QString &folder, const QString &date, RunOutcome *out)
{
    const bool clean = in.choice.parametres.value(QStringLiteral("nettoyer_attestations_unitaires"), true);
    QElapsedTimer t;
    t.start();
    const MergeResult merged = mergeUnitFiles(out->unitFiles, folder, in.attestationType, date, clean);
    out->stats.mergeMs = t.elapsed();
    out->mergedFiles = merged.merged;
    out->unitFilesRemoved = merged.removed;
    out->ok = merged.ok;
    out->message = merged.ok ? successMessage(out->refused) : merged.failure;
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
    RunOutcome out = failed(QStringLiteral("Impression annulée : aucun signataire n'a été choisi."));
    out.dialogRefused = true;
    return out;
}

RunOutcome f_attestation_manager(const RunInputs &in)
{
    QElapsedTimer total;
    total.start();
    QString error;
    PageSetup setup;
    if (!checkedSetup(in, &setup, &error))
        return failed(error);

    RunOutcome out;
    out.all_caractere_secure = allCaractereSecure();
    if (in.attestationNom.isEmpty()) {
        out.ok = true;
        out.message = successMessage({});
        return out;
    }
    const QString folder = madeFolder(in, &error);
    if (folder.isEmpty())
        return failed(error);
    out.folder = folder;
    const QString date = (in.runDate.isValid() ? in.runDate : QDateTime::currentDateTimeUtc().date())
                             .toString(QStringLiteral("yyyyMMdd"));

    const RunPlan plan = planPages(in, folder);
    // The run's images, fetched once here, are only read by the threads.
    RunImages images(in.timeout, in.cancel);
    fetchRunImages(setup, plan.eventQrNeeded, &images);
    out.stats.downloads = images.downloads();

    const bool allSent = drawAndSend(in, setup, images, plan.jobs, &out);
    releaseFreedMemory();
    if (allSent)
        mergeRun(in, folder, date, &out);
    out.stats.totalMs = total.elapsed();
    return out;
}

} // namespace attestation
