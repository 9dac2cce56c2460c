/*
 * Writes the core's log lines and times its functions. CallLog takes the time when constructed
 * and, when destroyed, classifies the last answer and logs through Core; writeLogLine builds a
 * keyed line and appends it to the file. Each text is cleaned on the way, which keeps an entry on
 * one line.
 */
#include "sim_log.h"

#include "core.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/time.h>

namespace sim {

namespace {
std::mutex& fileMutex()
{
    static std::mutex m;
    return m;
}

// One line, without quotes or control characters that would break the keyed form.
std::string clean(const std::string& text, size_t limit)
{
    std::string out;
    out.reserve(std::min(text.size(), limit));
    for (char c : text) {
        if (out.size() >= limit)
            break;
        if (c == '"')
            out += '\'';
        else if (c == '\n' || c == '\r' || c == '\t')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// Leaves plain words bare and quotes the rest. An empty text becomes "" so that its key still has
// a value, and one with "=" is quoted so that it does not look like another key.
std::string value(const std::string& text, size_t limit = 400)
{
    const std::string v = clean(text, limit);
    if (!v.empty() && v.find(' ') == std::string::npos && v.find('=') == std::string::npos)
        return v;
    return '"' + v + '"';
}

std::string timestamp()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    gmtime_r(&tv.tv_sec, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    char millis[8];
    // Whole milliseconds, cut and not rounded, padded to three digits: 7900 microseconds give
    // ".007".
    std::snprintf(millis, sizeof millis, ".%03d", int(tv.tv_usec / 1000));
    return std::string(stamp) + millis;
}

// The code of an error answer ({"error": "..."}), or "" for any other answer.
std::string errorCode(const std::string& answerText)
{
    // The cheap prefix test spares ordinary answers a parse. It needs "error" as the first key,
    // with no blank after the brace.
    if (answerText.rfind("{\"error\"", 0) != 0)
        return {};
    const Json parsed = Json::parse(answerText, nullptr, false);
    if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_string())
        return parsed["error"].get<std::string>();
    // Starts like an error but has no readable code, so a general word keeps it from being logged
    // as a success.
    return "error";
}
} // namespace

std::string formatDuration(std::chrono::steady_clock::duration d)
{
    using namespace std::chrono;
    // Units change at 1000 us and at one second, and milliseconds are cut: 42700 us give "42ms",
    // 1500000 us give "1.5s".
    const auto us = duration_cast<microseconds>(d).count();
    if (us < 1000)
        return std::to_string(us) + "us";
    if (us < 1000 * 1000)
        return std::to_string(us / 1000) + "ms";
    char text[32];
    std::snprintf(text, sizeof text, "%.1fs", double(us) / 1e6);
    return text;
}

void writeLogLine(const std::string& logDir, const std::string& level, const std::string& service,
                  const std::string& duration, const std::string& message)
{
    // An empty directory turns the file log off.
    if (logDir.empty())
        return;
    const std::string line = "time=\"" + timestamp() + "\" level=" + value(level, 16) + " service=" +
                             value(service, 40) + " duration=" + value(duration, 16) + " msg=\"" +
                             clean(message, 400) + "\"\n";
    // The line is already built, so the lock covers only the file access.
    std::lock_guard lock(fileMutex());
    std::error_code ec;
    std::filesystem::create_directories(logDir, ec);
    std::ofstream out((std::filesystem::path(logDir) / "halvix.log").string(), std::ios::app);
    out << line;
}

// Keeps the pointer without copying the name, so the text must outlive this object; a string
// literal does.
CallLog::CallLog(const char* function) : m_function(function), m_start(std::chrono::steady_clock::now()) {}

// Reads the answer at destruction, so the function must have recorded it before this object leaves
// scope.
CallLog::~CallLog()
{
    const std::string code = errorCode(lastAnswer());
    const std::string took = formatDuration(std::chrono::steady_clock::now() - m_start);
    if (code.empty())
        Core::instance().log("info", "api", std::string(m_function) + " answered", took);
    else
        Core::instance().log("warn", "api", std::string(m_function) + " failed: " + code, took);
}

} // namespace sim
