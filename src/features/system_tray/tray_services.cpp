#include "features/system_tray/tray_services.h"

#include "features/system_tray/system_tray_notifier.h"

namespace {
class RegistryTrayServices : public TrayServices {
public:
    void watch(SystemTrayNotifier&) override {}
    void selectSmartLocation() override {}
    void storeCatalogueChoice(const TrayLocation&) override {}
    void setRoutingMode(RoutingMode) override {}
    void openJoinServer() override {}
    QString flagPath(const QString&) override { return {}; }
};
} // namespace

std::unique_ptr<TrayServices> TrayServices::fromRegistry() { return std::make_unique<RegistryTrayServices>(); }
