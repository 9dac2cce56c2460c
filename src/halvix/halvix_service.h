#pragma once

#include "core/common/state_container.h"
#include "halvix/halvix_ffi_service.h"

#include <QObject>
#include <functional>
#include <memory>

// A state of the system-extension dialog; never produced on Linux.
struct MacOSExtensionState {
    SystemExtensionStatus status = SystemExtensionStatus::notInstalled;
    QString error;
};

// What state holders call instead of the bridge itself: it forwards each operation as is and
// adds watch operations for the port streams, so holders need not manage connections. With
// no bridge registered (start-up stopped early) each call returns the not-ready Failure
// instead of throwing.
class HalvixService : public QObject {
    Q_OBJECT
public:
    HalvixService();
    explicit HalvixService(std::shared_ptr<HalvixFFIService> bridge, QObject* parent = nullptr);

    HalvixFFIService* bridge() const { return m_bridge.get(); }

    // Watch operations: connect the callbacks (called on the UI thread, in order) to the
    // bridge's streams for as long as `context` lives. Before the bridge's init has run the
    // status stream gives one disconnected status; the other two give nothing.
    QMetaObject::Connection watchVPNStatus(QObject* context, std::function<void(const HalvixStatus&)> onStatus,
                                           std::function<void(const QString&)> onError = {});
    QMetaObject::Connection watchPrivateServerStatus(QObject* context,
                                                     std::function<void(const PrivateServerStatus&)> onStatus,
                                                     std::function<void(const QString&)> onError = {});
    QMetaObject::Connection watchAppEvents(QObject* context, std::function<void(const AppEvent&)> onEvent,
                                           std::function<void(const QString&)> onError = {});

    Result<QString> startVPN();
    Result<QString> stopVPN();
    Result<bool> isVPNConnected();
    QFuture<Result<QString>> connectToServer(const QString& locationType, const QString& tag);
    QFuture<Result<void>> setRoutingMode(bool smart);

    Result<void> setBlockAdsEnabled(bool enabled);
    QFuture<Result<void>> setSplitTunnelingEnabled(bool enabled);
    QFuture<Result<void>> updateTelemetryEvents(bool consent);
    QFuture<Result<void>> updateLocal(const QString& localeCode);
    QFuture<Result<QString>> featureFlag();

    QFuture<Result<void>> addSplitTunnelItem(SplitTunnelAction action, const QString& filterType,
                                             const QString& value);
    QFuture<Result<void>> addAllItems(const QString& filterType, const QStringList& values);
    QFuture<Result<void>> removeAllItems(const QString& filterType, const QStringList& values);
    QFuture<Result<QString>> loadInstalledApps();

    QFuture<Result<Server>> getAutoServerLocation();
    QFuture<Result<AvailableServers>> getHalvixAvailableServers();
    QFuture<Result<void>> reportIssue(const QString& email, const QString& issueType, const QString& description,
                                      const QString& device, const QString& model);

    QFuture<Result<UserResponse>> getUserData();
    QFuture<Result<UserResponse>> fetchUserData();
    QFuture<Result<QString>> getOAuthLoginUrl(const QString& provider);
    QFuture<Result<UserResponse>> oAuthLoginCallback(const QString& token);
    QFuture<Result<UserResponse>> login(const QString& email, const QString& password);
    QFuture<Result<void>> signUp(const QString& email, const QString& password);
    QFuture<Result<UserResponse>> logout(const QString& email);
    QFuture<Result<void>> startRecoveryByEmail(const QString& email);
    QFuture<Result<void>> validateRecoveryCode(const QString& email, const QString& code);
    QFuture<Result<void>> completeRecoveryByEmail(const QString& email, const QString& newPassword,
                                                  const QString& code);
    QFuture<Result<QString>> deviceRemove(const QString& deviceId);
    QFuture<Result<QString>> startChangeEmail(const QString& newEmail, const QString& password);
    QFuture<Result<QString>> completeChangeEmail(const QString& newEmail, const QString& password,
                                                 const QString& code);
    QFuture<Result<UserResponse>> deleteAccount(const QString& email, const QString& password);

    QFuture<Result<void>> digitalOceanPrivateServer();
    QFuture<Result<void>> googleCloudPrivateServer();
    QFuture<Result<void>> setUserInput(const QString& value, PrivateServerInput input);
    QFuture<Result<void>> validateSession();
    QFuture<Result<void>> startDeployment(const QString& location, const QString& serverName);
    QFuture<Result<void>> cancelDeployment();
    QFuture<Result<void>> addServerManually(const QString& ip, const QString& port, const QString& token,
                                            const QString& serverName);
    QFuture<Result<QString>> inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                           const QString& accessToken, const QString& alias);
    QFuture<Result<void>> addServerBasedOnURLs(const QString& accessKey, const QString& serverName);

    // Offered for another desktop system; here they fail at once ("This is not supported on
    // desktop", or not implemented) without reaching the core.
    Result<void> triggerSystemExtension();
    Result<void> openSystemExtension();
    Result<bool> isSystemExtensionInstalled();
    Result<void> watchSystemExtensionStatus(QObject* context, std::function<void(const MacOSExtensionState&)> onState);

private:
    std::shared_ptr<HalvixFFIService> m_bridge;
};

// The facade of the state container (made on first use from the registry's bridge).
HalvixService& halvixService();
