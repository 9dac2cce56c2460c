#pragma once

#include "scheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

struct HalvixPostingInterface;

namespace sim {

using Json = nlohmann::ordered_json;

enum class Port { logging, apps, status, privateServer, appEvent };

// The simulated core's process-wide state. Every member is guarded by `mutex` unless noted;
// events are posted from the scheduler's threads, never from the caller's.
class Core {
public:
    static Core& instance();

    // Remembers the directories, ports and posting interface, creates the core's own
    // directory under the data directory and loads its saved settings.
    void setup(const std::string& logDir, const std::string& dataDir, const std::string& locale,
               const int64_t ports[5], HalvixPostingInterface* posting);
    bool isSetUp();

    // Posts one message to a port now (from the calling thread) or later from a lane.
    void post(Port port, const std::string& json);
    void postLater(int lane, std::chrono::milliseconds delay, Port port, std::string json);
    // Counts the set-ups. A message scheduled under one set-up is dropped after the next: it
    // was meant for the program that set the core up then, not for the one listening now.
    std::uint64_t setupCount();
    void postUnderSetup(std::uint64_t setup, Port port, const std::string& json);
    Scheduler& scheduler() { return m_scheduler; }

    // Saved settings ("smartRouting", "blockAds", ...); saved to disk on every change.
    Json setting(const std::string& key, Json fallback);
    void setSetting(const std::string& key, Json value);
    // Changes one setting in place (null when unset) and saves, as one step.
    void updateSetting(const std::string& key, const std::function<void(Json&)>& change);

    std::string dataDir();
    std::string locale();
    // Appends a keyed line to the core's log file "halvix.log" (sim_log.h).
    void log(const std::string& level, const std::string& service, const std::string& message,
             const std::string& duration = "0s");

    std::mutex mutex;

private:
    Core();
    std::string statePath() const;
    void save();

    std::string m_logDir;
    std::string m_dataDir;
    std::string m_locale = "en_US";
    int64_t m_ports[5] = {0, 0, 0, 0, 0};
    HalvixPostingInterface* m_posting = nullptr;
    std::uint64_t m_setups = 0;
    Json m_settings = Json::object();
    // Last: its threads stop before the rest of the state goes away.
    Scheduler m_scheduler{2};
};

// The text a C function returns: kept in the calling thread's buffer until that thread's
// next call, which is long enough for the caller to copy it.
const char* answer(std::string text);
// The text the calling thread's last C function returned.
const std::string& lastAnswer();
// {"error": "<code>"} as text.
std::string errorAnswer(const std::string& code);

} // namespace sim
