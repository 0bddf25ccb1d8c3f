/*
 * Runs blocking HTTP calls over libcurl and returns each outcome as an HttpResult. A request
 * method builds a Transfer, calls prepare, adds what is particular to the call (form, parts or
 * target file), then calls run. While curl works, it calls the static callbacks, which store
 * headers and body and set a flag before they stop a transfer. Afterwards run turns those flags,
 * in a fixed order, into one error kind and message. Handles may come from a ConnectionCache,
 * which keeps connections open between calls.
 */
#include "modules/net/HttpClient.h"

#include "modules/net/FormEncoding.h"

#include <curl/curl.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace net
{

namespace
{

// Global set-up must be finished before any handle is made. The once flag makes threads that
// arrive together wait for the same initialisation, and the request methods call this before they
// build a Transfer, whose constructor already needs a handle.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Headers that identify the caller, compared without regard to case as HTTP header names are. One
// of them is enough for prepare to turn redirects off, so that an answer cannot send their values
// on to another address.
bool isCredentialHeader(const QString &name)
{
    return name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("X-App-Token"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Proxy-Authorization"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0;
}

// Also true for a NUL. A CR or LF would start a new header line in the request, and a NUL would
// end the C string given to curl too early.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// run asks this only when none of the transfer's own flags explains the failure. Timeout here
// therefore means curl's connect limit or the total deadline, while silence and low speed are
// reported by run itself. Name lookup, TLS and broken streams all count as Connection.
HttpErrorKind kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpErrorKind::Timeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HttpErrorKind::Connection;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpErrorKind::TooLarge;
    default:
        return HttpErrorKind::Other;
    }
}

// What a call does with its answer decides the limits it gets by default.
enum class CallKind {
    Answer,   // the answer is read in memory
    Upload,   // a multipart body goes out, the answer is read in memory
    Download, // the answer goes to a file
};

// Kept connections need the call to learn when its connection is ready (see
// Transfer::onReady); older libraries open one per call.
constexpr bool kCanReuse = LIBCURL_VERSION_NUM >= 0x075000;

bool isSuccess(long status)
{
    return status >= 200 && status <= 299;
}

// The disposition line of a form-data file part, its name and file name
// quoted with a quote, CR and LF written %22, %0D and %0A, every other byte
// as it is: the form curl gives them itself.
QByteArray fileDisposition(const QByteArray &name, const QByteArray &fileName)
{
    // An unescaped quote would end the file name early, and a line break would end the header:
    // a"b.pdf goes out as a%22b.pdf. A "%" already in the name is left alone.
    const auto quoted = [](const QByteArray &text) {
        QByteArray out;
        for (const char c : text) {
            if (c == '"')
                out += "%22";
            else if (c == '\r')
                out += "%0D";
            else if (c == '\n')
                out += "%0A";
            else
                out += c;
        }
        return out;
    };
    return "Content-Disposition: form-data; name=\"" + quoted(name) + "\"; filename=\"" + quoted(fileName) +
           '"';
}

} // namespace

// Hands out a cache's handles to the calls.
struct ConnectionLease {
    static CURL *take(ConnectionCache &cache) { return static_cast<CURL *>(cache.take()); }
    // Back in the cache with its connections, every option of the call cleared.
    static void give(ConnectionCache &cache, CURL *handle)
    {
        // The options still point at the Transfer that is going away, so they are cleared before
        // give: another thread may take the handle as soon as it is in the list. The reset leaves
        // the open connections in place.
        curl_easy_reset(handle);
        cache.give(handle);
    }
};

// Cleans up the idle handles, which closes their connections. A handle still lent to a call is not
// in the list and comes back later, so the cache must outlive the calls that use it.
ConnectionCache::~ConnectionCache()
{
    for (void *handle : m_idle)
        curl_easy_cleanup(static_cast<CURL *>(handle));
}

// The handle returned last goes out first, its connection being the likeliest to be still open.
// The inner block releases the lock before curl_easy_init, so that making a handle holds up no
// other call. The result can be null when curl fails, which prepare reports.
void *ConnectionCache::take()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            void *handle = m_idle.back();
            m_idle.pop_back();
            return handle;
        }
    }
    return curl_easy_init();
}

// There is no limit on the list, yet it never holds more handles than were out at the same time,
// since take makes a new one only when none is idle.
void ConnectionCache::give(void *handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(handle);
}

namespace
{

// One easy handle and everything it points at, released together; the
// handle comes from the connection cache and goes back to it when one is given.
class Transfer
{
public:
    // curl_ is initialised from cache_, so cache_ must stay declared before it. With a library
    // that lacks the readiness callback the given cache is ignored, and the handle is made and
    // cleaned up by this object alone.
    explicit Transfer(ConnectionCache *cache = nullptr)
        : cache_(kCanReuse ? cache : nullptr),
          curl_(cache_ ? ConnectionLease::take(*cache_) : curl_easy_init())
    {
    }
    // The handle is dealt with first, because its options point at the header list and the mime
    // tree. The mime tree goes next, in this body, because its parts hold raw pointers to the
    // objects in sources_, which are destroyed with the fields afterwards.
    ~Transfer()
    {
        if (curl_ && cache_)
            ConnectionLease::give(*cache_, curl_);
        else if (curl_)
            curl_easy_cleanup(curl_);
        if (mime_)
            curl_mime_free(mime_);
        if (headerList_)
            curl_slist_free_all(headerList_);
    }
    // curl holds this object's address as callback data, and a copy would also release the same
    // curl objects twice.
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    CURL *handle() const { return curl_; }

    // Common set-up; false (with result() filled) when the call cannot be made.
    bool prepare(const QString &url, const HeaderList &headers, const RequestOptions &options,
                 CallKind kind = CallKind::Answer)
    {
        if (!curl_)
            return fail(HttpErrorKind::Other, QStringLiteral("the HTTP client could not be initialised"));
        url_ = url.toUtf8();
        // Stands until run replaces it with the address curl ended on, so a call that fails early
        // still names its address.
        result_.url = url;
        bool credentials = false;
        for (const auto &h : headers) {
            // A colon in the name would move the border between name and value. The first bad
            // header refuses the whole call before anything is sent; the lines already appended
            // are freed by the destructor.
            if (h.first.isEmpty() || hasLineBreak(h.first) || h.first.contains(QLatin1Char(':')) ||
                hasLineBreak(h.second))
                return fail(HttpErrorKind::Other, QStringLiteral("invalid request header %1").arg(h.first));
            credentials = credentials || isCredentialHeader(h.first);
            // "Name;" is how curl is told to send a header with an empty value.
            const QByteArray line =
                h.second.isEmpty() ? h.first.toUtf8() + ';' : h.first.toUtf8() + ": " + h.second.toUtf8();
            headerList_ = curl_slist_append(headerList_, line.constData());
        }
        // Bodies go at once, without waiting for "100 Continue".
        headerList_ = curl_slist_append(headerList_, "Expect:");

        curl_easy_setopt(curl_, CURLOPT_URL, url_.constData());
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headerList_);
        // Keeps curl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        // curl writes its detailed error text here for run to read. The buffer must exist as long
        // as the handle has this option, which the destructor's reset or clean-up ends.
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
#if LIBCURL_VERSION_NUM >= 0x075500
        // Keeps an address or a redirect from reaching the other schemes curl knows, such as file
        // or ftp.
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#endif
        // Credentials win over the caller's wish to follow. The 3xx answer then comes back as it
        // is, and a download reports it as a redirect not followed.
        const bool follow = options.followRedirects && !credentials;
        curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
        // curl reads -1 as no limit, so a negative setting is raised to 0, which allows no
        // redirect.
        curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
        // Zero or less leaves curl's own connect limit in force.
        if (options.connectTimeoutMs > 0)
            curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
        inactivityMs_ = options.inactivityTimeoutMs;
        cancel_ = options.cancel;
        // A body that trickles in never stays silent long enough for the
        // inactivity limit: an answer read in memory also has a deadline. An
        // upload's starts once its body is sent, the body itself having only
        // the inactivity limit.
        long totalMs = options.totalTimeoutMs;
        // With an inactivity limit of 30000 ms and no total set, an Answer gets 120000 ms in all,
        // an Upload 120000 ms for its answer, and a Download neither. An inactivity limit of 0 or
        // less gives no deadline. A total set by the caller applies to the whole call, whatever
        // its kind, and leaves answerMs_ at 0.
        if (totalMs == RequestOptions::kUnset) {
            const long fourTimes = 4L * std::max(0, options.inactivityTimeoutMs);
            totalMs = kind == CallKind::Answer ? fourTimes : 0;
            answerMs_ = kind == CallKind::Upload ? fourTimes : 0;
        }
        if (totalMs > 0)
            curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, totalMs);
        lowSpeedBytes_ = options.lowSpeedBytesPerSecond;
        if (lowSpeedBytes_ == RequestOptions::kUnset)
            lowSpeedBytes_ = kind == CallKind::Download ? RequestOptions::kLowSpeedBytesPerSecond : 0;
        lowSpeedMs_ = options.lowSpeedWindowMs == RequestOptions::kUnset ? options.inactivityTimeoutMs
                                                                         : options.lowSpeedWindowMs;
        // The rule needs both a rate and a stretch of time. When one is missing both become 0, so
        // tooSlow has to test lowSpeedMs_ only.
        if (lowSpeedBytes_ <= 0 || lowSpeedMs_ <= 0)
            lowSpeedBytes_ = lowSpeedMs_ = 0;
        // curl calls the progress function regularly even when no byte moves, which is how a
        // cancel or a silence is noticed in a stalled transfer. Without a limit or a token to
        // watch, it stays off.
        if (inactivityMs_ > 0 || cancel_ || answerMs_ > 0 || lowSpeedMs_ > 0) {
            // Silence and speed are watched here, from the moment the
            // connection is made, each with its own message.
            curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
            curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
        }
#if LIBCURL_VERSION_NUM >= 0x075000
        // Told when each request is about to go, on a new or a kept connection.
        curl_easy_setopt(curl_, CURLOPT_PREREQFUNCTION, &Transfer::onReady);
        curl_easy_setopt(curl_, CURLOPT_PREREQDATA, this);
#endif
        maxBody_ = options.maxBodyBytes;
        // Answers kept in memory are capped unless the caller says otherwise, downloads are not.
        // Zero or less means no cap.
        if (maxBody_ == RequestOptions::kUnset)
            maxBody_ = kind == CallKind::Download ? 0 : RequestOptions::kDefaultMaxBodyBytes;
        // curl can refuse an announced length before the body arrives. onBody and toFile count the
        // bytes as well, for an answer that announces none or that grows when decoded.
        if (maxBody_ > 0)
            curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));

        curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
        return true;
    }

    // The size comes first, because curl copies that many bytes at the moment COPYPOSTFIELDS is
    // set. The copying option is needed since `body` is gone before run starts. Setting it also
    // makes the request a POST.
    void setForm(const FieldList &form)
    {
        const QByteArray body = encodeFields(form);
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl_, CURLOPT_COPYPOSTFIELDS, body.constData());
    }

    // Builds the body with the fields first, then the files, each in the order given. curl copies
    // names, values and bytes held in memory, so the local arrays may go; files on disk are read
    // later by readPart. A false return has its error recorded and comes before anything is sent.
    bool setMultipart(const FieldList &fields, const std::vector<FilePart> &files)
    {
        mime_ = curl_mime_init(curl_);
        for (const auto &f : fields) {
            const QByteArray name = f.first.toUtf8(), value = f.second.toUtf8();
            curl_mimepart *part = curl_mime_addpart(mime_);
            curl_mime_name(part, name.constData());
            curl_mime_data(part, value.constData(), static_cast<size_t>(value.size()));
        }
        for (const auto &f : files) {
            if (f.bytes && f.fileName.isEmpty())
                return fail(HttpErrorKind::Other,
                            QStringLiteral("no file name for the part %1 given in memory").arg(f.name));
            const QByteArray name = f.name.toUtf8();
            // Without a name of its own the part takes the last piece of its path:
            // "/data/a/list.csv" gives "list.csv".
            const QByteArray fileName =
                (f.fileName.isEmpty() ? QFileInfo(f.path).fileName() : f.fileName).toUtf8();
            curl_mimepart *part = curl_mime_addpart(mime_);
            if (f.bytes) {
                curl_mime_data(part, f.bytes->constData(), static_cast<size_t>(f.bytes->size()));
            } else {
                // Opened now, so that a file that cannot be read sends nothing;
                // curl reads it as the body goes out.
                auto source = std::make_unique<FileSource>();
                source->owner = this;
                source->path = QDir::toNativeSeparators(f.path);
                source->file.setFileName(f.path);
                if (!source->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                    return fail(
                        HttpErrorKind::File,
                        QStringLiteral("cannot read %1: %2").arg(source->path, source->file.errorString()));
                // A size of 0 or more given by the caller is the length announced, whatever the
                // file holds by now. readPart stops there, and fails when the file ends before it.
                source->size = f.size >= 0 ? f.size : source->file.size();
                // curl keeps the raw pointer, so each source is allocated by itself: its address
                // stays the same when sources_ grows. The null free callback leaves the ownership
                // with sources_.
                curl_mime_data_cb(part, static_cast<curl_off_t>(source->size), &Transfer::readPart,
                                  &Transfer::seekPart, nullptr, source.get());
                sources_.push_back(std::move(source));
            }
            if (!f.contentType.isEmpty()) {
                curl_mime_name(part, name.constData());
                curl_mime_filename(part, fileName.constData());
                curl_mime_type(part, f.contentType.toUtf8().constData());
            } else {
                // Given a file name, curl adds a type guessed from it; the
                // part is to have none, so its disposition is written here.
                curl_slist *headers = curl_slist_append(nullptr, fileDisposition(name, fileName).constData());
                // With the last argument at 1 curl takes the list over on success. On failure it
                // is still ours and is freed here.
                if (!headers || curl_mime_headers(part, headers, 1) != CURLE_OK) {
                    curl_slist_free_all(headers);
                    return fail(HttpErrorKind::Other,
                                QStringLiteral("cannot describe the part %1").arg(f.name));
                }
            }
        }
        curl_easy_setopt(curl_, CURLOPT_MIMEPOST, mime_);
        return true;
    }

    // Belongs between prepare and run: downloading_ is what sends the body to the file and makes
    // run call finishFile. A chunk size of 0 or less becomes 1048576 bytes, since the loop in
    // toFile would never end with a chunk of 0.
    void setDownload(const QString &path, const DownloadOptions &download)
    {
        downloadPath_ = path;
        downloading_ = true;
        chunk_ = download.chunkBytes > 0 ? download.chunkBytes : 1048576;
        progress_ = download.progress;
        // Every encoding curl can decode; the file gets the decoded bytes.
        curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "");
    }

    // Performs the prepared request and blocks until it is over. The flags are looked at before
    // curl's code, because a callback that stops a transfer leaves only a general code behind.
    // finishFile comes before these tests, as it can still set the file error, the stop, the
    // refused status or the short body.
    HttpResult run()
    {
        if (isCancelled(cancel_)) {
            fail(HttpErrorKind::Aborted, QStringLiteral("transfer stopped by the caller"));
            return result_;
        }
        const CURLcode code = curl_easy_perform(curl_);
        long status = 0;
        // Stays 0 when no status line came. It is filled in for a transfer that broke later too,
        // so a result can carry both a status and an error.
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        result_.status = static_cast<int>(status);
        if (status > 0) {
            // HTTP/2 sends no reason phrase, so the standard one stands in.
            const QString given = QString::fromUtf8(reason_).trimmed();
            result_.reason = given.isEmpty() ? HttpClient::standardReason(result_.status) : given;
        }
        // The text belongs to the handle, so it is copied before the handle is reset.
        char *effective = nullptr;
        if (curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            result_.url = QString::fromUtf8(effective);

        if (downloading_)
            finishFile(code == CURLE_OK);

        // The first flag that is set decides. When a 404 with a body answers a download, toFile
        // sets statusRefused_ and curl then reports a write error; the status is what the caller
        // gets to read.
        if (notAnswered_) {
            fail(HttpErrorKind::Connection, QStringLiteral("Empty reply from server"));
        } else if (statusRefused_) {
            failOnDownloadStatus();
        } else if (!fileError_.isEmpty()) {
            fail(HttpErrorKind::File, fileError_);
        } else if (aborted_) {
            fail(HttpErrorKind::Aborted, QStringLiteral("transfer stopped by the caller"));
        } else if (silent_) {
            fail(HttpErrorKind::Timeout,
                 QStringLiteral("Read timed out: no data for %1 milliseconds").arg(inactivityMs_));
        } else if (slow_) {
            fail(HttpErrorKind::Timeout, QStringLiteral("Read timed out: fewer than %1 bytes a second for %2 "
                                                        "milliseconds")
                                             .arg(lowSpeedBytes_)
                                             .arg(lowSpeedMs_));
        } else if (late_) {
            fail(HttpErrorKind::Timeout,
                 QStringLiteral("Read timed out: no whole answer within %1 milliseconds of sending the body")
                     .arg(answerMs_));
        } else if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
            fail(HttpErrorKind::TooLarge, QStringLiteral("the answer is larger than %1 bytes").arg(maxBody_));
        } else if (code != CURLE_OK) {
            // The buffer stays empty when curl has nothing to add to its code; the general text
            // for the code is used then.
            const QString text = QString::fromUtf8(errorBuffer_).trimmed();
            fail(kindOf(code), text.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : text);
        } else if (!shortBody_.isEmpty()) {
            fail(HttpErrorKind::Connection, shortBody_);
        }
        return result_;
    }

    // Returns false so that prepare and setMultipart can hand it straight on. A later call
    // replaces the error of an earlier one.
    bool fail(HttpErrorKind kind, const QString &message)
    {
        result_.error = kind;
        result_.message = message;
        return false;
    }

    const HttpResult &result() const
    {
        return result_;
    }

private:
    // Restarts the silence clock. Headers and body pieces do so as they arrive, without waiting
    // for the next progress call.
    void touch()
    {
        lastActivity_.start();
    }

    // One file part read from disk as the body goes out.
    struct FileSource {
        // Gives readPart the cancel token, and a place to record why it stopped.
        Transfer *owner = nullptr;
        QString path; // as shown in messages
        QFile file;
        qint64 size = 0; // bytes to send
        // Position in the part, kept equal to the file's position by readPart and seekPart.
        qint64 sent = 0;
    };

    // Fills curl's buffer, cut to what is left of the announced size. With a size of 1000 and 900
    // sent, a buffer of 16384 gets 100 bytes, and a further call returns 0, the normal end of the
    // part.
    static size_t readPart(char *buffer, size_t size, size_t count, void *arg)
    {
        auto *source = static_cast<FileSource *>(arg);
        Transfer *t = source->owner;
        if (isCancelled(t->cancel_)) {
            t->aborted_ = true;
            return CURL_READFUNC_ABORT;
        }
        const qint64 wanted = std::min(static_cast<qint64>(size * count), source->size - source->sent);
        if (wanted <= 0)
            return 0;
        const qint64 got = source->file.read(buffer, wanted);
        if (got < 0) {
            t->fileError_ =
                QStringLiteral("cannot read %1: %2").arg(source->path, source->file.errorString());
            return CURL_READFUNC_ABORT;
        }
        // The file is shorter than announced. The length may already have gone out, so the body
        // cannot be completed and the call is stopped with a file error.
        if (got == 0) {
            t->fileError_ = QStringLiteral("%1 ended after %2 of its %3 bytes")
                                .arg(source->path)
                                .arg(source->sent)
                                .arg(source->size);
            return CURL_READFUNC_ABORT;
        }
        source->sent += got;
        return static_cast<size_t>(got);
    }

    // curl goes back in a part when it has to send the body again, for instance after a redirect.
    // Only absolute offsets inside the announced size are taken. `sent` must follow, or readPart
    // would count the wrong remainder: after a seek to 0 the full size is due again.
    static int seekPart(void *arg, curl_off_t offset, int origin)
    {
        auto *source = static_cast<FileSource *>(arg);
        if (origin != SEEK_SET || offset < 0 || offset > source->size || !source->file.seek(offset))
            return CURL_SEEKFUNC_FAIL;
        source->sent = offset;
        return CURL_SEEKFUNC_OK;
    }

    // The answer of an upload: its deadline runs from the end of the body.
    bool answerLate(curl_off_t ultotal, curl_off_t ulnow)
    {
        if (answerMs_ <= 0)
            return false;
        // The total is 0 as long as curl has no body length, and 0 of 0 must not pass for a body
        // already sent. The clock starts once and is not restarted.
        if (!answerClock_.isValid() && ultotal > 0 && ulnow >= ultotal)
            answerClock_.start();
        if (answerClock_.isValid() && answerClock_.elapsed() >= answerMs_)
            late_ = true;
        return late_;
    }

    // A nonzero return makes curl give up, and the test that caused it has set its own flag for
    // run. The cancel comes first, so that a stop asked for is not reported as a timeout.
    static int onProgress(void *self, curl_off_t, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto *t = static_cast<Transfer *>(self);
        if (isCancelled(t->cancel_)) {
            t->aborted_ = true;
            return 1;
        }
        if (t->answerLate(ultotal, ulnow))
            return 1;
        curl_off_t connected = 0;
        curl_easy_getinfo(t->curl_, CURLINFO_CONNECT_TIME_T, &connected);
        const bool started = connected > 0 || t->ready_;
        // Bytes in either direction count, so an upload still sending is not silent while its
        // answer is awaited.
        const curl_off_t moved = dlnow + ulnow;
        return t->tooQuiet(started, moved) || t->tooSlow(started, moved) ? 1 : 0;
    }

    // No byte for the inactivity limit.
    bool tooQuiet(bool started, curl_off_t moved)
    {
        if (inactivityMs_ <= 0)
            return false;
        // The clock restarts before the connection is made, at the first call and at any change of
        // the byte count, so the limit measures one unbroken silence. With 30000 ms and a last
        // byte at second 5, the call fails at the first progress call from second 35 on.
        if (!started || moved != lastBytes_ || !lastActivity_.isValid()) {
            lastBytes_ = moved;
            touch();
            return false;
        }
        silent_ = lastActivity_.elapsed() >= inactivityMs_;
        return silent_;
    }

    // Fewer bytes than the low-speed rule asks for over its last stretch;
    // the first stretch starts with the answer or the first byte sent, so
    // that the wait for the server is the inactivity limit's alone.
    bool tooSlow(bool started, curl_off_t moved)
    {
        if (lowSpeedMs_ <= 0 || !started || (moved == 0 && !answered_))
            return false;
        // The bytes moved before the first stretch begins are its starting point and do not count
        // towards it.
        if (!stretch_.isValid()) {
            stretch_.start();
            stretchBytes_ = moved;
            return false;
        }
        const qint64 elapsed = stretch_.elapsed();
        if (elapsed < lowSpeedMs_)
            return false;
        // Multiplying both sides avoids a division. For 100 bytes a second and a stretch of 30500
        // ms, the right side is 3050000: 3050 bytes pass, 3049 are too slow. The real elapsed time
        // is used, as a progress call may come later than the end of the stretch.
        if (static_cast<qint64>(moved - stretchBytes_) * 1000 <
            static_cast<qint64>(lowSpeedBytes_) * elapsed) {
            slow_ = true;
            return true;
        }
        // Each stretch is judged alone, so a fast start does not make up for a later crawl.
        stretch_.start();
        stretchBytes_ = moved;
        return false;
    }

#if LIBCURL_VERSION_NUM >= 0x075000
    static int onReady(void *self, char *, char *, int, int)
    {
        auto *t = static_cast<Transfer *>(self);
        // A kept connection reports no connect time: its readiness is what
        // starts the inactivity watch.
        t->ready_ = true;
        // curl sends a request again, on a new connection, when a kept one
        // ends before any answer. The request goes once, as on a connection
        // of its own: that end is the call's failure. A redirect, which
        // follows an answer, goes on.
        if (t->requests_++ > 0 && !t->answered_) {
            t->notAnswered_ = true;
            return CURL_PREREQFUNC_ABORT;
        }
        // Cleared for the request about to go; onHeader sets it again, which lets the next call
        // here tell a redirect from a repeated request.
        t->answered_ = false;
        return CURL_PREREQFUNC_OK;
    }
#endif

    // curl hands over one complete header line at a time, its line end included. Returning any
    // number other than n would end the transfer.
    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        t->touch();
        t->answered_ = true;
        const size_t n = size * count;
        QByteArray line(data, static_cast<int>(n));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("HTTP/")) {
            // A new answer (after "100 Continue" or a followed redirect).
            t->result_.headers.clear();
            // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason is "Not
            // Found". A line without a second space gives an empty reason, which run fills in.
            const int first = line.indexOf(' ');
            const int second = first < 0 ? -1 : line.indexOf(' ', first + 1);
            t->reason_ = second < 0 ? QByteArray() : line.mid(second + 1);
        } else if (!line.isEmpty()) {
            // Only the first colon splits, so an address as value stays whole. A header sent twice
            // keeps two entries, in order of arrival.
            const int colon = line.indexOf(':');
            if (colon > 0)
                t->result_.headers.emplace_back(QString::fromLatin1(line.left(colon)).trimmed(),
                                                QString::fromUtf8(line.mid(colon + 1)).trimmed());
        }
        return n;
    }

    // Passes each piece to the file or appends it to the result. Taking 0 of n bytes makes curl
    // end the transfer, and a flag or a file error is set before that.
    static size_t onBody(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        t->touch();
        const size_t n = size * count;
        if (isCancelled(t->cancel_)) {
            t->aborted_ = true;
            return 0;
        }
        // An answer under way is one, even before curl counts the body as sent.
        if (t->answerMs_ > 0 && !t->answerClock_.isValid())
            t->answerClock_.start();
        if (t->downloading_)
            return t->toFile(data, n) ? n : 0;
        // Checked before the append, so the body in memory never passes the cap: with a cap of
        // 1000, exactly 1000 bytes are accepted and the next one refuses the answer.
        if (t->maxBody_ > 0 && t->result_.body.size() + static_cast<qint64>(n) > t->maxBody_) {
            t->tooLarge_ = true;
            return 0;
        }
        t->result_.body.append(data, static_cast<int>(n));
        return n;
    }

    // A download takes a 2xx answer only.
    void failOnDownloadStatus()
    {
        // failOnStatus words the statuses from 400 to 599. What it lets through, such as a 302 or
        // a 304, becomes an error here, since nothing was saved.
        if (result_.failOnStatus())
            fail(HttpErrorKind::HttpStatus, QStringLiteral("%1 %2: %3 for url: %4")
                                                .arg(result_.status)
                                                .arg(result_.status >= 300 && result_.status <= 399
                                                         ? QStringLiteral("Redirect not followed")
                                                         : QStringLiteral("Unexpected status"),
                                                     result_.reason, result_.url));
    }

    // Asks curl itself, because result_.status is filled only when the transfer is over.
    long currentStatus() const
    {
        long status = 0;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // Called once the status is known to be 2xx. When the file cannot be created file_ goes back
    // to null, so finishFile has nothing to commit or discard.
    bool openFile()
    {
        file_ = std::make_unique<QSaveFile>(downloadPath_);
        if (!file_->open(QIODevice::WriteOnly)) {
            fileError_ = QStringLiteral("cannot create %1: %2").arg(downloadPath_, file_->errorString());
            file_.reset();
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        total_ = length >= 0 ? static_cast<qint64>(length) : -1;
        return true;
    }

    bool writeChunk(const QByteArray &chunk, bool report)
    {
        if (file_->write(chunk) != chunk.size()) {
            fileError_ = QStringLiteral("cannot write %1: %2").arg(downloadPath_, file_->errorString());
            return false;
        }
        written_ += chunk.size();
        // The callback hears of a chunk after it is written, with the count including it. Its
        // false stops the download in the same way as a cancel.
        if (report && progress_ && !progress_(written_, total_)) {
            aborted_ = true;
            return false;
        }
        return true;
    }

    // Opens the file at the first piece of the body, then gathers pieces and writes them in whole
    // chunks.
    bool toFile(const char *data, size_t n)
    {
        if (!file_) {
            if (!isSuccess(currentStatus())) {
                statusRefused_ = true; // no file for any other answer
                return false;
            }
            if (!openFile())
                return false;
        }
        // Bytes waiting in pending_ count as well, or up to a chunk more than the cap could slip
        // in.
        if (maxBody_ > 0 && written_ + pending_.size() + static_cast<qint64>(n) > maxBody_) {
            tooLarge_ = true;
            return false;
        }
        pending_.append(data, static_cast<int>(n));
        // With a chunk of 1000, two pieces of 700 bytes write 1000 and leave 400 waiting;
        // finishFile writes that rest.
        while (pending_.size() >= chunk_) {
            const QByteArray chunk = pending_.left(static_cast<int>(chunk_));
            pending_.remove(0, static_cast<int>(chunk_));
            if (!writeChunk(chunk, true))
                return false;
        }
        return true;
    }

    // Bytes received against the announced length, before any decoding.
    bool wholeBody()
    {
        curl_off_t length = -1, received = 0;
        curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(curl_, CURLINFO_SIZE_DOWNLOAD_T, &received);
        // Without an announced length, as in a chunked answer, there is nothing to compare, and
        // curl's own verdict on the transfer stands.
        if (length < 0 || received == length)
            return true;
        shortBody_ = QStringLiteral("the transfer ended after %1 of %2 bytes").arg(received).arg(length);
        return false;
    }

    // The temporary file replaces the target only after a whole 2xx body;
    // otherwise it goes (QSaveFile removes it unless committed).
    void finishFile(bool transferred)
    {
        const long status = currentStatus();
        if (!statusRefused_ && status > 0 && !isSuccess(status))
            statusRefused_ = true; // an answer without a body
        // wholeBody comes last because it records a message: a transfer that failed for another
        // reason must not also be described as short.
        const bool complete = transferred && !statusRefused_ && status > 0 && fileError_.isEmpty() &&
                              !aborted_ && !tooLarge_ && wholeBody();
        if (complete && !file_)
            openFile(); // an empty body still makes a file, empty
        if (file_ && complete && !pending_.isEmpty())
            writeChunk(pending_, true);
        pending_.clear();
        if (!file_)
            return;
        // Tested again, because opening the file or writing the last chunk may just have failed,
        // or the progress callback may have asked to stop. Such a stop discards the file even
        // though every byte had arrived.
        if (complete && fileError_.isEmpty() && !aborted_) {
            if (!file_->commit())
                fileError_ = QStringLiteral("cannot write %1: %2").arg(downloadPath_, file_->errorString());
        } else {
            file_->cancelWriting();
        }
        file_.reset();
    }

    ConnectionCache *cache_ = nullptr;
    CURL *curl_ = nullptr;
    curl_slist *headerList_ = nullptr;
    curl_mime *mime_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    QByteArray url_;
    QByteArray reason_;
    HttpResult result_;
    qint64 maxBody_ = 0;
    bool tooLarge_ = false;
    int inactivityMs_ = 0;
    long answerMs_ = 0; // uploads: the answer's deadline once the body is sent
    // Not valid until the body is sent or the answer begins; that state tells whether the deadline
    // is running.
    QElapsedTimer answerClock_;
    bool late_ = false;
    std::vector<std::unique_ptr<FileSource>> sources_;
    CancelToken cancel_;
    QElapsedTimer lastActivity_;
    // Bytes in both directions at the last change seen.
    curl_off_t lastBytes_ = 0;
    bool ready_ = false;    // connected, or handed a kept connection
    int requests_ = 0;      // sent so far (redirects included)
    bool answered_ = false; // the last request sent got an answer
    // Set when curl was about to send a request again without any answer to the one before.
    bool notAnswered_ = false;
    bool silent_ = false;
    int lowSpeedBytes_ = 0; // a second, over lowSpeedMs_; 0: no rule
    int lowSpeedMs_ = 0;
    QElapsedTimer stretch_; // the stretch the rule measures
    curl_off_t stretchBytes_ = 0;
    bool slow_ = false;

    bool downloading_ = false;
    QString downloadPath_;
    qint64 chunk_ = 1048576;
    ProgressFn progress_;
    std::unique_ptr<QSaveFile> file_;
    QString shortBody_;
    // Received but not yet written; less than one chunk once toFile has returned true.
    QByteArray pending_;
    qint64 written_ = 0;
    // Announced length for the progress callback, -1 when the answer gave none.
    qint64 total_ = -1;
    bool aborted_ = false;
    bool statusRefused_ = false;
    QString fileError_;
};

} // namespace

// The first match wins when a header came several times. A missing header and one with an empty
// value both give an empty text; hasHeader tells them apart.
QString HttpResult::header(const QString &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

bool HttpResult::hasHeader(const QString &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// run leaves a 404 as a plain answer for calls other than downloads, so a caller that wants it as
// an error asks here. A 404 reads "404 Client Error: Not Found for url: ...", a 503 says "Server
// Error". Other statuses change neither error nor message.
bool HttpResult::failOnStatus()
{
    if (status >= 400 && status <= 599) {
        error = HttpErrorKind::HttpStatus;
        message = QStringLiteral("%1 %2 Error: %3 for url: %4")
                      .arg(status)
                      .arg(status < 500 ? QStringLiteral("Client") : QStringLiteral("Server"), reason, url);
    }
    return ok();
}

// `out` is written on success only, so a failure leaves the caller's value as it was. Text that is
// not JSON and JSON that is not the required object get different error kinds.
bool HttpResult::readJson(Json &out, bool requireObject)
{
    const JsonParse parsed = requireObject ? parseJsonObject(body) : parseJson(body);
    if (parsed.status == JsonParse::NotJson) {
        error = HttpErrorKind::InvalidJson;
        message = parsed.error;
        return false;
    }
    if (parsed.status == JsonParse::NotObject) {
        error = HttpErrorKind::Other;
        message = parsed.error;
        return false;
    }
    out = parsed.value;
    return true;
}

// Only the query is encoded here; the address must already be in its final form. When prepare
// fails, its error is returned and nothing is sent.
HttpResult HttpClient::get(const QString &url, const FieldList &query, const HeaderList &headers,
                           const RequestOptions &options)
{
    globalInit();
    Transfer t(options.connections);
    if (!t.prepare(urlWithQuery(url, query), headers, options))
        return t.result();
    curl_easy_setopt(t.handle(), CURLOPT_HTTPGET, 1L);
    return t.run();
}

// Uses the limits of a plain answer, so the total deadline covers the sending of the form too.
HttpResult HttpClient::postForm(const QString &url, const FieldList &form, const HeaderList &headers,
                                const RequestOptions &options)
{
    globalInit();
    Transfer t(options.connections);
    if (!t.prepare(url, headers, options))
        return t.result();
    t.setForm(form);
    return t.run();
}

HttpResult HttpClient::postMultipart(const QString &url, const FieldList &fields,
                                     const std::vector<FilePart> &files, const HeaderList &headers,
                                     const RequestOptions &options)
{
    globalInit();
    Transfer t(options.connections);
    // The second call runs only if the first succeeded, since without a handle there is nothing to
    // attach parts to.
    if (!t.prepare(url, headers, options, CallKind::Upload) || !t.setMultipart(fields, files))
        return t.result();
    return t.run();
}

// Works on a copy of the options with redirects off, so the answer describes the address asked
// for: a 301 comes back with its own headers.
HttpResult HttpClient::head(const QString &url, const HeaderList &headers, const RequestOptions &options)
{
    globalInit();
    RequestOptions noRedirect = options;
    noRedirect.followRedirects = false;
    Transfer t(options.connections);
    if (!t.prepare(url, headers, noRedirect))
        return t.result();
    // Tells curl to expect no body, even when the headers announce a length.
    curl_easy_setopt(t.handle(), CURLOPT_NOBODY, 1L);
    return t.run();
}

// The target is replaced only when the call succeeds; after any failure a file already there keeps
// its content. The result's body stays empty, since onBody passes every piece to toFile.
HttpResult HttpClient::download(const QString &url, const HeaderList &headers, const QString &filePath,
                                const DownloadOptions &download, const RequestOptions &options)
{
    globalInit();
    Transfer t(options.connections);
    if (!t.prepare(url, headers, options, CallKind::Download))
        return t.result();
    curl_easy_setopt(t.handle(), CURLOPT_HTTPGET, 1L);
    t.setDownload(filePath, download);
    return t.run();
}

// Phrases for answers whose status line has none. An unlisted status gives a null text, so its
// reason stays empty.
QString HttpClient::standardReason(int status)
{
    switch (status) {
    case 100:
        return QStringLiteral("Continue");
    case 101:
        return QStringLiteral("Switching Protocols");
    case 200:
        return QStringLiteral("OK");
    case 201:
        return QStringLiteral("Created");
    case 202:
        return QStringLiteral("Accepted");
    case 203:
        return QStringLiteral("Non-Authoritative Information");
    case 204:
        return QStringLiteral("No Content");
    case 205:
        return QStringLiteral("Reset Content");
    case 206:
        return QStringLiteral("Partial Content");
    case 300:
        return QStringLiteral("Multiple Choices");
    case 301:
        return QStringLiteral("Moved Permanently");
    case 302:
        return QStringLiteral("Found");
    case 303:
        return QStringLiteral("See Other");
    case 304:
        return QStringLiteral("Not Modified");
    case 307:
        return QStringLiteral("Temporary Redirect");
    case 308:
        return QStringLiteral("Permanent Redirect");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 402:
        return QStringLiteral("Payment Required");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("Not Acceptable");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Timeout");
    case 409:
        return QStringLiteral("Conflict");
    case 410:
        return QStringLiteral("Gone");
    case 411:
        return QStringLiteral("Length Required");
    case 412:
        return QStringLiteral("Precondition Failed");
    case 413:
        return QStringLiteral("Payload Too Large");
    case 414:
        return QStringLiteral("URI Too Long");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 416:
        return QStringLiteral("Range Not Satisfiable");
    case 417:
        return QStringLiteral("Expectation Failed");
    case 418:
        return QStringLiteral("I'm a Teapot");
    case 422:
        return QStringLiteral("Unprocessable Entity");
    case 425:
        return QStringLiteral("Too Early");
    case 426:
        return QStringLiteral("Upgrade Required");
    case 428:
        return QStringLiteral("Precondition Required");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 431:
        return QStringLiteral("Request Header Fields Too Large");
    case 451:
        return QStringLiteral("Unavailable For Legal Reasons");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    case 505:
        return QStringLiteral("HTTP Version Not Supported");
    case 507:
        return QStringLiteral("Insufficient Storage");
    case 511:
        return QStringLiteral("Network Authentication Required");
    default:
        return QString();
    }
}

} // namespace net
