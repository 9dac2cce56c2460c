#include "features/vpn/location_services.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/services/local_storage/local_storage_service.h"
#include "halvix/halvix_service.h"

namespace {
class RegistryLocationServices : public LocationServices {
public:
    QFuture<Result<Server>> getAutoServerLocation() override { return facade()->getAutoServerLocation(); }
    QFuture<Result<AvailableServers>> getAvailableServers() override { return facade()->getHalvixAvailableServers(); }
    ServerLocationEntity savedLocation() override { return storage()->getSavedServerLocations(); }
    void saveLocation(const ServerLocationEntity& location) override { storage()->saveServerLocation(location); }
    QList<PrivateServerEntity> privateServers() override { return storage()->getPrivateServer(); }

private:
    static HalvixService* facade() { return StateContainer::instance().read<HalvixService>(); }
    static std::shared_ptr<LocalStorageService> storage() { return sl().get<LocalStorageService>(); }
};
} // namespace

std::shared_ptr<LocationServices> LocationServices::fromRegistry() { return std::make_shared<RegistryLocationServices>(); }
