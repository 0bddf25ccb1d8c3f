/*
 * Answers the questions the endpoint handlers ask about users, events, tokens and files, from
 * fixture data loaded once plus what arrives while the process runs. The constructor builds the
 * lookup tables, which hold indexes into the fixture lists, and the installer bytes; the fixtures,
 * the photo table and the installer are only read afterwards, so they need no lock. The token
 * tables, the received files and the cache of drawn pictures change during requests and are
 * reached under one mutex. A file lookup tries received bytes, then the data folder, then a
 * picture drawn on demand.
 */
#include "api_service.h"

#include "api_images.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace
{

std::string upper(std::string s)
{
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can hold.
    for (auto &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A fake installer: an executable-looking header, the version, then filler
// that depends on the version only.
std::string make_installer(const std::string &version, size_t size)
{
    std::string out = "MZ Tamvero Zyv installer (stand-in) version " + version + "\n";
    uint64_t state = 1469598103934665603ULL;
    // Folds each byte of the version into the seed, so two versions give different filler while
    // the same version gives the same bytes, and the same hash, after a restart. The arithmetic
    // wraps modulo 2^64.
    for (unsigned char c : version)
        state = (state ^ c) * 1099511628211ULL;
    out.reserve(size);
    while (out.size() < size) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        out.push_back(static_cast<char>(state >> 56));
    }
    // Matters when the requested size is shorter than the header line: the text is then cut to
    // fit.
    out.resize(size);
    return out;
}

} // namespace

bool safe_name(const std::string &s)
{
    if (s.empty() || s == "." || s == ".." || s.size() > 255)
        return false;
    // Read as unsigned, bytes from 0x80 up pass the control character test, so UTF-8 names are
    // accepted. The 255 limit counts bytes, not characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    return true;
}

std::string sha256_hex(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Two digits per byte, high half first: 0xa7 gives "a7", and the 32-byte digest gives 64
    // characters.
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The result is twice as long as the count asked for: 24 bytes give 48 digits.
std::string random_hex(size_t bytes)
{
    std::vector<unsigned char> buf(bytes);
    RAND_bytes(buf.data(), static_cast<int>(buf.size()));
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : buf) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

const std::vector<std::string> &certificate_types()
{
    // Built on the first call and shared from then on. The spelling ends up in the picture names
    // that drawn_event_item accepts.
    static const std::vector<std::string> types = {"Participation", "Communication", "Reconnaissance",
                                                   "Stage",         "Evaluation",    "Designation",
                                                   "Merite",        "Felicitation",  "Formation"};
    return types;
}

Service::Service(Fixtures fixtures, std::string dataDir)
    : m_fx(std::move(fixtures)), m_dataDir(std::move(dataDir))
{
    // Users with a fixture token start out signed in. If two share a token, the later one owns it.
    for (size_t i = 0; i < m_fx.users.size(); ++i) {
        const std::string token = json_text(m_fx.users[i].value("usertoken", ojson()));
        if (!token.empty())
            m_activeTokens[token] = i;
    }
    for (const auto &t : m_fx.apptokens)
        if (!t.empty())
            m_appTokens.insert(t);
    // Here the first participant wins when two of one event name the same photo, since emplace
    // leaves an existing entry alone.
    for (size_t i = 0; i < m_fx.participants.size(); ++i) {
        const auto &p = m_fx.participants[i];
        const std::string photo = json_text(p.value("custphoto", ojson()));
        if (!photo.empty())
            m_photos.emplace(json_text(p.value("event", ojson())) + "/" + photo, i);
    }
    m_installer = make_installer(installer_version(), m_fx.installerSize);
    m_installerSha = sha256_hex(m_installer);
}

std::string Service::installer_version() const
{
    // The client names the download after the offered version, "1.1.0.0" when none.
    const std::string v = json_text(m_fx.update.value("deskversion", ojson()));
    return v.empty() ? std::string("1.1.0.0") : v;
}

int Service::bearer_user(const httplib::Request &req)
{
    const std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The scheme must match exactly, case and single space included; a missing or shorter header
    // fails the comparison too.
    if (auth.compare(0, prefix.size(), prefix) != 0)
        return -1;
    return token_user(auth.substr(prefix.size()));
}

int Service::token_user(const std::string &token)
{
    if (token.empty())
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_activeTokens.find(token);
    return it == m_activeTokens.end() ? -1 : static_cast<int>(it->second);
}

// The index must be a valid position in the user list; it is not checked here. A user with a
// fixture token gets the same one at every sign-in, even after a revoke. One without gets a new
// random token each time, and the earlier ones stay active until revoked.
std::string Service::sign_in(size_t userIndex)
{
    std::string token = json_text(m_fx.users[userIndex].value("usertoken", ojson()));
    if (token.empty())
        token = "ut-" + random_hex(24);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_activeTokens[token] = userIndex;
    return token;
}

bool Service::revoke(const std::string &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // True only if the token was active, so a second revoke of the same token returns false.
    return m_activeTokens.erase(token) > 0;
}

bool Service::app_token_known(const std::string &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !token.empty() && m_appTokens.count(token) > 0;
}

std::string Service::create_app_token()
{
    const std::string token = "at-" + random_hex(24);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appTokens.insert(token);
    return token;
}

void Service::keep_upload(const std::string &key, const std::string &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces earlier bytes under the same key. For file_bytes to find them, the key must have
    // its "area/event/file" form. Kept in memory only.
    m_stored[key] = bytes;
}

const ojson *Service::event(const std::string &code) const
{
    if (code.empty())
        return nullptr;
    // The pointer returned leads into the fixtures and lives as long as this object. With
    // duplicate codes the first event is taken.
    for (const auto &e : m_fx.events)
        if (json_text(e.value("event", ojson())) == code)
            return &e;
    return nullptr;
}

bool Service::is_super_admin(const ojson &user)
{
    const std::string role = upper(json_text(user.value("userrole", ojson())));
    return role == "SUPERADMIN" || role == "ZYV";
}

bool Service::user_may_see_event(const ojson &user, const std::string &code) const
{
    // An unknown event is refused to everyone, super admins included.
    if (!event(code))
        return false;
    // A user without an events array sees every event, whereas an empty array grants none.
    if (is_super_admin(user) || !user.contains("events") || !user["events"].is_array())
        return true;
    for (const auto &e : user["events"])
        if (json_text(e) == code)
            return true;
    return false;
}

bool Service::data_file(const std::string &relative, std::string &out) const
{
    if (m_dataDir.empty())
        return false;
    std::ifstream in(m_dataDir + "/ressources/" + relative, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buf;
    buf << in.rdbuf();
    if (in.bad())
        return false;
    out = buf.str();
    return true;
}

bool Service::file_bytes(const std::string &area, const std::string &event, const std::string &file,
                         std::string &out)
{
    if (!safe_name(area) || !safe_name(event) || !safe_name(file))
        return false;
    const std::string key = area + "/" + event + "/" + file;
    {
        // The lock must end with this block: drawn_event_item takes the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_stored.find(key);
        if (it != m_stored.end()) {
            out = it->second;
            return true;
        }
    }
    if (data_file(key, out))
        return true;
    if (area == "eventitem")
        return drawn_event_item(event, file, out);
    if (area == "useritem")
        return drawn_photo(event, file, out);
    return false;
}

bool Service::drawn_event_item(const std::string &code, const std::string &file, std::string &out)
{
    const ojson *ev = event(code);
    if (!ev)
        return false;
    std::vector<std::string> listed;
    const auto it = m_fx.eventItems.find(code);
    if (it != m_fx.eventItems.end()) {
        // A fixture list replaces the default names entirely; even the logo is then accepted only
        // if listed.
        listed = it->second;
    } else {
        const std::string logo = json_text(ev->value("eventlogo", ojson()));
        if (!logo.empty())
            listed.push_back(logo);
        for (const char *suffix :
             {"-badgeheader.png", "-badgeheader2.png", "-badgefooter.png", "-badgefooter2.png",
              "-eventqrcode.png", "-esigne-Participation1.png", "-esigne-Participation2.png"})
            listed.push_back(code + suffix);
        for (const auto &type : certificate_types())
            listed.push_back(code + "-Certificat-" + type + ".png");
    }
    bool found = false;
    for (const auto &name : listed)
        found = found || name == file;
    // Checked before the cache and the drawing, so only listed names can add an entry to the
    // cache.
    if (!found)
        return false;
    const std::string key = "eventitem/" + code + "/" + file;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto hit = m_drawn.find(key);
        if (hit != m_drawn.end()) {
            out = hit->second;
            return true;
        }
    }
    std::string subtitle = json_text(ev->value("eventdate", ojson()));
    const std::string city = json_text(ev->value("city", ojson()));
    // The dash appears only between two values: a city without a date stands alone.
    if (!city.empty())
        subtitle += (subtitle.empty() ? "" : " - ") + city;
    out = draw_event_item(code, json_text(ev->value("eventname", ojson())), subtitle, file);
    // The drawing ran without the lock, so other requests did not wait for it. Two threads may
    // draw the same picture at once; the later one overwrites the entry.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawn[key] = out;
    return true;
}

bool Service::drawn_photo(const std::string &code, const std::string &file, std::string &out)
{
    const auto it = m_photos.find(code + "/" + file);
    if (it == m_photos.end())
        return false;
    const auto &p = m_fx.participants[it->second];
    // Photos are small and many: drawn each time rather than kept.
    out = draw_participant_photo(json_text(p.value("firstname", ojson())),
                                 json_text(p.value("lastname", ojson())));
    return true;
}
