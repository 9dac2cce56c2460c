/*
 * Runs the real AppSettingNotifier over a real LocalStorageService, with recorded fakes around
 * them. The SettingsFixture constructor fixes the order: it opens the store, writes a seed record,
 * builds the notifier over that record, then hands the notifier, store and directory to
 * FakeSettingServices and registers the services. Routing calls stay pending in RoutingCore until
 * a test answers them, while split tunnelling and telemetry succeed at once. The test and the
 * notifier's callbacks share one RoutingCore, so a test sees each routing call as soon as it is
 * made.
 */
#pragma once

// The settings pages over a real store and settings holder, with a core whose routing
// answers the test gives when it likes, and a recording stand-in for everything else the
// pages reach (account, sign-out, links, the end of the program).

#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "features/setting/app_setting_notifier.h"
#include "features/setting/setting_services.h"
#include "support/test_support.h"
#include "unit/locations/location_fakes.h"

#include <QDir>
#include <QFuture>
#include <QPointer>
#include <memory>
#include <stdexcept>
#include <vector>

class FakeSettingServices : public SettingServices {
public:
    AppSettingNotifier* holder = nullptr;
    std::shared_ptr<LocalStorageService> storage;
    QString directory;

    std::optional<UserResponse> user;
    bool privateServers = false;
    QString email;
    // The QPointer turns null when its receiver is destroyed, so accountChanged() skips pages that
    // are already gone.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> accountWatchers;

    // Sign-out and shutdown steps share this one list, so a test can check their order against
    // each other. Exits, links and locales are kept apart.
    QStringList calls;  // in the order they were made
    std::vector<PendingCall<Result<UserResponse>>> logouts;
    QStringList logoutEmails;
    QStringList locales;
    bool updateCheckFails = false;
    QStringList openedUrls;
    int exits = 0;

    AppSettingNotifier* settings() override { return holder; }
    std::optional<UserResponse> storedUser() override { return user; }
    bool hasPrivateServers() override { return privateServers; }
    QString accountEmail() override { return email; }
    QMetaObject::Connection watchAccount(QObject* receiver, std::function<void()> onChange) override
    {
        accountWatchers.emplace_back(receiver, std::move(onChange));
        // An empty connection: disconnecting it removes nothing, so a watcher lasts until its
        // receiver is destroyed.
        return {};
    }
    // The home holder's account changed.
    void accountChanged()
    {
        for (auto& [receiver, onChange] : accountWatchers)
            if (receiver)
                onChange();
    }
    QFuture<Result<UserResponse>> logout(const QString& address) override
    {
        logoutEmails << address;
        calls << QStringLiteral("logout");
        return logouts.emplace_back().start();
    }
    void keepSignedOutUserData(const UserResponse&) override { calls << QStringLiteral("keepSignedOutUserData"); }
    void clearLogoutData() override
    {
        calls << QStringLiteral("clearLogoutData");
        // Goes through the real notifier, so holder must be set first; SettingsFixture does that
        // once the notifier exists.
        holder->setUserLoggedIn(false);
    }
    QFuture<Result<void>> updateLocale(const QString& code) override
    {
        locales << code;
        return QtFuture::makeReadyFuture(Result<void>());
    }
    void checkForUpdates() override
    {
        if (updateCheckFails)
            throw std::runtime_error("update server unreachable");
    }
    void openUrl(const QString& url) override { openedUrls << url; }
    QString appDirectory() override
    {
        // Creates missing parent directories too, and succeeds when the directory is already
        // there.
        QDir().mkpath(directory);
        return directory;
    }
    void closeStore() override
    {
        calls << QStringLiteral("closeStore");
        // This is the same store the fixture and the notifier use, so it is closed for them as
        // well.
        storage->close();
    }
    void closeLogFile() override { calls << QStringLiteral("closeLogFile"); }
    void exitProgram() override { ++exits; }
};

struct RoutingCore {
    std::vector<PendingCall<Result<void>>> calls;
    std::vector<bool> modes;
    bool blockAdsAccepted = true;
    std::vector<bool> blockAdsCalls;

    // Calls are numbered from 0 in the order they were made. An index with no call throws
    // std::out_of_range instead of passing quietly.
    void answer(size_t i, bool accept)
    {
        const QString text = QStringLiteral("backend refused");
        calls.at(i).answer(accept ? Result<void>() : Result<void>(std::unexpected(Failure{text, text})));
    }
};

struct SettingsFixture {
    // Declared first, so the environment is set up before the store object is created and outlives
    // the fixture's own members.
    TestEnvironment env;
    std::shared_ptr<LocalStorageService> storage = std::make_shared<LocalStorageService>();
    std::shared_ptr<RoutingCore> core = std::make_shared<RoutingCore>();
    std::shared_ptr<FakeSettingServices> services = std::make_shared<FakeSettingServices>();
    std::shared_ptr<AppRouter> router = std::make_shared<AppRouter>();
    AppSettingNotifier* settings = nullptr;

    explicit SettingsFixture(const AppSetting& seed = seeded())
    {
        sl().registerSingleton<LocalStorageService>(storage);
        storage->init().waitForFinished();
        AppSetting first = seed;
        // Must come before the notifier is built, so that it starts from this record and not from
        // first-run defaults.
        storage->updateAppSetting(first);
        AppSettingNotifier::Dependencies d;
        d.storage = storage;
        // Captures the shared pointer and not the fixture, so the core lives as long as the
        // callback. Both lists grow together: modes[i] is the value that calls[i] asked for.
        d.setRoutingMode = [core = core](bool smart) {
            core->modes.push_back(smart);
            return core->calls.emplace_back().start();
        };
        d.setBlockAdsEnabled = [core = core](bool enabled) {
            core->blockAdsCalls.push_back(enabled);
            const QString text = QStringLiteral("backend refused");
            // Answered within the call, unlike routing, so a test must clear blockAdsAccepted
            // before it makes the change.
            return core->blockAdsAccepted ? Result<void>() : Result<void>(std::unexpected(Failure{text, text}));
        };
        auto accepting = [](bool) { return QtFuture::makeReadyFuture(Result<void>()); };
        d.setSplitTunnelingEnabled = accepting;
        d.updateTelemetryEvents = accepting;
        d.deviceLocale = [] { return QStringLiteral("en_US"); };
        d.platformIsDark = [] { return false; };
        d.applyTitleBarBrightness = [](bool) {};
        settings = new AppSettingNotifier(d);
        StateContainer::instance().overrideWith(settings);
        services->holder = settings;
        services->storage = storage;
        services->directory = env.appDirectory();
        sl().registerSingleton<SettingServices>(services);
        sl().registerSingleton<AppRouter>(router);
    }

    static AppSetting seeded()
    {
        AppSetting s;
        s.locale = QStringLiteral("en_US");
        s.themeMode = QStringLiteral("system");
        // The home screen beneath opens neither the introduction nor the consent dialog.
        s.onboardingCompleted = true;
        s.telemetryDialogDismissed = true;
        return s;
    }

    // A missing record reads as a default AppSetting, so this never fails on an empty store.
    AppSetting stored() { return storage->getAppSetting().value_or(AppSetting{}); }
};

inline UserResponse userRecord(qint64 id, bool unpassRegistered)
{
    UserResponse u;
    u.mutable_legacyuserdata()->set_userid(id);
    u.mutable_legacyuserdata()->set_email("someone@example.org");
    u.mutable_legacyuserdata()->set_unpassregistered(unpassRegistered);
    return u;
}
