#pragma once

#include <QByteArray>

// The three texts the tunnel calls pass to the core: the core's log file "halvix.log", the
// application-support directory and the desktop's locale ("en_US"). Made on the UI thread
// (which creates the logs directory and the log file when missing); throws
// StoragePathError when a directory cannot be made. Released with the object.
struct FfiPlatformPaths {
    QByteArray logFile;
    QByteArray dataDir;
    QByteArray locale;

    static FfiPlatformPaths make();
};
