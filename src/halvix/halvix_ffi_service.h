#pragma once

#include "core/common/enums.h"
#include "core/common/result.h"
#include "core/models/app_event.h"
#include "core/models/available_servers.h"
#include "core/models/halvix_status.h"
#include "core/models/private_server_status.h"
#include "core/models/server.h"
#include "halvix/halvix_core_service.h"
#include "halvix/protos/user.pb.h"
#include "halvix/split_tunnel_item.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <optional>

class HalvixBindings;
class NativePorts;
enum class PortKind;

// What the core's set-up reads from the rest of the program. Each source may throw when its
// value cannot be had; set-up then uses its default (see HalvixFFIService::init).
struct HalvixSetupSources {
    // The stored telemetry consent. Default: storedTelemetryConsent().
    std::function<bool()> telemetryConsent;
    // The locale code handed to the core. Default: setupLocaleCode().
    std::function<QString()> localeCode;
};

// Owns the loaded core library: loads it, sets it up once with the five event ports, and
// wraps each C function in a typed operation, so no other code deals with C texts. Every operation gives a
// value or a Failure; none throws. Lives on the UI thread: operations are called there, and
// results and port events are delivered there.
//
// Operations marked UI block the calling thread until the core answers; the others run the
// core call on a fresh background worker and complete on the UI thread.
class HalvixFFIService : public QObject, public HalvixCoreService {
    Q_OBJECT
public:
    explicit HalvixFFIService(HalvixSetupSources sources = {}, QObject* parent = nullptr);
    ~HalvixFFIService() override;

    // Loads the library, runs the set-up, and from then on delivers the ports' messages as
    // the signals below. Never throws. Logs "Orvet configuration - env: prod, ..." and, on
    // failure, "Orvet setup failed: " with the text the user would read.
    void init();

    bool isReady() const { return m_ready; }
    const std::optional<QString>& setupError() const { return m_setupError; }
    // True once init has run (the signals carry the ports' messages from then on).
    bool isInitialized() const { return m_ports != nullptr; }
    // The native id of one of the five ports the core posts to; 0 before init.
    int64_t portId(PortKind kind) const;
    // Hands the messages that arrived on `kind` while nobody listened to the listeners now
    // connected (on the next turn of the event loop). Messages of a port are held from set-up
    // until its first listener connects, so that none is lost to start-up order.
    void replayHeldMessages(PortKind kind);
    // The last status the core posted, if any: a watcher that comes late starts from it.
    const std::optional<HalvixStatus>& latestStatus() const { return m_latestStatus; }

    // None when ready; otherwise the set-up error (or "Halvix backend is not initialized")
    // as both texts of a Failure.
    std::optional<Failure> orvetNotReadyFailure() const;

    // Tunnel (guarded: not-ready Failure without a core call before a successful set-up).
    Result<QString> startVPN();                                                       // UI
    Result<QString> stopVPN();                                                        // UI
    // The same from any thread (the exit stops the tunnel off the UI thread), through
    // bindings of its own.
    Result<QString> stopVPNFromAnyThread();
    Result<bool> isVPNConnected();                                                    // UI
    QFuture<Result<QString>> connectToServer(const QString& locationType, const QString& tag);
    QFuture<Result<void>> setRoutingMode(bool smart);

    // Settings.
    Result<void> setBlockAdsEnabled(bool enabled);                                    // UI
    QFuture<Result<void>> setSplitTunnelingEnabled(bool enabled);
    QFuture<Result<void>> updateTelemetryEvents(bool consent);
    QFuture<Result<void>> updateLocal(const QString& localeCode);
    QFuture<Result<QString>> featureFlag() override;

    // Split-tunnelling items: filter type SplitTunnelFilter::packageName or ::domain.
    QFuture<Result<void>> addSplitTunnelItem(SplitTunnelAction action, const QString& filterType,
                                             const QString& value);
    QFuture<Result<void>> addAllItems(const QString& filterType, const QStringList& values);
    QFuture<Result<void>> removeAllItems(const QString& filterType, const QStringList& values);
    // The core's raw answer to `loadInstalledApps` for the application directory (a JSON list
    // of applications, "" for none). Never logs.
    QFuture<Result<QString>> loadInstalledApps();

    // Locations.
    QFuture<Result<Server>> getAutoServerLocation();
    QFuture<Result<AvailableServers>> getHalvixAvailableServers();

    // Support.
    QFuture<Result<void>> reportIssue(const QString& email, const QString& issueType, const QString& description,
                                      const QString& device, const QString& model);

    // Account.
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

    // Private servers.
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

signals:
    // One signal per port message, on the UI thread, in the order the core posted them.
    // A message that fails to decode (not an object, a field missing) comes as the error signal.
    void statusReceived(const HalvixStatus& status);
    void statusError(const QString& error);
    void privateServerStatusReceived(const PrivateServerStatus& status);
    void privateServerStatusError(const QString& error);
    void appEventReceived(const AppEvent& event);
    void appEventError(const QString& error);

private:
    struct FailureLog;
    template <class T>
    QFuture<Result<T>> run(std::function<QString(HalvixBindings&)> call, bool check,
                           std::function<T(const QString&)> decode, FailureLog log);
    QFuture<Result<void>> runVoid(std::function<QString(HalvixBindings&)> call, FailureLog log);
    HalvixBindings& bindings();
    Result<QString> stopVPN(bool ownBindings);
    void setupOrvet();
    void onPortMessage(PortKind kind, const QByteArray& json);
    void deliver(PortKind kind, const QByteArray& json);
    bool hasListener(PortKind kind) const;
    void logFailure(const FailureLog& log, const std::exception_ptr& error) const;

    HalvixSetupSources m_sources;
    bool m_ready = false;
    std::optional<QString> m_setupError;
    std::unique_ptr<HalvixBindings> m_bindings;
    NativePorts* m_ports = nullptr;
    std::map<PortKind, std::vector<QByteArray>> m_held;
    std::optional<HalvixStatus> m_latestStatus;
};

// The stored telemetry consent, from the storage service. Throws while the storage service
// is not registered or its settings cannot be read.
bool storedTelemetryConsent();
// The locale code the core is set up with: the current locale code at set-up time.
QString setupLocaleCode();
