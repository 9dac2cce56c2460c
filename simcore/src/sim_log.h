#pragma once

#include <chrono>
#include <string>

namespace sim {

// The core's log file: one keyed line per entry, e.g.
//   time="2026-01-02 03:04:05.678" level=info service=tunnel duration=1.2s msg="connected"
// Values with blanks or quotes are quoted; quotes and line breaks inside are replaced so
// that every entry stays one parsable line.
void writeLogLine(const std::string& logDir, const std::string& level, const std::string& service,
                  const std::string& duration, const std::string& message);

// "850us", "42ms", "1.5s": how long something took, as the log shows it.
std::string formatDuration(std::chrono::steady_clock::duration d);

// Writes one line for a C function of the core when it returns: its name, how long it took
// and whether it answered an error. Arguments and answers are never written (they may hold
// passwords, codes and account data); only the code of an error answer is.
class CallLog {
public:
    explicit CallLog(const char* function);
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

private:
    const char* m_function;
    std::chrono::steady_clock::time_point m_start;
};

} // namespace sim
