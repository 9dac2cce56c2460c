#include "installed_apps.h"

#include "encoding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

namespace sim {

namespace fs = std::filesystem;

namespace {

using encoding::base64;
constexpr std::uintmax_t kMaxIconBytes = 512 * 1024;

std::vector<std::string> dataDirs()
{
    std::vector<std::string> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home)
        dirs.push_back(home);
    else if (user && *user)
        dirs.push_back(std::string(user) + "/.local/share");
    const char* shared = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(shared && *shared ? shared : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty())
            dirs.push_back(dir);
    return dirs;
}

// The [Desktop Entry] group of a desktop file as key -> value.
std::map<std::string, std::string> desktopEntry(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    bool inEntry = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!inEntry || eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        keys.emplace(key, value); // the first of repeated keys holds
    }
    return keys;
}

// "Name[de_DE]", then "Name[de]", then "Name".
std::string localized(const std::map<std::string, std::string>& keys, const std::string& key, const std::string& locale)
{
    std::string lang = locale.substr(0, locale.find_first_of(".@"));
    for (const std::string& tag : {lang, lang.substr(0, lang.find('_'))})
        if (!tag.empty())
            if (auto it = keys.find(key + "[" + tag + "]"); it != keys.end() && !it->second.empty())
                return it->second;
    auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
}

// The program of an Exec line: its first word, unquoted, without field codes.
std::string executableOf(const std::string& exec)
{
    std::string word;
    bool quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '%' && i + 1 < exec.size()) {
            if (exec[i + 1] == '%')
                word += '%';
            ++i; // a field code stands for nothing here
        } else if (c == ' ' && !quoted) {
            if (!word.empty())
                break;
        } else {
            word += c;
        }
    }
    return word;
}

bool isFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec) && fs::file_size(p, ec) <= kMaxIconBytes;
}

// The icon file of an Icon= value: an absolute path as it is, else the first match in the
// icon themes (sized PNGs near 48 first, then scalable SVGs) or the pixmaps folders.
std::string resolveIcon(const std::string& icon, const std::vector<std::string>& data)
{
    if (icon.empty())
        return {};
    if (icon[0] == '/')
        return isFile(icon) ? icon : std::string();
    static const char* themes[] = {"hicolor", "Adwaita", "AdwaitaLegacy", "breeze"};
    static const char* sizes[] = {"48x48", "64x64", "32x32", "96x96", "128x128", "256x256", "24x24", "16x16"};
    std::vector<std::string> bases;
    if (const char* user = std::getenv("HOME"))
        bases.push_back(std::string(user) + "/.icons");
    for (const std::string& d : data)
        bases.push_back(d + "/icons");
    for (const std::string& base : bases)
        for (const char* theme : themes) {
            for (const char* size : sizes)
                for (const char* kind : {"apps", "legacy"})
                    if (fs::path p = fs::path(base) / theme / size / kind / (icon + ".png"); isFile(p))
                        return p.string();
            for (const char* kind : {"apps", "legacy"})
                if (fs::path p = fs::path(base) / theme / "scalable" / kind / (icon + ".svg"); isFile(p))
                    return p.string();
        }
    for (const std::string& d : data)
        for (const char* ext : {".png", ".svg"})
            if (fs::path p = fs::path(d) / "pixmaps" / (icon + ext); isFile(p))
                return p.string();
    return {};
}
} // namespace

std::string installedAppsJson(const std::string& locale)
{
    nlohmann::ordered_json apps = nlohmann::ordered_json::array();
    std::set<std::string> seen;
    const std::vector<std::string> data = dataDirs();
    for (const std::string& dir : data) {
        const fs::path root = fs::path(dir) / "applications";
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->path().extension() != ".desktop")
                continue;
            // Only regular files are read: opening a FIFO (or a device) so named would wait
            // for a writer for ever.
            std::error_code kindEc;
            if (!fs::is_regular_file(it->path(), kindEc))
                continue;
            // The desktop-file id: the path below applications/ with "/" turned into "-".
            std::error_code relEc;
            std::string id = fs::relative(it->path(), root, relEc).replace_extension().string();
            for (char& c : id)
                if (c == '/')
                    c = '-';
            if (!seen.insert(id).second)
                continue; // an earlier folder's entry of the same id wins, hidden or not
            const auto keys = desktopEntry(it->path());
            auto value = [&keys](const char* k) {
                auto found = keys.find(k);
                return found == keys.end() ? std::string() : found->second;
            };
            if (value("Type") != "Application" || value("NoDisplay") == "true" || value("Hidden") == "true")
                continue;
            const std::string name = localized(keys, "Name", locale);
            if (name.empty())
                continue;
            nlohmann::ordered_json app = {{"name", name}, {"bundleId", id}, {"appPath", executableOf(value("Exec"))}};
            const std::string iconValue = value("Icon");
            const std::string icon = resolveIcon(iconValue, data);
            auto endsWith = [&icon](const char* ext) {
                const size_t n = std::char_traits<char>::length(ext);
                return icon.size() > n && icon.compare(icon.size() - n, n, ext) == 0;
            };
            // A file named by its absolute path may lie outside the icon folders the program
            // reads itself, so its bytes come along whatever its format, as a PNG's always do.
            const bool absolute = !iconValue.empty() && iconValue[0] == '/';
            if (endsWith(".png") || (absolute && !icon.empty())) {
                std::ifstream in(icon, std::ios::binary);
                std::stringstream bytes;
                bytes << in.rdbuf();
                app["icon"] = base64(bytes.str());
                app["iconPath"] = icon;
            } else {
                app["iconPath"] = icon;
            }
            apps.push_back(std::move(app));
        }
    }
    return apps.empty() ? std::string() : apps.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace sim
