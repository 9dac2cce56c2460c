/*
 * Finds the asset directory and builds paths into it. An override wins; otherwise the first
 * existing candidate is used, with the source tree as the last resort.
 */
#include "core/common/app_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& overridden()
{
    static QString dir;
    return dir;
}
} // namespace

namespace AppAssets {

QString directory()
{
    if (!overridden().isEmpty())
        return overridden();
    // Searched once and kept for the life of the process. The override is tested before this, so
    // it still works after the search.
    static const QString found = [] {
        const QString exeDir = QCoreApplication::applicationDirPath();
        for (const QString& candidate : {exeDir + QStringLiteral("/assets"),
                                         exeDir + QStringLiteral("/../share/halvix/assets")}) {
            if (!exeDir.isEmpty() && QFileInfo(candidate).isDir())
                return QDir(candidate).canonicalPath();
        }
        return QStringLiteral(HALVIX_SOURCE_ASSETS_DIR);
    }();
    return found;
}

QString path(const QString& relative) { return directory() + QLatin1Char('/') + relative; }

void setDirectoryForTesting(const QString& dir) { overridden() = dir; }

} // namespace AppAssets
