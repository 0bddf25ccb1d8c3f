// The service's own copy of the cipher alphabet: the client holds the same
// list in the same order. The query after "data=" is read raw (no form
// decoding): the cipher text keeps the payload's "&" and "=" as they are.
#include "api_attestation.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace
{

const std::string kAlphabet = "c!R)v8oTjQAX3tCSaxng$kfIFJds49qM7-i(2_1rYDK5lLGO*uH~yU.Pe0NhEzZVBpW6wmb";

void reply(httplib::Response &res, int status, const nlohmann::ordered_json &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

// The first three and last three characters form the key: the position of each in the alphabet is
// a shift, and the six shifts repeat over the text between them. A key character outside the
// alphabet fails like a short text, with payload left untouched. Exactly six characters succeed
// with an empty payload.
bool decipher_attestation(const std::string &cipher, std::string &payload)
{
    if (cipher.size() < 6)
        return false;
    const std::string key = cipher.substr(0, 3) + cipher.substr(cipher.size() - 3);
    int shift[6];
    for (int i = 0; i < 6; ++i) {
        const size_t at = kAlphabet.find(key[size_t(i)]);
        if (at == std::string::npos)
            return false;
        shift[i] = int(at);
    }
    const int n = int(kAlphabet.size());
    const std::string body = cipher.substr(3, cipher.size() - 6);
    payload.clear();
    for (size_t i = 0; i < body.size(); ++i) {
        const size_t at = kAlphabet.find(body[i]);
        // Undoes the shift modulo the alphabet's 71 characters; adding n keeps the remainder from
        // going negative. With 'R' (position 2) as key character, 'c' at position 0 gives (0 - 2 +
        // 71) % 71 = 69, which is 'm'. A character outside the alphabet passes through unchanged
        // but still uses up a key step.
        payload += at == std::string::npos ? body[i] : kAlphabet[size_t((int(at) - shift[i % 6] + n) % n)];
    }
    return true;
}

bool answer_attestation_check(const httplib::Request &req, httplib::Response &res)
{
    const std::string marker = "/?data=";
    if (req.target.compare(0, marker.size(), marker) != 0)
        return false;
    const std::string cipher = req.target.substr(marker.size());
    std::string payload;
    const std::string tail = "&a=c-c";
    if (decipher_attestation(cipher, payload) && payload.compare(0, 2, "e=") == 0 &&
        payload.size() >= tail.size() &&
        payload.compare(payload.size() - tail.size(), tail.size(), tail) == 0) {
        // The "e=" prefix and the tail cannot overlap, so this length does not underflow.
        // "e=12&c=34&a=c-c" leaves "12&c=34", which splits into eventid 12 and custid 34.
        const std::string ids = payload.substr(2, payload.size() - 2 - tail.size());
        const size_t sep = ids.find("&c=");
        if (sep != std::string::npos) {
            nlohmann::ordered_json body;
            body["action"] = true;
            body["eventid"] = ids.substr(0, sep);
            body["custid"] = ids.substr(sep + 3);
            reply(res, 200, body);
            return true;
        }
    }
    nlohmann::ordered_json body;
    body["action"] = false;
    body["message"] = "Attestation inconnue";
    reply(res, 400, body);
    return true;
}
