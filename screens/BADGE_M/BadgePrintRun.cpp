#include "screens/BADGE_M/BadgePrintRun.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/imaging/EventImage.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/RasterPage.h"
#include "modules/imaging/ScaledDecode.h"
#include "modules/pdf/PdfLots.h"
#include "screens/BADGE_M/BadgeBack.h"
#include "screens/BADGE_M/BadgeFront.h"
#include "screens/BADGE_M/BadgeSelection.h"
#include "screens/BADGE_M/BadgeSheetLayout.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <exception>

namespace badge
{

namespace
{

using Json = nlohmann::ordered_json;

// A download's body; empty when the fetch failed.
struct Fetched {
    bool ok = false;
    QByteArray body;
};

Fetched fetch(const QString &address, int timeout)
{
    Fetched f;
    f.ok = imaging::fetchImageBody(address, timeout * 1000, &f.body);
    return f;
}

// Downloads on a few threads, one per distinct address.
class Downloads
{
public:
    Downloads(int threads, int timeout) : m_timeout(timeout) { m_pool.setMaxThreadCount(qMax(1, threads)); }
    ~Downloads() { m_pool.waitForDone(); }

    QFuture<Fetched> request(const QString &address)
    {
        if (address.isEmpty())
            return QtConcurrent::run(&m_pool, [] { return Fetched(); });
        auto it = m_futures.constFind(address);
        if (it != m_futures.constEnd())
            return *it;
        const int timeout = m_timeout;
        std::atomic<qint64> *spent = &m_spentUs;
        QFuture<Fetched> f = QtConcurrent::run(&m_pool, [address, timeout, spent] {
            QElapsedTimer t;
            t.start();
            Fetched r = fetch(address, timeout);
            *spent += t.nsecsElapsed() / 1000;
            return r;
        });
        m_futures.insert(address, f);
        return f;
    }
    int count() const { return m_futures.size(); }
    qint64 spentMs() const { return m_spentUs / 1000; }

private:
    std::atomic<qint64> m_spentUs{0};
    QThreadPool m_pool;
    int m_timeout;
    QHash<QString, QFuture<Fetched>> m_futures;
};

// Fonts are opened once per drawing thread and run, so that the glyphs drawn
// on one sheet serve the next ones; a font belongs to the thread that opened it.
struct ThreadDrawers {
    quint64 run = 0;
    std::unique_ptr<FrontDrawer> front;
    std::unique_ptr<BackDrawer> back;
};
thread_local ThreadDrawers t_drawers;
std::atomic<quint64> g_runs{0};

ThreadDrawers &threadDrawers(quint64 run)
{
    if (t_drawers.run != run) {
        t_drawers.front.reset();
        t_drawers.back.reset();
        t_drawers.run = run;
    }
    return t_drawers;
}

QString joinImpl(const QStringList &sheets, const QString &folder, const char *stem, QStringList *joined);

// A sheet's large buffers are freed on many threads at once; glibc keeps
// such memory in per-thread arenas unless asked to hand it back, and a run
// would then hold hundreds of megabytes it no longer uses.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

struct SheetOutcome {
    bool ok = true;
    QString error;
};

// One sheet of a side: which entries, where, and where it is saved.
struct SheetJob {
    std::vector<int> entries; // indices into PrintTrancheList
    QString path;
};

class Run
{
public:
    explicit Run(const RunInputs &in) : in(in), downloads(in.fetchThreads, in.timeout) {}
    RunResult execute();

private:
    bool prepare(QString *error);
    const Json *rowAt(int position) const;
    bool loadTemplate(int index, QImage *sheet, QString *error) const;
    QImage picture(const QFuture<Fetched> &future, const QSize &size) const;
    SheetOutcome drawFront(const SheetJob &job) const;
    SheetOutcome drawBack(const SheetJob &job) const;
    std::vector<SheetJob> jobs(const char *stem) const;
    std::vector<SheetOutcome> drawAll(const std::vector<SheetJob> &jobs, bool front);

    const RunInputs &in;
    const quint64 m_id = ++g_runs;
    Downloads downloads;
    QThreadPool drawPool;
    QString folder;
    DrawContext context;
    QImage frontSheet, backSheet;
    // The format's drawer, opened once to check its fonts; it also gives the
    // sizes and the drawing cap of the format.
    std::unique_ptr<FrontDrawer> format;
    QImage defaultFrontPhoto, defaultQr;
    QString defaultPhotoError;
    std::vector<QFuture<Fetched>> photos, qrImages; // by entry
};

const Json *Run::rowAt(int position) const
{
    if (position < 0)
        return nullptr;
    size_t record = size_t(position);
    if (!in.rowRecords.empty()) {
        if (size_t(position) >= in.rowRecords.size())
            return nullptr;
        if (in.rowRecords[size_t(position)] < 0)
            return nullptr;
        record = size_t(in.rowRecords[size_t(position)]);
    }
    if (record >= in.table.rowCount())
        return nullptr;
    return &in.table.row(record);
}

bool Run::loadTemplate(int index, QImage *sheet, QString *error) const
{
    const QString rel = templateRelativePath(in.nbreParPage, index);
    const QString path = in.programDir.isEmpty() ? HomeItem::_ressources_intern_path_(rel)
                                                 : HomeItem::resourcePathIn(in.programDir, rel);
    return imaging::loadImageScaled(path, sheetSize(in.nbreParPage), sheet, error);
}

bool Run::prepare(QString *error)
{
    if (!isKnownFormat(in.nbreParPage)) {
        *error = QString::fromUtf8(text::formatInvalid);
        return false;
    }
    const QString code = fieldText(in.event, "event");
    folder = EventPaths::impressionFolder(in.settings.folder_impression, code, QStringLiteral("BADGE"),
                                          QStringLiteral("CARTE-ID"), error);
    if (folder.isEmpty())
        return false;
    if (!in.freeBadge) {
        for (int position : in.PrintTrancheList) {
            if (!rowAt(position)) {
                *error = QStringLiteral("Désolé ... \nLa ligne %1 n'existe pas dans le tableau.")
                             .arg(qint64(position) + 1);
                return false;
            }
        }
    }
    // Fonts, templates and the folder are checked before any file is made.
    QString fontError;
    format = makeFrontDrawer(in.nbreParPage, &fontError);
    if (!format) {
        *error = fontError;
        return false;
    }
    BackDrawer back;
    if (!back.open(in.nbreParPage, error))
        return false;
    if (!loadTemplate(in.BadgeTemplateIndex, &frontSheet, error) || !loadTemplate(0, &backSheet, error))
        return false;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        *error =
            QStringLiteral("Désolé, impossible de créer le dossier %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }

    // The default photo is needed only when a download fails: its failure
    // counts only then.
    QImage photo;
    if (imaging::loadImage(in.photoDefault, &photo, &defaultPhotoError)) {
        context.defaultPhoto = photo;
        defaultFrontPhoto =
            imaging::resized(photo, format->photoSize().width(), format->photoSize().height());
        defaultQr = imaging::resized(photo, back.qrSize().width(), back.qrSize().height());
    }
    return true;
}

QImage Run::picture(const QFuture<Fetched> &future, const QSize &size) const
{
    const Fetched f = future.result();
    QImage image;
    if (f.ok && imaging::decodeImageScaled(f.body, size, &image))
        return image;
    return QImage();
}

// Writes one drawn sheet; the writer's reason comes after the run's own words.
bool savedSheet(const QImage &page, const QString &path, QString *error)
{
    if (imaging::savePagePdf(page, path, kSheetDpi, error))
        return true;
    *error = QStringLiteral("Désolé ... \n") + *error;
    return false;
}

SheetOutcome Run::drawFront(const SheetJob &job) const
{
    SheetOutcome out;
    ThreadDrawers &mine = threadDrawers(m_id);
    if (!mine.front)
        mine.front = makeFrontDrawer(in.nbreParPage, &out.error);
    FrontDrawer *drawer = mine.front.get();
    if (!drawer) {
        out.ok = false;
        return out;
    }
    RasterPage page(frontSheet);
    for (int entry : job.entries) {
        Face face;
        face.position = in.PrintTrancheList[size_t(entry)];
        if (!in.freeBadge) {
            face.row = rowAt(face.position);
            face.picture = picture(photos[size_t(entry)], drawer->photoSize());
            if (face.picture.isNull()) {
                if (defaultFrontPhoto.isNull()) {
                    out.ok = false;
                    out.error = defaultPhotoError;
                    return out;
                }
                face.picture = defaultFrontPhoto;
            }
        }
        if (!drawer->draw(page, frontSlot(in.nbreParPage, entry + 1), face, context, &out.error)) {
            out.ok = false;
            return out;
        }
    }
    out.ok = savedSheet(page.image(), job.path, &out.error);
    releaseFreedMemory();
    return out;
}

SheetOutcome Run::drawBack(const SheetJob &job) const
{
    SheetOutcome out;
    ThreadDrawers &mine = threadDrawers(m_id);
    if (!mine.back) {
        auto back = std::make_unique<BackDrawer>();
        if (!back->open(in.nbreParPage, &out.error)) {
            out.ok = false;
            return out;
        }
        mine.back = std::move(back);
    }
    BackDrawer &drawer = *mine.back;
    RasterPage page(backSheet);
    for (int entry : job.entries) {
        Face face;
        face.position = in.PrintTrancheList[size_t(entry)];
        const bool needsDefault = in.freeBadge ? in.nbreParPage == 4 : true;
        if (!in.freeBadge) {
            face.row = rowAt(face.position);
            face.picture = picture(qrImages[size_t(entry)], drawer.qrSize());
        }
        if (face.picture.isNull() && needsDefault) {
            if (defaultQr.isNull()) {
                out.ok = false;
                out.error = defaultPhotoError;
                return out;
            }
            face.picture = defaultQr;
        }
        drawer.draw(page, backSlot(in.nbreParPage, entry + 1), face, context);
    }
    out.ok = savedSheet(page.image(), job.path, &out.error);
    releaseFreedMemory();
    return out;
}

std::vector<SheetJob> Run::jobs(const char *stem) const
{
    const SheetPlan plan = planSheets(int(in.PrintTrancheList.size()), in.nbreParPage);
    // Sheets are written in parallel: each takes the name it would have had
    // if they had been saved one after the other.
    const QStringList paths = freePaths(folder, QString::fromLatin1(stem), int(plan.sheets.size()));
    std::vector<SheetJob> out;
    for (size_t k = 0; k < plan.sheets.size(); ++k)
        out.push_back({plan.sheets[k], paths.value(int(k))});
    return out;
}

std::vector<SheetOutcome> Run::drawAll(const std::vector<SheetJob> &sheetJobs, bool front)
{
    std::vector<QFuture<SheetOutcome>> futures;
    for (const SheetJob &job : sheetJobs) {
        futures.push_back(QtConcurrent::run(&drawPool, [this, job, front] {
            try {
                return front ? drawFront(job) : drawBack(job);
            } catch (const std::exception &e) {
                return SheetOutcome{false,
                                    QStringLiteral("Désolé ... \n%1").arg(QString::fromUtf8(e.what()))};
            } catch (...) {
                return SheetOutcome{false, QStringLiteral("Désolé ... \nErreur inattendue.")};
            }
        }));
    }
    std::vector<SheetOutcome> out;
    for (QFuture<SheetOutcome> &f : futures)
        out.push_back(f.result());
    return out;
}

QString joinImpl(const QStringList &sheets, const QString &folder, const char *stem, QStringList *joined)
{
    const pdf::LotJoin join = pdf::joinInLots(sheets, kSheetsPerJoinedFile, [&](int count) {
        return freePaths(folder, QString::fromLatin1(stem), count);
    });
    *joined << join.written;
    switch (join.failure) {
    case pdf::LotJoin::Failure::None:
        return QString();
    case pdf::LotJoin::Failure::Join:
        return QStringLiteral("Désolé ... \nLes feuilles de badges n'ont pas pu être assemblées ; "
                              "elles restent dans le dossier %1.\n\n%2")
            .arg(QDir::toNativeSeparators(folder), join.detail);
    case pdf::LotJoin::Failure::Remove:
        break;
    }
    return QStringLiteral("Désolé ... \nImpossible de supprimer la feuille %1 après l'assemblage.")
        .arg(QDir::toNativeSeparators(join.path));
}

RunResult Run::execute()
{
    RunResult result;
    QElapsedTimer total;
    total.start();
    QString error;
    if (!prepare(&error)) {
        result.message = error;
        return result;
    }
    // Each sheet being drawn holds its page, its PDF encoding and allocator
    // slack (some 60 MB at ten per page, far more at four per page): the
    // format caps how many are drawn at once, so a run stays well under 600 MB
    // at ten per page.
    drawPool.setMaxThreadCount(
        in.drawThreads > 0 ? in.drawThreads : qMin(QThread::idealThreadCount(), format->maxSheetsAtOnce()));
    result.folder = folder;
    context.event = in.event;
    context.freeBadge = in.freeBadge;
    context.freeText = in.freeText;
    context.makerPhone = in.settings.c_MakerPhone;
    context.makerWebsite = in.settings.c_MakerWebsite;

    // Every download starts now, fronts' photos first; the sheets wait for
    // their own pictures only.
    QElapsedTimer phase;
    phase.start();
    const int timeout = in.timeout;
    const EventImageSources &src = in.imageSources;
    // All downloads share one small pool: the event images go first.
    QFuture<Fetched> header = downloads.request(src.header.address);
    QFuture<Fetched> header2 = downloads.request(src.header2.address);
    QFuture<Fetched> footer = downloads.request(src.footer.address);
    QFuture<Fetched> footer2 = downloads.request(src.footer2.address);
    const QString code = fieldText(in.event, "event");
    if (!in.freeBadge) {
        for (int position : in.PrintTrancheList)
            photos.push_back(downloads.request(photoAddress(in.settings, rowAt(position))));
        for (int position : in.PrintTrancheList)
            qrImages.push_back(downloads.request(qrImageAddress(in.settings, code, rowAt(position))));
    }
    auto eventImage = [](const ImageSource &source, const Fetched &f) {
        return imaging::eventImageOrLocalFile(source, f.ok, f.body);
    };
    context.images.header = eventImage(src.header, header.result());
    context.images.header2 = eventImage(src.header2, header2.result());
    context.images.footer = eventImage(src.footer, footer.result());
    context.images.footer2 = eventImage(src.footer2, footer2.result());
    // The logo goes in the event block, drawn only without a header image.
    const QString logo = fieldText(in.event, "eventlogo");
    if (context.images.header.isNull() && !logo.isEmpty()) {
        const QString address = imaging::serviceFileAddress(in.settings.apiPath("eventitem"), {code, logo});
        context.images.logo = imaging::fetchEventImage(address, timeout, format->logoSize());
    }
    result.stats.eventImagesMs = phase.restart();

    // Fronts.
    const std::vector<SheetJob> fronts = jobs(frontSheetStem);
    result.stats.frontSheets = int(fronts.size());
    const std::vector<SheetOutcome> frontOutcomes = drawAll(fronts, true);
    result.stats.frontsMs = phase.restart();
    for (const SheetOutcome &o : frontOutcomes) {
        if (!o.ok) {
            result.message = o.error;
            result.stats.downloads = downloads.count();
            result.stats.totalMs = total.elapsed();
            return result;
        }
    }
    QStringList frontPaths;
    for (const SheetJob &j : fronts)
        frontPaths << j.path;
    // Joining the fronts goes on while the backs are drawn.
    QStringList frontJoined;
    const QString where = folder;
    QFuture<QString> frontJoin = QtConcurrent::run([frontPaths, where, &frontJoined] {
        return joinImpl(frontPaths, where, frontJoinedStem, &frontJoined);
    });

    // Backs.
    const std::vector<SheetJob> backs = jobs(backSheetStem);
    result.stats.backSheets = int(backs.size());
    const std::vector<SheetOutcome> backOutcomes = drawAll(backs, false);
    result.stats.backsMs = phase.restart();
    const QString frontJoinError = frontJoin.result();
    result.frontFiles = frontJoined;
    result.stats.joinWaitMs = phase.restart();

    QStringList failures;
    if (!frontJoinError.isEmpty())
        failures << frontJoinError;
    bool backsDrawn = true;
    for (const SheetOutcome &o : backOutcomes) {
        if (!o.ok) {
            failures << o.error;
            backsDrawn = false;
            break;
        }
    }
    if (backsDrawn) {
        QStringList backPaths;
        for (const SheetJob &j : backs)
            backPaths << j.path;
        const QString backJoinError = joinImpl(backPaths, folder, backJoinedStem, &result.backFiles);
        if (!backJoinError.isEmpty())
            failures << backJoinError;
    }
    result.stats.joinWaitMs += phase.elapsed();
    result.stats.downloads = downloads.count();
    result.stats.downloadMs = downloads.spentMs();
    result.stats.totalMs = total.elapsed();
    result.ok = failures.isEmpty();
    result.message = result.ok ? QString::fromUtf8(text::printed) : failures.join(QStringLiteral("\n\n"));
    return result;
}

} // namespace

bool eventImageSources(const AppSettings &settings, const QString &eventCode, EventImageSources *out,
                       QString *error)
{
    const QString local = EventPaths::eventFolder(settings.folder_event, eventCode, error);
    if (local.isEmpty())
        return false;
    auto pair = [&](const char *suffix) {
        return imaging::eventImageSource(settings.apiPath("eventitem"), local, eventCode,
                                         QString::fromLatin1(suffix));
    };
    out->header = pair("-badgeheader.png");
    out->header2 = pair("-badgeheader2.png");
    out->footer = pair("-badgefooter.png");
    out->footer2 = pair("-badgefooter2.png");
    return true;
}

bool runInputsFromWindow(const ZyvWindowBase &window, RunInputs *inputs, QString *error)
{
    inputs->settings = window.settings;
    inputs->event = window.EVENTDATA;
    inputs->photoDefault =
        HomeItem::_ressources_intern_path_(QStringLiteral("ressources/images/PhotoID.png"));
    return eventImageSources(window.settings, fieldText(window.EVENTDATA, "event"), &inputs->imageSources,
                             error);
}

QString photoAddress(const AppSettings &settings, const nlohmann::ordered_json *row)
{
    const QString event = fieldText(row, "event");
    const QString photo = fieldText(row, "custphoto");
    return imaging::serviceFileAddress(settings.apiPath("useritem"), {event, photo});
}

QString qrCustidText(const nlohmann::ordered_json *row)
{
    // The same id form as the QR image files are named with; an id that has
    // none has no image (the default photo is drawn).
    if (!row || !row->is_object() || !row->contains("custid"))
        return QString();
    try {
        return QString::number(ParticipantQr::normalisedCustId((*row)["custid"]));
    } catch (const std::exception &) {
        return QString();
    }
}

QString qrImageAddress(const AppSettings &settings, const QString &eventCode,
                       const nlohmann::ordered_json *row)
{
    const QString custid = qrCustidText(row);
    if (!row || custid.isEmpty())
        return QString();
    return imaging::serviceFileAddress(
        settings.apiPath("qrimage"),
        {eventCode, eventCode + QStringLiteral("-Cust-") + custid + QStringLiteral(".png")});
}

QString joinSheets(const QStringList &sheets, const QString &folder, const char *stem, QStringList *joined)
{
    return joinImpl(sheets, folder, stem, joined);
}

RunResult runPrint(const RunInputs &in)
{
    try {
        Run run(in);
        return run.execute();
    } catch (const std::exception &e) {
        RunResult r;
        r.message = QStringLiteral("Désolé ... \n%1").arg(QString::fromUtf8(e.what()));
        return r;
    } catch (...) {
        RunResult r;
        r.message = QStringLiteral("Désolé ... \nErreur inattendue pendant l'impression des badges.");
        return r;
    }
}

} // namespace badge
