/*
 * Connects the tunnel code to the rest of the program: the core's service, local storage,
 * settings, the selected location and notifications. Each call looks up its target in the service
 * locator or the state container when it is made. Storage and notification failures that arrive as
 * standard exceptions are logged and replaced by a fallback, so they do not stop the tunnel.
 */
#include "features/vpn/tunnel_services.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/models/entity/server_location_entity.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "core/services/notification/notification_service.h"
#include "features/setting/app_setting_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "halvix/halvix_service.h"

#include <QCoreApplication>
#include <algorithm>
#include <exception>

namespace {
// Holds no state of its own, so nothing looked up in one call is kept for the next.
class RegistryTunnelServices : public TunnelServices {
public:
    // The core answers start and stop directly, so the result is wrapped in a future that is
    // already finished; the caller waits during the call itself. connectToServer() passes on the
    // core's own future instead.
    QFuture<Result<QString>> startVPN() override { return QtFuture::makeReadyFuture(facade()->startVPN()); }
    QFuture<Result<QString>> stopVPN() override { return QtFuture::makeReadyFuture(facade()->stopVPN()); }
    QFuture<Result<QString>> connectToServer(const QString& typeName, const QString& tag) override
    {
        return facade()->connectToServer(typeName, tag);
    }

    SavedLocation savedLocation() override
    {
        // Without a store (start-up could not open it) nothing is saved: the automatic choice.
        try {
            const ServerLocationEntity saved = sl().get<LocalStorageService>()->getSavedServerLocations();
            return {saved.serverType, saved.serverName};
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("Saved server location unavailable: ") + QString::fromUtf8(e.what()));
            const ServerLocationEntity fallback = initialServerLocation();
            return {fallback.serverType, fallback.serverName};
        }
    }

    bool isPrivateServerStored(const QString& name) override
    {
        // False means either that no stored name matches or that the store could not be read; the
        // log tells the two apart.
        try {
            const QList<PrivateServerEntity> servers = sl().get<LocalStorageService>()->getPrivateServer();
            // Both names are trimmed because a private server is connected to by its trimmed name,
            // while the stored one may have spaces around it.
            return std::any_of(servers.begin(), servers.end(),
                               [&name](const PrivateServerEntity& s) { return s.serverName.trimmed() == name.trimmed(); });
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("Stored private servers unavailable: ") + QString::fromUtf8(e.what()));
            return false;
        }
    }
    void forgetSavedLocation() override
    {
        // Goes through the notifier instead of the store, so the selection in memory and on screen
        // changes along with the saved one.
        StateContainer::instance().read<ServerLocationNotifier>()->updateServerLocation(initialServerLocation());
    }

    void recordSuccessfulConnection() override { StateContainer::instance().read<AppSettingNotifier>()->setSuccessfulConnection(); }
    // The returned future is dropped: the notifier itself decides whether a refresh is due and
    // applies the answer.
    void refreshAutoLocation() override { StateContainer::instance().read<ServerLocationNotifier>()->ifNeededGetAutoServerLocation(); }

    void scheduleNotification(int id, const QString& title, const QString& body, std::chrono::seconds delay) override
    {
        // A service still starting takes the notification once it is ready; one that is missing
        // or failed shows nothing. Either way the tunnel goes on.
        const auto unavailable = [](const QString& why) {
            appLogger().warning(QStringLiteral("Notification service unavailable: ") + why);
        };
        // As the context of both continuations, the application object makes them run in its
        // thread and keeps them from running once it is gone.
        QCoreApplication* app = QCoreApplication::instance();
        // Failures come by two routes: a lookup that throws at once lands in the catch below,
        // while one that fails later, or an exception from scheduling itself, reaches onFailed.
        // Both end in the same warning.
        try {
            sl().getAsync<NotificationService>()
                .then(app,
                      [id, title, body, delay](const std::shared_ptr<NotificationService>& service) {
                          service->scheduleNotification(id, title, body, delay);
                      })
                .onFailed(app, [unavailable](const std::exception& e) { unavailable(QString::fromUtf8(e.what())); });
        } catch (const std::exception& e) {
            unavailable(QString::fromUtf8(e.what()));
        }
    }

private:
    static HalvixService* facade() { return StateContainer::instance().read<HalvixService>(); }
};
} // namespace

std::unique_ptr<TunnelServices> TunnelServices::fromRegistry() { return std::make_unique<RegistryTunnelServices>(); }
