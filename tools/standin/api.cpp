#include "api.h"

void register_api_routes(httplib::Server &, const std::string &) {}
