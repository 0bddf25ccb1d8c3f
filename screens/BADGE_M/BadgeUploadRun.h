#pragma once
// The two uploads of the badge screen: the participant QR images of the
// event's QR folder, and the event's resource images. Each sends one
// multipart POST per file, blocking, and returns the one about box that
// tells the outcome; the screen shows it (BadgeUploads.h), with its wait
// cursor while the files go. Only super-administrators may run them; for
// anyone else they return at once, without a box, a folder or a request.
//
// The screen's state comes from `w`: settings (apipath "api",
// folder_impression, c_CertificatType, c_WindowName, TitleWindow), appname,
// timeout and the event record EVENTDATA ("event"). Each file goes from the
// disk with the inactivity limit `timeout`; its answer must then be whole
// within four times `timeout`. Raising `cancel` stops the post under way,
// which ends the run as a failure.
#include "modules/net/CancelFlag.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <functional>

class ZyvWindowBase;

namespace badge
{

struct UploadRun {
    bool allowed = false; // false: not a super-administrator, nothing done
    int total = 0;        // files to send (resources: those reached before a failure)
    int sent = 0;         // requests made
    int accepted = 0;
    int refused = 0;
    QString failure; // what stopped the run, empty when it ran to its end
    QString title;   // of the box to show; empty when there is none
    QString message; // text of the box to show
    // The message is a neutral failure: the screen puts its apology before it.
    bool apology = false;
};

// Told true before the first file goes and false once the last one is done
// (never around the connection probe): the screen's wait cursor.
using SendingHook = std::function<void(bool sending)>;

// True only for a USER_PARAM whose isSuperAdmin is JSON true.
bool isSuperAdmin(const nlohmann::ordered_json &USER_PARAM);

// Regular files only: a symbolic link (or junction) is never sent, even
// when it points at an image.
bool isRegularFile(const QString &path);

// Sends every regular file directly in the event's QR folder whose name
// holds the event code (case-sensitive, any extension) to
// "cust_upload_qrimage.php"; an accepted file is deleted, a refused one
// stays for the next run. The report gives both counts, "<n>/<total>
// Succes" and "<n>/<total> Echec" (a count of 0 gives no line), then the
// text of a failure that stopped the run.
UploadRun uploadQrImages(const ZyvWindowBase &w, const nlohmann::ordered_json &USER_PARAM,
                         const SendingHook &sending = {}, const net::CancelToken &cancel = {});

// Local files of the event-resources folder as the screen knows them.
struct EventResourceFiles {
    QString folder;  // externeRessourcesDefaut
    QString header;  // imageHeaderBadgePath[0]
    QString header2; // imageHeaderBadgePath2[0]
    QString footer;  // imageFooterBadgePath[0]
    QString footer2; // imageFooterBadgePath2[0]
};

// Sends the badge headers and footers, one certificate per attestation type
// (its own file, else the general one), the event QR code and up to three
// e-signatures per type to "event_upload_ressources.php". Local files are
// only read. The report is "ACTION RAPPORT\n\n" and one line per accepted
// item, then the text of a failure that stopped the run.
UploadRun uploadEventResources(const ZyvWindowBase &w, const nlohmann::ordered_json &USER_PARAM,
                               const EventResourceFiles &files, const SendingHook &sending = {},
                               const net::CancelToken &cancel = {});

} // namespace badge
