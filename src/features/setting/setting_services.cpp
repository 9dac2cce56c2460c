/*
 * Gives the settings pages one object through which they reach the service locator and the state
 * container. The implementation keeps no state: each call looks its target up anew, so a service
 * registered later is found by the next call. The storage service and the updater may be absent;
 * reads then give empty answers and actions do nothing. Account data has two sources: storedUser()
 * reads the store, while accountEmail() and watchAccount() follow the home holder.
 */
#include "features/setting/setting_services.h"

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "core/updater/updater.h"
#include "core/utils/app_storage_utils.h"
#include "core/utils/url_utils.h"
#include "features/home/home_notifier.h"
#include "features/setting/app_setting_notifier.h"
#include "halvix/halvix_service.h"

#include <QCoreApplication>

namespace {
class RegistrySettingServices : public SettingServices {
public:
    AppSettingNotifier* settings() override { return StateContainer::instance().read<AppSettingNotifier>(); }

    std::optional<UserResponse> storedUser() override
    {
        // A missing storage service reads as no stored account, which SettingMenuModel::refresh()
        // turns into cleared flags.
        return storage() ? storage()->getUser() : std::nullopt;
    }
    bool hasPrivateServers() override { return storage() && !storage()->getPrivateServer().isEmpty(); }

    QString accountEmail() override
    {
        // The holder may have no value yet, so hasValue() has to come before value(); the empty
        // string stands for that case.
        const auto& value = home()->value();
        return value.hasValue() ? QString::fromStdString(value.value().legacyuserdata().email()) : QString();
    }
    QMetaObject::Connection watchAccount(QObject* receiver, std::function<void()> onChange) override
    {
        // With the receiver as context, Qt drops the connection when that object is destroyed. The
        // returned handle lets a caller end it sooner.
        return QObject::connect(home(), &HomeNotifier::changed, receiver, std::move(onChange));
    }

    QFuture<Result<UserResponse>> logout(const QString& email) override { return facade()->logout(email); }
    void keepSignedOutUserData(const UserResponse& user) override { home()->updateUserData(user, false); }
    void clearLogoutData() override { home()->clearLogoutData(); }
    QFuture<Result<void>> updateLocale(const QString& code) override { return home()->updateLocale(code); }

    void checkForUpdates() override
    {
        // Without an updater this returns normally, so callers go on as after a completed check.
        // An exception from the updater passes through to them.
        if (sl().isRegistered<Updater>())
            sl().get<Updater>()->checkForUpdates();
    }
    void openUrl(const QString& url) override { UrlUtils::openUrl(url); }

    QString appDirectory() override { return AppStorageUtils::getAppDirectory(); }
    void closeStore() override
    {
        // Without a storage service there is nothing to close, so callers need not check first.
        if (storage())
            storage()->close();
    }
    void closeLogFile() override
    {
        // Everything queued reaches the file; then only the console is written to, which
        // releases the file printer and with it the open file.
        flushLogs();
        setRootLogPrinter(std::make_shared<ConsoleLogPrinter>());
    }
    // A quit request reaches the exit handler, which stops the tunnel before the program ends.
    void exitProgram() override { QCoreApplication::quit(); }

private:
    static std::shared_ptr<LocalStorageService> storage()
    {
        return sl().isRegistered<LocalStorageService>() ? sl().get<LocalStorageService>() : nullptr;
    }
    static HalvixService* facade() { return StateContainer::instance().read<HalvixService>(); }
    static HomeNotifier* home() { return StateContainer::instance().read<HomeNotifier>(); }
};
} // namespace

std::shared_ptr<SettingServices> SettingServices::fromRegistry()
{
    // A registered instance (a test's fake) stands in for the program's services.
    if (sl().isRegistered<SettingServices>())
        return sl().get<SettingServices>();
    // Each call makes a new instance; since the class has no data members, separate instances
    // behave alike and reach the same services.
    return std::make_shared<RegistrySettingServices>();
}
