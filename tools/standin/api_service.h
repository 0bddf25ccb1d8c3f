#pragma once
// State shared by the endpoint handlers: the fixture data, the tokens issued
// and revoked while the process runs, and the files received by uploads.
#include "fixtures.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Service
{
public:
    Service(Fixtures fixtures, std::string dataDir);

    const Fixtures &fixtures() const { return m_fx; }

    // User index for a valid "Authorization: Bearer <token>", or -1.
    int bearer_user(const httplib::Request &req);
    // Issues (or revives) the user's token at a sign-in.
    std::string sign_in(size_t userIndex);
    // User index of an active token, or -1.
    int token_user(const std::string &token);
    bool revoke(const std::string &token);

    bool app_token_known(const std::string &token);
    std::string create_app_token();

    // Keeps a received file, served from then on as /ressources/<key>.
    void keep_upload(const std::string &key, const std::string &bytes);
    // Bytes served under /ressources/<area>/<event>/<file>, or false.
    bool file_bytes(const std::string &area, const std::string &event, const std::string &file,
                    std::string &out);
    // A file of the data folder under ressources/, by relative path.
    bool data_file(const std::string &relative, std::string &out) const;

    const std::string &installer() const { return m_installer; }
    const std::string &installer_sha256() const { return m_installerSha; }
    std::string installer_version() const;

    const ojson *event(const std::string &code) const;
    bool user_may_see_event(const ojson &user, const std::string &code) const;
    static bool is_super_admin(const ojson &user);

private:
    bool drawn_event_item(const std::string &event, const std::string &file, std::string &out);
    bool drawn_photo(const std::string &event, const std::string &file, std::string &out);

    Fixtures m_fx;
    std::string m_dataDir;
    std::mutex m_mutex;
    std::map<std::string, size_t> m_activeTokens; // user token -> user index
    std::set<std::string> m_appTokens;
    std::map<std::string, std::string> m_stored; // "area/event/file" -> bytes received
    std::map<std::string, std::string> m_drawn;  // cache of drawn pictures
    std::map<std::string, size_t> m_photos;      // "event/custphoto" -> participant index
    std::string m_installer;
    std::string m_installerSha;
};

// A name usable as one folder or file name: no separator, no "." or "..",
// no control character.
bool safe_name(const std::string &s);

std::string sha256_hex(const std::string &bytes);
std::string random_hex(size_t bytes);

// The attestation types of the client's list, as written in file names.
const std::vector<std::string> &certificate_types();
