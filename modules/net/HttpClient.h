#pragma once
// Blocking HTTP calls to the service, usable on any thread (GUI or pool),
// without an event loop.
//
// - Fields and query parameters keep their order and are percent-encoded
//   strictly in UTF-8 (see FormEncoding.h).
// - TLS certificates are always verified.
// - Redirects are followed only when asked for and when the call carries no
//   credential header (Authorization, X-App-Token, Cookie).
// - An HTTP status is not a failure by itself: callers that treat 400-599 as
//   one call HttpResult::failOnStatus().
// - Nothing of the header values is ever logged.
#include "modules/net/CancelFlag.h"
#include "modules/net/Json.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace net
{

// Connections kept open from one call to the next, for a burst of calls to
// the same server (a print run's pictures): a call made with it takes one of
// its connection handles (or a new one) and gives it back when done, so the
// next call reuses the open connection instead of opening another. Calls may
// use it from any threads at once: a handle serves one call at a time, and
// every call sets all of its own options (headers, time-outs, redirects,
// certificate checks) afresh. The connections close with the cache.
class ConnectionCache
{
public:
    ConnectionCache() = default;
    ~ConnectionCache();
    ConnectionCache(const ConnectionCache &) = delete;
    ConnectionCache &operator=(const ConnectionCache &) = delete;

private:
    friend class ConnectionLease;
    void *take();
    void give(void *handle);

    std::mutex m_mutex;
    std::vector<void *> m_idle;
};

using Pair = std::pair<QString, QString>;
using FieldList = std::vector<Pair>;  // form fields or query parameters, in order
using HeaderList = std::vector<Pair>; // request headers, in order

enum class HttpErrorKind {
    None,
    Timeout,    // connecting, no data for the inactivity limit, too slow (low-speed rule), or the total limit
    Connection, // name not resolved, refused, secure channel failed, connection dropped
    HttpStatus, // a 400-599 status, after failOnStatus()
    InvalidJson, // the answer is not JSON, after readJson()
    TooLarge,    // the body went past RequestOptions::maxBodyBytes
    File,        // a local file could not be read or written
    Aborted,     // the caller's progress callback or cancel flag asked to stop
    Other,
};

struct RequestOptions {
    // Cap on an answer read in memory when the caller sets none.
    static constexpr qint64 kDefaultMaxBodyBytes = 64LL * 1024 * 1024;
    static constexpr int kUnset = -1;

    int connectTimeoutMs = 15000;
    // Longest wait for more data once connected (answer headers or body), not
    // a limit on the whole transfer; watched about once a second. 0 for none.
    int inactivityTimeoutMs = 15000;
    // Longest whole call; 0 for none. Unset: four times the inactivity limit
    // for calls whose answer is read in memory (get, postForm, head); for
    // uploads the same four times, but counted from the moment the whole
    // body is sent, since a large file on a slow link may take long to go;
    // none for downloads, which may receive for long.
    int totalTimeoutMs = kUnset;
    // Low-speed rule, on top of the inactivity limit: once connected, the
    // call fails as Timeout when fewer than lowSpeedBytesPerSecond a second
    // arrive (or go) on average over a stretch of lowSpeedWindowMs, so that
    // a body that trickles in without ever falling silent ends. Unset:
    // kLowSpeedBytesPerSecond for downloads, none for the other calls (their
    // total limit bounds them); the window, the inactivity limit. 0 for none.
    int lowSpeedBytesPerSecond = kUnset;
    int lowSpeedWindowMs = kUnset;
    static constexpr int kLowSpeedBytesPerSecond = 100;
    bool followRedirects = false;
    int maxRedirects = 10; // when followed
    // Largest answer body; 0 for no cap. Unset: kDefaultMaxBodyBytes for
    // answers read in memory, none for downloads.
    qint64 maxBodyBytes = kUnset;
    // When set, the call fails as Aborted soon after the flag is raised.
    CancelToken cancel;
    // When set, the call goes over a connection kept by the cache if one is
    // open; the cache must outlive the call.
    ConnectionCache *connections = nullptr;

    static RequestOptions seconds(int timeout)
    {
        RequestOptions o;
        o.connectTimeoutMs = o.inactivityTimeoutMs = timeout * 1000;
        return o;
    }
};

// One file of a multipart form: streamed from disk at `path` while the body
// goes out (never read whole), or taken from memory when `bytes` holds a
// value (an image made on the fly, never written to a file); fromBytes()
// makes the second kind.
//
// A file part sends exactly `size` bytes, the file's size when it was
// chosen. A file that ends sooner or cannot be read stops the post with a
// File error naming it, whatever the service would have answered.
struct FilePart {
    QString name;        // field name
    QString path;        // file read from disk; unused when bytes holds a value
    QString fileName;    // name announced for it; the path's file name when empty (required with bytes)
    QString contentType; // the part's Content-Type; the part has none when it is empty
    std::optional<QByteArray> bytes = std::nullopt;
    qint64 size = -1; // bytes of the file to send; -1: its size when the post starts

    static FilePart fromBytes(const QString &name, const QByteArray &bytes, const QString &fileName,
                              const QString &contentType = QString())
    {
        return FilePart{name, QString(), fileName, contentType, bytes};
    }
};

struct HttpResult {
    HttpErrorKind error = HttpErrorKind::None;
    QString message; // what failed, in the client's own words; empty on success

    int status = 0;     // 0 when no answer came
    QString reason;     // the server's reason phrase, else the standard one
    HeaderList headers; // of the final answer, as received
    QByteArray body;
    QString url; // final address, query included

    bool ok() const { return error == HttpErrorKind::None; }
    // First header of that name, compared without regard to case.
    QString header(const QString &name) const;
    bool hasHeader(const QString &name) const;

    // Turns a 400-599 status into HttpStatus with the message
    // "500 Server Error: Internal Server Error for url: http://..."; returns ok().
    bool failOnStatus();
    // Parses the body; on failure sets InvalidJson (not JSON) or Other (JSON
    // that is not an object, when an object is required). Returns ok().
    bool readJson(Json &out, bool requireObject = true);
};

// Called once per written chunk with the bytes written so far and the
// announced total (-1 without Content-Length); return false to stop.
using ProgressFn = std::function<bool(qint64 received, qint64 total)>;

struct DownloadOptions {
    qint64 chunkBytes = 1048576; // progress is reported once per chunk written
    ProgressFn progress;
};

class HttpClient
{
public:
    static HttpResult get(const QString &url, const FieldList &query, const HeaderList &headers,
                          const RequestOptions &options = RequestOptions());
    static HttpResult postForm(const QString &url, const FieldList &form, const HeaderList &headers,
                               const RequestOptions &options = RequestOptions());
    // Text parts in order, then the file parts in order.
    static HttpResult postMultipart(const QString &url, const FieldList &fields,
                                    const std::vector<FilePart> &files, const HeaderList &headers,
                                    const RequestOptions &options = RequestOptions());
    // Never follows a redirect.
    static HttpResult head(const QString &url, const HeaderList &headers,
                           const RequestOptions &options = RequestOptions());
    // GET streamed to a temporary file beside filePath, which replaces
    // filePath only once a whole 2xx body is in (its Content-Length, when
    // given, counted on the bytes received). On any failure the temporary file
    // goes and a file already at filePath stays as it was. Any status but 2xx
    // is a failure (HttpStatus), a redirect that is not followed too.
    // Compressed bodies are asked for and written decoded. The body of the
    // result stays empty.
    static HttpResult download(const QString &url, const HeaderList &headers, const QString &filePath,
                               const DownloadOptions &download,
                               const RequestOptions &options = RequestOptions());

    // Standard reason phrase of a status code, or an empty text.
    static QString standardReason(int status);
};

} // namespace net
