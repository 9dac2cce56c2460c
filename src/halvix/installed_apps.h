#pragma once

#include "core/common/result.h"
#include "core/models/entity/app_data.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

// The desktop's installed applications as the core reports them, turned into AppData
// records marked with what the user already excluded.
namespace InstalledApps {

// What the user already excluded, taken once per answer from the stored enabled apps.
struct EnabledAppsSnapshot {
    QSet<QString> keys;
    QSet<QString> names;

    // Whether an app with this key or this name is among the excluded ones.
    bool contains(const QString& key, const QString& name) const;
};

// The snapshot of the stored apps whose isEnabled is set.
EnabledAppsSnapshot snapshotOf(const QList<AppData>& stored);

// An app's identity for matching: its bundle id, or its name when it has none.
QString keyOf(const QString& bundleId, const QString& name);

// The bytes of an icon value: a list of byte numbers, or base64 text (either alphabet, with or
// without padding, optionally behind a data-URL prefix). None when it holds no usable bytes.
std::optional<QByteArray> iconToBytes(const nlohmann::ordered_json* value);

// The apps of the core's answer (a JSON list of objects), in order. Throws on any answer
// that is not such a list or holds a field of the wrong kind.
QList<AppData> parse(const QString& answer, const EnabledAppsSnapshot& enabled);

// One list of the installed apps: the core's answer through `load`, marked with the stored
// enabled apps from `storedEnabled` (which may throw). Never fails: every failure is logged
// and gives an empty list.
// The answer is read on a worker; the list is delivered on `context`'s thread, where the
// logging happens too.
QFuture<QList<AppData>> appsDataStream(QObject* context, std::function<QFuture<Result<QString>>()> load,
                                       std::function<QList<AppData>()> storedEnabled);

} // namespace InstalledApps
