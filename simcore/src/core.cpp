/*
 * Keeps the process-wide state behind one mutex, saves settings as a JSON file and passes messages
 * to the posting callback. Public methods take the lock themselves, while statePath() and save()
 * expect it to be held already. The mutex is not recursive, so code holding it must not call a
 * locking method. Callbacks and log writes run after the lock is released, on copies taken under
 * it.
 */
#include "core.h"

#include "halvix/halvix_core_api.h"
#include "sim_log.h"

#include <filesystem>
#include <fstream>

namespace sim {

namespace fs = std::filesystem;

Core& Core::instance()
{
    static Core core;
    return core;
}

Core::Core() = default;

void Core::setup(const std::string& logDir, const std::string& dataDir, const std::string& locale,
                 const int64_t ports[5], HalvixPostingInterface* posting)
{
    std::lock_guard lock(mutex);
    m_logDir = logDir;
    m_dataDir = dataDir;
    m_locale = locale.empty() ? "en_US" : locale;
    for (int i = 0; i < 5; ++i)
        m_ports[i] = ports[i];
    // Only the pointer is kept, so the interface must stay alive for as long as messages may be
    // posted through it.
    m_posting = posting;
    ++m_setups;
    std::error_code ec;
    fs::create_directories(fs::path(m_dataDir) / "simcore", ec);
    // Cleared first, so settings from an earlier set-up don't carry over when the new directory
    // has no usable file.
    m_settings = Json::object();
    std::ifstream in(statePath());
    if (in) {
        // With exceptions off, malformed text yields a discarded value, which fails the object
        // test below and leaves the settings empty.
        Json saved = Json::parse(in, nullptr, false);
        if (saved.is_object())
            m_settings = std::move(saved);
    }
}

bool Core::isSetUp()
{
    std::lock_guard lock(mutex);
    return m_posting != nullptr;
}

void Core::post(Port port, const std::string& json)
{
    HalvixPostingInterface* posting;
    int64_t id;
    {
        std::lock_guard lock(mutex);
        posting = m_posting;
        // The enum's order is the order of the `ports` array given to setup(): Port::status, for
        // example, reads index 2.
        id = m_ports[int(port)];
    }
    if (posting && posting->post)
        posting->post(posting->context, id, json.c_str());
}

void Core::postLater(int lane, std::chrono::milliseconds delay, Port port, std::string json)
{
    // The count is read now, while scheduling, and compared when the task runs.
    m_scheduler.schedule(lane, delay, [this, setup = setupCount(), port, json = std::move(json)] {
        postUnderSetup(setup, port, json);
    });
}

std::uint64_t Core::setupCount()
{
    std::lock_guard lock(mutex);
    return m_setups;
}

void Core::postUnderSetup(std::uint64_t setup, Port port, const std::string& json)
{
    if (setup == setupCount())
        post(port, json);
}

Json Core::setting(const std::string& key, Json fallback)
{
    std::lock_guard lock(mutex);
    const auto it = m_settings.find(key);
    // A stored null counts as set and is returned in place of the fallback.
    return it == m_settings.end() ? fallback : *it;
}

void Core::setSetting(const std::string& key, Json value)
{
    std::lock_guard lock(mutex);
    m_settings[key] = std::move(value);
    save();
}

void Core::updateSetting(const std::string& key, const std::function<void(Json&)>& change)
{
    std::lock_guard lock(mutex);
    // Indexing creates a missing key as null, and it stays even if `change` leaves it alone.
    // `change` runs under the lock, so it must not call this object's locking methods.
    change(m_settings[key]);
    save();
}

std::string Core::dataDir()
{
    std::lock_guard lock(mutex);
    return m_dataDir;
}

std::string Core::locale()
{
    std::lock_guard lock(mutex);
    return m_locale;
}

std::string Core::statePath() const { return (fs::path(m_dataDir) / "simcore" / "state.json").string(); }

void Core::save()
{
    if (m_dataDir.empty())
        return;
    // Write beside and rename, so a crash never leaves half a file.
    const std::string path = statePath();
    const std::string temp = path + ".tmp";
    {
        // The inner block closes and flushes the stream before the rename. If the file can't be
        // opened, the previous state file stays as it was.
        std::ofstream out(temp, std::ios::trunc);
        if (!out)
            return;
        out << m_settings.dump(2);
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
}

void Core::log(const std::string& level, const std::string& service, const std::string& message,
               const std::string& duration)
{
    std::string dir;
    {
        std::lock_guard lock(mutex);
        dir = m_logDir;
    }
    writeLogLine(dir, level, service, duration, message);
}

namespace {
std::string& answerBuffer()
{
    thread_local std::string buffer;
    return buffer;
}
} // namespace

const std::string& lastAnswer() { return answerBuffer(); }

// The pointer is valid until the same thread calls answer() again; other threads have their own
// buffer.
const char* answer(std::string text)
{
    std::string& buffer = answerBuffer();
    buffer = std::move(text);
    return buffer.c_str();
}

std::string errorAnswer(const std::string& code) { return Json{{"error", code}}.dump(); }

} // namespace sim
