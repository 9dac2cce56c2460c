#pragma once

#include <QByteArray>

// NUL-terminated copies of the log file, data directory and locale that the tunnel calls hand
// to the core; the bytes stay valid while this object lives. make() creates the log directory
// and file when missing, so call it on the UI thread; it throws StoragePathError when it
// cannot.
struct FfiPlatformPaths {
    QByteArray logFile;
    QByteArray dataDir;
    QByteArray locale;

    static FfiPlatformPaths make();
};
