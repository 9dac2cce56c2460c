// The C entry points of the simulated core. Each consults the test scenario first, then
// behaves like the service would.
#include "halvix/halvix_core_api.h"

#include "catalogue.h"
#include "core.h"
#include "installed_apps.h"
#include "private_servers.h"
#include "scenario.h"
#include "tunnel.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>

using sim::answer;
using sim::Core;
using sim::Json;

namespace {
std::string text(const char* s) { return s ? s : ""; }

std::string dumpSafe(const Json& j) { return j.dump(2, ' ', false, Json::error_handler_t::replace); }

// Remembers a switch of the core's settings.
const char* remember(const char* key, Json value)
{
    Core::instance().setSetting(key, std::move(value));
    return answer("ok");
}

// Account and private-server work is not simulated yet.
const char* unavailable() { return answer(sim::errorAnswer("not_available_in_simulation")); }

} // namespace

#define SIM_SCENARIO(name)                                                                                             \
    if (auto scripted = sim::scenario::apply(name))                                                                    \
        return answer(*scripted);

extern "C" {

const char* setup(const char* logDir, const char* dataDir, const char* locale, const char* env, int64_t loggingPort,
                  int64_t appsPort, int64_t statusPort, int64_t privateServerPort, int64_t appEventPort,
                  int telemetryConsent, void* postingInterface)
{
    const int64_t ports[5] = {loggingPort, appsPort, statusPort, privateServerPort, appEventPort};
    Core& core = Core::instance();
    core.setup(text(logDir), text(dataDir), text(locale), ports,
               static_cast<HalvixPostingInterface*>(postingInterface));
    SIM_SCENARIO("setup")
    core.setSetting("telemetryConsent", telemetryConsent != 0);
    core.log("info", "core", "set up (env " + text(env) + ")");
    core.postLater(0, std::chrono::milliseconds(100), sim::Port::appEvent,
                   Json{{"type", "config"}, {"message", "{}"}}.dump());
    return answer("ok");
}

const char* updateTelemetryConsent(int on)
{
    SIM_SCENARIO("updateTelemetryConsent")
    return remember("telemetryConsent", on != 0);
}

const char* availableFeatures(void)
{
    SIM_SCENARIO("availableFeatures")
    return answer(Json{{"sentry", false}, {"otel.metrics", false}, {"otel.traces", false}}.dump());
}

const char* updateLocale(const char* locale)
{
    SIM_SCENARIO("updateLocale")
    return remember("locale", text(locale));
}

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

const char* loadInstalledApps(const char*)
{
    SIM_SCENARIO("loadInstalledApps")
    return answer(sim::installedAppsJson(sim::Core::instance().locale()));
}

const char* reportIssue(const char* email, const char* issueType, const char* description, const char* device,
                        const char* model, const char*)
{
    SIM_SCENARIO("reportIssue")
    static std::atomic<int> counter{0};
    const std::string dir = Core::instance().dataDir() + "/simcore/reports";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The name is ours alone: nothing the caller passes decides where the report goes.
    const std::string path =
        dir + "/issue-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(++counter) + ".json";
    std::ofstream out(path);
    if (!out)
        return answer(sim::errorAnswer("report_not_saved"));
    Json report;
    report["email"] = text(email);
    report["issueType"] = text(issueType);
    report["description"] = text(description);
    report["device"] = text(device);
    report["model"] = text(model);
    out << dumpSafe(report);
    return answer("ok");
}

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

#define SIM_UNAVAILABLE(name, ...)                                                                                     \
    const char* name(__VA_ARGS__)                                                                                      \
    {                                                                                                                  \
        SIM_SCENARIO(#name)                                                                                            \
        return unavailable();                                                                                          \
    }

SIM_UNAVAILABLE(getUserData, void)
SIM_UNAVAILABLE(fetchUserData, void)
SIM_UNAVAILABLE(oauthLoginUrl, const char*)
SIM_UNAVAILABLE(oAuthLoginCallback, const char*)
SIM_UNAVAILABLE(login, const char*, const char*)
SIM_UNAVAILABLE(signup, const char*, const char*)
SIM_UNAVAILABLE(logout, const char*)
SIM_UNAVAILABLE(startRecoveryByEmail, const char*)
SIM_UNAVAILABLE(validateEmailRecoveryCode, const char*, const char*)
SIM_UNAVAILABLE(completeRecoveryByEmail, const char*, const char*, const char*)
SIM_UNAVAILABLE(removeDevice, const char*)
SIM_UNAVAILABLE(startChangeEmail, const char*, const char*)
SIM_UNAVAILABLE(completeChangeEmail, const char*, const char*, const char*)
SIM_UNAVAILABLE(deleteAccount, const char*, const char*)
SIM_UNAVAILABLE(digitalOceanPrivateServer, void)
SIM_UNAVAILABLE(googleCloudPrivateServer, void)
SIM_UNAVAILABLE(selectAccount, const char*)
SIM_UNAVAILABLE(selectProject, const char*)
SIM_UNAVAILABLE(validateSession, void)
SIM_UNAVAILABLE(startDepolyment, const char*, const char*)
SIM_UNAVAILABLE(cancelDepolyment, void)

const char* addServerManagerInstance(const char* ip, const char* port, const char* token, const char* name)
{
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
    SIM_SCENARIO("addServerBasedOnURLs")
    return answer(sim::private_servers::addServerBasedOnURLs(text(accessKey), text(name)));
}

} // extern "C"
