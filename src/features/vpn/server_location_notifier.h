#pragma once

#include "core/common/result.h"
#include "core/common/state_container.h"
#include "core/models/entity/private_server_entity.h"
#include "core/models/entity/server_location_entity.h"
#include "core/models/server.h"
#include "features/vpn/location_services.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <memory>

// The selected exit location, mirrored into storage on every change, and the refresh of the
// automatic location from the core.
class ServerLocationNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(ServerLocationNotifier)
    // The selected location's type as a ServerLocationType index (unknown texts count as auto).
    Q_PROPERTY(int serverType READ serverTypeIndex NOTIFY locationChanged)
    Q_PROPERTY(QString serverName READ serverName NOTIFY locationChanged)

public:
    explicit ServerLocationNotifier(std::shared_ptr<LocationServices> services);

    const ServerLocationEntity& location() const { return m_location; }
    ServerLocationType type() const;
    int serverTypeIndex() const { return static_cast<int>(type()); }
    QString serverName() const { return m_location.serverName; }

    // Makes `location` the selection and stores it before returning.
    void updateServerLocation(const ServerLocationEntity& location);

    // Fetches the automatic location when the tunnel is connected and the selection is
    // automatic. The answer is applied only while the selection is still automatic, so a
    // pick made while the core was asked is never overwritten.
    QFuture<void> ifNeededGetAutoServerLocation();
    QFuture<Result<Server>> getAutoServerLocation();

signals:
    void locationChanged();

private:
    // Made by the state container on first use.
    ServerLocationNotifier();

    std::shared_ptr<LocationServices> m_services;
    ServerLocationEntity m_location;
};

// The type of a stored type text; texts that name no type count as automatic.
ServerLocationType serverLocationTypeOf(const QString& serverType);

// The selection made from the core's automatic server: type "auto", the server's city, and
// the automatic location (country, code, "country - city", tag); every other text empty.
ServerLocationEntity autoServerLocation(const Server& server);

// The selection of a stored private server, as the server list and "Connect now" make it.
ServerLocationEntity privateServerLocation(const PrivateServerEntity& server);
