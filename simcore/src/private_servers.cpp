/*
 * Registers simulated private servers, signs invitations to them and joins them from those
 * invitations, all without network traffic: a server exists as a key file in a directory that the
 * user's installations share. Adding a server makes that file when needed, inviting signs with the
 * key in it, and joining checks the signature against the same file. Adding and joining both end
 * in finish(), which stores a record in the "privateServers" setting and posts the completion
 * event later. An invitation needs the record left by an earlier add, and a join needs the key
 * file to exist already.
 */
#include "private_servers.h"

#include "catalogue.h"
#include "core.h"
#include "encoding.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace sim::private_servers {

namespace {

using encoding::base64Url;
using encoding::fromBase64Url;
using encoding::hmacSha256;

namespace fs = std::filesystem;

// Multiplied by 86400LL when an invitation is signed: 7 days become 604800 seconds, worked out as
// long long.
constexpr int kInvitationDays = 7;
// Counted from finish(), so the caller has its "ok" before the completion event is due.
constexpr auto kProvisioningDelay = std::chrono::milliseconds(700);
// Private-server work posts on its own lane so tunnel changes never wait behind it.
constexpr int kLane = 1;

std::string errorText(const std::string& message) { return errorAnswer(message); }

// Blanks inside the text stay: " my vps\n" becomes "my vps". Text of blanks alone becomes "",
// which the callers treat as a missing name.
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

bool isIPv4(const std::string& ip)
{
    int parts = 0;
    size_t pos = 0;
    while (true) {
        const size_t dot = ip.find('.', pos);
        const std::string part = ip.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        if (part.empty() || part.size() > 3)
            return false;
        int value = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops without an error at the first character it can't use, so the pointer
        // test is what refuses a part such as "1a".
        if (ec != std::errc() || ptr != part.data() + part.size() || value > 255)
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
    return parts == 4;
}

std::optional<int> parsePort(const std::string& port)
{
    int value = 0;
    const auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end pointer must be reached, or "80x" would pass as 80. A number too large for an int
    // comes back as an error code, and 0 and 65536 fail the range test.
    if (port.empty() || ec != std::errc() || ptr != port.data() + port.size() || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

// The reason a server address is refused, "" when it is fine.
std::string addressProblem(const std::string& ip, const std::string& port)
{
    if (!isIPv4(ip))
        return "Invalid access key: the server address must be an IPv4 address such as 203.0.113.7";
    if (!parsePort(port))
        return "Invalid access key: the port must be a number from 1 to 65535";
    return "";
}

std::string hex(const unsigned char* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // High half first: the byte 0xA7 gives "a7", so the text is twice as long as the data.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

std::string sha256Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // EVP_Digest sets size to the digest's real length, 32 for SHA-256, so the result has 64
    // characters although the buffer is larger.
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    return hex(digest, size);
}

// Malformed escapes are kept literally: "%41" becomes "A", while "%4" and "%zz" come out
// unchanged.
std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1])
            && std::isxdigit((unsigned char)text[i + 2])) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits; the loop's own step then passes the percent sign.
            i += 2;
        } else {
            // A "+" is kept as it is: tokens may hold one, and links encode blanks as %20.
            out += text[i];
        }
    }
    return out;
}

// A repeated name keeps its last value, a name without "=" gets "", and an item that starts with
// "=" is dropped. A link without "?" gives an empty map.
std::map<std::string, std::string> queryOf(const std::string& link)
{
    std::map<std::string, std::string> params;
    const size_t q = link.find('?');
    if (q == std::string::npos)
        return params;
    std::string query = link.substr(q + 1);
    if (const size_t hash = query.find('#'); hash != std::string::npos)
        query.resize(hash);
    size_t pos = 0;
    // pos may equal the size after a trailing "&"; substr then gives an empty item, which is
    // skipped.
    while (pos <= query.size()) {
        const size_t amp = query.find('&', pos);
        const std::string item = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        // The split comes before the decoding, so an encoded "&" or "=" inside a value stays part
        // of that value.
        const size_t eq = item.find('=');
        if (!item.empty() && eq != 0)
            params[percentDecoded(item.substr(0, eq))] = eq == std::string::npos ? "" : percentDecoded(item.substr(eq + 1));
        if (amp == std::string::npos)
            break;
        pos = amp + 1;
    }
    return params;
}

// The simulated servers are not part of any one installation: several installations of
// the same user (another HOME, another data directory) reach the same server, so each
// server's signing key lives in one directory shared by them, readable by this user only.
std::optional<fs::path> networkDir()
{
    fs::path dir;
    if (const char* set = std::getenv("HALVIX_SIM_NETWORK_DIR"); set && *set)
        dir = set;
    else // not under HOME or the runtime directory: a second installation changes those
        dir = fs::path("/tmp") / ("halvix-sim-network-" + std::to_string(geteuid()));
    // A directory that already exists is the usual case, so EEXIST goes on to the ownership and
    // mode checks below.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // lstat examines a link itself rather than its target. The mask 077 covers the group and other
    // bits: mode 0700 passes, 0750 does not.
    struct stat st {};
    // Someone else's directory, a link or one others can write to is not ours to trust.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return std::nullopt;
    return dir;
}

// The file holds 64 hex characters and the result is the 32 raw bytes they spell. A short file or
// a character that isn't hex gives nullopt, just as a missing file does.
std::optional<std::string> readKey(const fs::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[65] = {};
    const ssize_t got = read(fd, buffer, 64);
    close(fd);
    if (got != 64 || !std::all_of(buffer, buffer + 64, [](char c) { return std::isxdigit((unsigned char)c) != 0; }))
        return std::nullopt;
    std::string key;
    for (int i = 0; i < 64; i += 2)
        key += char(std::stoi(std::string(buffer + i, 2), nullptr, 16));
    return key;
}

// The server's own signing key, made on first contact.
std::optional<std::string> serverKey(const std::string& ip, const std::string& port, bool create)
{
    const auto dir = networkDir();
    if (!dir)
        return std::nullopt;
    // ip and port are checked before they name a file: digits and dots only.
    const fs::path path = *dir / (ip + "-" + port + ".key");
    // An existing key is returned whatever `create` says, so adding the same address again keeps
    // earlier invitations verifiable. Without `create`, a missing key is left missing and nullopt
    // goes back.
    if (auto key = readKey(path); key || !create)
        return key;
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
        return std::nullopt;
    // Stored as hex because readKey() expects exactly 64 hex characters; 32 bytes give that
    // length.
    const std::string text = hex(bytes.data(), bytes.size());
    // One temporary name per attempt: two calls of this process may make the key at once.
    static std::atomic<unsigned> attempt{0};
    // The temporary file sits beside the final one, since a hard link can't cross file systems.
    const fs::path temp = path.string() + "." + std::to_string(getpid()) + "-" + std::to_string(++attempt) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    // The whole key is written and synced before the final name exists, so a reader that finds the
    // name doesn't meet half a key.
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    close(fd);
    // link() never replaces: when another installation made the key first, theirs stays.
    if (written)
        (void)link(temp.c_str(), path.c_str());
    // After a successful link() the content stays reachable under the final name; only the
    // temporary name goes.
    unlink(temp.c_str());
    // Reads the key back instead of returning the bytes made above, because another installation
    // may have won the race and its key is the one that counts.
    return readKey(path);
}

// Where a server stands: one of the service's places, always the same for an address.
const Place& placeOf(const std::string& ip)
{
    const auto& all = places();
    // The remainder picks the index, so places() must not be empty.
    return all[std::hash<std::string>{}(ip) % all.size()];
}

// For the city "New York" with the code "US" the slug is "new-york" and the label "new1 - new-york
// [US]".
std::string locationLabel(const Place& place)
{
    std::string slug;
    for (const char c : place.city)
        slug += c == ' ' ? '-' : char(std::tolower((unsigned char)c));
    return slug.substr(0, 3) + "1 - " + slug + " [" + place.countryCode + "]";
}

// Remembers the server here (replacing one with the same tag) and reports it finished.
void finish(const std::string& tag, const std::string& ip, const std::string& port, const std::string& token,
            bool joined, const std::string& region = "")
{
    Core& core = Core::instance();
    const Place& place = placeOf(ip);
    core.updateSetting("privateServers", [&](Json& list) {
        if (!list.is_array())
            list = Json::array();
        // Copying every record except those with this tag keeps tags unique: adding "home" twice
        // leaves one record, the later one, at the end of the list.
        Json kept = Json::array();
        for (const Json& s : list)
            if (s.value("tag", "") != tag)
                kept.push_back(s);
        // Only a digest of the token: enough to tell the owner, nothing to steal.
        kept.push_back(Json{{"tag", tag}, {"ip", ip}, {"port", port}, {"tokenDigest", sha256Hex(token)},
                            {"joined", joined}});
        list = std::move(kept);
    });
    core.log("info", "private-server", (joined ? "joined " : "added ") + tag);
    // The event carries the full token, unlike the stored record. For a joined server that token
    // is the invitation itself.
    const Json server{{"tag", tag},           {"external_ip", ip},       {"port", port},
                      {"access_token", token}, {"location", region.empty() ? locationLabel(place) : region},
                      {"protocol", place.type}};
    // `data` is JSON text inside a JSON string, so the receiver has to parse it a second time.
    core.postLater(kLane, kProvisioningDelay, Port::privateServer,
                   Json{{"status", "EventTypeProvisioningCompleted"}, {"data", server.dump()}, {"error", nullptr}}.dump());
}

} // namespace

// The input checks come before serverKey(), so a refused call leaves no key file behind. The token
// is only tested for being present; its digest later proves ownership when inviting.
std::string addServerManagerInstance(const std::string& ip, const std::string& port, const std::string& token,
                                     const std::string& name, const std::string& region)
{
    if (const std::string problem = addressProblem(ip, port); !problem.empty())
        return errorText(problem);
    if (token.empty())
        return errorText("Invalid access key: the token is missing");
    const std::string tag = trimmed(name);
    if (tag.empty())
        return errorText("A server name is required");
    if (!serverKey(ip, port, true))
        return errorText("The server at " + ip + ":" + port + " cannot be reached");
    finish(tag, ip, port, token, false, region);
    return "ok";
}

std::string inviteToServerManagerInstance(const std::string& ip, const std::string& port,
                                          const std::string& accessToken, const std::string& alias)
{
    if (const std::string problem = addressProblem(ip, port); !problem.empty())
        return errorText(problem);
    if (trimmed(alias).empty())
        return errorText("An alias is required for an invitation");
    bool owner = false;
    const Json list = Core::instance().setting("privateServers", Json::array());
    // A record without a "joined" field counts as joined, so an incomplete record gives no right
    // to invite. The token is compared by digest because the setting holds nothing else of it.
    for (const Json& s : list)
        if (s.is_object() && s.value("ip", "") == ip && s.value("port", "") == port && !s.value("joined", true)
            && s.value("tokenDigest", "") == sha256Hex(accessToken))
            owner = true;
    if (!owner)
        return errorText("Only the owner of this server can invite others");
    // Adding the server already made the key. A lost one is reported and not replaced, since a new
    // key would invalidate the invitations signed before.
    const auto key = serverKey(ip, port, false);
    if (!key)
        return errorText("The server at " + ip + ":" + port + " cannot be reached");
    const long long now = std::time(nullptr);
    const std::string header = base64Url(Json{{"alg", "HS256"}, {"typ", "JWT"}}.dump());
    const std::string payload = base64Url(
        Json{{"srv", ip + ":" + port}, {"sub", alias}, {"iat", now}, {"exp", now + kInvitationDays * 86400LL}}.dump());
    // The signature covers the encoded text, dot included, so the joining side can verify the
    // received characters without rebuilding the JSON.
    return header + "." + payload + "." + base64Url(hmacSha256(*key, header + "." + payload));
}

std::string addServerBasedOnURLs(const std::string& accessKey, const std::string& name)
{
    auto params = queryOf(accessKey);
    // operator[] gives "" for an absent parameter, so missing and empty ones are refused alike.
    const std::string ip = params["ip"], port = params["port"], invitation = params["token"];
    if (ip.empty() || port.empty() || invitation.empty())
        return errorText("This is not a private-server invitation link");
    if (const std::string problem = addressProblem(ip, port); !problem.empty())
        return errorText(problem);
    const std::string tag = trimmed(name);
    if (tag.empty())
        return errorText("A server name is required");

    const std::string refused = "This invitation is not valid: it was changed or not issued by this server";
    // For "h.p.s" dot1 is 1 and dot2 is 3: the signed text is "h.p", the payload "p" and the
    // signature "s".
    const size_t dot1 = invitation.find('.');
    const size_t dot2 = dot1 == std::string::npos ? dot1 : invitation.find('.', dot1 + 1);
    if (dot2 == std::string::npos)
        return errorText(refused);
    // Joining makes no key: a fresh one could not match a signature that was made earlier.
    const auto key = serverKey(ip, port, false);
    if (!key)
        return errorText("The server at " + ip + ":" + port + " cannot be reached");
    const std::string expected = hmacSha256(*key, invitation.substr(0, dot2));
    const auto signature = fromBase64Url(invitation.substr(dot2 + 1));
    // The lengths are compared first because CRYPTO_memcmp reads the same count from both buffers.
    // Its running time doesn't depend on where they differ.
    if (!signature || signature->size() != expected.size()
        || CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return errorText(refused);
    const auto payloadText = fromBase64Url(invitation.substr(dot1 + 1, dot2 - dot1 - 1));
    // With exceptions switched off, malformed JSON gives a discarded value, which then fails the
    // is_object() test.
    const Json payload = payloadText ? Json::parse(*payloadText, nullptr, false) : Json();
    if (!payload.is_object() || payload.value("srv", "") != ip + ":" + port || !payload.contains("exp")
        || !payload["exp"].is_number_integer())
        return errorText(refused);
    // The expiry second itself already counts as expired.
    if (payload["exp"].get<long long>() <= std::time(nullptr))
        return errorText("This invitation has expired; ask the server's owner for a new link");
    // Recorded as joined, so this installation can't issue invitations from it. No region is
    // passed, so the location comes from the address.
    finish(tag, ip, port, invitation, true);
    return "ok";
}

// The comparison is exact. Tags are stored trimmed, so "home " does not find "home".
bool isKnown(const std::string& tag)
{
    const Json list = Core::instance().setting("privateServers", Json::array());
    for (const Json& s : list)
        if (s.is_object() && s.value("tag", "") == tag)
            return true;
    return false;
}

} // namespace sim::private_servers
