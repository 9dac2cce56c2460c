#pragma once

#include <QString>
#include <stdexcept>

// Raised when a directory or file the program needs cannot be created.
class StoragePathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The application's id; it names the application-support directory.
inline constexpr const char* kApplicationId = "org.vintorra.halvix";

// Names and creates the program's directories and log files. Each operation creates what is
// missing (parents included) and throws StoragePathError when it cannot.
namespace AppStorageUtils {
// $XDG_DATA_HOME/org.vintorra.halvix (default ~/.local/share/...), mode 0700.
QString getAppDirectory();
// The application directory followed by "/logs".
QString getAppLogDirectory();
// The core's log file "halvix.log" in the logs directory.
QString appLogFile();
// Where the UI writes its log, inside the logs directory (made on demand).
QString uiLogFile();
inline constexpr const char* kUiLogFileName = "halvix_ui.log";
} // namespace AppStorageUtils
