#pragma once

#include "core/common/result.h"
#include "core/models/available_servers.h"
#include "core/models/entity/private_server_entity.h"
#include "core/models/entity/server_location_entity.h"
#include "core/models/server.h"

#include <QFuture>
#include <QList>
#include <memory>

// What the location holders and the server selection ask of the rest of the program: the
// bridge's location calls and the stored location and private servers. The program's
// implementation reaches the registered services; tests put a recording fake in its place.
class LocationServices {
public:
    virtual ~LocationServices() = default;

    virtual QFuture<Result<Server>> getAutoServerLocation() = 0;
    // A future of its own for every call: the holder moves the catalogue out of it.
    virtual QFuture<Result<AvailableServers>> getAvailableServers() = 0;

    // The stored selection, or a fresh default when none is stored.
    virtual ServerLocationEntity savedLocation() = 0;
    // Replaces the stored selection.
    virtual void saveLocation(const ServerLocationEntity& location) = 0;
    virtual QList<PrivateServerEntity> privateServers() = 0;

    static std::shared_ptr<LocationServices> fromRegistry();
};
