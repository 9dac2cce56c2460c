/*
 * Signs out in two steps: the request starts under the busy overlay, and a continuation in the
 * application object's thread applies the answer. The continuation holds both shared pointers, so
 * the services and the router outlive the page that asked.
 */
#include "features/setting/sign_out.h"

#include "core/extensions/snack_bar_service.h"
#include "core/router/app_router.h"
#include "core/services/logging/logger.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"

#include <QCoreApplication>

namespace SignOut {

QFuture<bool> run(std::shared_ptr<SettingServices> services, std::shared_ptr<AppRouter> router)
{
    DialogExtensions::showLoadingDialog();
    const QString email = services->settings()->email();
    // The application object, not a page, finishes the sign-out: the page may be gone by then.
    return services->logout(email).then(QCoreApplication::instance(),
                                        [services, router](const Result<UserResponse>& result) {
        // Comes before the result is looked at, so that success and refusal both remove the
        // overlay.
        DialogExtensions::hideLoadingDialog();
        if (!result) {
            appLogger().error(QStringLiteral("Logout error: ") + result.error().localizedErrorMessage);
            SnackBarExtensions::showSnackBarError(result.error().localizedErrorMessage);
            return false;
        }
        // Testing pop() as well as canPop() ends the loop when a pop is refused, which would
        // otherwise repeat forever.
        if (router)
            while (router->canPop() && router->pop()) {}
        // Clearing comes first so that it cannot touch the record kept on the next line.
        services->clearLogoutData();
        services->keepSignedOutUserData(*result);
        return true;
    });
}

} // namespace SignOut
