#pragma once
// The files and the upload of an attestation run: where the pages go, how
// the unit and merged files are named, the page texts sent with each page,
// the upload itself and the merging in lots.
#include "modules/ItemAttestation/CertificatSettings.h"
#include "modules/net/CancelFlag.h"
#include "modules/platform/FreeNames.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace attestation
{

constexpr int kLotSize = 50;    // pages per merged file
constexpr qreal kUnitPpi = 100; // unit files: 24 x 16.97 inches
constexpr int kUnitJpegQuality = 94;

// folder_impression for the event, in its ATTESTATION folder; empty with a
// neutral text when the event code cannot name a folder.
QString attestationFolder(const QString &folder_impression, const QString &eventCode,
                          QString *error = nullptr);

// The page as a one-page PDF at 100 pixels per inch: 24 x 16.97 inches,
// 1728 x 1221.84 points exactly, the page's picture stored as JPEG
// (quality 94) laid over white. Written to a temporary file renamed over
// `path` once complete.
bool saveUnitFile(const QImage &page, const QString &path, QString *error = nullptr);

// "attest-" + cleaned identity + ".pdf", else with 2, 3, ... before ".pdf":
// the first name that, letter case aside, is neither in the folder nor
// among the names this run has chosen (`taken`, written or not yet); the
// name chosen is added to `taken`.
QString unitFilePath(const QString &folder, const QString &identity, platform::TakenNames *taken);

// Names of `count` merged files: "attestation-<type>-<date>-N.pdf", each the
// first free number after the ones before it, letter case aside.
QStringList mergedFilePaths(const QString &folder, const QString &type, const QString &date, int count);

// The texts a page carries, as the service stores them: a JSON object with
// texte0, identity, texte1, custypetitre, texte2 and texte3 in this order,
// members separated by ", ", keys from values by ": ", characters other
// than controls written as themselves.
QString texteJson(const Descriptions &texts, const QString &identity, const QString &typeText);

struct PageUpload {
    QString api;     // apipath api
    QString appname; // whose tokens go in the headers
    int timeout = 15;
    QString custid; // trimmed, as the QR payload carries it
    QString event, eventid, userid;
    QString texte;  // texteJson
    QByteArray png; // the page
    net::CancelToken cancel;
};

struct UploadAnswer {
    enum class Kind { Accepted, Refused, Failed };
    Kind kind = Kind::Failed;
    QString message; // Failed: what failed; Refused: the service's message, if any
};

// POSTs the page to "certificat_manager.php": custid, event, eventid,
// userid, texte and action-type "create", then the part certificatfile
// ("attestation.png", image/png). An answer that is not JSON, or no answer,
// is Failed; a JSON answer with a 400-599 status or without action true is
// Refused; otherwise Accepted.
UploadAnswer uploadPage(const PageUpload &page);

struct MergeResult {
    bool ok = true;
    QString failure;      // what failed, when !ok
    QStringList merged;   // written merged files, in order
    bool removed = false; // the unit files were removed
};

// Joins the unit files in lots of 50 into the merged files of the day, then,
// when `clean` holds and every lot is written, removes the unit files. When
// a lot fails, no unit file is removed; merged files written stay.
MergeResult mergeUnitFiles(const QStringList &unitFiles, const QString &folder, const QString &type,
                           const QString &date, bool clean);

} // namespace attestation
