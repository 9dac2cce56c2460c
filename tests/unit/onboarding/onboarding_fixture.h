/*
 * Wires an AppSettingNotifier to a local store and to a RoutingCore that parks each routing change
 * as an unanswered call. A test looks at the parked calls and settles one by its index with
 * accept() or refuse(). What was persisted is read back through stored(), independently of what
 * the holder reports.
 */
#pragma once

// The settings holder of the onboarding tests over a real store, with a core whose answers
// to routing-mode changes the test gives when it likes.

#include "core/services/local_storage/local_storage_service.h"
#include "features/setting/app_setting_notifier.h"
#include "support/test_support.h"
#include "unit/locations/location_fakes.h"

#include <QFuture>
#include <memory>
#include <vector>

struct RoutingCore {
    struct Call {
        bool smart;
        PendingCall<Result<void>> answer;
    };
    // Calls stay here after being answered, so the size is the total number of requests and an
    // index keeps its meaning.
    std::vector<Call> calls;

    void accept(size_t i) { calls.at(i).answer.answer(Result<void>()); }
    void refuse(size_t i)
    {
        const QString text = QStringLiteral("backend refused");
        calls.at(i).answer.answer(Result<void>(std::unexpected(Failure{text, text})));
    }
};

struct OnboardingFixture {
    // Declared first, so the environment exists before the storage is created and goes away after
    // it.
    TestEnvironment env;
    std::shared_ptr<LocalStorageService> storage = std::make_shared<LocalStorageService>();
    std::shared_ptr<RoutingCore> core = std::make_shared<RoutingCore>();

    OnboardingFixture() { storage->init().waitForFinished(); }

    // A settings holder over the store; `storedMode` is written first when given.
    std::unique_ptr<AppSettingNotifier> settings(std::optional<RoutingMode> storedMode = {})
    {
        AppSettingNotifier::Dependencies d;
        d.storage = storage;
        // Holds its own reference to the core. The call is recorded first and started in place,
        // because the test later answers that very element.
        d.setRoutingMode = [core = core](bool smart) {
            core->calls.push_back({smart, {}});
            return core->calls.back().answer.start();
        };
        auto refusing = [](bool) {
            return QtFuture::makeReadyFuture(Result<void>(std::unexpected(Failure{"unused", "unused"})));
        };
        d.setBlockAdsEnabled = [](bool) { return Result<void>(); };
        d.setSplitTunnelingEnabled = refusing;
        d.updateTelemetryEvents = refusing;
        d.deviceLocale = [] { return QStringLiteral("en_US"); };
        d.platformIsDark = [] { return false; };
        d.applyTitleBarBrightness = [](bool) {};
        if (storedMode) {
            AppSetting seed;
            seed.locale = QStringLiteral("en_US");
            seed.routingModeRaw = RoutingModeX::storedValue(*storedMode);
            storage->updateAppSetting(seed);
        }
        return std::make_unique<AppSettingNotifier>(d);
    }

    // An empty store reads as a default AppSetting, so tests can compare before anything was
    // written.
    AppSetting stored() { return storage->getAppSetting().value_or(AppSetting{}); }
};
