#include "screens/BADGE_M/BadgePrintRun.h"

#include "modules/HomeItem/EventPaths.h"
#include "modules/HomeItem/HomeItem.h"
#include "modules/HomeItem/ParticipantQr.h"
#include "modules/HomeItem/ZyvWindowBase.h"
#include "modules/imaging/EventImage.h"
#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/JpegRowWriter.h"
#include "modules/imaging/PageBands.h"
#include "modules/imaging/RasterPage.h"
#include "modules/imaging/ScaledDecode.h"
#include "modules/net/HttpClient.h"
#include "modules/pdf/JpegPagePdf.h"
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
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <cstring>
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

Fetched fetch(const QString &address, int timeout, net::ConnectionCache *connections,
              const net::CancelToken &cancel)
{
    Fetched f;
    f.ok = imaging::fetchImageBody(address, timeout * 1000, &f.body, nullptr, imaging::kImageMaxBytes,
                                   connections, cancel);
    return f;
}

// Downloads on a few threads, one per distinct address, over connections
// kept open from one picture to the next; the run's stop request ends those
// under way.
class Downloads
{
public:
    Downloads(int threads, int timeout, net::CancelToken cancel)
        : m_timeout(timeout), m_cancel(std::move(cancel))
    {
        m_pool.setMaxThreadCount(qMax(1, threads));
    }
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
        const std::atomic<bool> *dropped = &m_dropped;
        net::ConnectionCache *connections = &m_connections;
        const net::CancelToken cancel = m_cancel;
        QFuture<Fetched> f =
            QtConcurrent::run(&m_pool, [address, timeout, spent, dropped, connections, cancel] {
                if (*dropped)
                    return Fetched();
                QElapsedTimer t;
                t.start();
                Fetched r = fetch(address, timeout, connections, cancel);
                *spent += t.nsecsElapsed() / 1000;
                return r;
            });
        m_futures.insert(address, f);
        return f;
    }
    // The downloads not yet started are not made: a run that stops early
    // does not wait for them.
    void dropQueued() { m_dropped = true; }
    int count() const { return m_futures.size(); }
    qint64 spentMs() const { return m_spentUs / 1000; }

private:
    std::atomic<qint64> m_spentUs{0};
    std::atomic<bool> m_dropped{false};
    net::ConnectionCache m_connections; // outlives the pool's calls
    QThreadPool m_pool;
    int m_timeout;
    net::CancelToken m_cancel;
    QHash<QString, QFuture<Fetched>> m_futures;
};

// Fonts are opened once per drawing thread and run, so that the glyphs drawn
// on one sheet serve the next ones; a font belongs to the thread that opened it.
// The band buffer is kept too, so a sheet maps no fresh memory.
struct ThreadDrawers {
    quint64 run = 0;
    std::unique_ptr<FrontDrawer> front;
    std::unique_ptr<BackDrawer> back;
    QImage band;
};
thread_local ThreadDrawers t_drawers;
std::atomic<quint64> g_runs{0};

ThreadDrawers &threadDrawers(quint64 run)
{
    if (t_drawers.run != run) {
        t_drawers.front.reset();
        t_drawers.back.reset();
        t_drawers.band = QImage();
        t_drawers.run = run;
    }
    return t_drawers;
}

QString joinImpl(const QStringList &sheets, const QString &folder, const char *stem, QStringList *joined);

// A template in the form the pages are drawn in, so each sheet starts as a
// plain copy.
QImage drawable(const QImage &sheet)
{
    return sheet.convertToFormat(sheet.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Sheets are drawn and encoded this many rows at a time: a band of a
// four-per-page sheet weighs some 300 KB where the whole sheet weighs 140 MB,
// so every core can draw a sheet at once. A band that small stays in the
// core's own cache between its drawing and its encoding, which reads it
// (the encoder takes 16 rows at a time); large texts are filled once per
// sheet whatever the number of bands they cross (see RasterPage).
constexpr int kBandRows = 16;
static_assert(kBandRows == imaging::JpegRows::kBlockRows, "a band is a row of JPEG blocks");
constexpr int kJpegQuality = 94;
// A side's stock (its template and what every full sheet draws alike,
// encoded once) costs about one sheet: made for sides of this many full
// sheets or more.
constexpr int kSheetsForAStock = 4;

// Sheets' pictures are freed on many threads; glibc keeps such memory in
// per-thread arenas unless asked to hand it back. It is asked once a side is
// drawn: asking after every sheet locks every arena each time, which holds
// up the downloads, and maps the memory afresh for the next sheet.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

struct SheetOutcome {
    bool ok = true;
    QString error;
    bool skipped = false; // not started: the run was stopped
};

// One sheet of a side: which entries, where, and where it is saved.
struct SheetJob {
    std::vector<int> entries; // indices into PrintTrancheList
    QString path;
};

// Removes the files, several at once on `pool` if given: freeing a large
// file's pages takes longer than taking its name away. A file that stays
// does not keep the others. The index of the first file that stays, or -1.
int removeFiles(const QStringList &files, QThreadPool *pool)
{
    const int slices = pool ? qBound(1, pool->maxThreadCount(), files.size()) : 1;
    const auto slice = [&files, slices](int k) {
        int stays = -1;
        for (int i = k; i < files.size(); i += slices)
            if (QFile::exists(files[i]) && !QFile::remove(files[i]) && stays < 0)
                stays = i;
        return stays;
    };
    if (slices == 1)
        return slice(0);
    std::vector<QFuture<int>> parts;
    for (int k = 0; k < slices; ++k)
        parts.push_back(QtConcurrent::run(pool, slice, k));
    int first = -1;
    for (QFuture<int> &part : parts) {
        const int stays = part.result();
        if (stays >= 0 && (first < 0 || stays < first))
            first = stays;
    }
    return first;
}

// The badges of a sheet, each at its slot.
using Faces = std::vector<std::pair<QPoint, Face>>;

class Run
{
public:
    explicit Run(const RunInputs &in) : in(in), downloads(in.fetchThreads, in.timeout, in.cancel) {}
    RunResult execute();

private:
    bool prepare(QString *error);
    const Json *rowAt(int position) const;
    QString templatePath(int index) const;
    // `inStrips`: decoded on several threads (see imaging::loadImageScaled).
    bool loadTemplate(int index, QImage *sheet, QString *error, bool inStrips = true) const;
    // The file's kind and size read, not its pixels.
    bool templateReadable(int index, QString *error) const;
    // Read in the form the pages are drawn in; empty, or what failed.
    QString readTemplate(int index, QImage *sheet) const;
    QImage picture(const QFuture<Fetched> &future, const QSize &size, bool sharp) const;
    bool savedSheet(const QImage &sheet, QImage *band, const QString &path,
                    const imaging::BandDrawing &drawing, const imaging::JpegRows *stock,
                    QString *error) const;
    // The drawer of the side for this thread; null with the reason.
    FrontDrawer *frontDrawer(QString *error) const;
    BackDrawer *backDrawer(QString *error) const;
    imaging::BandDrawing drawing(bool front, const Faces &faces, QString *error) const;
    SheetOutcome drawFront(const SheetJob &job) const;
    SheetOutcome drawBack(const SheetJob &job) const;
    // Encodes the side's stock: its template with what every full sheet
    // draws alike (the faces' shared calls), for the sheets drawn after.
    void makeStock(bool front);
    std::shared_ptr<const imaging::JpegRows> stockFor(bool front, const SheetJob &job) const;
    // Every slot of the sheet holds a badge: the sheet can take its side's
    // stock (a sheet not full leaves slots bare that the stock fills).
    bool full(const SheetJob &job) const { return int(job.entries.size()) == in.nbreParPage; }
    std::vector<SheetJob> jobs(const char *stem) const;

    // One side of the run: its sheets, drawn on the pool, and its lots,
    // each joined as soon as its sheets are saved.
    struct Side {
        bool front = true;
        const char *joinedStem = nullptr;
        std::vector<SheetJob> jobs;
        std::vector<QFuture<SheetOutcome>> drawn;
        std::vector<QStringList> lotSources;
        QStringList lotTargets;
        std::vector<QFuture<pdf::LotJoin>> joins; // of the first lots, in order
        QString drawError;                        // the first sheet that failed
    };
    Side plan(bool front, const char *sheetStem, const char *joinedStem) const;
    void submit(Side &side);
    void follow(Side &side);

    // The steps of a run, in their order.
    void setUp();
    // Starts every download, reads the templates meanwhile and obtains the
    // event images at the sizes they are drawn. Empty, or what failed.
    QString obtainPictures();
    struct EventDownloads {
        QFuture<Fetched> header, header2, footer, footer2;
    };
    EventDownloads requestDownloads();
    void obtainEventImages(const EventDownloads &events);
    void fitEventImages();
    // What goes on while the fronts are followed: the front stock being
    // made, the back template being read and the backs submitted.
    struct Started {
        QFuture<void> frontStock, backsIn;
    };
    Started start(Side &fronts, Side &backs);
    QFuture<void> submitBacks(Side &backs, bool stock);
    // Draws both sides and joins their lots; what failed, in order.
    QStringList produce(Side &fronts, Side &backs, RunResult *result, QElapsedTimer *phase);
    void fillStats(RunStats *stats) const;
    // The outcome and its message.
    void conclude(const Side &fronts, const Side &backs, const QStringList &failures,
                  RunResult *result) const;
    // The sheets this run saved that no joined lot holds (a stopped run's).
    QStringList looseSheets(const Side &side) const;
    // A stopped run removes its loose sheets and keeps its lots, which its
    // message names; sheets of earlier runs are none of its own.
    QString cancelled(const Side &fronts, const Side &backs, const RunResult &result) const;
    // Waits for the side's joins; removes the sheets that were joined, on
    // `pool` if given (several at once). Empty or what failed.
    QString finish(const Side &side, QStringList *joined, QThreadPool *pool = nullptr) const;
    bool stopRequested() const { return m_stop.load() || net::isCancelled(in.cancel); }
    void sheetSaved() const
    {
        const int done = ++m_done;
        if (in.progress)
            in.progress(done, m_total);
    }

    const RunInputs &in;
    const quint64 m_id = ++g_runs;
    Downloads downloads;
    QThreadPool drawPool;
    QThreadPool joinPool; // a few joins at once, beside the drawing
    QThreadPool tailPool; // the fronts' last joins awaited while the backs are drawn
    mutable std::atomic<int> m_done{0};
    int m_total = 0;
    mutable std::atomic<bool> m_stop{false}; // a sheet failed
    // Where the drawing threads' time goes, summed over the threads.
    mutable std::atomic<qint64> m_picturesUs{0}, m_drawUs{0}, m_saveUs{0};
    QString folder;
    DrawContext context;
    QImage frontSheet, backSheet;
    // The format's drawer, opened once to check its fonts; it also gives the
    // sizes and the drawing cap of the format.
    std::unique_ptr<FrontDrawer> format;
    QImage defaultFrontPhoto, defaultQr;
    QString defaultPhotoError;
    std::vector<QFuture<Fetched>> photos, qrImages;       // by entry
    std::shared_ptr<const imaging::JpegRows> m_stocks[2]; // fronts, backs; read and set atomically
    mutable std::atomic<int> m_onStock{0};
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

QString Run::templatePath(int index) const
{
    const QString rel = templateRelativePath(in.nbreParPage, index);
    return in.programDir.isEmpty() ? HomeItem::_ressources_intern_path_(rel)
                                   : HomeItem::resourcePathIn(in.programDir, rel);
}

bool Run::loadTemplate(int index, QImage *sheet, QString *error, bool inStrips) const
{
    return imaging::loadImageScaled(templatePath(index), sheetSize(in.nbreParPage), sheet, error, inStrips);
}

QString Run::readTemplate(int index, QImage *sheet) const
{
    QString error;
    QImage read;
    if (!loadTemplate(index, &read, &error))
        return error;
    *sheet = drawable(read);
    return QString();
}

bool Run::templateReadable(int index, QString *error) const
{
    const QString path = templatePath(index);
    QImageReader reader(path);
    if (reader.canRead() && reader.size().isValid())
        return true;
    *error = QStringLiteral("Image illisible : ") + path + QStringLiteral(" (") + reader.errorString() +
             QLatin1Char(')');
    return false;
}

bool Run::prepare(QString *error)
{
    if (!isKnownFormat(in.nbreParPage)) {
        *error = QStringLiteral("Format de Badge sélectionné invalide");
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
                *error =
                    QStringLiteral("La ligne %1 n'existe pas dans le tableau.").arg(qint64(position) + 1);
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
    // The templates are read while the event images come (see execute()).
    if (!templateReadable(in.BadgeTemplateIndex, error) || !templateReadable(0, error))
        return false;
    if (!EventPaths::makeFolder(folder, error))
        return false;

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

// A photo is decoded at the size it is drawn. A QR image is kept at its own
// size: the back stretches it nearest-neighbour, its modules sharp squares,
// only for the rows being drawn, so a sheet never holds it at full size.
QImage Run::picture(const QFuture<Fetched> &future, const QSize &size, bool sharp) const
{
    const Fetched f = future.result();
    QImage image;
    if (!f.ok)
        return QImage();
    if (!sharp)
        return imaging::decodeImageScaled(f.body, size, &image) ? image : QImage();
    if (!image.loadFromData(f.body) || image.isNull())
        return QImage();
    return image;
}

// Draws the sheet over `sheet` (the template, shared by the threads) a band
// at a time, each band encoded as soon as it is drawn; the writer's reason
// comes after the run's own words. A drawing failure leaves its own text.
bool Run::savedSheet(const QImage &sheet, QImage *band, const QString &path,
                     const imaging::BandDrawing &drawing, const imaging::JpegRows *stock,
                     QString *error) const
{
    pdf::JpegPagePdf file;
    file.setSynced(false); // read again by its lot's join, then removed
    QString reason;
    bool drawn = true;
    QElapsedTimer clock;
    clock.start();
    qint64 saveNs = 0;
    const auto draw = [&](RasterPage &page) { return drawn = drawing(page); };
    const auto save = [&](const QImage &rows, int count) {
        const qint64 start = clock.nsecsElapsed();
        const bool written = file.write(rows, 0, count, &reason);
        saveNs += clock.nsecsElapsed() - start;
        return written;
    };
    bool saved = false;
    if (stock) // the rows that only shared calls reach are the stock's
        saved = imaging::drawInBands(sheet, kBandRows, band, draw, save, [&](const std::vector<bool> &own) {
            return file.open(path, *stock, own, &reason);
        });
    else
        saved = file.open(path, sheet.size(), kSheetDpi, kJpegQuality, &reason) &&
                imaging::drawInBands(sheet, kBandRows, band, draw, save);
    saved = saved && file.commit(&reason);
    m_saveUs += saveNs / 1000;
    m_drawUs += (clock.nsecsElapsed() - saveNs) / 1000;
    if (!saved && drawn)
        *error = reason;
    return saved;
}

FrontDrawer *Run::frontDrawer(QString *error) const
{
    ThreadDrawers &mine = threadDrawers(m_id);
    if (!mine.front)
        mine.front = makeFrontDrawer(in.nbreParPage, error);
    return mine.front.get();
}

BackDrawer *Run::backDrawer(QString *error) const
{
    ThreadDrawers &mine = threadDrawers(m_id);
    if (!mine.back) {
        auto back = std::make_unique<BackDrawer>();
        if (!back->open(in.nbreParPage, error))
            return nullptr;
        mine.back = std::move(back);
    }
    return mine.back.get();
}

imaging::BandDrawing Run::drawing(bool front, const Faces &faces, QString *error) const
{
    if (front) {
        FrontDrawer *drawer = threadDrawers(m_id).front.get();
        return [this, drawer, &faces, error](RasterPage &page) {
            for (const auto &[slot, face] : faces)
                if (!drawer->draw(page, slot, face, context, error))
                    return false;
            return true;
        };
    }
    BackDrawer *drawer = threadDrawers(m_id).back.get();
    return [this, drawer, &faces](RasterPage &page) {
        for (const auto &[slot, face] : faces)
            drawer->draw(page, slot, face, context);
        return true;
    };
}

void Run::makeStock(bool front)
{
    const QImage &sheet = front ? frontSheet : backSheet;
    QString error;
    if (stopRequested() || sheet.isNull() ||
        !(front ? frontDrawer(&error) != nullptr : backDrawer(&error) != nullptr))
        return;
    // Every slot filled, with faces that hold nothing of their own: only
    // the shared calls are drawn.
    Faces faces;
    for (int k = 1; k <= in.nbreParPage; ++k) {
        Face face;
        face.position = k - 1;
        faces.emplace_back(front ? frontSlot(in.nbreParPage, k) : backSlot(in.nbreParPage, k), face);
    }
    auto stock = std::make_shared<imaging::JpegRows>();
    const bool made = stock->start(sheet.size(), kJpegQuality, kSheetDpi) &&
                      imaging::drawInBands(
                          sheet, kBandRows, &threadDrawers(m_id).band, drawing(front, faces, &error),
                          [&](const QImage &rows, int count) { return stock->write(rows, 0, count); }, {},
                          imaging::BandCalls::SharedOnly) &&
                      stock->finish();
    if (made)
        std::atomic_store(&m_stocks[front ? 0 : 1],
                          std::shared_ptr<const imaging::JpegRows>(std::move(stock)));
}

std::shared_ptr<const imaging::JpegRows> Run::stockFor(bool front, const SheetJob &job) const
{
    if (!full(job))
        return nullptr;
    return std::atomic_load(&m_stocks[front ? 0 : 1]);
}

SheetOutcome Run::drawFront(const SheetJob &job) const
{
    SheetOutcome out;
    FrontDrawer *drawer = frontDrawer(&out.error);
    if (!drawer) {
        out.ok = false;
        return out;
    }
    QElapsedTimer clock;
    clock.start();
    Faces faces;
    for (int entry : job.entries) {
        Face face;
        face.position = in.PrintTrancheList[size_t(entry)];
        if (!in.freeBadge) {
            face.row = rowAt(face.position);
            face.picture = picture(photos[size_t(entry)], drawer->photoSize(), false);
            if (face.picture.isNull()) {
                if (defaultFrontPhoto.isNull()) {
                    out.ok = false;
                    out.error = defaultPhotoError;
                    return out;
                }
                face.picture = defaultFrontPhoto;
            }
        }
        faces.emplace_back(frontSlot(in.nbreParPage, entry + 1), std::move(face));
    }
    m_picturesUs += clock.nsecsElapsed() / 1000;
    const std::shared_ptr<const imaging::JpegRows> stock = stockFor(true, job);
    out.ok = savedSheet(frontSheet, &threadDrawers(m_id).band, job.path, drawing(true, faces, &out.error),
                        stock.get(), &out.error);
    if (out.ok && stock)
        ++m_onStock;
    return out;
}

SheetOutcome Run::drawBack(const SheetJob &job) const
{
    SheetOutcome out;
    BackDrawer *drawer = backDrawer(&out.error);
    if (!drawer) {
        out.ok = false;
        return out;
    }
    QElapsedTimer clock;
    clock.start();
    Faces faces;
    for (int entry : job.entries) {
        Face face;
        face.position = in.PrintTrancheList[size_t(entry)];
        const bool needsDefault = in.freeBadge ? in.nbreParPage == 4 : true;
        if (!in.freeBadge) {
            face.row = rowAt(face.position);
            face.picture = picture(qrImages[size_t(entry)], drawer->qrSize(), true);
        }
        if (face.picture.isNull() && needsDefault) {
            if (defaultQr.isNull()) {
                out.ok = false;
                out.error = defaultPhotoError;
                return out;
            }
            face.picture = defaultQr;
        }
        faces.emplace_back(backSlot(in.nbreParPage, entry + 1), std::move(face));
    }
    m_picturesUs += clock.nsecsElapsed() / 1000;
    const std::shared_ptr<const imaging::JpegRows> stock = stockFor(false, job);
    out.ok = savedSheet(backSheet, &threadDrawers(m_id).band, job.path, drawing(false, faces, &out.error),
                        stock.get(), &out.error);
    if (out.ok && stock)
        ++m_onStock;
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

Run::Side Run::plan(bool front, const char *sheetStem, const char *joinedStem) const
{
    Side side;
    side.front = front;
    side.joinedStem = joinedStem;
    side.jobs = jobs(sheetStem);
    QStringList paths;
    for (const SheetJob &j : side.jobs)
        paths << j.path;
    side.lotSources = pdf::lots(paths, kSheetsPerJoinedFile);
    side.lotTargets = freePaths(folder, QString::fromLatin1(joinedStem), int(side.lotSources.size()));
    return side;
}

void Run::submit(Side &side)
{
    const bool front = side.front;
    for (const SheetJob &job : side.jobs) {
        side.drawn.push_back(QtConcurrent::run(&drawPool, [this, job, front] {
            if (stopRequested()) {
                SheetOutcome skipped;
                skipped.ok = false;
                skipped.skipped = true;
                return skipped;
            }
            SheetOutcome out;
            try {
                out = front ? drawFront(job) : drawBack(job);
            } catch (const std::exception &e) {
                out = {false, QString::fromUtf8(e.what())};
            } catch (...) {
                out = {false, QStringLiteral("Erreur inattendue.")};
            }
            if (out.ok)
                sheetSaved();
            else
                m_stop = true; // the sheets not yet started are left out
            return out;
        }));
    }
}

void Run::follow(Side &side)
{
    bool joining = true;
    for (size_t k = 0; k < side.lotSources.size(); ++k) {
        bool complete = true;
        const size_t first = k * size_t(kSheetsPerJoinedFile);
        for (size_t i = first; i < first + size_t(side.lotSources[k].size()); ++i) {
            const SheetOutcome o = side.drawn[i].result();
            if (!o.ok && !o.skipped && side.drawError.isEmpty())
                side.drawError = o.error;
            complete = complete && o.ok;
        }
        // Nothing further is joined once the run is stopped; the sheets
        // already saved stay as they are.
        joining = joining && complete && !stopRequested();
        if (!joining)
            continue;
        const QStringList sources = side.lotSources[k];
        const QString target = side.lotTargets.value(int(k));
        side.joins.push_back(QtConcurrent::run(&joinPool, [sources, target] {
            return pdf::joinInLots(
                sources, kSheetsPerJoinedFile, [target](int) { return QStringList{target}; }, false);
        }));
    }
}

QString Run::finish(const Side &side, QStringList *joined, QThreadPool *pool) const
{
    QString joinFailure;
    QStringList joinedSources;
    for (size_t k = 0; k < side.joins.size(); ++k) {
        const pdf::LotJoin lot = side.joins[k].result();
        *joined << lot.written;
        if (lot.ok()) {
            joinedSources << side.lotSources[k];
        } else if (joinFailure.isEmpty()) {
            joinFailure = QStringLiteral("Les feuilles de badges n'ont pas pu être assemblées ; "
                                         "elles restent dans le dossier %1.\n\n%2")
                              .arg(QDir::toNativeSeparators(folder), lot.detail);
        }
    }
    // After a failed join every sheet stays, as the joiner leaves them.
    if (!joinFailure.isEmpty())
        return joinFailure;
    const int stays = removeFiles(joinedSources, pool);
    if (stays >= 0)
        return QStringLiteral("Impossible de supprimer la feuille %1 après l'assemblage.")
            .arg(QDir::toNativeSeparators(joinedSources[stays]));
    return QString();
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
        return QStringLiteral("Les feuilles de badges n'ont pas pu être assemblées ; "
                              "elles restent dans le dossier %1.\n\n%2")
            .arg(QDir::toNativeSeparators(folder), join.detail);
    case pdf::LotJoin::Failure::Remove:
        break;
    }
    return QStringLiteral("Impossible de supprimer la feuille %1 après l'assemblage.")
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
    result.folder = folder;
    setUp();
    QElapsedTimer phase;
    phase.start();
    error = obtainPictures();
    if (!error.isEmpty()) {
        result.message = error;
        return result;
    }
    result.stats.eventImagesMs = phase.restart();

    // Fronts, then backs; each side's lots are joined, a few at a time, as
    // soon as their sheets are saved, while the next sheets are drawn.
    Side fronts = plan(true, frontSheetStem, frontJoinedStem);
    Side backs = plan(false, backSheetStem, backJoinedStem);
    result.stats.frontSheets = int(fronts.jobs.size());
    result.stats.backSheets = int(backs.jobs.size());
    m_total = int(fronts.jobs.size() + backs.jobs.size());
    if (in.progress)
        in.progress(0, m_total);
    const QStringList failures = produce(fronts, backs, &result, &phase);
    drawPool.waitForDone();
    downloads.dropQueued(); // every sheet is done: what a stopped run left is not fetched
    result.stats.joinWaitMs = phase.elapsed();
    fillStats(&result.stats);
    result.stats.totalMs = total.elapsed();
    releaseFreedMemory();
    conclude(fronts, backs, failures, &result);
    return result;
}

void Run::setUp()
{
    // A drawing thread holds a band and its sheet's pictures, not a sheet:
    // every core draws, and the run's memory stays flat whatever its size.
    drawPool.setMaxThreadCount(in.drawThreads > 0 ? in.drawThreads : QThread::idealThreadCount());
    joinPool.setMaxThreadCount(4);
    context.event = in.event;
    context.freeBadge = in.freeBadge;
    context.freeText = in.freeText;
    context.makerPhone = in.settings.c_MakerPhone;
    context.makerWebsite = in.settings.c_MakerWebsite;
}

QString Run::obtainPictures()
{
    // The templates are read meanwhile. A four-per-page template weighs some
    // 140 MB: the back's is read once every front is under way, so that the
    // two are held together only while the last fronts are drawn.
    QFuture<QString> frontTemplate =
        QtConcurrent::run(&drawPool, [this] { return readTemplate(in.BadgeTemplateIndex, &frontSheet); });
    QFuture<QString> backTemplate =
        in.nbreParPage == 4 ? QtConcurrent::run(&drawPool, [] { return QString(); })
                            : QtConcurrent::run(&drawPool, [this] { return readTemplate(0, &backSheet); });
    obtainEventImages(requestDownloads());
    fitEventImages();
    const QString templateError = frontTemplate.result() + backTemplate.result();
    if (!templateError.isEmpty())
        downloads.dropQueued();
    return templateError;
}

Run::EventDownloads Run::requestDownloads()
{
    // All downloads share one small pool: the event images go first, then
    // the fronts' photos; the sheets wait for their own pictures only.
    const EventImageSources &src = in.imageSources;
    EventDownloads events{downloads.request(src.header.address), downloads.request(src.header2.address),
                          downloads.request(src.footer.address), downloads.request(src.footer2.address)};
    if (!in.freeBadge) {
        const QString code = fieldText(in.event, "event");
        for (int position : in.PrintTrancheList)
            photos.push_back(downloads.request(photoAddress(in.settings, rowAt(position))));
        for (int position : in.PrintTrancheList)
            qrImages.push_back(downloads.request(qrImageAddress(in.settings, code, rowAt(position))));
    }
    return events;
}

void Run::obtainEventImages(const EventDownloads &events)
{
    const EventImageSources &src = in.imageSources;
    auto eventImage = [](const ImageSource &source, const QFuture<Fetched> &future) {
        const Fetched f = future.result();
        return imaging::eventImageOrLocalFile(source, f.ok, f.body);
    };
    context.images.header = eventImage(src.header, events.header);
    context.images.header2 = eventImage(src.header2, events.header2);
    context.images.footer = eventImage(src.footer, events.footer);
    context.images.footer2 = eventImage(src.footer2, events.footer2);
    // The logo goes in the event block, drawn only without a header image.
    const QString logo = fieldText(in.event, "eventlogo");
    if (context.images.header.isNull() && !logo.isEmpty()) {
        const QString code = fieldText(in.event, "event");
        const QString address = imaging::serviceFileAddress(in.settings.apiPath("eventitem"), {code, logo});
        context.images.logo =
            imaging::fetchEventImage(address, in.timeout, format->logoSize(), nullptr, in.cancel);
    }
}

void Run::fitEventImages()
{
    // The event images at the sizes the format draws them: stretched once per
    // run, each on a thread of its own, and shared by every drawing thread
    // (the drawers then paste them as they are).
    struct Fit {
        QImage *image;
        QSize size;
    };
    const bool four = in.nbreParPage == 4;
    const Fit fits[] = {
        {&context.images.header, four ? QSize(2400, 1600) : QSize(660, 160)},
        {&context.images.header2, four ? QSize(2400, 1600) : QSize(660, 160)},
        {&context.images.footer, four ? QSize(2400, 550) : QSize(660, 70)},
        {&context.images.footer2, four ? QSize() : QSize(660, 70)}}; // not drawn at four per page
    std::vector<QFuture<void>> fitted;
    for (const Fit &f : fits)
        fitted.push_back(QtConcurrent::run(&drawPool, [f] {
            if (!f.image->isNull() && f.size.isValid() && f.image->size() != f.size)
                *f.image = imaging::resized(*f.image, f.size.width(), f.size.height());
        }));
    for (QFuture<void> &f : fitted)
        f.waitForFinished();
}

Run::Started Run::start(Side &fronts, Side &backs)
{
    // The backs go in behind the fronts, so the threads that finish the last
    // fronts go on with the first backs. Each side's stock is made first, by
    // one thread, while the others draw their first sheets in full.
    const auto fullSheets = [this](const Side &side) {
        return std::count_if(side.jobs.begin(), side.jobs.end(),
                             [this](const SheetJob &j) { return full(j); });
    };
    const bool frontStock = in.sheetStock && fullSheets(fronts) >= kSheetsForAStock;
    const bool backStock = in.sheetStock && fullSheets(backs) >= kSheetsForAStock;
    Started started;
    if (frontStock)
        started.frontStock = QtConcurrent::run(&drawPool, [this] { makeStock(true); });
    submit(fronts);
    started.backsIn = submitBacks(backs, backStock);
    return started;
}

QFuture<void> Run::submitBacks(Side &backs, bool stock)
{
    if (!backSheet.isNull()) {
        if (stock)
            QtConcurrent::run(&drawPool, [this] { makeStock(false); });
        submit(backs);
        return QFuture<void>();
    }
    // A back template not read yet (four per page) is read by the first
    // thread free once every front is under way, and its backs go in then:
    // it is never read while the front template is needed by more than the
    // last sheets, nor read by a run that stopped.
    return QtConcurrent::run(&drawPool, [this, &backs, stock] {
        if (stopRequested())
            return;
        QImage sheet;
        QString templateError;
        // Read while the other threads draw the last fronts: on this
        // thread alone.
        if (!loadTemplate(0, &sheet, &templateError, false)) {
            backs.drawError = templateError;
            return;
        }
        backSheet = drawable(sheet);
        if (stock)
            QtConcurrent::run(&drawPool, [this] { makeStock(false); });
        submit(backs);
    });
}

QStringList Run::produce(Side &fronts, Side &backs, RunResult *result, QElapsedTimer *phase)
{
    Started started = start(fronts, backs);
    follow(fronts);
    result->stats.frontsMs = phase->restart();
    // The fronts' last joins, and the removal of their sheets, go on while
    // the backs are drawn.
    QStringList frontFiles;
    tailPool.setMaxThreadCount(1);
    QFuture<QString> frontsDone =
        QtConcurrent::run(&tailPool, [this, &fronts, &frontFiles] { return finish(fronts, &frontFiles); });
    started.frontStock.waitForFinished();
    frontSheet = QImage();
    started.backsIn.waitForFinished();
    if (fronts.drawError.isEmpty() && backs.drawError.isEmpty() && !backs.drawn.empty())
        follow(backs);
    result->stats.backsMs = phase->restart();

    QStringList failures;
    if (!fronts.drawError.isEmpty())
        failures << fronts.drawError;
    if (!backs.drawError.isEmpty())
        failures << backs.drawError;
    const QString frontJoin = frontsDone.result();
    result->frontFiles = frontFiles;
    const QString backJoin = finish(backs, &result->backFiles, &drawPool);
    for (const QString &f : {frontJoin, backJoin})
        if (!f.isEmpty())
            failures << f;
    return failures;
}

void Run::fillStats(RunStats *stats) const
{
    stats->downloads = downloads.count();
    stats->downloadMs = downloads.spentMs();
    stats->picturesMs = m_picturesUs / 1000;
    stats->drawMs = m_drawUs / 1000;
    stats->saveMs = m_saveUs / 1000;
    stats->sheetsOnStock = m_onStock;
}

QStringList Run::looseSheets(const Side &side) const
{
    QStringList out;
    for (size_t k = side.joins.size(); k < side.lotSources.size(); ++k) {
        const size_t first = k * size_t(kSheetsPerJoinedFile);
        const size_t end = std::min(first + size_t(side.lotSources[k].size()), side.drawn.size());
        for (size_t i = first; i < end; ++i)
            if (side.drawn[i].result().ok)
                out << side.jobs[i].path;
    }
    return out;
}

QString Run::cancelled(const Side &fronts, const Side &backs, const RunResult &result) const
{
    const QStringList loose = looseSheets(fronts) + looseSheets(backs);
    const int stays = removeFiles(loose, nullptr);
    QString message = QStringLiteral("Impression annulée\n%1").arg(QDir::toNativeSeparators(folder));
    const QStringList lots = result.frontFiles + result.backFiles;
    if (!lots.isEmpty()) {
        QStringList names;
        for (const QString &lot : lots)
            names << QFileInfo(lot).fileName();
        message += QStringLiteral("\n\nFichiers assemblés :\n") + names.join(QLatin1Char('\n'));
    }
    if (stays >= 0)
        message += QStringLiteral("\n\nImpossible de supprimer la feuille %1.")
                       .arg(QDir::toNativeSeparators(loose[stays]));
    return message;
}

void Run::conclude(const Side &fronts, const Side &backs, const QStringList &failures,
                   RunResult *result) const
{
    const bool complete =
        fronts.joins.size() == fronts.lotSources.size() && backs.joins.size() == backs.lotSources.size();
    result->ok = failures.isEmpty() && complete;
    if (result->ok) {
        result->message = QString::fromUtf8(text::printed);
    } else if (failures.isEmpty()) {
        result->cancelled = true;
        result->message = cancelled(fronts, backs, *result);
    } else {
        result->message = failures.join(QStringLiteral("\n\n"));
    }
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
        r.message = QString::fromUtf8(e.what());
        return r;
    } catch (...) {
        RunResult r;
        r.message = QStringLiteral("Erreur inattendue pendant l'impression des badges.");
        return r;
    }
}

} // namespace badge
