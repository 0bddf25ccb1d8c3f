#pragma once
// The badge print run without the screen: from the selection, the options
// and what the screen holds, it fetches the event images once, the photos and
// QR images on a few pool threads, draws and saves the front sheets and then
// the back sheets on every core, and joins each side into PDF files of at
// most 25 pages, each lot as soon as its sheets are saved. It shows nothing:
// the caller shows the final message (and may follow the progress), its
// failures with the apology before them.
#include "modules/HomeItem/AppSettings.h"
#include "modules/imaging/EventImage.h"
#include "modules/net/CancelFlag.h"
#include "modules/records/RecordTable.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

class ZyvWindowBase;

namespace badge
{

// A local file in the event-resources folder and its address under the
// service's eventitem address.
using ImageSource = imaging::EventImageSource;

// imageHeaderBadgePath, imageHeaderBadgePath2, imageFooterBadgePath,
// imageFooterBadgePath2.
struct EventImageSources {
    ImageSource header, header2, footer, footer2;
};

// The four pairs for an event, as the screen makes them; false with what
// failed when the event code cannot name a folder.
bool eventImageSources(const AppSettings &settings, const QString &eventCode, EventImageSources *out,
                       QString *error = nullptr);

struct RunInputs {
    AppSettings settings;         // apipath, folder_impression, maker's contact
    nlohmann::ordered_json event; // EVENTDATA
    RecordTable table;            // the screen's shown table (ListState::TABLEDATAFRAME)
    // Record index of each shown row (shown row n has position n - 1); empty
    // when the rows are shown in the table's own order.
    std::vector<int> rowRecords;

    std::vector<int> PrintTrancheList;
    int BadgeTemplateIndex = 1;
    int nbreParPage = 10;
    bool freeBadge = false; // checkboxBadgeLibre
    QString freeText;       // badgeTexte1

    EventImageSources imageSources;
    QString photoDefault; // c_PhotoIDDefault
    QString programDir;   // where "ressources" lies; empty: beside the program
    int timeout = 30;     // seconds, for each download

    int drawThreads = 0;  // sheets drawn at once; 0: one per core
    int fetchThreads = 4; // downloads at once
    // The rows every full sheet of a side has alike are encoded once and
    // taken as they are; off, each sheet is encoded whole (same pixels).
    bool sheetStock = true;

    // Raised from any thread: no further sheet is started and no further lot
    // is joined; the sheets being drawn are finished and kept.
    net::CancelToken cancel;
    // Called on the run's threads as sheets are saved: sheets done so far
    // and the total of both sides (first called with 0 once the plan is known).
    std::function<void(int done, int total)> progress;
};

// Filled from a window: its settings, EVENTDATA, the event image sources and
// the default photo; the caller adds the table and its rows. False with what
// failed.
bool runInputsFromWindow(const ZyvWindowBase &window, RunInputs *inputs, QString *error = nullptr);

struct RunStats {
    qint64 eventImagesMs = 0, frontsMs = 0, backsMs = 0, joinWaitMs = 0, totalMs = 0;
    int frontSheets = 0, backSheets = 0, downloads = 0;
    // Sheets whose rows alike on every sheet were taken already encoded.
    int sheetsOnStock = 0;
    qint64 downloadMs = 0; // time spent in downloads, summed over the threads
    // Summed over the drawing threads: pictures decoded, sheets drawn (the
    // template's rows and the drawing, band by band), bands encoded and written.
    qint64 picturesMs = 0, drawMs = 0, saveMs = 0;
};

struct RunResult {
    bool ok = false;
    bool cancelled = false; // stopped on request: "Impression annulée" and the folder
    QString message;        // the final message: "Félicitations ...", the cancel note or what failed
    QString folder;         // the badge folder
    QStringList frontFiles; // joined " badge-recto-" files of this run
    QStringList backFiles;  // joined " badge-verso-" files
    RunStats stats;
};

RunResult runPrint(const RunInputs &in);

// Joins the sheets, in lots of 25, into `stem`N.pdf files of the folder (the
// first free numbers), then removes the sheets. Empty on success, else what
// failed; after a failed join every sheet stays.
QString joinSheets(const QStringList &sheets, const QString &folder, const char *stem, QStringList *joined);

// Download addresses; each taken segment is percent-encoded, so a value
// cannot reach another folder of the service. Empty when the row names no
// photo, or names "." or ".." (the default photo is used).
QString photoAddress(const AppSettings &settings, const nlohmann::ordered_json *row);
QString qrImageAddress(const AppSettings &settings, const QString &eventCode,
                       const nlohmann::ordered_json *row);
// The participant id as it appears in QR image file names.
QString qrCustidText(const nlohmann::ordered_json *row);

} // namespace badge
