/*
 * Connects the PrivateServerServices interface to the running app. Core work goes to
 * halvixService, stored servers to LocalStorageService, and the selection and tunnel state to the
 * shared notifiers. Nearly everything is plain forwarding; selectAndConnect is the one method that
 * joins several of these, going from the stored list to the selection and then to the VPN.
 */
#include "features/private_server/private_server_services.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/models/entity/server_location_entity.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "features/vpn/server_location_notifier.h"
#include "features/vpn/vpn_notifier.h"
#include "halvix/halvix_service.h"

#include <algorithm>

namespace {

// Holds no fields: each method looks up what it needs when called, so making an instance touches
// none of those services.
class RegistryPrivateServerServices : public PrivateServerServices {
public:
    // The connection is handed back so that the caller can end the subscription itself.
    QMetaObject::Connection watchPrivateServerStatus(QObject* receiver,
                                                     std::function<void(const PrivateServerStatus&)> onStatus) override
    {
        return halvixService().watchPrivateServerStatus(receiver, std::move(onStatus));
    }
    QFuture<Result<void>> digitalOceanPrivateServer() override { return halvixService().digitalOceanPrivateServer(); }
    QFuture<Result<void>> googleCloudPrivateServer() override { return halvixService().googleCloudPrivateServer(); }
    // The value comes first here, while PrivateServerNotifier::setUserInput takes the input kind
    // first.
    QFuture<Result<void>> setUserInput(const QString& value, PrivateServerInput input) override
    {
        return halvixService().setUserInput(value, input);
    }
    QFuture<Result<void>> validateSession() override { return halvixService().validateSession(); }
    QFuture<Result<void>> startDeployment(const QString& location, const QString& serverName) override
    {
        return halvixService().startDeployment(location, serverName);
    }
    QFuture<Result<void>> cancelDeployment() override { return halvixService().cancelDeployment(); }
    QFuture<Result<void>> addServerManually(const QString& ip, const QString& port, const QString& token,
                                            const QString& serverName) override
    {
        return halvixService().addServerManually(ip, port, token, serverName);
    }
    QFuture<Result<QString>> inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                           const QString& accessToken, const QString& alias) override
    {
        return halvixService().inviteToServerManagerInstance(ip, port, accessToken, alias);
    }
    QFuture<Result<void>> addServerBasedOnURLs(const QString& accessKey, const QString& serverName) override
    {
        return halvixService().addServerBasedOnURLs(accessKey, serverName);
    }

    QList<PrivateServerEntity> privateServers() override { return sl().get<LocalStorageService>()->getPrivateServer(); }
    QFuture<void> savePrivateServer(const PrivateServerEntity& server) override
    {
        return sl().get<LocalStorageService>()->savePrivateServer(server);
    }
    QFuture<void> deletePrivateServer(const QString& name) override
    {
        return sl().get<LocalStorageService>()->deletePrivateServer(name);
    }
    // Writes only the selection; connecting again is a separate call, reconnectToSmartLocation.
    void resetSelectedLocation() override
    {
        StateContainer::instance().read<ServerLocationNotifier>()->updateServerLocation(initialServerLocation());
    }
    QString selectedPrivateServer() override
    {
        const ServerLocationNotifier* selection = StateContainer::instance().read<ServerLocationNotifier>();
        // The type is tested first because serverName() alone does not tell whether the selection
        // is a private server. For any other type the result is empty.
        return selection->type() == ServerLocationType::privateServer ? selection->serverName() : QString();
    }
    bool isTunnelInUse() override
    {
        const VPNStatus status = StateContainer::instance().read<VpnNotifier>()->status();
        // A tunnel still being set up counts as in use; every other status does not.
        return status == VPNStatus::connected || status == VPNStatus::connecting;
    }
    void reconnectToSmartLocation() override { StateContainer::instance().read<VpnNotifier>()->startVPN(true); }
    // Looks the server up in storage first, so the selection is built from the stored entry and
    // not from the caller's text.
    void selectAndConnect(const QString& serverName) override
    {
        const QList<PrivateServerEntity> servers = privateServers();
        // The match is exact, so letter case and outer blanks count: "home" does not find "Home".
        const auto found = std::find_if(servers.begin(), servers.end(),
                                        [&serverName](const PrivateServerEntity& s) { return s.serverName == serverName; });
        // A name no longer stored ends here, with the selection unchanged and no message.
        if (found == servers.end())
            return;
        // The selection is written before connecting and is not put back here if the connection
        // fails, so the chosen server stays selected for another try.
        StateContainer::instance().read<ServerLocationNotifier>()->updateServerLocation(privateServerLocation(*found));
        VpnNotifier* vpn = StateContainer::instance().read<VpnNotifier>();
        // The VPN notifier is the context because this class is no QObject. The callback captures
        // nothing, so it does not depend on this object still existing.
        vpn->connectToServer(ServerLocationType::privateServer, found->serverName.trimmed())
            .then(vpn, [](const Result<QString>& result) {
                if (!result) {
                    appLogger().error(QStringLiteral("Failed to connect: ") + result.error().localizedErrorMessage);
                    SnackBarExtensions::showSnackBar(result.error().localizedErrorMessage);
                    return;
                }
                SnackBarExtensions::showSnackBar(i18n(QStringLiteral("connected_to_private_server")));
            });
    }
};

} // namespace

// Each call makes a new instance owned by the caller. As instances hold no state, several of them
// act on the same services.
std::shared_ptr<PrivateServerServices> PrivateServerServices::fromRegistry()
{
    return std::make_shared<RegistryPrivateServerServices>();
}
