#pragma once
// The service's endpoints and file areas, answered from the fixture data.
#include <string>

namespace httplib
{
class Server;
}

void register_api_routes(httplib::Server &server, const std::string &dataDir);
