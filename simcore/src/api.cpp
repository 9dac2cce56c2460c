// The C entry points of the simulated core. Each consults the test scenario first, then
// behaves like the service would.
#include "halvix/halvix_core_api.h"

#include "accounts.h"
#include "catalogue.h"
#include "core.h"
#include "installed_apps.h"
#include "reports.h"
#include "private_servers.h"
#include "provider.h"
#include "scenario.h"
#include "sim_log.h"
#include "tunnel.h"


using sim::answer;
using sim::Core;
using sim::Json;

namespace {
// Exposes the simulated core as C functions that turn their arguments into strings, let the
// scenario answer if it has one, and otherwise pass the work to the accounts, provider, tunnel,
// private server and other modules. Text results go back through sim::answer, and switches are
// stored as settings in the one Core instance. Null pointers become empty strings in `text`, so
// the modules never receive null from here. Many of the functions are generated by macros from
// one-line entries, where the C name doubles as the scenario key.
std::string text(const char* s) { return s ? s : ""; }

// Remembers a switch of the core's settings.
const char* remember(const char* key, Json value)
{
    // The answer is "ok" whatever the value, so checks on a setting belong before this call.
    Core::instance().setSetting(key, std::move(value));
    return answer("ok");
}

} // namespace

// Declares the local `callLog`, which lives until the function returns, so use it once per
// function and at the top of its body. A scripted answer returns at once and skips everything
// after it. It fits only functions that return const char*.
#define SIM_SCENARIO(name)                                                                                             \
    sim::CallLog callLog(name);                                                                                        \
    if (auto scripted = sim::scenario::apply(name))                                                                    \
        return answer(*scripted);

extern "C" {

const char* setup(const char* logDir, const char* dataDir, const char* locale, const char* env, int64_t loggingPort,
                  int64_t appsPort, int64_t statusPort, int64_t privateServerPort, int64_t appEventPort,
                  int telemetryConsent, void* postingInterface)
{
    // The ports travel as a plain array, so position alone tells them apart; reordering these
    // entries would send messages to the wrong listener.
    const int64_t ports[5] = {loggingPort, appsPort, statusPort, privateServerPort, appEventPort};
    Core& core = Core::instance();
    core.setup(text(logDir), text(dataDir), text(locale), ports,
               static_cast<HalvixPostingInterface*>(postingInterface));
    // Comes after core.setup, unlike in the other functions, so the core is set up even when the
    // answer is scripted. A script then skips the consent setting, the log line and the config
    // event.
    SIM_SCENARIO("setup")
    core.setSetting("telemetryConsent", telemetryConsent != 0);
    core.log("info", "core", "set up (env " + text(env) + ")");
    // Posted with a delay of 100 ms and not from within this call. The message is the text "{}", a
    // string inside the JSON and not a nested object.
    core.postLater(0, std::chrono::milliseconds(100), sim::Port::appEvent,
                   Json{{"type", "config"}, {"message", "{}"}}.dump());
    return answer("ok");
}

// Any value other than 0 counts as on, so 2 is stored as true. The setting is the same one setup
// writes.
const char* updateTelemetryConsent(int on)
{
    SIM_SCENARIO("updateTelemetryConsent")
    return remember("telemetryConsent", on != 0);
}

// A fixed answer with every feature off; a test that needs one switched on has to script it.
const char* availableFeatures(void)
{
    SIM_SCENARIO("availableFeatures")
    return answer(Json{{"sentry", false}, {"otel.metrics", false}, {"otel.traces", false}}.dump());
}

// A null locale is stored as an empty string, not ignored.
const char* updateLocale(const char* locale)
{
    SIM_SCENARIO("updateLocale")
    return remember("locale", text(locale));
}

// Stores the choice and makes no tunnel call of its own, as do the two switches below.
const char* setSplitTunnelingEnabled(int on)
{
    SIM_SCENARIO("setSplitTunnelingEnabled")
    return remember("splitTunneling", on != 0);
}

const char* setBlockAdsEnabled(int on)
{
    SIM_SCENARIO("setBlockAdsEnabled")
    return remember("blockAds", on != 0);
}

const char* setSmartRoutingEnabled(int on)
{
    SIM_SCENARIO("setSmartRoutingEnabled")
    return remember("smartRouting", on != 0);
}

// The argument is ignored; the list depends on the core's current locale.
const char* loadInstalledApps(const char*)
{
    SIM_SCENARIO("loadInstalledApps")
    return answer(sim::installedAppsJson(sim::Core::instance().locale()));
}

// The last argument is ignored. The five texts are passed by position, so their order must match
// the fields of the report.
const char* reportIssue(const char* email, const char* issueType, const char* description, const char* device,
                        const char* model, const char*)
{
    SIM_SCENARIO("reportIssue")
    const bool saved = sim::reports::save(Core::instance().dataDir(),
                                          {text(email), text(issueType), text(description), text(device), text(model)});
    return answer(saved ? "ok" : sim::errorAnswer("report_not_saved"));
}

// Connects with an empty type and tag, meaning no particular server. Success is an empty string
// here and in stopVPN, whereas connectToServer answers "ok".
const char* startVPN(const char*, const char*, const char*)
{
    SIM_SCENARIO("startVPN")
    sim::tunnel::connect("", "");
    return answer("");
}

const char* connectToServer(const char* locationType, const char* tag, const char*, const char*, const char*)
{
    SIM_SCENARIO("connectToServer")
    const std::string type = text(locationType);
    // Both checks come before connect, so an unknown tag leaves the tunnel untouched. Only these
    // two types are checked; any other type, including an empty one, goes to connect as it is.
    if (type == "halvixLocation" && !sim::findPlace(text(tag)))
        return answer(sim::errorAnswer("location_not_found"));
    if (type == "privateServer" && !sim::private_servers::isKnown(text(tag)))
        return answer(sim::errorAnswer("private_server_not_found"));
    sim::tunnel::connect(type, text(tag));
    return answer("ok");
}

const char* stopVPN(void)
{
    SIM_SCENARIO("stopVPN")
    sim::tunnel::disconnect();
    return answer("");
}

// Returns an int, so it cannot use SIM_SCENARIO and looks up the scenario itself, without a
// CallLog. A scripted "1" gives 1, and text that is not a number gives 0.
int isVPNConnected(void)
{
    if (auto scripted = sim::scenario::apply("isVPNConnected"))
        return std::atoi(scripted->c_str());
    return sim::tunnel::isConnected() ? 1 : 0;
}

const char* getAutoLocation(void)
{
    SIM_SCENARIO("getAutoLocation")
    return answer(sim::autoServerJson(Core::instance().locale()).dump());
}

const char* getAvailableServers(void)
{
    SIM_SCENARIO("getAvailableServers")
    return answer(sim::catalogueJson().dump());
}

// Account calls answer from the simulated accounts (accounts.h).
#define SIM_ACCOUNT2(name, impl, params, args)                                                                         \
    const char* name params                                                                                            \
    {                                                                                                                  \
        SIM_SCENARIO(#name)                                                                                            \
        return answer(sim::accounts::impl args);                                                                       \
    }
// For the usual case where the C function and its implementation share a name. SIM_ACCOUNT2 is
// used directly where they differ.
#define SIM_ACCOUNT(name, params, args) SIM_ACCOUNT2(name, name, params, args)
// Calls that play the cloud and identity providers (provider.h).
#define SIM_PROVIDER(name, impl, params, args)                                                                         \
    const char* name params                                                                                            \
    {                                                                                                                  \
        SIM_SCENARIO(#name)                                                                                            \
        return answer(sim::provider::impl args);                                                                       \
    }

// Each entry gives the name, the C parameters and the converted arguments. The login entry becomes
// a function that answers sim::accounts::login(text(a), text(b)) unless scripted. Scenarios go by
// the C name, so validateEmailRecoveryCode is the key although validateRecoveryCode does the work.
// The spelling startDepolyment is likewise part of the exported name and the key.
SIM_ACCOUNT(getUserData, (), ())
SIM_ACCOUNT(fetchUserData, (), ())
SIM_PROVIDER(oauthLoginUrl, oauthLoginUrl, (const char* a), (text(a)))
SIM_PROVIDER(oAuthLoginCallback, oAuthLoginCallback, (const char* a), (text(a)))
SIM_ACCOUNT(login, (const char* a, const char* b), (text(a), text(b)))
SIM_ACCOUNT(signup, (const char* a, const char* b), (text(a), text(b)))
SIM_ACCOUNT(logout, (const char* a), (text(a)))
SIM_ACCOUNT(startRecoveryByEmail, (const char* a), (text(a)))
SIM_ACCOUNT2(validateEmailRecoveryCode, validateRecoveryCode, (const char* a, const char* b), (text(a), text(b)))
SIM_ACCOUNT(completeRecoveryByEmail, (const char* a, const char* b, const char* c), (text(a), text(b), text(c)))
SIM_ACCOUNT(removeDevice, (const char* a), (text(a)))
SIM_ACCOUNT(startChangeEmail, (const char* a, const char* b), (text(a), text(b)))
SIM_ACCOUNT(completeChangeEmail, (const char* a, const char* b, const char* c), (text(a), text(b), text(c)))
SIM_ACCOUNT(deleteAccount, (const char* a, const char* b), (text(a), text(b)))
SIM_PROVIDER(digitalOceanPrivateServer, startCloudSignIn, (void), ("digitalocean"))
SIM_PROVIDER(googleCloudPrivateServer, startCloudSignIn, (void), ("googlecloud"))
SIM_PROVIDER(selectAccount, selectAccount, (const char* a), (text(a)))
SIM_PROVIDER(selectProject, selectProject, (const char* a), (text(a)))
SIM_PROVIDER(validateSession, validateSession, (void), ())
SIM_PROVIDER(startDepolyment, startDeployment, (const char* a, const char* b), (text(a), text(b)))
SIM_PROVIDER(cancelDepolyment, cancelDeployment, (void), ())

const char* addServerManagerInstance(const char* ip, const char* port, const char* token, const char* name)
{
    // The port stays text at this level, so a malformed number is passed on as it came.
    SIM_SCENARIO("addServerManagerInstance")
    return answer(sim::private_servers::addServerManagerInstance(text(ip), text(port), text(token), text(name)));
}

const char* inviteToServerManagerInstance(const char* ip, const char* port, const char* accessToken, const char* alias)
{
    SIM_SCENARIO("inviteToServerManagerInstance")
    return answer(sim::private_servers::inviteToServerManagerInstance(text(ip), text(port), text(accessToken), text(alias)));
}

const char* addServerBasedOnURLs(const char* accessKey, int, const char* name)
{
    // The integer argument is unnamed and has no effect; only the access key and the name are
    // passed on.
    SIM_SCENARIO("addServerBasedOnURLs")
    return answer(sim::private_servers::addServerBasedOnURLs(text(accessKey), text(name)));
}

} // extern "C"
