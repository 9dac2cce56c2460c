/*
 * Deletes the program's own data directory and refuses any other path. removeAppDirectory()
 * compares the given path with expectedDirectory(), checks that a real directory is there, and
 * then lets nftw() call removeEntry() for each entry, children before parents.
 */
#include "features/setting/app_directory_wipe.h"

#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// With FTW_DEPTH a directory arrives as FTW_DP after its contents, so rmdir() finds it empty. An
// entry that is already gone counts as removed; any other error returns -1, which stops the walk.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    // FTW_PHYS reports links as FTW_SL: the link itself is removed, its target is left alone.
    const int rc = (type == FTW_DP) ? ::rmdir(path) : ::unlink(path);
    return rc == 0 || errno == ENOENT ? 0 : -1;
}
} // namespace

namespace AppDirectoryWipe {

QString expectedDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty base would otherwise yield a path directly under the root.
    if (base.isEmpty())
        return {};
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(kApplicationId));
}

bool removeAppDirectory(const QString& path)
{
    const QString expected = expectedDirectory();
    if (expected.isEmpty() || path.isEmpty() || QDir::cleanPath(path) != expected
        || !QDir::isAbsolutePath(path)) {
        appLogger().error(QStringLiteral("Refusing to delete a directory that is not the app directory: ") + path);
        return false;
    }
    // From here on the computed path is used, not the caller's text.
    const QByteArray native = QFile::encodeName(expected);
    struct stat info {};
    // lstat() does not follow a link, so a link in the directory's place fails the S_ISDIR test
    // below.
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) {
        appLogger().error(QStringLiteral("Refusing to delete the app directory: it is not a real directory: ")
                          + expected);
        return false;
    }
    // Depth first, links not followed, and never onto another file system.
    if (::nftw(native.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0) {
        appLogger().error(QStringLiteral("Could not delete the app directory: ")
                          + QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace AppDirectoryWipe
