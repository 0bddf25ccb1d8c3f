#pragma once
// Core of the stand-in: the request journal, the scripted faults, and the
// hand-over of every other request to the API routes.
//
// The API routes live on a second, inner server on an ephemeral loopback
// port; the public server journals each request from its raw bytes (query
// string and body exactly as sent, parts in their order), applies the script
// for its path, and passes it on unchanged.
#include <httplib.h>

#include <memory>
#include <string>

namespace standin
{

class Core
{
public:
    Core();
    ~Core();
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    // Routes under /__ and the hand-over of everything else to innerPort.
    void install(httplib::Server &server, int innerPort);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace standin
