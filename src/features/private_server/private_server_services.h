#pragma once

#include "core/common/enums.h"
#include "core/common/result.h"
#include "core/models/entity/private_server_entity.h"
#include "core/models/private_server_status.h"

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// What the private-server holders ask of the rest of the program: the bridge's private-server
// calls and progress stream, the stored servers, and the selected location. The program's
// implementation reaches the registered services; tests put a recording fake in its place.
class PrivateServerServices {
public:
    virtual ~PrivateServerServices() = default;

    // Calls `onStatus` in `receiver`'s thread for every progress item until the connection ends.
    virtual QMetaObject::Connection watchPrivateServerStatus(QObject* receiver,
                                                             std::function<void(const PrivateServerStatus&)> onStatus) = 0;

    virtual QFuture<Result<void>> digitalOceanPrivateServer() = 0;
    virtual QFuture<Result<void>> googleCloudPrivateServer() = 0;
    virtual QFuture<Result<void>> setUserInput(const QString& value, PrivateServerInput input) = 0;
    virtual QFuture<Result<void>> validateSession() = 0;
    virtual QFuture<Result<void>> startDeployment(const QString& location, const QString& serverName) = 0;
    virtual QFuture<Result<void>> cancelDeployment() = 0;
    virtual QFuture<Result<void>> addServerManually(const QString& ip, const QString& port, const QString& token,
                                                    const QString& serverName) = 0;
    virtual QFuture<Result<QString>> inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                                   const QString& accessToken, const QString& alias) = 0;
    virtual QFuture<Result<void>> addServerBasedOnURLs(const QString& accessKey, const QString& serverName) = 0;

    virtual QList<PrivateServerEntity> privateServers() = 0;
    // Completes when the row is written; fails with the store's error.
    virtual QFuture<void> savePrivateServer(const PrivateServerEntity& server) = 0;
    // Fails when no stored server has this name.
    virtual QFuture<void> deletePrivateServer(const QString& name) = 0;
    // Makes the automatic location the selection again (and stores it).
    virtual void resetSelectedLocation() = 0;
    // The name of the selected private server, "" when the selection is no private server.
    virtual QString selectedPrivateServer() = 0;
    // The tunnel is up or on its way up.
    virtual bool isTunnelInUse() = 0;
    // Moves the tunnel to Smart Location.
    virtual void reconnectToSmartLocation() = 0;
    // Makes the stored server of this name the selection and connects the tunnel to it.
    virtual void selectAndConnect(const QString& serverName) = 0;

    static std::shared_ptr<PrivateServerServices> fromRegistry();
};
