#pragma once

#include "core/common/async_value.h"
#include "core/common/state_container.h"
#include "core/models/entity/app_data.h"
#include "features/split_tunneling/split_tunneling_services.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <optional>

// The installed applications as the core lists them: loading until the one list arrives,
// then that list. Asked from the core once, when the holder is first used.
class AppsDataNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(AppsDataNotifier)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)

public:
    using Value = AsyncValue<QList<AppData>>;

    explicit AppsDataNotifier(SplitTunnelingServices services, QObject* parent = nullptr);

    const Value& value() const { return m_value; }
    bool isLoading() const { return m_value.isLoading(); }
    // The list without the program itself, sorted by name; empty until a list arrived.
    QList<AppData> installedSnapshot() const { return m_installed; }
    // The names of installedSnapshot() in lower case, in its order.
    const QStringList& installedLowerNames() const;

signals:
    void changed();

private:
    AppsDataNotifier();

    SplitTunnelingServices m_services;
    Value m_value = Value::loading();
    QList<AppData> m_installed;
    mutable std::optional<QStringList> m_lowerNames;
};
