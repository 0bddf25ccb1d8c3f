// Local stand-in for the web service: answers the program's requests from
// fixture data, on 127.0.0.1 only.
//
//   standin --port N [--data FOLDER] [--tls-cert FILE --tls-key FILE] [--quit-with-parent]
//
// Scripts (POST /__script): {"path", "count", "status", "body", "content_type",
// "headers": [[k, v], ...] or {k: v}, "delay_ms", "slow_body_ms", "close", "chunked",
// "discard_body", "read_bytes_per_s"}, or an array of them. "chunked" sends the answer's body
// without Content-Length; "discard_body" only counts the request body's bytes (see README.md).
// Scripts of one path are used in the order given; one with only "path" (and
// "count") lets its calls through untouched, so that a fault can aim at, say,
// the second upload. An upload's answer, {"action": ...} included, is scripted
// with "status" and "body"; a scripted answer keeps nothing of the file.
//
// --port 0 takes a free port. Once listening it prints one line
// "standin listening on 127.0.0.1:PORT" on the standard output.
#include "api.h"
#include "core.h"

#include <httplib.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace
{

// Enough workers that a slow scripted answer never holds up the journal.
constexpr size_t kWorkers = 48;

int usage()
{
    std::fprintf(stderr, "usage: standin --port N [--data FOLDER] [--tls-cert FILE --tls-key FILE]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int port = -1;
    std::string dataDir, cert, key;
    bool quitWithParent = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "--data" && i + 1 < argc)
            dataDir = argv[++i];
        else if (a == "--tls-cert" && i + 1 < argc)
            cert = argv[++i];
        else if (a == "--tls-key" && i + 1 < argc)
            key = argv[++i];
        else if (a == "--quit-with-parent")
            quitWithParent = true;
        else
            return usage();
    }
    if (port < 0 || port > 65535 || cert.empty() != key.empty())
        return usage();

    // A dropped connection must not end the process.
    signal(SIGPIPE, SIG_IGN);
    if (quitWithParent) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            return 0;
    }

    // The API routes answer on an inner loopback port; the public server
    // journals and scripts every request and hands it over.
    httplib::Server api;
    api.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    register_api_routes(api, dataDir);
    const int apiPort = api.bind_to_any_port("127.0.0.1");
    if (apiPort <= 0) {
        std::fprintf(stderr, "standin: cannot open the inner port\n");
        return 1;
    }
    std::thread apiThread([&api] { api.listen_after_bind(); });

    std::unique_ptr<httplib::Server> server;
    if (cert.empty())
        server = std::make_unique<httplib::Server>();
    else
        server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!server->is_valid()) {
        std::fprintf(stderr, "standin: cannot load the certificate or key\n");
        api.stop();
        apiThread.join();
        return 1;
    }
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    standin::Core core;
    core.install(*server, apiPort);

    int bound = port;
    if (port == 0)
        bound = server->bind_to_any_port("127.0.0.1");
    else if (!server->bind_to_port("127.0.0.1", port))
        bound = -1;
    if (bound <= 0) {
        std::fprintf(stderr, "standin: cannot listen on 127.0.0.1:%d\n", port);
        api.stop();
        apiThread.join();
        return 1;
    }
    std::printf("standin listening on 127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    const bool ok = server->listen_after_bind();
    api.stop();
    apiThread.join();
    return ok ? 0 : 1;
}
