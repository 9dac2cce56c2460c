/*
 * Plays a cloud provider and an identity provider on loopback pages. For the cloud, a started
 * sign-in posts a page address, the page's authorize step fixes the identity, and the account,
 * project and deployment calls build on it, answering at once while their results arrive as later
 * events. For identities, a login address leads to a page that redirects with a signed token,
 * which the callback verifies before signing the user in. Page handlers and calls from the program
 * share one State under its mutex, and both sign-in entry points run ensureServer() before they
 * use it.
 */
#include "provider.h"

#include "accounts.h"
#include "core.h"
#include "encoding.h"
#include "loopback_http.h"
#include "private_servers.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sim::provider {

namespace {

using encoding::base64Url;
using encoding::fromBase64Url;
using encoding::hmacSha256;

using Request = LoopbackHttp::Request;
using Response = LoopbackHttp::Response;

// Provider work posts on the private-server lane, after the core's answer.
constexpr int kLane = 1;
// The usual wait before a result event. Two events in one reply use one and two steps, 400 and 800
// ms, so they become due in order.
constexpr auto kStep = std::chrono::milliseconds(400);
// Also the time in which a running deployment can still be cancelled.
constexpr auto kProvisioning = std::chrono::milliseconds(3000);
// Added to the issue time to form a token's "exp" claim.
constexpr long long kTokenSeconds = 600;

const std::string kNotActive = "Your DigitalOcean account is not active: add a payment method to continue";

// An account may have no projects; selecting it then posts a no-projects event, and no project can
// be chosen.
struct Account {
    std::string name;
    std::vector<std::string> projects;
};

// Who may sign in on the provider's page.
struct Identity {
    // Matched against the `who` parameter of the authorize page and used as the id of the button
    // there.
    std::string id;
    std::string label;
    // When false, deployments are refused until State::billingAdded becomes true.
    bool billing;
    bool singleProject; // the account needs no choice of account or project
};

// State::identity points into this array, so its elements must stay in place while the program
// runs. Between them the entries lead to the account choice, the missing payment method and the
// direct jump to the regions.
const std::array kIdentities{
    Identity{"dana", "dana@example.net (payment method on file)", true, false},
    Identity{"noel", "noel@example.net (no payment method yet)", false, false},
    Identity{"solo", "solo@example.net (one project only)", true, true},
};

const std::vector<Account>& accountsOf()
{
    static const std::vector<Account> all{
        {"Personal", {"default", "web-apps"}},
        {"Acme Team", {"acme-production"}},
        {"Archive Team", {}},
    };
    return all;
}

// startDeployment() compares a location with these labels as whole strings, so a caller has to
// send one back unchanged.
const std::vector<std::string>& regions()
{
    static const std::vector<std::string> all{
        "nyc1 - new-york-1 [US]", "sfo3 - san-francisco-3 [US]", "ams3 - amsterdam-3 [NL]",
        "fra1 - frankfurt-1 [DE]", "lon1 - london-1 [GB]",        "sgp1 - singapore-1 [SG]",
        "tor1 - toronto-1 [CA]",   "blr1 - bangalore-1 [IN]",
    };
    return all;
}

// A region without free capacity: deployments there fail, so the failure can be tried.
const std::string kFullRegion = "blr1 - bangalore-1 [IN]";

// Gives two characters for each byte: 16 bytes make a 32-character state, which can stand in a
// link without encoding.
std::string randomHex(size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    RAND_bytes(raw.data(), int(raw.size()));
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Wraps an event in the status, data and error envelope. Whatever isn't given is sent as null, and
// the delay counts from this call. It doesn't touch State, so it may be called with the mutex
// held.
void postStatus(std::chrono::milliseconds delay, const std::string& status, const Json& data = nullptr,
                const Json& error = nullptr)
{
    Core::instance().postLater(kLane, delay, Port::privateServer,
                               Json{{"status", status}, {"data", data}, {"error", error}}.dump());
}

// {"a", "b"} becomes "a, b" and an empty list "". An item that held ", " itself could not be told
// from two items.
std::string join(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// The state of the one conversation with the cloud provider and of the identity provider.
struct State {
    // Guards the fields below. It isn't recursive, so a function called while it is held must not
    // lock it again.
    std::mutex mutex;
    std::unique_ptr<LoopbackHttp> server;
    std::string origin;           // the pages' address, "" until they run
    // Cloud provider.
    std::string signInState;      // the state of the sign-in page now open; "" when none
    // Null from the start of a sign-in until a user is picked on the page, which is how the later
    // calls tell that nobody is signed in.
    const Identity* identity = nullptr;
    bool billingAdded = false;
    std::string account;
    // Belongs to the chosen account, so it is cleared whenever an account is selected.
    std::string project;
    bool regionsListed = false;
    unsigned deployment = 0;      // bumped by every start and cancel
    bool deploying = false;
    // Identity provider.
    std::string idpKey;           // signs the tokens; made once per run
    // Oldest first. An entry is removed when it is used for a sign-in or pushed out by newer ones.
    std::vector<std::string> idpStates;
};

// Never destroyed: tasks of the core's scheduler may still run while the process ends.
State& state()
{
    static State* s = new State;
    return *s;
}

// Closes the pages' socket and stops their thread when the process ends.
struct ServerCloser {
    ~ServerCloser()
    {
        std::unique_ptr<LoopbackHttp> server;
        {
            std::lock_guard lock(state().mutex);
            // The move leaves the shared pointer null and makes the local one the owner, so the
            // destruction can wait until the lock is released.
            server = std::move(state().server);
        }
        server.reset(); // outside the lock: a page being served may still take it
    }
};

// The empty third member means no redirect; the title keeps its default.
Response page(const std::string& body) { return Response{200, body, {}}; }
Response notFound() { return Response{404, "<h1>Not found</h1>", {}}; }

// Tells the program what the signed-in provider account allows, as after a sign-in.
void announceAccount(const Identity& who, bool billing)
{
    // Runs with State's mutex held by its callers, so it takes what it needs as arguments and only
    // queues events. `billing` already includes a payment method added later.
    if (!billing) {
        postStatus(kStep, "EventTypeValidationError", nullptr, kNotActive);
        return;
    }
    if (who.singleProject) {
        // With a single project there is nothing to choose, so the regions follow without
        // selectAccount() or selectProject().
        postStatus(kStep, "EventTypeOnlyCompartment");
        postStatus(kStep * 2, "EventTypeLocations", join(regions()));
        return;
    }
    std::vector<std::string> names;
    for (const auto& a : accountsOf())
        names.push_back(a.name);
    postStatus(kStep, "EventTypeAccounts", join(names));
}

Response cloudPage(const Request& r)
{
    State& s = state();
    const auto stateOf = r.query.find("state");
    const std::string given = stateOf == r.query.end() ? "" : stateOf->second;
    std::lock_guard lock(s.mutex);
    // The test for empty matters before any sign-in has started: signInState is then "" and would
    // equal a missing parameter.
    const bool current = !given.empty() && given == s.signInState;

    if (r.path == "/cloud/login") {
        // Each new start replaces signInState, so pages opened by an earlier one end up here.
        if (!current)
            return page("<h1>This sign-in has expired</h1><p>Start again from Halvix.</p>");
        std::string body = "<h1>DigitalOcean</h1><p>Sign in to let Halvix create a server in your account.</p>";
        for (const auto& who : kIdentities)
            body += "<p><a class=\"button\" id=\"" + who.id + "\" href=\"/cloud/authorize?state=" + given + "&who=" + who.id
                    + "\">Sign in as " + LoopbackHttp::html(who.label) + "</a></p>";
        return page(body);
    }
    if (r.path == "/cloud/authorize") {
        if (!current)
            return page("<h1>This sign-in has expired</h1><p>Start again from Halvix.</p>");
        const auto who = r.query.find("who");
        // A missing `who` matches no identity and is answered with 404, like an unknown one.
        const auto it = std::find_if(kIdentities.begin(), kIdentities.end(),
                                     [&](const Identity& i) { return who != r.query.end() && i.id == who->second; });
        if (it == kIdentities.end())
            return notFound();
        // A new identity starts afresh: choices and the payment method of the previous one must
        // not carry over to its deployments.
        s.identity = &*it;
        s.billingAdded = false;
        s.account.clear();
        s.project.clear();
        Core::instance().log("info", "provider", "cloud sign-in completed");
        announceAccount(*it, it->billing);
        if (!it->billing)
            return page("<h1>Signed in</h1><p>This account has no payment method, so it cannot create servers yet.</p>"
                        "<p><a class=\"button\" id=\"billing\" href=\"/cloud/account/billing?state=" + given
                        + "\">Add a payment method</a></p>");
        return page("<h1>Signed in</h1><p>You can close this window and go on in Halvix.</p>");
    }
    if (r.path == "/cloud/account/billing") {
        // A current state isn't enough, because it already exists before a user has been picked.
        if (!current || !s.identity)
            return page("<h1>Sign in first</h1>");
        return page("<h1>Billing</h1><p>Card ending in 4242 (simulated).</p><p><a class=\"button\" id=\"addCard\" "
                    "href=\"/cloud/account/billing/add?state=" + given + "\">Add this payment method</a></p>");
    }
    if (r.path == "/cloud/account/billing/add") {
        if (!current || !s.identity)
            return page("<h1>Sign in first</h1>");
        // No event goes out here. The program learns of the change through validateSession(),
        // which announces the account again.
        s.billingAdded = true;
        return page("<h1>Payment method added</h1><p>Return to Halvix and press Continue.</p>");
    }
    return notFound();
}

// Builds the three-part form that oAuthLoginCallback() takes apart. The signature covers the
// encoded header and claims with the dot between them.
std::string signToken(const std::string& key, const Json& claims)
{
    const std::string head = base64Url(Json{{"alg", "HS256"}, {"typ", "JWT"}}.dump()) + "." + base64Url(claims.dump());
    return head + "." + base64Url(hmacSha256(key, head));
}

Response idpPage(const Request& r)
{
    State& s = state();
    // "/idp/<provider>/..."
    const std::string rest = r.path.substr(5);
    // For "/idp/google/signin" rest is "google/signin", so the provider is "google" and the action
    // "signin". Without a second slash the action is "" and matches none of the branches below.
    const size_t slash = rest.find('/');
    const std::string provider = rest.substr(0, slash);
    const std::string action = slash == std::string::npos ? "" : rest.substr(slash + 1);
    if (provider != "google" && provider != "apple")
        return notFound();
    const auto stateOf = r.query.find("state");
    const std::string given = stateOf == r.query.end() ? "" : stateOf->second;
    std::lock_guard lock(s.mutex);
    // The iterator is used again for the erase further down, so the lock has to be held from here
    // until then.
    const auto known = std::find(s.idpStates.begin(), s.idpStates.end(), given);
    if (given.empty() || known == s.idpStates.end())
        return page("<h1>This sign-in has expired</h1><p>Start again from Halvix.</p>");
    const std::string title = provider == "google" ? "Google" : "Apple";
    if (action == "authorize") {
        // The hidden field carries the state into the sign-in request, where it is looked up
        // again.
        return page("<h1>Sign in with " + title + "</h1><form action=\"/idp/" + provider + "/signin\" method=\"get\">"
                    "<input type=\"hidden\" name=\"state\" value=\"" + LoopbackHttp::html(given) + "\">"
                    "<p><label>E-mail<br><input id=\"email\" name=\"email\" type=\"email\" size=\"30\" value=\""
                    + provider + ".user@example.com\"></label></p><p><button id=\"signin\" type=\"submit\">Continue"
                    "</button></p></form>");
    }
    if (action == "signin") {
        const auto email = r.query.find("email");
        // Checked before the state is used up, so the user can go back and correct the address.
        if (email == r.query.end() || email->second.find('@') == std::string::npos || email->second.size() > 254)
            return page("<h1>Enter an e-mail address</h1>");
        s.idpStates.erase(known); // one sign-in per state
        const long long now = std::time(nullptr);
        const std::string token = signToken(
            s.idpKey, Json{{"iss", s.origin + "/idp/" + provider}, {"sub", randomHex(8)},
                           {"email", email->second}, {"iat", now}, {"exp", now + kTokenSeconds}});
        Core::instance().log("info", "provider", "identity-provider sign-in completed");
        // `given` is a copy and outlives the erased entry. The token travels in the redirect's
        // address, and handle() answers that address with a plain closing page.
        return Response{302, "<p>Returning to Halvix…</p>",
                        s.origin + "/auth/callback?state=" + LoopbackHttp::encode(given) + "&token=" + token};
    }
    return notFound();
}

// rfind with position 0 tests for a prefix. idpPage() relies on it when it cuts off the first five
// characters. No lock is taken here because the page functions take it themselves.
Response handle(const Request& r)
{
    if (r.path.rfind("/cloud/", 0) == 0)
        return cloudPage(r);
    if (r.path.rfind("/idp/", 0) == 0)
        return idpPage(r);
    if (r.path == "/auth/callback")
        return page("<h1>Signed in</h1><p>Returning to Halvix…</p>");
    return notFound();
}

// Starts the pages on first use; the origin, "" when no socket could be opened.
std::string ensureServer()
{
    // A local static, so it exists only once pages have been asked for, and its destructor runs at
    // process exit.
    static ServerCloser closer;
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.server) {
        s.server = std::make_unique<LoopbackHttp>(handle);
        // Port 0 means the socket didn't open. The object is kept all the same, so later calls
        // return "" as well.
        s.origin = s.server->port() ? s.server->origin() : std::string();
    }
    // Made once and then kept: a new key would invalidate tokens that are still on their way to
    // the callback.
    if (s.idpKey.empty())
        s.idpKey = randomHex(32);
    return s.origin;
}

} // namespace

std::string startCloudSignIn(const std::string& provider)
{
    // Called before the lock below, since it takes the same mutex.
    const std::string origin = ensureServer();
    if (origin.empty())
        return errorAnswer("The provider's sign-in page cannot be reached");
    State& s = state();
    std::string signInState = randomHex(16);
    {
        std::lock_guard lock(s.mutex);
        // From this moment links of an earlier sign-in page are refused and the calls that need an
        // identity fail. The other choices are reset when a user is picked.
        s.signInState = signInState;
        s.identity = nullptr;
    }
    Core::instance().log("info", "provider", "cloud sign-in started (" + provider + ")");
    // The page address goes out as an event, not as the answer, which is just "ok".
    postStatus(std::chrono::milliseconds(100), "openBrowser", origin + "/cloud/login?state=" + signInState);
    return "ok";
}

// Needs a signed-in identity. The reply to a valid account comes as an event: its projects joined
// in one string, or an error text when it has none.
std::string selectAccount(const std::string& account)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.identity)
        return errorAnswer("not signed in to the provider");
    const auto& all = accountsOf();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Account& a) { return a.name == account; });
    if (it == all.end())
        return errorAnswer("unknown provider account");
    s.account = account;
    // A project of the previous account must not count for this one; startDeployment() asks for a
    // new choice when it is empty.
    s.project.clear();
    if (it->projects.empty())
        postStatus(kStep, "EventTypeNoProjects", nullptr, "The account " + account + " has no projects yet.");
    else
        postStatus(kStep, "EventTypeProjects", join(it->projects));
    return "ok";
}

std::string selectProject(const std::string& project)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const auto& all = accountsOf();
    // Before selectAccount() the stored account is "", which matches no entry and leads to the
    // "choose an account first" answer.
    const auto it = std::find_if(all.begin(), all.end(), [&](const Account& a) { return a.name == s.account; });
    if (!s.identity || it == all.end())
        return errorAnswer("choose an account first");
    if (std::find(it->projects.begin(), it->projects.end(), project) == it->projects.end())
        return errorAnswer("unknown project");
    s.project = project;
    postStatus(kStep, "EventTypeLocations", join(regions()));
    return "ok";
}

// Repeats the announcement made after sign-in with the billing state of now: an identity without
// billing that has since added a payment method gets its accounts instead of the error.
std::string validateSession()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.identity)
        return errorAnswer("not signed in to the provider");
    announceAccount(*s.identity, s.identity->billing || s.billingAdded);
    return "ok";
}

std::string startDeployment(const std::string& location, const std::string& name)
{
    State& s = state();
    // Declared outside the block because the scheduled task needs it after the lock is gone.
    unsigned generation;
    {
        // The checks and the start share one lock, so two calls at once can't both find
        // `deploying` false.
        std::lock_guard lock(s.mutex);
        if (!s.identity || !(s.identity->billing || s.billingAdded))
            return errorAnswer("not signed in to the provider");
        if (!s.identity->singleProject && s.project.empty())
            return errorAnswer("choose a project first");
        if (std::find(regions().begin(), regions().end(), location) == regions().end())
            return errorAnswer("unknown region");
        // Tested here so that a name of blanks is refused at once and not when the provisioning
        // time is over.
        const auto first = name.find_first_not_of(' ');
        if (first == std::string::npos)
            return errorAnswer("A server name is required");
        if (s.deploying)
            return errorAnswer("a deployment is already running");
        // The number lets a task recognise its own run. If this start makes it 5, a cancel makes
        // it 6 and a new start 7; the task of 5 then finds 7 and stops, although `deploying` is
        // true again.
        generation = ++s.deployment;
        s.deploying = true;
    }
    Core::instance().log("info", "provider", "deployment started: " + name);
    postStatus(std::chrono::milliseconds(300), "EventTypeProvisioningStarted");
    // The values are captured by copy because the references passed in may be gone when the task
    // runs.
    Core::instance().scheduler().schedule(kLane, kProvisioning, [generation, location, name] {
        State& st = state();
        {
            std::lock_guard lock(st.mutex);
            if (st.deployment != generation || !st.deploying)
                return; // cancelled meanwhile
            // Cleared before the outcome is known, so from here on a cancel is answered with "no
            // deployment is running".
            st.deploying = false;
        }
        if (location == kFullRegion) {
            Core::instance().post(Port::privateServer,
                                  Json{{"status", "EventTypeProvisioningError"},
                                       {"data", nullptr},
                                       {"error", "Droplet creation failed: the region has no free capacity"}}
                                      .dump());
            return;
        }
        // The new machine: an address from the documentation range and a fresh access token.
        unsigned char octet = 0;
        RAND_bytes(&octet, 1);
        // The remainder runs from 0 to 253, so the last part lies between 1 and 254: a byte of 0
        // gives 1 and a byte of 255 gives 2.
        const std::string ip = "203.0.113." + std::to_string(1 + octet % 254);
        // On success finish() posts the completion event, so only a refusal is posted here.
        // Passing the location makes that event report the chosen region, not one derived from the
        // address.
        const std::string answer = private_servers::addServerManagerInstance(ip, "8443", randomHex(24), name, location);
        if (answer != "ok")
            Core::instance().post(Port::privateServer,
                                  Json{{"status", "EventTypeProvisioningError"}, {"data", nullptr}, {"error", answer}}.dump());
    });
    return "ok";
}

std::string cancelDeployment()
{
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.deploying)
            return errorAnswer("no deployment is running");
        // The task stays scheduled; clearing the flag and raising the number make it return
        // without posting anything when it runs.
        s.deploying = false;
        ++s.deployment;
    }
    Core::instance().log("info", "provider", "deployment cancelled");
    postStatus(std::chrono::milliseconds(200), "EventTypeProvisioningCancelled");
    return "ok";
}

// Returns the address directly instead of posting it, so the caller has to tell it from an error
// answer in the same string.
std::string oauthLoginUrl(const std::string& provider)
{
    if (provider != "google" && provider != "apple")
        return errorAnswer("unknown identity provider");
    const std::string origin = ensureServer();
    if (origin.empty())
        return errorAnswer("The sign-in page cannot be reached");
    State& s = state();
    const std::string given = randomHex(16);
    {
        std::lock_guard lock(s.mutex);
        // The new state goes in at the back before the oldest is dropped: with eight stored, the
        // ninth press removes the first.
        s.idpStates.push_back(given);
        if (s.idpStates.size() > 8) // only the last few presses stay usable
            s.idpStates.erase(s.idpStates.begin());
    }
    return origin + "/idp/" + provider + "/authorize?state=" + given;
}

std::string oAuthLoginCallback(const std::string& token)
{
    State& s = state();
    std::string key;
    {
        std::lock_guard lock(s.mutex);
        // Copied so that the signature and JSON work runs without holding up the pages. It is
        // empty when ensureServer() has not run yet, and then no token is accepted.
        key = s.idpKey;
    }
    const std::string invalid = errorAnswer("The sign-in token is not valid");
    const size_t dot1 = token.find('.');
    const size_t dot2 = dot1 == std::string::npos ? dot1 : token.find('.', dot1 + 1);
    if (key.empty() || dot2 == std::string::npos)
        return invalid;
    const std::string expected = hmacSha256(key, token.substr(0, dot2));
    // Compared as decoded bytes. Text that doesn't decode or has another length is refused before
    // CRYPTO_memcmp reads it.
    const auto signature = fromBase64Url(token.substr(dot2 + 1));
    if (!signature || signature->size() != expected.size()
        || CRYPTO_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return invalid;
    // Decoded only after the signature has matched. In "h.p.s" this is the part between the dots,
    // "p".
    const auto payload = fromBase64Url(token.substr(dot1 + 1, dot2 - dot1 - 1));
    const Json claims = payload ? Json::parse(*payload, nullptr, false) : Json();
    // The type tests come before the get calls, which would throw on a claim of another type. A
    // token is already invalid in the second its "exp" names.
    if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer()
        || claims["exp"].get<long long>() <= std::time(nullptr) || !claims.contains("email")
        || !claims["email"].is_string())
        return invalid;
    return accounts::signInWithProvider(claims["email"].get<std::string>());
}

} // namespace sim::provider
