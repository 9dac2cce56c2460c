#pragma once

#include "core/common/async_value.h"
#include "core/common/result.h"
#include "core/common/state_container.h"
#include "core/models/available_servers.h"
#include "core/models/location_grouping.h"
#include "features/vpn/location_services.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <memory>

// The service's server catalogue: loading from the first use, then the catalogue or the
// error of the first fetch; a later successful forced fetch replaces either.
class AvailableServersNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(AvailableServersNotifier)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The error as the user reads it ("" when there is none).
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    using Value = AsyncValue<AvailableServers>;
    static inline const QString kFetchFailed = QStringLiteral("Failed to available servers");

    explicit AvailableServersNotifier(std::shared_ptr<LocationServices> services);

    const Value& value() const { return m_value; }
    bool isLoading() const { return m_value.isLoading(); }
    bool hasError() const { return m_value.hasError(); }
    QString errorText() const;
    // The catalogue's locations in the core's order; empty unless loaded.
    const std::vector<Location_>& locations() const;
    // The locations arranged for display; nullptr unless loaded. Waits for the arrangement
    // when a worker is still making it.
    std::shared_ptr<const CatalogueArrangement> arrangement() const;
    // The same, to be made or read later; nullptr unless loaded.
    std::shared_ptr<const CatalogueArranging> arranging() const;

    QFuture<Result<AvailableServers>> fetchAvailableServers();
    // Fetches again; a success replaces the state, a failure keeps it.
    QFuture<void> forceFetchAvailableServers();

signals:
    void changed();

private:
    // Starts the first fetch at once.
    AvailableServersNotifier();

    void setValue(Value value);
    // Data whose locations can be arranged: a catalogue that did not come through the reader
    // (which sets that up) gets it here; it is made when first read.
    static Value arranged(AvailableServers servers);
    static void logFailure(const Failure& failure);

    std::shared_ptr<LocationServices> m_services;
    Value m_value = Value::loading();
};
