#include "features/setting/sign_out.h"

#include "core/services/logging/logger.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"

#include <QCoreApplication>

namespace SignOut {

QFuture<Result<void>> run(std::shared_ptr<SettingServices> services)
{
    const QString email = services->settings()->email();
    return services->logout(email).then(QCoreApplication::instance(),
                                        [services](const Result<UserResponse>& result) -> Result<void> {
        if (!result) {
            appLogger().error(QStringLiteral("Logout error: ") + result.error().localizedErrorMessage);
            return std::unexpected(result.error());
        }
        // Keeping the record while the user still counts as signed in skips the automatic
        // sign-in of a record that lists this device; only then is the user signed out.
        services->updateUserData(*result);
        services->clearLogoutData();
        return {};
    });
}

} // namespace SignOut
