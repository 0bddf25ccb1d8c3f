#pragma once
// The attestation check address: "/?data=<cipher text>", as the QR code of an
// attestation page carries it.
#include <string>

namespace httplib
{
struct Request;
struct Response;
} // namespace httplib

// Answers a request whose raw target is "/?data=...": the two ids as JSON
// ({"action": true, "eventid": ..., "custid": ...}), or 400 with
// {"action": false, "message": ...} when the text cannot be read. False when
// the request is no check (the caller answers it as before).
bool answer_attestation_check(const httplib::Request &req, httplib::Response &res);

// The payload of a cipher text; false when it is too short.
bool decipher_attestation(const std::string &cipher, std::string &payload);
