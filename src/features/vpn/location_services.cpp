/*
 * Forwards location requests to the core service and keeps the selection in local storage. The
 * core calls answer later through a future that holds a value or a failure. The storage calls run
 * at once and share one wrapper that logs a standard exception and returns a fallback, so their
 * callers need no error handling of their own.
 */
#include "features/vpn/location_services.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "halvix/halvix_service.h"

#include <exception>

namespace {
class RegistryLocationServices : public LocationServices {
public:
    QFuture<Result<Server>> getAutoServerLocation() override { return facade()->getAutoServerLocation(); }
    QFuture<Result<AvailableServers>> getAvailableServers() override { return facade()->getHalvixAvailableServers(); }
    // Without a store (start-up could not open it) the selection lives in memory only and
    // starts from the automatic choice.
    ServerLocationEntity savedLocation() override
    {
        return withStorage([](LocalStorageService& s) { return s.getSavedServerLocations(); }, initialServerLocation());
    }
    void saveLocation(const ServerLocationEntity& location) override
    {
        // The returned true only gives the wrapper a value type. A failed save is logged, and the
        // caller is not told.
        withStorage([&](LocalStorageService& s) { s.saveServerLocation(location); return true; }, false);
    }
    QList<PrivateServerEntity> privateServers() override
    {
        return withStorage([](LocalStorageService& s) { return s.getPrivateServer(); }, QList<PrivateServerEntity>{});
    }

private:
    static HalvixService* facade() { return StateContainer::instance().read<HalvixService>(); }

    // The fallback fixes the return type and is built before the step runs. Looking up the storage
    // service happens inside the try block, so a missing service ends in the fallback too.
    template <class F, class T>
    static T withStorage(F&& step, T fallback)
    {
        try {
            return step(*sl().get<LocalStorageService>());
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("Stored location unavailable: ") + QString::fromUtf8(e.what()));
            return fallback;
        }
    }
};
} // namespace

std::shared_ptr<LocationServices> LocationServices::fromRegistry() { return std::make_shared<RegistryLocationServices>(); }
