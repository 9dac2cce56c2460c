/*
 * Lets a JSON script named by an environment variable take over answers of the core's functions.
 * apply gets the script from current, which goes through readScript when the path or the file's
 * time differs from the last call; it then sleeps, schedules posts and returns the answer. g_mutex
 * guards the cached state only while the script is fetched, and the shared pointer keeps a script
 * alive for its caller after another thread has replaced it.
 */
#include "scenario.h"

#include "core.h"
#include "tunnel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

namespace sim::scenario {

namespace {
std::mutex g_mutex;
std::string g_path;
std::filesystem::file_time_type g_stamp;
// Starts as an empty object because, with no variable set, the empty path and default stamp
// already match and nothing is loaded.
std::shared_ptr<const Json> g_script = std::make_shared<const Json>(Json::object());

// Scripts read before, by path: a test that switches between a few scenario files does not
// have every call read and parse its file again, which a core answering from memory never
// does. A file that changed is read again.
struct Read {
    std::filesystem::file_time_type stamp;
    std::shared_ptr<const Json> script;
};
std::map<std::string, Read> g_read;
constexpr std::size_t kKeptScripts = 4;

// Touches g_read without locking, so the caller must hold g_mutex.
std::shared_ptr<const Json> readScript(const std::string& path, std::filesystem::file_time_type stamp)
{
    if (const auto kept = g_read.find(path); kept != g_read.end() && kept->second.stamp == stamp)
        return kept->second.script;
    Json parsed = Json::object();
    if (!path.empty()) {
        std::ifstream in(path);
        // With exceptions off, a missing or malformed file gives a discarded value, which is no
        // object, so the script stays empty.
        Json read = Json::parse(in, nullptr, false);
        if (read.is_object())
            parsed = std::move(read);
    }
    auto script = std::make_shared<const Json>(std::move(parsed));
    if (!path.empty()) {
        // A fifth path empties the whole map before it is stored; a known path with a new stamp
        // just replaces its entry.
        if (g_read.size() >= kKeptScripts && !g_read.contains(path))
            g_read.clear();
        g_read[path] = Read{stamp, script};
    }
    return script;
}

// The current script; empty when there is none or it does not parse.
std::shared_ptr<const Json> current()
{
    const char* env = std::getenv("HALVIX_SIM_SCENARIO");
    const std::string path = env ? env : "";
    std::lock_guard lock(g_mutex);
    std::error_code ec;
    // On failure the call returns a fixed minimum time instead of throwing, so a missing file is
    // not looked up afresh until it appears.
    const auto stamp = path.empty() ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
    if (path != g_path || stamp != g_stamp) {
        g_path = path;
        g_stamp = stamp;
        g_script = readScript(path, stamp);
        // A script without this key passes -1, which undoes the delay set by the script before it.
        const auto delay = g_script->find("tunnelDelayMs");
        tunnel::setDelayOverrideMs(delay != g_script->end() && delay->is_number_integer() ? delay->get<int>() : -1);
    }
    return g_script;
}

Port portNamed(const std::string& name)
{
    if (name == "logging")
        return Port::logging;
    if (name == "apps")
        return Port::apps;
    if (name == "privateServer")
        return Port::privateServer;
    if (name == "appEvent")
        return Port::appEvent;
    return Port::status;
}

std::string filled(const std::string& text, int n)
{
    std::string out = text;
    const std::string mark = "{n}";
    // The search resumes where the number was put; digits cannot form the mark, so the loop ends.
    // With n = 2, "a{n}b{n}" becomes "a2b2".
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at))
        out.replace(at, mark.size(), std::to_string(n));
    return out;
}

void schedulePosts(const Json& posts)
{
    if (!posts.is_array())
        return;
    Core& core = Core::instance();
    for (const Json& p : posts) {
        if (!p.is_object())
            continue;
        const Port port = portNamed(p.value("port", std::string("status")));
        const auto after = std::chrono::milliseconds(p.value("afterMs", 0));
        const int repeat = std::max(1, p.value("repeat", 1));
        const int lane = p.value("lane", 0);
        const Json message = p.value("message", Json(nullptr));
        // Port, count and message are captured by value, since the task may run after the script
        // has been replaced. All repeats belong to one task and go out back to back.
        core.scheduler().schedule(lane, after, [port, repeat, message] {
            for (int n = 0; n < repeat; ++n)
                Core::instance().post(port, message.is_string() ? filled(message.get<std::string>(), n)
                                                                : message.dump());
        });
    }
}
} // namespace

// The sleep comes first, so the posts' afterMs counts from its end. Posts are scheduled even if
// the entry has no answer, in which case the caller carries on with its own work.
std::optional<std::string> apply(const char* name)
{
    const std::shared_ptr<const Json> held = current();
    const Json& script = *held;
    const auto functions = script.find("functions");
    if (functions == script.end() || !functions->is_object())
        return std::nullopt;
    const auto entry = functions->find(name);
    if (entry == functions->end() || !entry->is_object())
        return std::nullopt;
    const int delay = entry->value("delayMs", 0);
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (const auto posts = entry->find("posts"); posts != entry->end())
        schedulePosts(*posts);
    const auto answer = entry->find("answer");
    if (answer == entry->end())
        return std::nullopt;
    return answer->is_string() ? answer->get<std::string>() : answer->dump();
}

} // namespace sim::scenario
