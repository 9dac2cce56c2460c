/*
 * Resolves the paths and locale for the core and makes sure the log file exists before its name is
 * handed over.
 */
#include "halvix/ffi_platform_paths.h"

#include "core/utils/app_storage_utils.h"

#include <QFile>
#include <QLocale>

FfiPlatformPaths FfiPlatformPaths::make()
{
    const QString logFile = AppStorageUtils::appLogFile();
    QFile file(logFile);
    // open() creates the empty file, and `file` closes it on return.
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw StoragePathError(("Could not create log file " + logFile + ": " + file.errorString()).toStdString());
    return FfiPlatformPaths{logFile.toUtf8(), AppStorageUtils::getAppDirectory().toUtf8(),
                            QLocale::system().name().toUtf8()};
}
