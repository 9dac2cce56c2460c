#include "installed_apps.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace sim {

namespace fs = std::filesystem;

namespace {
std::vector<std::string> applicationDirs()
{
    std::vector<std::string> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home)
        dirs.push_back(std::string(home) + "/applications");
    else if (user && *user)
        dirs.push_back(std::string(user) + "/.local/share/applications");
    const char* shared = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(shared && *shared ? shared : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty())
            dirs.push_back(dir + "/applications");
    return dirs;
}
} // namespace

std::string installedAppsJson()
{
    nlohmann::ordered_json apps = nlohmann::ordered_json::array();
    std::set<std::string> seen;
    for (const std::string& dir : applicationDirs()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".desktop")
                continue;
            const std::string id = entry.path().stem().string();
            if (!seen.insert(id).second)
                continue;
            std::ifstream in(entry.path());
            std::string line, name, exec, icon;
            bool inEntry = false, hidden = false;
            while (std::getline(in, line)) {
                if (!line.empty() && line[0] == '[') {
                    inEntry = line == "[Desktop Entry]";
                    continue;
                }
                if (!inEntry)
                    continue;
                if (line.rfind("Name=", 0) == 0 && name.empty())
                    name = line.substr(5);
                else if (line.rfind("Exec=", 0) == 0)
                    exec = line.substr(5, line.find(' ', 5) == std::string::npos ? std::string::npos
                                                                                : line.find(' ', 5) - 5);
                else if (line.rfind("Icon=", 0) == 0)
                    icon = line.substr(5);
                else if (line == "NoDisplay=true" || line == "Hidden=true")
                    hidden = true;
            }
            if (hidden || name.empty())
                continue;
            apps.push_back({{"name", name}, {"bundleId", id}, {"appPath", exec}, {"iconPath", icon}});
        }
    }
    return apps.empty() ? std::string() : apps.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace sim
