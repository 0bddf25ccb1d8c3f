#pragma once
// "info_create.php": an information message posted to the participants of an
// event, form-encoded or multipart with its attachments. The messages are
// kept for the life of the process.
namespace httplib
{
class Server;
}
class Service;

void register_information_routes(httplib::Server &server, Service &service);
