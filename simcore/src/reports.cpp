/*
 * Turns one issue report into a JSON line and appends it to a file under the data directory,
 * creating the folder when needed. The text is complete before the lock is taken, so threads wait
 * for each other only during the file access.
 */
#include "reports.h"

#include "core.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace sim::reports {

bool save(const std::string& dataDir, const Report& report)
{
    if (dataDir.empty())
        return false;
    static std::mutex mutex;
    const std::filesystem::path dir = std::filesystem::path(dataDir) / "simcore";
    std::error_code ec;
    // The error code is not read: if the folder cannot be made, opening the file below fails and
    // gives false.
    std::filesystem::create_directories(dir, ec);

    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);

    Json line;
    line["time"] = stamp;
    line["email"] = report.email;
    line["issueType"] = report.issueType;
    line["description"] = report.description;
    line["device"] = report.device;
    line["model"] = report.model;
    // Without indentation every report is one line, whatever its texts hold.
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";

    // Held through open, write and flush so that lines from two threads cannot mix.
    std::lock_guard lock(mutex);
    std::ofstream out((dir / kFileName).string(), std::ios::app | std::ios::binary);
    if (!out)
        return false;
    out << text;
    out.flush();
    return bool(out);
}

} // namespace sim::reports
