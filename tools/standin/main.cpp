// Local stand-in for the web service: answers the program's requests from
// fixture data, on 127.0.0.1 only.
#include "api.h"

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    int port = 0;
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "--data" && i + 1 < argc)
            dataDir = argv[++i];
    }
    if (port <= 0) {
        std::fprintf(stderr, "usage: standin --port N [--data FOLDER]\n");
        return 2;
    }
    httplib::Server server;
    register_api_routes(server, dataDir);
    if (!server.listen("127.0.0.1", port)) {
        std::fprintf(stderr, "standin: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    return 0;
}
