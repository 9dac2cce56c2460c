// The simulated service's accounts: sign-in with a device limit, sign-up, e-mailed codes for
// recovery and address changes, devices, sign-out and deletion.
#include "accounts.h"

#include "core.h"
#include "encoding.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <random>
#include <chrono>
#include <crypt.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/random.h>
#include <unistd.h>

namespace sim::accounts {
namespace {

using encoding::base64;

namespace fs = std::filesystem;

// Keeps the simulated accounts in one JSON document and answers every account call by loading it,
// changing it and writing it back. The public functions pass a lambda to withState, which holds
// the lock, supplies the state and saves it when the lambda sets its dirty flag. Inside,
// findAccount and sessionAccount give pointers into that loaded state, sendCode and checkCode
// handle the two kinds of e-mailed code, and record turns the outcome into a base64 account
// record. A recovery or address change must start before it can complete, because completing looks
// up the code that starting stored.
constexpr const char* kSeedPassword = "Halvix-Demo-2026";
// Fifteen minutes, 900 seconds: a code made at second 1000 still works at 1899 and counts as
// expired at 1900.
constexpr int64_t kCodeLifetimeSeconds = 15 * 60;
// Wrong tries allowed per code. The fifth is still answered as wrong; from the sixth try on the
// code is exhausted, even if the right digits are given.
constexpr int kCodeAttempts = 5;

// Guards the state file as well as the copy in memory. It is not recursive, so a lambda run by
// withState must not call another public function of this namespace, or the thread would lock
// itself out.
std::mutex g_mutex;

// ---- encoding of the account record (protocol-buffer wire format, then base64) ----

void putVarint(std::string& out, uint64_t v)
{
    // Seven bits go out per byte, lowest first, and the high bit says that more follow. 300 gives
    // 0xAC (44 with the high bit set) and then 0x02.
    while (v >= 0x80) {
        out.push_back(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

// The key packs the field number above three bits of wire type. Field 1 as a varint is 0x08; field
// 18 with type 2 is 146, which itself takes two bytes, 0x92 0x01.
void putKey(std::string& out, int field, int wireType) { putVarint(out, uint64_t(field) << 3 | uint64_t(wireType)); }

// Zero is left out, since a reader takes a missing number as zero. A negative value is cast to
// unsigned and so takes ten bytes.
void putInt(std::string& out, int field, int64_t v)
{
    if (v == 0)
        return;
    putKey(out, field, 0);
    putVarint(out, uint64_t(v));
}

void putBool(std::string& out, int field, bool v)
{
    if (!v)
        return;
    putKey(out, field, 0);
    putVarint(out, 1);
}

// Writes a length-prefixed field, which serves for text and nested messages alike. Empty content
// is normally left out; `always` keeps it where presence itself carries meaning, as for one
// element of a repeated field, whose loss would change the element count.
void putBytes(std::string& out, int field, const std::string& bytes, bool always = false)
{
    if (bytes.empty() && !always)
        return;
    putKey(out, field, 2);
    putVarint(out, bytes.size());
    out += bytes;
}

// Gives only the inner message; the caller adds the field number and length, because the same
// bytes go into two different fields in record.
std::string encodeDevice(const Json& d)
{
    std::string out;
    putBytes(out, 1, d.value("id", ""));
    putBytes(out, 2, d.value("name", ""));
    putInt(out, 3, d.value("created", int64_t(0)));
    return out;
}

// ---- hashing and randomness ----

std::string randomBytes(size_t n)
{
    std::string out(n, '\0');
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what has arrived and retries on EINTR. Any other error leaves the remainder
    // to the loop below.
    while (got < n) {
        const ssize_t r = getrandom(out.data() + got, n - got, 0);
        if (r > 0)
            got += size_t(r);
        else if (errno != EINTR)
            break;
    }
    // Without the kernel's generator (very old kernels), the library's device still serves.
    std::random_device device;
    for (; got < n; ++got)
        out[got] = char(device());
    return out;
}

// A salted, slow hash of a secret (yescrypt through libcrypt).
std::string hashSecret(const std::string& secret)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes passed in, libcrypt draws the salt itself; a count of 0 picks the
    // method's default cost. Both end up in `setting` and later in the hash, so nothing else has
    // to be stored to check a secret.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        return {};
    // crypt_data is tens of kilobytes, so it lives on the heap and not on the stack.
    auto data = std::make_unique<crypt_data>();
    const char* hashed = crypt_rn(secret.c_str(), setting, data.get(), sizeof(crypt_data));
    // libcrypt can report failure by a string starting with '*' as well as by null. Both become an
    // empty hash, which secretMatches refuses for every secret.
    return hashed && hashed[0] != '*' ? std::string(hashed) : std::string();
}

// Hashes the candidate with the stored hash as the setting, from which libcrypt reads method, cost
// and salt, then compares the whole results. An empty stored hash matches nothing.
bool secretMatches(const std::string& secret, const std::string& hash)
{
    if (hash.empty())
        return false;
    auto data = std::make_unique<crypt_data>();
    const char* hashed = crypt_rn(secret.c_str(), hash.c_str(), data.get(), sizeof(crypt_data));
    return hashed && hash == hashed;
}

std::string sixDigitCode()
{
    uint32_t n = 0;
    const std::string bytes = randomBytes(sizeof n);
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(&n));
    // The remainder lies between 0 and 999999 and is padded to six characters, so 4294000042 gives
    // 42 and then "000042". Codes must stay text, as a number would lose the leading zeros.
    std::string code = std::to_string(n % 1000000);
    return std::string(6 - code.size(), '0') + code;
}

std::string hexId(size_t bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The bytes are read as unsigned so that c >> 4 stays within 0 to 15; a negative char would
    // index outside the digits. Each byte gives two characters, so hexId(8) is 16 long.
    for (unsigned char c : randomBytes(bytes)) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

int64_t now() { return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count(); }

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, hence the unsigned parameter.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    // A character other than blank space is known to exist here, so the second search cannot fail.
    // For " a b " the bounds are 1 and 3, which gives the three characters "a b".
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// ---- the stored state ----

std::string directory() { return (fs::path(Core::instance().dataDir()) / "simcore").string(); }
std::string statePath() { return directory() + "/accounts.json"; }
std::string mailboxPath() { return directory() + "/mailbox.txt"; }

void coreLog(const std::string& message) { Core::instance().log("info", "accounts", message); }

// The account starts out confirmed with no devices; signup turns the two flags round afterwards.
// The devices array must exist from the start, since hasDevice and record read it without
// checking.
Json makeAccount(const std::string& email, const std::string& password, int64_t userId)
{
    return Json{{"email", email},          {"userId", userId}, {"passwordHash", hashSecret(password)},
                {"emailConfirmed", true},  {"pendingSignup", false}, {"devices", Json::array()}};
}

Json seeded()
{
    char host[256] = {};
    // One byte is held back so that the buffer stays terminated even if a long host name is cut
    // off.
    gethostname(host, sizeof host - 1);
    Json state;
    state["thisDevice"] = Json{{"id", hexId(8)}, {"name", std::string("Linux desktop (") + host + ")"}};
    state["session"] = "";
    state["pendingLogin"] = "";
    // Follows the two identifiers given out just below, so the first new account gets 1003.
    state["nextUserId"] = 1003;
    Json demo = makeAccount("demo@halvix.test", kSeedPassword, 1001);
    Json full = makeAccount("full@halvix.test", kSeedPassword, 1002);
    const int64_t t = now();
    // Three devices reach kDeviceLimit, so signing in to this account from here is refused until
    // one is removed, which exercises the pendingLogin path.
    full["devices"] = Json::array({Json{{"id", hexId(8)}, {"name", "Pixel 8"}, {"created", t - 86400 * 40}},
                                   Json{{"id", hexId(8)}, {"name", "MacBook Air"}, {"created", t - 86400 * 12}},
                                   Json{{"id", hexId(8)}, {"name", "Windows laptop"}, {"created", t - 86400 * 3}}});
    state["accounts"] = Json::array({demo, full});
    state["codes"] = Json::array();
    return state;
}

// Loads the state (seeding it on the first use) and saves it again after `change` when that
// returns true. Held under the one lock, so concurrent calls see each other's changes.
template <class F>
std::string withState(F change)
{
    std::lock_guard lock(g_mutex);
    std::error_code ec;
    fs::create_directories(directory(), ec);
    Json state;
    {
        std::ifstream in(statePath());
        // Parsing is told not to throw; malformed text gives a discarded value, which the
        // is_object test below turns down.
        if (in)
            state = Json::parse(in, nullptr, false);
    }
    if (!state.is_object() || !state.contains("accounts"))
        state = seeded();
    bool dirty = false;
    std::string result = change(state, dirty);
    // The second condition stores a freshly seeded state even after a call that only reads.
    // Without it each such call would seed again and this device would get a new random id every
    // time.
    if (dirty || !fs::exists(statePath())) {
        // The new text goes to a neighbouring file that then replaces the old one by rename, so a
        // reader finds either the old state or the new one. The inner block closes the stream
        // first, which flushes it before the rename.
        const std::string temp = statePath() + ".tmp";
        {
            std::ofstream out(temp, std::ios::trunc);
            out << state.dump(2);
        }
        // Access is narrowed to the owner before the rename, so the file takes its final name with
        // these permissions already set.
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, ec);
        fs::rename(temp, statePath(), ec);
    }
    return result;
}

// Compares trimmed, lower-case addresses. The pointer leads into state["accounts"] and goes stale
// once that array grows or is replaced. A blank address finds nobody, which sessionAccount relies
// on when no one is signed in.
Json* findAccount(Json& state, const std::string& email)
{
    const std::string key = lower(trim(email));
    if (key.empty())
        return nullptr;
    for (auto& a : state["accounts"])
        if (lower(a.value("email", "")) == key)
            return &a;
    return nullptr;
}

bool hasDevice(const Json& account, const std::string& id)
{
    for (const auto& d : account["devices"])
        if (d.value("id", "") == id)
            return true;
    return false;
}

std::string thisDeviceId(const Json& state) { return state["thisDevice"].value("id", ""); }

// The record of an account as this installation sees it; without an account, the record of
// nobody signed in (only this device's id).
std::string record(const Json& state, const Json* account, bool success)
{
    std::string data;
    std::string devices;
    // Two messages are built side by side: `data` becomes field 6 of the outer one, while
    // `devices` collects the same device entries for the outer field 7.
    if (account) {
        putInt(data, 1, account->value("userId", int64_t(0)));
        putBytes(data, 6, account->value("email", ""));
        putBytes(data, 7, "active");
    }
    putBytes(data, 9, Core::instance().locale());
    if (account)
        for (const auto& d : (*account)["devices"]) {
            const std::string one = encodeDevice(d);
            putBytes(data, 18, one, true);
            putBytes(devices, 7, one, true);
        }
    putBytes(data, 21, thisDeviceId(state));
    if (account)
        putBool(data, 22, account->value("pendingSignup", false));

    std::string out;
    if (account) {
        putInt(out, 1, account->value("userId", int64_t(0)));
        putBytes(out, 3, "u-" + std::to_string(account->value("userId", int64_t(0))));
        putBool(out, 4, account->value("emailConfirmed", false));
    }
    // A refused sign-in still carries the account and its devices but leaves this flag out, so the
    // caller can offer a device to remove.
    putBool(out, 5, success);
    putBytes(out, 6, data, true);
    out += devices;
    return base64(out);
}

// The session is stored as an address, not as an identifier, so whatever changes or deletes that
// address must update the session too.
Json* sessionAccount(Json& state) { return findAccount(state, state.value("session", "")); }

// Adds this device to the account and makes it the session; false when the account is full.
bool signInThisDevice(Json& state, Json& account)
{
    const std::string id = thisDeviceId(state);
    // A device already on the list passes even when the account is full and is not added twice.
    // The limit is tested before anything is written, so a refusal leaves the state as it was.
    if (!hasDevice(account, id)) {
        if (account["devices"].size() >= kDeviceLimit)
            return false;
        account["devices"].push_back(Json{{"id", id}, {"name", state["thisDevice"].value("name", "")}, {"created", now()}});
    }
    state["session"] = account.value("email", "");
    state["pendingLogin"] = "";
    return true;
}

// Does nothing if the device is not listed. The loop must stop after erase, which invalidates the
// iterator.
void dropThisDevice(Json& state, Json& account)
{
    const std::string id = thisDeviceId(state);
    auto& devices = account["devices"];
    for (auto it = devices.begin(); it != devices.end(); ++it)
        if (it->value("id", "") == id) {
            devices.erase(it);
            break;
        }
}

// Rebuilds the list without the codes for this purpose and address, and drops expired codes of
// every kind along the way. The array is replaced, so pointers obtained from checkCode are stale
// afterwards.
void dropCodes(Json& state, const std::string& purpose, const std::string& email)
{
    Json kept = Json::array();
    for (const auto& c : state["codes"])
        if (!(c.value("purpose", "") == purpose && c.value("email", "") == lower(email)) && c.value("expires", int64_t(0)) > now())
            kept.push_back(c);
    state["codes"] = kept;
}

// Makes a code for the address, keeps its hash and "sends" it to the mailbox file.
bool sendCode(Json& state, const std::string& purpose, const std::string& email, const std::string& account)
{
    dropCodes(state, purpose, email);
    const std::string code = sixDigitCode();
    std::ofstream mailbox(mailboxPath(), std::ios::app);
    // The mailbox is written before the code is stored. If that fails, the callers answer with an
    // error and leave dirty unset, so the removal of the earlier code is not saved either.
    if (!mailbox)
        return false;
    mailbox << trim(email) << ' ' << code << '\n';
    if (!mailbox.flush())
        return false;
    std::error_code ec;
    fs::permissions(mailboxPath(), fs::perms::owner_read | fs::perms::owner_write, ec);
    // The purpose keeps a recovery code from serving as an address change code. The account is
    // stored apart from the address because a change code goes to the new address, not to the one
    // the account has.
    state["codes"].push_back(Json{{"purpose", purpose},
                                  {"email", lower(trim(email))},
                                  {"account", lower(account)},
                                  {"hash", hashSecret(code)},
                                  {"expires", now() + kCodeLifetimeSeconds},
                                  {"attempts", 0}});
    return true;
}

// `none` means that no code is stored for the purpose and address. Only `wrong` changes the stored
// code, by raising its count.
enum class CodeCheck { ok, none, wrong, expired, exhausted };

// Checks a code; a wrong try counts, and too many wrong tries void the code.
CodeCheck checkCode(Json& state, const std::string& purpose, const std::string& email, const std::string& code,
                    Json** found = nullptr)
{
    // The first code that fits the purpose and address decides the outcome. Expiry and the try
    // count are tested before the digits, so the right digits cannot revive a spent code.
    for (auto& c : state["codes"]) {
        if (c.value("purpose", "") != purpose || c.value("email", "") != lower(trim(email)))
            continue;
        if (c.value("expires", int64_t(0)) <= now())
            return CodeCheck::expired;
        if (c.value("attempts", 0) >= kCodeAttempts)
            return CodeCheck::exhausted;
        if (secretMatches(trim(code), c.value("hash", ""))) {
            if (found)
                *found = &c;
            // A correct code stays stored and its count is unchanged, so it can be validated first
            // and then used to complete the step. The completing functions drop it themselves.
            return CodeCheck::ok;
        }
        c["attempts"] = c.value("attempts", 0) + 1;
        return CodeCheck::wrong;
    }
    return CodeCheck::none;
}

// The answer for a code that was found but can no longer be used, or "" for other outcomes.
std::string spentCodeError(CodeCheck check)
{
    // Every outcome is listed and there is no default, so a compiler can warn when a new one is
    // added without an answer.
    switch (check) {
    case CodeCheck::expired: return errorAnswer("code_expired");
    case CodeCheck::exhausted: return errorAnswer("too_many_attempts");
    case CodeCheck::ok:
    case CodeCheck::none:
    case CodeCheck::wrong: break;
    }
    return {};
}

const std::string kWrongPassword = "The email or password is not correct.";
const std::string kNotSignedIn = "not signed in";

} // namespace

// Never sets dirty, so the file is written here only when it does not exist yet. With nobody
// signed in the record holds just the locale and this device's id, without the success flag.
std::string getUserData()
{
    return withState([](Json& state, bool&) {
        const Json* account = sessionAccount(state);
        return record(state, account, account != nullptr);
    });
}

std::string fetchUserData() { return getUserData(); }

std::string login(const std::string& email, const std::string& password)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = findAccount(state, email);
        if (!account)
            return errorAnswer("user_not_found");
        if (!secretMatches(password, account->value("passwordHash", "")))
            return errorAnswer(kWrongPassword);
        // Set before the attempt because both outcomes change the state: success stores the
        // session, refusal stores pendingLogin.
        dirty = true;
        if (!signInThisDevice(state, *account)) {
            // Lets removeDevice work on this account although nobody is signed in. The caller
            // removes a device and then calls login again.
            state["pendingLogin"] = account->value("email", "");
            coreLog("sign-in refused: device limit of " + account->value("email", ""));
            return record(state, account, false);
        }
        coreLog("signed in: " + account->value("email", ""));
        return record(state, account, true);
    });
}

// Creates the account but neither signs in nor sends a code. The sign-up is finished by
// startRecoveryByEmail and completeRecoveryByEmail, which clears pendingSignup.
std::string signup(const std::string& email, const std::string& password)
{
    return withState([&](Json& state, bool& dirty) {
        if (trim(email).empty() || trim(email).find('@') == std::string::npos)
            return errorAnswer("invalid email address");
        if (Json* existing = findAccount(state, email)) {
            if (!existing->value("pendingSignup", false))
                return errorAnswer("user already exists");
            // A sign-up that was never confirmed is taken up again: the new attempt's password
            // replaces the old one, and the caller asks for a new code.
            (*existing)["passwordHash"] = hashSecret(password);
            dirty = true;
            coreLog("sign-up resumed: " + existing->value("email", ""));
            return std::string("ok");
        }
        // The counter only moves forward, so the identifier of a deleted account is not given out
        // again. 2000 stands in if the counter is absent.
        const int64_t id = state.value("nextUserId", int64_t(2000));
        state["nextUserId"] = id + 1;
        Json account = makeAccount(trim(email), password, id);
        account["emailConfirmed"] = false;
        account["pendingSignup"] = true;
        state["accounts"].push_back(account);
        dirty = true;
        coreLog("account created: " + trim(email));
        return std::string("ok");
    });
}

std::string logout(const std::string& email)
{
    return withState([&](Json& state, bool& dirty) {
        // The signed-in account takes precedence over the address passed in, which counts only
        // when there is no session. With neither, the call still succeeds.
        Json* account = sessionAccount(state);
        if (!account)
            account = findAccount(state, email);
        if (account)
            dropThisDevice(state, *account);
        state["session"] = "";
        dirty = true;
        coreLog("signed out");
        return record(state, nullptr, true);
    });
}

std::string startRecoveryByEmail(const std::string& email)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = findAccount(state, email);
        if (!account)
            return errorAnswer("user_not_found");
        // The code goes to the address as stored, so the caller's spelling or spaces do not
        // matter.
        if (!sendCode(state, "recovery", account->value("email", ""), account->value("email", "")))
            return errorAnswer("err_while_sending_code");
        dirty = true;
        coreLog("recovery code sent to " + account->value("email", ""));
        return std::string("ok");
    });
}

std::string validateRecoveryCode(const std::string& email, const std::string& code)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = findAccount(state, email);
        if (!account)
            return errorAnswer("user_not_found");
        // Set before the check so that a wrong try is saved; otherwise the count would start
        // afresh on each call.
        dirty = true;
        const CodeCheck check = checkCode(state, "recovery", account->value("email", ""), code);
        switch (check) {
        case CodeCheck::ok: return std::string("ok");
        case CodeCheck::wrong: return errorAnswer("invalid_code");
        case CodeCheck::expired:
        case CodeCheck::exhausted: return spentCodeError(check);
        case CodeCheck::none: break;
        }
        return errorAnswer("recovery_not_found");
    });
}

std::string completeRecoveryByEmail(const std::string& email, const std::string& newPassword, const std::string& code)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = findAccount(state, email);
        if (!account)
            return errorAnswer("user_not_found");
        dirty = true;
        // The code is checked again here, so validateRecoveryCode is an optional step and a
        // success there grants nothing by itself.
        const CodeCheck check = checkCode(state, "recovery", account->value("email", ""), code);
        switch (check) {
        case CodeCheck::ok: break;
        case CodeCheck::wrong: return errorAnswer("invalid_code");
        case CodeCheck::expired:
        case CodeCheck::exhausted: return spentCodeError(check);
        case CodeCheck::none: return errorAnswer("recovery_not_found");
        }
        (*account)["passwordHash"] = hashSecret(newPassword);
        (*account)["emailConfirmed"] = true;
        // Makes the code good for one password change only.
        dropCodes(state, "recovery", account->value("email", ""));
        // Finishing a sign-up signs this installation in; a reset does not.
        if (account->value("pendingSignup", false)) {
            (*account)["pendingSignup"] = false;
            signInThisDevice(state, *account);
        }
        coreLog("password set for " + account->value("email", ""));
        return std::string("ok");
    });
}

std::string removeDevice(const std::string& deviceId)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = sessionAccount(state);
        // After a sign-in refused by the device limit there is no session, yet the password was
        // correct, so that account may be trimmed.
        if (!account)
            account = findAccount(state, state.value("pendingLogin", ""));
        if (!account)
            return errorAnswer(kNotSignedIn);
        auto& devices = (*account)["devices"];
        for (auto it = devices.begin(); it != devices.end(); ++it)
            if (it->value("id", "") == deviceId) {
                // The name is logged before erase destroys the entry.
                coreLog("device removed: " + it->value("name", ""));
                devices.erase(it);
                dirty = true;
                return std::string("ok");
            }
        return errorAnswer("device not found");
    });
}

std::string startChangeEmail(const std::string& newEmail, const std::string& password)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = sessionAccount(state);
        if (!account)
            return errorAnswer(kNotSignedIn);
        if (!secretMatches(password, account->value("passwordHash", "")))
            return errorAnswer(kWrongPassword);
        if (trim(newEmail).find('@') == std::string::npos)
            return errorAnswer("invalid email address");
        // The signed-in account's own address counts as taken too, so changing to the same address
        // is refused.
        if (findAccount(state, newEmail))
            return errorAnswer("user already exists");
        if (!sendCode(state, "changeEmail", newEmail, account->value("email", "")))
            return errorAnswer("err_while_sending_code");
        dirty = true;
        coreLog("address change code sent to " + trim(newEmail));
        return std::string("ok");
    });
}

std::string completeChangeEmail(const std::string& newEmail, const std::string& password, const std::string& code)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = sessionAccount(state);
        if (!account)
            return errorAnswer(kNotSignedIn);
        if (!secretMatches(password, account->value("passwordHash", "")))
            return errorAnswer(kWrongPassword);
        // As in recovery, wrong tries must be saved even though the call fails.
        dirty = true;
        Json* pending = nullptr;
        const CodeCheck check = checkCode(state, "changeEmail", newEmail, code, &pending);
        switch (check) {
        case CodeCheck::ok: break;
        case CodeCheck::wrong:
        case CodeCheck::none: return errorAnswer("invalid_code");
        case CodeCheck::expired:
        case CodeCheck::exhausted: return spentCodeError(check);
        }
        // The code must have been requested by the account now signed in. `pending` points into
        // the code list, so it is read before dropCodes replaces that list.
        if (pending->value("account", "") != lower(account->value("email", "")))
            return errorAnswer("invalid_code");
        // Looked up again because someone may have taken the address while the code was waiting.
        if (findAccount(state, newEmail))
            return errorAnswer("user already exists");
        dropCodes(state, "changeEmail", newEmail);
        (*account)["email"] = trim(newEmail);
        // The session has to move with the address, or sessionAccount would no longer find the
        // account.
        state["session"] = trim(newEmail);
        coreLog("address changed to " + trim(newEmail));
        return std::string("ok");
    });
}

std::string deleteAccount(const std::string& email, const std::string& password)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = findAccount(state, email);
        if (!account)
            return errorAnswer("user_not_found");
        if (!secretMatches(password, account->value("passwordHash", "")))
            return errorAnswer(kWrongPassword);
        // Copied out first, because replacing the accounts array below leaves `account` dangling.
        const std::string key = lower(account->value("email", ""));
        Json kept = Json::array();
        for (const auto& a : state["accounts"])
            if (lower(a.value("email", "")) != key)
                kept.push_back(a);
        state["accounts"] = kept;
        if (lower(state.value("session", "")) == key)
            state["session"] = "";
        // A pending sign-in must not outlive the account, just like the session.
        if (lower(state.value("pendingLogin", "")) == key)
            state["pendingLogin"] = "";
        dirty = true;
        coreLog("account deleted: " + key);
        return record(state, nullptr, true);
    });
}

std::string signInWithProvider(const std::string& email)
{
    return withState([&](Json& state, bool& dirty) {
        Json* account = findAccount(state, email);
        if (!account) {
            const int64_t id = state.value("nextUserId", int64_t(2000));
            state["nextUserId"] = id + 1;
            // The random password is given to nobody. An owner who wants one can set it through
            // recovery.
            state["accounts"].push_back(makeAccount(trim(email), randomBytes(24), id));
            // Taken after the insertion, which may move the array's elements.
            account = &state["accounts"].back();
            coreLog("account created through an identity provider: " + trim(email));
        }
        // The provider vouched for the address, which settles a sign-up left unconfirmed; the
        // password of that unconfirmed sign-up was never proven to be the owner's and goes.
        if (account->value("pendingSignup", false)) {
            (*account)["passwordHash"] = hashSecret(randomBytes(24));
            (*account)["pendingSignup"] = false;
            (*account)["emailConfirmed"] = true;
        }
        dirty = true;
        // The device limit applies here as in login, and a refusal likewise opens the way for
        // removeDevice.
        if (!signInThisDevice(state, *account)) {
            state["pendingLogin"] = account->value("email", "");
            return record(state, account, false);
        }
        coreLog("signed in through an identity provider: " + account->value("email", ""));
        return record(state, account, true);
    });
}

} // namespace sim::accounts
