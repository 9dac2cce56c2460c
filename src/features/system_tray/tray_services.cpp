#include "features/system_tray/tray_services.h"

#include "core/router/app_router.h"
#include "core/router/page_route.h"
#include "core/widgets/app_image_paths.h"
#include "features/system_tray/system_tray_notifier.h"

namespace {
class RegistryTrayServices : public TrayServices {
public:
    void watch(SystemTrayNotifier&) override {}
    void selectSmartLocation() override {}
    void storeCatalogueChoice(const TrayLocation&) override {}
    void setRoutingMode(RoutingMode) override {}
    void openJoinServer() override { safePush(routes::JoinPrivateServer()); }
    QString flagPath(const QString& countryCode) override
    {
        return AppImagePaths::safeFlagPath(countryCode).value_or(QString());
    }
};
} // namespace

std::unique_ptr<TrayServices> TrayServices::fromRegistry() { return std::make_unique<RegistryTrayServices>(); }
