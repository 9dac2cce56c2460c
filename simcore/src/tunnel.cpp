/*
 * Plays a tunnel by posting status messages on a timer. connect and disconnect each raise
 * g_generation, queue the first status without delay and hand the second step to later, which
 * skips it if the number has moved on meanwhile. Both go through lane 0, so the first status is
 * queued ahead of the second.
 */
#include "tunnel.h"

#include "catalogue.h"
#include "core.h"
#include "sim_log.h"

#include <atomic>
#include <random>

namespace sim::tunnel {

namespace {
// Number of the latest change. If connect takes 1 and disconnect takes 2 before the first is due,
// the step holding 1 no longer matches and "connected" is not posted.
std::atomic<uint64_t> g_generation{0};
std::atomic<bool> g_connected{false};
std::atomic<int> g_delayOverride{-1};

std::chrono::milliseconds stepDelay()
{
    // Zero is a valid override and means no wait; only negative values select the random delay.
    const int fixed = g_delayOverride.load();
    if (fixed >= 0)
        return std::chrono::milliseconds(fixed);
    // One generator per thread, so callers need no lock.
    thread_local std::mt19937 rng{std::random_device{}()};
    return std::chrono::milliseconds(std::uniform_int_distribution<int>(500, 1500)(rng));
}

std::string statusJson(const char* status) { return Json{{"status", status}, {"error", nullptr}}.dump(); }

// Runs `step` later unless another change came first.
void later(std::chrono::milliseconds delay, uint64_t generation, std::function<void()> step)
{
    Core::instance().scheduler().schedule(0, delay, [generation, step = std::move(step)] {
        if (g_generation.load() == generation)
            step();
    });
}
} // namespace

void setDelayOverrideMs(int ms) { g_delayOverride = ms; }

bool isConnected() { return g_connected.load(); }

void connect(const std::string& type, const std::string& tag)
{
    const uint64_t generation = ++g_generation;
    Core& core = Core::instance();
    // Cleared at once, even when switching from one location to another, whereas disconnect leaves
    // the flag set until its delayed step runs.
    g_connected = false;
    core.log("info", "tunnel", "connecting" + (tag.empty() ? std::string(" (auto)") : " to " + type + " " + tag));
    core.postLater(0, std::chrono::milliseconds(0), Port::status, statusJson("connecting"));
    // The tag alone decides this; the type is used just for the log text.
    const bool automatic = tag.empty();
    const auto started = std::chrono::steady_clock::now();
    later(stepDelay(), generation, [automatic, tag, started] {
        Core& c = Core::instance();
        g_connected = true;
        c.setSetting("lastTag", tag);
        c.log("info", "tunnel", "connected", formatDuration(std::chrono::steady_clock::now() - started));
        c.post(Port::status, statusJson("connected"));
        if (automatic)
            c.post(Port::appEvent,
                   Json{{"type", "server-location"}, {"message", autoServerJson(c.locale()).dump()}}.dump());
    });
}

void disconnect()
{
    const uint64_t generation = ++g_generation;
    Core& core = Core::instance();
    core.log("info", "tunnel", "disconnecting");
    core.postLater(0, std::chrono::milliseconds(0), Port::status, statusJson("disconnecting"));
    const auto started = std::chrono::steady_clock::now();
    // Disconnecting takes half the delay: 250 to 750 ms by default, or 25 ms with an override of
    // 50.
    later(stepDelay() / 2, generation, [started] {
        g_connected = false;
        Core::instance().log("info", "tunnel", "disconnected",
                             formatDuration(std::chrono::steady_clock::now() - started));
        Core::instance().post(Port::status, statusJson("disconnected"));
    });
}

} // namespace sim::tunnel
