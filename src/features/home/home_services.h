#pragma once

#include "core/common/result.h"
#include "core/models/app_event.h"
#include "core/models/entity/app_setting.h"
#include "halvix/protos/user.pb.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the home screen and its holders ask of the rest of the program: the bridge's account,
// locale, feature-flag and app-event calls, the stored account record, and the settings.
// The program's implementation reaches the registered services and the settings holder;
// tests put a recording fake in its place.
class HomeServices {
public:
    virtual ~HomeServices() = default;

    virtual QFuture<Result<UserResponse>> getUserData() = 0;
    virtual QFuture<Result<UserResponse>> fetchUserData() = 0;
    virtual QFuture<Result<void>> updateLocale(const QString& code) = 0;
    // The core's feature flags as its JSON text.
    virtual QFuture<Result<QString>> featureFlags() = 0;
    // Calls `onEvent` in `receiver`'s thread for every app event until the connection ends.
    virtual QMetaObject::Connection watchAppEvents(QObject* receiver,
                                                   std::function<void(const AppEvent&)> onEvent) = 0;

    virtual std::optional<UserResponse> storedUser() = 0;
    // Replaces the stored account record.
    virtual void saveUser(const UserResponse& user) = 0;

    // The stored settings (a first record's values when none is stored yet).
    virtual AppSetting settings() = 0;
    virtual void setUserLoggedIn(bool loggedIn) = 0;
    virtual void setEmail(const QString& email) = 0;
    // Marks the telemetry consent dialog as shown, so it is never offered again.
    virtual void setTelemetryDialogShown() = 0;
    virtual void updateAnonymousDataConsent(bool allowed) = 0;

    static std::shared_ptr<HomeServices> fromRegistry();
};
