/*
 * Builds image addresses, downloads the bytes and decodes them. Both ways of getting an image go
 * through fetchImageBody: fetchEventImage decodes the body and stops there, while loadEventImage
 * hands it to eventImageOrLocalFile, which can still turn to the disk. An empty address needs no
 * special handling by callers, since it comes back as a failed fetch.
 */
#include "modules/imaging/EventImage.h"

#include "modules/imaging/ImageFiles.h"
#include "modules/imaging/ScaledDecode.h"
#include "modules/net/HttpClient.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace imaging
{

QString serviceFileAddress(const QString &base, const QStringList &segments)
{
    if (base.isEmpty() || segments.isEmpty())
        return QString();
    QString address = base;
    for (int i = 0; i < segments.size(); ++i) {
        const QString &segment = segments[i];
        // Percent-encoding leaves dots as they are, so "." and ".." have to be refused here.
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QString();
        // The base brings its own trailing slash, so separators start with the second segment.
        if (i > 0)
            address += QLatin1Char('/');
        // The encoded form is pure ASCII, so fromLatin1 loses nothing; "a/b" becomes "a%2Fb".
        address += QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return address;
}

bool fetchImageBody(const QString &address, int timeoutMs, QByteArray *body, QString *error, qint64 maxBytes,
                    net::ConnectionCache *connections, const net::CancelToken &cancel)
{
    // Cleared before the first return, so a failed fetch cannot leave an earlier image's bytes
    // with the caller.
    body->clear();
    if (address.isEmpty()) {
        if (error)
            *error = QStringLiteral("no address");
        return false;
    }
    net::RequestOptions options;
    options.connectTimeoutMs = options.inactivityTimeoutMs = timeoutMs;
    // A body that trickles in never trips the inactivity limit: the whole
    // transfer gets a deadline too.
    options.totalTimeoutMs = 4 * timeoutMs;
    // ... and one that keeps trickling ends well before it.
    options.lowSpeedBytesPerSecond = net::RequestOptions::kLowSpeedBytesPerSecond;
    options.cancel = cancel;
    // Images are public files fetched without tokens: a moved one is
    // followed, over http or https only, within the same caps.
    options.followRedirects = true;
    options.maxRedirects = kImageMaxRedirects;
    options.maxBodyBytes = maxBytes;
    options.connections = connections;
    net::HttpResult result = net::HttpClient::get(address, {}, {}, options);
    // An error page also arrives with a body, so the status is checked before the body is moved
    // out.
    if (!result.failOnStatus()) {
        if (error)
            *error = result.message;
        return false;
    }
    *body = std::move(result.body);
    return true;
}

QImage fetchEventImage(const QString &address, int timeoutSeconds, QString *error)
{
    // A default QSize is -1 x -1, hence invalid, which selects decoding at the image's own size.
    return fetchEventImage(address, timeoutSeconds, QSize(), error);
}

QImage fetchEventImage(const QString &address, int timeoutSeconds, const QSize &size, QString *error,
                       const net::CancelToken &cancel)
{
    QByteArray body;
    if (!fetchImageBody(address, timeoutSeconds * 1000, &body, error, kImageMaxBytes, nullptr, cancel))
        return QImage();
    QImage image;
    const bool decoded =
        size.isValid() ? decodeImageScaled(body, size, &image, error) : decodeImage(body, &image, error);
    return decoded ? image : QImage();
}

EventImageSource eventImageSource(const QString &eventitemBase, const QString &localFolder,
                                  const QString &eventCode, const QString &suffix)
{
    EventImageSource source;
    const QString name = eventCode + suffix;
    // QDir takes an empty path as the current directory, so an empty folder must give no local
    // path.
    if (!localFolder.isEmpty() && !eventCode.isEmpty())
        source.localPath = QDir(localFolder).filePath(name);
    // Code "EV1" with suffix "-logo.png" gives the base followed by "EV1/EV1-logo.png".
    if (!eventCode.isEmpty())
        source.address = serviceFileAddress(eventitemBase, {eventCode, name});
    return source;
}

QImage eventImageOrLocalFile(const EventImageSource &source, bool fetched, const QByteArray &body)
{
    QImage image;
    // A body that arrived but does not decode falls through to the local file, just like a failed
    // fetch.
    if (fetched && decodeImage(body, &image))
        return image;
    image = QImage();
    // The result of loadImage can be ignored: on failure it leaves the image null, which is the
    // answer wanted.
    if (!source.localPath.isEmpty() && QFileInfo(source.localPath).isFile())
        loadImage(source.localPath, &image);
    return image;
}

QImage loadEventImage(const EventImageSource &source, int timeoutSeconds)
{
    QByteArray body;
    const bool fetched = fetchImageBody(source.address, timeoutSeconds * 1000, &body);
    return eventImageOrLocalFile(source, fetched, body);
}

} // namespace imaging
