#pragma once

#include "core/common/result.h"
#include "core/models/entity/app_data.h"
#include "core/models/entity/website.h"
#include "halvix/split_tunnel_item.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// What the split-tunnelling holders reach outside themselves: the stored sets, the core's
// item changes and its list of installed applications. `fromProgram()` wires the registered
// storage service and the facade; tests replace single entries.
struct SplitTunnelingServices {
    std::function<QList<AppData>()> enabledApps;
    std::function<QFuture<void>(const QList<AppData>&)> saveApps;
    std::function<QList<Website>()> enabledWebsites;
    std::function<QFuture<void>(const QList<Website>&)> saveWebsites;
    std::function<QFuture<Result<void>>(SplitTunnelAction, const QString& filterType, const QString& value)> changeItem;
    std::function<QFuture<Result<void>>(const QString& filterType, const QStringList& values)> addAll;
    std::function<QFuture<Result<void>>(const QString& filterType, const QStringList& values)> removeAll;
    // The core's raw answer listing the installed applications.
    std::function<QFuture<Result<QString>>()> loadInstalledApps;

    static SplitTunnelingServices fromProgram();
};

namespace SplitTunneling {
// The program's own application id, never offered for exclusion.
inline const QString kOwnAppId = QStringLiteral("org.vintorra.halvix");

// Plain code-unit order of names (upper case before lower case), as every list shows them.
void sortByName(QList<AppData>& apps);
} // namespace SplitTunneling
