/*
 * Builds the program's storage paths below the user's data location and creates what is missing.
 * The two log file functions call getAppLogDirectory, which calls getAppDirectory, so each request
 * for a path walks the whole chain and makes deleted directories again.
 */
#include "core/utils/app_storage_utils.h"

#include "core/services/logging/logger.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {
void ensureDirectory(const QString& path, bool ownerOnly)
{
    if (!QDir().mkpath(path))
        throw StoragePathError(("Could not create directory " + path).toStdString());
    // The mode is set on every call, not just after creation, because mkpath also succeeds for an
    // existing directory, which may have a wider mode.
    if (ownerOnly && ::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        throw StoragePathError(("Could not restrict access to " + path).toStdString());
}
} // namespace

namespace AppStorageUtils {

QString getAppDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw StoragePathError("No data directory is known for this user");
    const QString dir = base + QLatin1Char('/') + QLatin1String(kApplicationId);
    // The directory holds account tokens: only its owner may enter it.
    ensureDirectory(dir, true);
    appLogger().debug("Using app directory " + dir);
    return dir;
}

QString getAppLogDirectory()
{
    const QString dir = getAppDirectory() + QStringLiteral("/logs");
    ensureDirectory(dir, false);
    appLogger().debug("Using log directory " + dir);
    return dir;
}

QString appLogFile() { return getAppLogDirectory() + QStringLiteral("/halvix.log"); }

QString uiLogFile()
{
    const QString path = getAppLogDirectory() + QLatin1Char('/') + QLatin1String(kUiLogFileName);
    QFile file(path);
    // Opening serves only to create the file, which closes when the QFile goes out of scope.
    // Append keeps the content if another process creates it in between.
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw StoragePathError(("Could not create log file " + path + ": " + file.errorString()).toStdString());
    }
    appLogger().debug("Using UI log file " + path);
    return path;
}

} // namespace AppStorageUtils
