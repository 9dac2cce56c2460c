#pragma once

#include <string>

namespace sim {
// The desktop's applications as a JSON list of {name, bundleId, appPath, iconPath}, read from
// the .desktop files of the XDG data directories (hidden and NoDisplay entries left out).
std::string installedAppsJson();
} // namespace sim
