#pragma once
// The submission actions: "api_manifestation.php" and "manifestation.php",
// answered from submissions.json of the data folder (format in README.md).
#include <string>

namespace httplib
{
class Server;
}
class Service;

void register_manifestation_routes(httplib::Server &server, Service &service, const std::string &dataDir);
