#include "features/vpn/tunnel_services.h"

#include "core/common/state_container.h"
#include "halvix/halvix_service.h"

namespace {
class RegistryTunnelServices : public TunnelServices {
public:
    QFuture<Result<QString>> startVPN() override { return QtFuture::makeReadyFuture(facade()->startVPN()); }
    QFuture<Result<QString>> stopVPN() override { return QtFuture::makeReadyFuture(facade()->stopVPN()); }
    QFuture<Result<QString>> connectToServer(const QString& typeName, const QString& tag) override
    {
        return facade()->connectToServer(typeName, tag);
    }
    SavedLocation savedLocation() override { return {QStringLiteral("auto"), QString()}; }
    void recordSuccessfulConnection() override {}
    void refreshAutoLocation() override {}
    void scheduleNotification(int, const QString&, const QString&, std::chrono::seconds) override {}

private:
    static HalvixService* facade() { return StateContainer::instance().read<HalvixService>(); }
};
} // namespace

std::unique_ptr<TunnelServices> TunnelServices::fromRegistry() { return std::make_unique<RegistryTunnelServices>(); }
