/*
 * Connects the home screen's service interface to the running program by forwarding each call.
 * Account, locale, flag and event calls go to HalvixService and settings calls to
 * AppSettingNotifier, both found through the state container, while the stored account is reached
 * through the service locator. The implementation keeps no state and is handed out only by
 * fromRegistry().
 */
#include "features/home/home_services.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/models/mapper/user_mapper.h"
#include "core/services/local_storage/local_storage_service.h"
#include "features/setting/app_setting_notifier.h"
#include "halvix/halvix_service.h"

namespace {
class RegistryHomeServices : public HomeServices {
public:
    QFuture<Result<UserResponse>> getUserData() override { return facade()->getUserData(); }
    QFuture<Result<UserResponse>> fetchUserData() override { return facade()->fetchUserData(); }
    QFuture<Result<void>> updateLocale(const QString& code) override { return facade()->updateLocal(code); }
    QFuture<Result<QString>> featureFlags() override { return facade()->featureFlag(); }
    QMetaObject::Connection watchAppEvents(QObject* receiver, std::function<void(const AppEvent&)> onEvent) override
    {
        return facade()->watchAppEvents(receiver, std::move(onEvent));
    }

    std::optional<UserResponse> storedUser() override
    {
        // Unregistered storage reads as no stored account, so accountTapped() in the home model
        // then does nothing.
        return sl().isRegistered<LocalStorageService>() ? sl().get<LocalStorageService>()->getUser() : std::nullopt;
    }
    void saveUser(const UserResponse& user) override
    {
        // Without registered storage the record is dropped silently; the caller gets no sign of
        // it.
        if (sl().isRegistered<LocalStorageService>())
            sl().get<LocalStorageService>()->saveUser(UserMapper::toEntity(user));
    }

    // Returned by value: the home model changes a flag in its own copy without touching the
    // holder.
    AppSetting settings() override { return settingsHolder()->state(); }
    void setUserLoggedIn(bool loggedIn) override { settingsHolder()->setUserLoggedIn(loggedIn); }
    void setEmail(const QString& email) override { settingsHolder()->setEmail(email); }
    void setTelemetryDialogShown() override { settingsHolder()->setShowTelemetryDialog(); }
    void updateAnonymousDataConsent(bool allowed) override { settingsHolder()->updateAnonymousDataConsent(allowed); }

private:
    // Looked up on every call and not kept, so creating the services object does not itself read a
    // holder.
    static HalvixService* facade() { return StateContainer::instance().read<HalvixService>(); }
    static AppSettingNotifier* settingsHolder() { return StateContainer::instance().read<AppSettingNotifier>(); }
};
} // namespace

std::shared_ptr<HomeServices> HomeServices::fromRegistry() { return std::make_shared<RegistryHomeServices>(); }
