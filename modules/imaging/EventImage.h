#pragma once
// Images of the service's file areas (event logo, badge headers and footers,
// participant photos, QR images), fetched the one way every screen uses:
//
//   - the address is built from segments, each percent-encoded whole, and a
//     segment taken from data that is empty, "." or ".." gives no address;
//   - the GET carries no header at all (images are public files: no token);
//   - the caller gives the time-out (15 s for the main window and the list
//     documents, 30 s for the badge run): connecting, and waiting for more
//     data, each up to it; the whole transfer up to four times it;
//   - redirects are followed, at most 5, to http or https addresses only,
//     the time and size caps covering the whole chain;
//   - a body that trickles in fails under the client's low-speed rule
//     (fewer than its bytes a second over a stretch of the time-out);
//   - the body is capped at 20 MB;
//   - a raised `cancel` (the run or screen that wants the image going
//     away) stops the transfer within about a second;
//   - any failure (no address, no connection, time-out, a 400-599 status, a
//     body too large or not an image) gives a null image, never an error page.
//
//     const QString address = imaging::serviceFileAddress(settings.apiPath("eventitem"),
//                                                          {eventCode, logoName});
//     const QImage logo = imaging::fetchEventImage(address, 15);
//
// Safe on any thread.
#include "modules/net/CancelFlag.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace net
{
class ConnectionCache;
}

namespace imaging
{

constexpr qint64 kImageMaxBytes = 20 * 1024 * 1024;
constexpr int kImageMaxRedirects = 5;

// `base` (an address ending in "/", e.g. apipath "eventitem") followed by the
// segments joined by "/", each percent-encoded whole, so that a "/", "?" or
// "%" in data stays inside its segment. Empty when the base or any segment is
// empty, or a segment is "." or "..", which would name another folder.
QString serviceFileAddress(const QString &base, const QStringList &segments);

// The raw body of an image address, fetched as above with `timeoutMs` and a
// cap of `maxBytes`. False with the client's reason on any failure (an empty
// address included); the body is then empty. With `connections`, over a
// connection it keeps open, when one is (many pictures in a row).
bool fetchImageBody(const QString &address, int timeoutMs, QByteArray *body, QString *error = nullptr,
                    qint64 maxBytes = kImageMaxBytes, net::ConnectionCache *connections = nullptr,
                    const net::CancelToken &cancel = {});

// The image at `address`, decoded; null on any failure, with the reason in
// *error. With a valid `size` the image is decoded straight at that size
// (stretched, proportions not kept), which is quicker for large photos.
QImage fetchEventImage(const QString &address, int timeoutSeconds, QString *error = nullptr);
QImage fetchEventImage(const QString &address, int timeoutSeconds, const QSize &size,
                       QString *error = nullptr, const net::CancelToken &cancel = {});

// An event image as a pair: the file of that name in the event-resources
// folder, and the address of the same name under the service's "eventitem"
// base. A screen tries the address first, then the local file.
struct EventImageSource {
    QString localPath; // empty when there is no local folder
    QString address;   // empty when the event code or the name cannot be a segment
};

// The pair for `eventCode` + `suffix` (e.g. "-badgeheader.png"): the local
// file in `localFolder`, the address `eventitemBase` + code + "/" + code + suffix.
EventImageSource eventImageSource(const QString &eventitemBase, const QString &localFolder,
                                  const QString &eventCode, const QString &suffix);

// The image of a pair from a body already fetched for its address (`fetched`
// false when the fetch failed), else from its local file when that exists;
// null when neither gives an image.
QImage eventImageOrLocalFile(const EventImageSource &source, bool fetched, const QByteArray &body);
// Fetches the address, then falls back on the local file, as above.
QImage loadEventImage(const EventImageSource &source, int timeoutSeconds);

} // namespace imaging
