#pragma once

#include <string>

namespace sim {
// The desktop's applications as a JSON list of {name, bundleId, appPath, iconPath | icon},
// read from the .desktop files of the XDG data directories: hidden and NoDisplay entries
// left out, names in `locale` where the entry has them, icons resolved in the icon themes
// (a PNG as base64 text in "icon", an SVG by its path in "iconPath"). "" when there is none.
std::string installedAppsJson(const std::string& locale);
} // namespace sim
