#include "core.h"

#include "journal.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

using nlohmann::ordered_json;

namespace standin
{

namespace
{

// A fault for the next `count` calls of one path.
struct Script {
    std::string path;
    int count = 1;
    int status = 0; // 0: the real answer
    bool hasBody = false;
    std::string body;
    std::string contentType;
    int delayMs = 0;
    int slowBodyMs = 0;
    bool close = false;
    bool chunked = false;    // body in chunked encoding, without Content-Length
    long long cutAfter = -1; // >= 0: the connection closes after that many body bytes
    bool gzip = false;       // body sent gzip-compressed, with Content-Encoding
    long long repeat = 1;    // the scripted body this many times over (large answers)
    Pairs headers;           // added to the scripted answer, e.g. Location
    // The request body is read and counted, never kept whole nor handed over
    // (uploads of any size); the answer is the scripted one, 200 "{}" by default.
    bool discardBody = false;
    long long readBytesPerSecond = 0; // > 0: the body is read no faster
};

// A kept connection to the inner server idle longer than this is not reused:
// the inner server closes its idle connections after 5 s.
constexpr std::chrono::seconds kInnerIdle{1};

// Keeps the contents of text parts of a counted body up to this size.
constexpr size_t kKeptTextBytes = 1u << 20;
// A counted body shows in the journal while it arrives, every so many bytes.
constexpr unsigned long long kShownEvery = 1u << 20;

struct InFlight {
    Journal::Entry entry;
    std::shared_ptr<Script> script;
    std::string contentType; // as sent, before the raw-body switch
};

// Headers the server adds to every request on its own.
bool isServerHeader(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

bool isHopHeader(const std::string &name)
{
    static const char *const hop[] = {"Content-Length", "Transfer-Encoding", "Connection", "Keep-Alive",
                                      "Expect"};
    for (const char *h : hop)
        if (strcasecmp(name.c_str(), h) == 0)
            return true;
    return false;
}

ordered_json pairsJson(const Pairs &pairs)
{
    ordered_json out = ordered_json::array();
    for (const auto &p : pairs)
        out.push_back(ordered_json::array({p.first, p.second}));
    return out;
}

int port(const sockaddr_storage &addr)
{
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return -1;
}

// The server gives handlers no access to the socket; find it by its two ports
// and shut it down, so that the client gets no answer at all.
void dropConnection(int localPort, int remotePort)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent *e = readdir(dir)) {
        int fd = std::atoi(e->d_name);
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t len = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0)
            continue;
        len = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0)
            continue;
        if (port(local) == localPort && port(peer) == remotePort) {
            shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}

void sleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string gzipped(const std::string &data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return data;
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace

struct Core::Impl {
    Journal journal;
    std::mutex mutex; // guards scripts and inFlight
    std::deque<std::shared_ptr<Script>> scripts;
    std::map<const httplib::Request *, InFlight> inFlight;
    int innerPort = 0;

    std::shared_ptr<Script> takeScript(const std::string &path)
    {
        for (auto it = scripts.begin(); it != scripts.end(); ++it) {
            if ((*it)->path != path)
                continue;
            auto script = *it;
            if (--script->count <= 0)
                scripts.erase(it);
            return script;
        }
        return nullptr;
    }

    bool addScripts(const std::string &body, std::string &error)
    {
        ordered_json doc = ordered_json::parse(body, nullptr, false);
        if (doc.is_discarded()) {
            error = "body is not JSON";
            return false;
        }
        if (!doc.is_array())
            doc = ordered_json::array({doc});
        std::vector<std::shared_ptr<Script>> parsed;
        for (const auto &item : doc) {
            if (!item.is_object() || !item.contains("path") || !item["path"].is_string()) {
                error = "each script needs a \"path\"";
                return false;
            }
            auto s = std::make_shared<Script>();
            s->path = item["path"].get<std::string>();
            s->count = item.value("count", 1);
            s->status = item.value("status", 0);
            if (item.contains("body")) {
                s->hasBody = true;
                s->body = item["body"].is_string() ? item["body"].get<std::string>() : item["body"].dump();
            }
            s->contentType = item.value("content_type", std::string());
            s->delayMs = item.value("delay_ms", 0);
            s->slowBodyMs = item.value("slow_body_ms", 0);
            s->close = item.value("close", false);
            s->chunked = item.value("chunked", false);
            s->cutAfter = item.value("cut_after", -1LL);
            s->gzip = item.value("gzip", false);
            s->repeat = std::max(1LL, item.value("repeat", 1LL));
            s->discardBody = item.value("discard_body", false);
            s->readBytesPerSecond = std::max(0LL, item.value("read_bytes_per_s", 0LL));
            // [[name, value], ...], or {name: value, ...}
            if (item.contains("headers") && item["headers"].is_array()) {
                for (const auto &h : item["headers"])
                    if (h.is_array() && h.size() == 2 && h[0].is_string() && h[1].is_string())
                        s->headers.emplace_back(h[0].get<std::string>(), h[1].get<std::string>());
            } else if (item.contains("headers") && item["headers"].is_object()) {
                for (const auto &h : item["headers"].items())
                    if (h.value().is_string())
                        s->headers.emplace_back(h.key(), h.value().get<std::string>());
            }
            if (s->count > 0)
                parsed.push_back(s);
        }
        std::lock_guard<std::mutex> lock(mutex);
        scripts.insert(scripts.end(), parsed.begin(), parsed.end());
        return true;
    }

    // At arrival, before the body is read: journal the request and pick its script.
    void arrive(const httplib::Request &req)
    {
        ordered_json entry;
        entry["method"] = req.method;
        entry["path"] = req.path;
        size_t q = req.target.find('?');
        // The path as it came on the wire, escapes included.
        entry["raw_path"] = req.target.substr(0, q);
        entry["query"] =
            pairsJson(q == std::string::npos ? Pairs() : parseUrlEncoded(req.target.substr(q + 1)));
        entry["form"] = ordered_json::array();
        entry["parts"] = ordered_json::array();
        ordered_json headers = ordered_json::array();
        for (const auto &h : req.headers)
            if (!isServerHeader(h.first))
                headers.push_back(ordered_json::array({h.first, h.second}));
        entry["headers"] = headers;
        // Tells calls made over one kept connection from calls that each
        // opened their own.
        entry["client_port"] = req.remote_port;

        InFlight flight;
        flight.entry = journal.add(std::move(entry));
        flight.contentType = req.get_header_value("Content-Type");
        {
            std::lock_guard<std::mutex> lock(mutex);
            flight.script = takeScript(req.path);
            inFlight[&req] = flight;
        }
        // Have the server keep a multipart body raw: its parsed form loses the
        // order of the parts. The original type goes on with the hand-over. A
        // body only counted is read part by part, in order, by the server.
        if (!multipartBoundary(flight.contentType).empty() &&
            !(flight.script && flight.script->discardBody)) {
            auto &mutableReq = const_cast<httplib::Request &>(req);
            mutableReq.headers.erase("Content-Type");
            mutableReq.headers.emplace("Content-Type", "application/octet-stream");
        }
    }

    InFlight take(const httplib::Request &req)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = inFlight.find(&req);
        if (it == inFlight.end())
            return {};
        InFlight flight = it->second;
        inFlight.erase(it);
        return flight;
    }

    void recordBody(const InFlight &flight, const std::string &body)
    {
        const std::string boundary = multipartBoundary(flight.contentType);
        Pairs form;
        ordered_json parts = ordered_json::array();
        if (!boundary.empty()) {
            std::vector<Part> list;
            parseMultipart(body, boundary, list);
            for (const auto &p : list) {
                ordered_json headers = ordered_json::array();
                for (const auto &h : p.headers)
                    headers.push_back(ordered_json::array({h.first, h.second}));
                parts.push_back({{"name", p.name},
                                 {"filename", p.filename},
                                 {"size", p.content.size()},
                                 {"headers", headers}});
                if (!p.hasFilename)
                    form.emplace_back(p.name, p.content);
            }
        } else if (flight.contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
            form = parseUrlEncoded(body);
        }
        journal.update(flight.entry, [&](ordered_json &e) {
            e["form"] = pairsJson(form);
            e["parts"] = parts;
            e["received"] = body.size();
        });
    }

    // Reads a body without keeping it: the bytes of each part are counted
    // (the contents of text parts kept), shown in the journal as they come,
    // at most at the script's rate. False when the body did not arrive whole.
    bool countBody(const InFlight &flight, const httplib::Request &req, const httplib::ContentReader &reader)
    {
        struct Counted {
            std::string name, filename;
            unsigned long long size = 0;
            std::string text;
        };
        std::vector<Counted> counted;
        unsigned long long received = 0, shown = 0;
        const long long rate = flight.script->readBytesPerSecond;
        const auto start = std::chrono::steady_clock::now();
        auto show = [&](const bool *complete) {
            Pairs form;
            ordered_json parts = ordered_json::array();
            for (const auto &c : counted) {
                parts.push_back({{"name", c.name}, {"filename", c.filename}, {"size", c.size}});
                if (c.filename.empty())
                    form.emplace_back(c.name, c.text);
            }
            journal.update(flight.entry, [&](ordered_json &e) {
                e["form"] = pairsJson(form);
                e["parts"] = parts;
                e["received"] = received;
                if (complete)
                    e["complete"] = *complete;
            });
        };
        auto take = [&](const char *data, size_t n) {
            received += n;
            if (!counted.empty()) {
                Counted &c = counted.back();
                c.size += n;
                if (c.filename.empty() && c.text.size() < kKeptTextBytes)
                    c.text.append(data, std::min(n, kKeptTextBytes - c.text.size()));
            }
            if (rate > 0)
                std::this_thread::sleep_until(
                    start +
                    std::chrono::microseconds(received * 1000000ULL / static_cast<unsigned long long>(rate)));
            if (received - shown >= kShownEvery) {
                shown = received;
                show(nullptr);
            }
            return true;
        };
        bool complete = false;
        if (req.is_multipart_form_data())
            complete = reader(
                [&](const httplib::MultipartFormData &header) {
                    counted.push_back({header.name, header.filename, 0, std::string()});
                    return true;
                },
                take);
        else
            complete = reader(take);
        show(&complete);
        return complete;
    }

    // The worker thread's connection to the inner server, kept from one call
    // to the next: opening one per call costs every call a connection and
    // two more hand-overs between threads. One left idle for a while is
    // opened afresh, well before the inner server would close it.
    struct KeptInner {
        std::unique_ptr<httplib::Client> client;
        int port = 0;
        std::chrono::steady_clock::time_point lastUsed;
    };
    static KeptInner &keptInner()
    {
        thread_local KeptInner kept;
        return kept;
    }
    httplib::Client &innerClient()
    {
        KeptInner &kept = keptInner();
        const auto now = std::chrono::steady_clock::now();
        if (!kept.client || kept.port != innerPort || now - kept.lastUsed > kInnerIdle) {
            kept.client = std::make_unique<httplib::Client>("127.0.0.1", innerPort);
            kept.port = innerPort;
            httplib::Client &cli = *kept.client;
            cli.set_url_encode(false);
            cli.set_decompress(false);
            cli.set_follow_location(false);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_read_timeout(600, 0);
            cli.set_write_timeout(600, 0);
        }
        return *kept.client;
    }

    void forward(const httplib::Request &req, const InFlight &flight, const std::string &body,
                 httplib::Response &res)
    {
        httplib::Client &cli = innerClient();

        httplib::Request out;
        out.method = req.method;
        out.path = req.target;
        for (const auto &h : req.headers)
            if (!isServerHeader(h.first) && !isHopHeader(h.first) &&
                strcasecmp(h.first.c_str(), "Content-Type"))
                out.headers.emplace(h.first, h.second);
        if (!flight.contentType.empty())
            out.headers.emplace("Content-Type", flight.contentType);
        out.body = body;

        httplib::Response in;
        httplib::Error error = httplib::Error::Success;
        const bool sent = cli.send(out, in, error);
        keptInner().lastUsed = std::chrono::steady_clock::now();
        if (!sent) {
            res.status = 502;
            res.set_content("stand-in: API server unreachable: " + httplib::to_string(error), "text/plain");
            return;
        }
        res.status = in.status;
        const bool head = req.method == "HEAD";
        for (const auto &h : in.headers) {
            if (isHopHeader(h.first) && !(head && strcasecmp(h.first.c_str(), "Content-Length") == 0))
                continue;
            res.headers.emplace(h.first, h.second);
        }
        res.body = std::move(in.body);
    }

    // A request with a body: read whole, or only counted when the script says so.
    void handleWithBody(const httplib::Request &req, httplib::Response &res,
                        const httplib::ContentReader &reader)
    {
        InFlight flight = take(req);
        if (!flight.entry)
            return; // cannot happen: every request goes through arrive()
        if (flight.script && flight.script->discardBody) {
            if (!countBody(flight, req, reader)) {
                res.status = 400; // the client is gone, or sent a broken body
                return;
            }
            answer(req, flight, std::string(), res);
            return;
        }
        std::string body;
        reader([&](const char *data, size_t n) {
            body.append(data, n);
            return true;
        });
        recordBody(flight, body);
        answer(req, flight, body, res);
    }

    void handle(const httplib::Request &req, httplib::Response &res)
    {
        InFlight flight = take(req);
        if (!flight.entry)
            return; // cannot happen: every request goes through arrive()
        recordBody(flight, req.body);
        answer(req, flight, req.body, res);
    }

    void answer(const httplib::Request &req, const InFlight &flight, const std::string &body,
                httplib::Response &res)
    {
        const auto script = flight.script;
        if (script) {
            sleepMs(script->delayMs);
            if (script->close) {
                dropConnection(req.local_port, req.remote_port);
                res.status = 500;
                return;
            }
        }
        if (script && (script->status > 0 || script->hasBody || script->discardBody)) {
            res.status = script->status > 0 ? script->status : 200;
            std::string scripted;
            scripted.reserve(script->body.size() * static_cast<size_t>(script->repeat));
            for (long long i = 0; i < script->repeat; ++i)
                scripted += script->body;
            if (!script->hasBody && script->discardBody)
                scripted = "{}";
            res.set_content(scripted,
                            script->contentType.empty() ? "application/json" : script->contentType.c_str());
            for (const auto &h : script->headers)
                res.set_header(h.first.c_str(), h.second);
        } else {
            forward(req, flight, body, res);
        }
        if (script && script->gzip) {
            res.body = gzipped(res.body);
            res.set_header("Content-Encoding", "gzip");
        }
        // The body bytes sent before the connection closes (all by default).
        const size_t limit =
            script && script->cutAfter >= 0 ? static_cast<size_t>(script->cutAfter) : std::string::npos;
        if (script && script->chunked) {
            // The length is not announced: the client learns the end from the last chunk.
            auto body = std::make_shared<std::string>(std::move(res.body));
            res.body.clear();
            res.headers.erase("Content-Length");
            std::string type = res.get_header_value("Content-Type");
            res.headers.erase("Content-Type");
            res.set_chunked_content_provider(
                type.empty() ? "application/octet-stream" : type.c_str(),
                [body, limit](size_t offset, httplib::DataSink &sink) {
                    if (offset >= limit && offset < body->size())
                        return false; // closed before the last chunk
                    const size_t n = std::min<size_t>({65536, body->size() - offset, limit - offset});
                    if (n == 0) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body->data() + offset, n);
                });
            return;
        }
        const int pause = script ? script->slowBodyMs : 0;
        if ((pause > 0 || limit != std::string::npos) && !res.body.empty()) {
            // The whole length is announced; a slow body goes one byte at a
            // time, so that the client's inactivity limit runs out, and a cut
            // one stops short of its end.
            auto body = std::make_shared<std::string>(std::move(res.body));
            res.body.clear();
            std::string type = res.get_header_value("Content-Type");
            res.headers.erase("Content-Type");
            res.set_content_provider(
                body->size(), type.empty() ? "application/octet-stream" : type.c_str(),
                [body, pause, limit](size_t offset, size_t length, httplib::DataSink &sink) {
                    if (offset >= limit)
                        return false;
                    sleepMs(pause);
                    const size_t n = pause > 0 ? 1 : std::min(length, limit - offset);
                    return sink.write(body->data() + offset, n);
                });
        }
    }
};

Core::Core() : d(std::make_unique<Impl>()) {}
Core::~Core() = default;

void Core::install(httplib::Server &server, int innerPort)
{
    d->innerPort = innerPort;
    Impl *impl = d.get();

    server.set_pre_routing_handler([impl](const httplib::Request &req, httplib::Response &) {
        if (req.path.rfind("/__", 0) != 0)
            impl->arrive(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/__journal", [impl](const httplib::Request &, httplib::Response &res) {
        res.set_content(impl->journal.dump(), "application/json");
    });
    server.Delete("/__journal", [impl](const httplib::Request &, httplib::Response &res) {
        impl->journal.clear();
        res.set_content("{}", "application/json");
    });
    // Requests with a body are read by their handler, so that a body only
    // counted is never held whole; the control routes come first.
    server.Post("/__script", [impl](const httplib::Request &, httplib::Response &res,
                                    const httplib::ContentReader &reader) {
        std::string body;
        reader([&](const char *data, size_t n) {
            body.append(data, n);
            return true;
        });
        std::string error;
        if (!impl->addScripts(body, error)) {
            res.status = 400;
            res.set_content(ordered_json({{"error", error}}).dump(), "application/json");
            return;
        }
        res.set_content("{}", "application/json");
    });
    server.Delete("/__script", [impl](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->scripts.clear();
        res.set_content("{}", "application/json");
    });

    auto handler = [impl](const httplib::Request &req, httplib::Response &res) {
        if (req.path.rfind("/__", 0) == 0) {
            res.status = 404;
            return;
        }
        impl->handle(req, res);
    };
    auto withBody = [impl](const httplib::Request &req, httplib::Response &res,
                           const httplib::ContentReader &reader) {
        if (req.path.rfind("/__", 0) == 0) {
            res.status = 404;
            return;
        }
        impl->handleWithBody(req, res, reader);
    };
    server.Get(".*", handler);
    server.Post(".*", withBody);
    server.Put(".*", withBody);
    server.Patch(".*", withBody);
    server.Delete(".*", handler);
    server.Options(".*", handler);
}

} // namespace standin
