/*
 * Replaces the services behind the home holders with ones a test controls. Requests for the user
 * record and the feature flags stay pending until the test answers them by index, while the
 * setters finish at once and leave a line in `calls`. The stored record and the settings are plain
 * members, set up before a holder is made and read afterwards.
 */
#pragma once

// A recording fake of what the home screen's holders reach outside themselves.

#include "features/home/home_services.h"
#include "unit/locations/location_fakes.h"

class FakeHomeServices : public HomeServices {
public:
    // Each request adds an entry and returns its future, so userCalls.at(0) is the first request
    // and the size is the number of requests.
    QFuture<Result<UserResponse>> getUserData() override { return userCalls.emplace_back().start(); }
    QFuture<Result<UserResponse>> fetchUserData() override { return fetchCalls.emplace_back().start(); }
    QFuture<Result<void>> updateLocale(const QString& code) override
    {
        calls << QStringLiteral("updateLocale ") + code;
        return QtFuture::makeReadyFuture(Result<void>());
    }
    QFuture<Result<QString>> featureFlags() override { return flagCalls.emplace_back().start(); }
    // Keeps the latest handler, which a test then calls itself to deliver an event. The returned
    // connection is a default one, tied to no signal.
    QMetaObject::Connection watchAppEvents(QObject*, std::function<void(const AppEvent&)> onEvent) override
    {
        appEvents = std::move(onEvent);
        return {};
    }

    std::optional<UserResponse> storedUser() override { return stored; }
    // Leaves no line in `calls`; a test looks at `stored` instead.
    void saveUser(const UserResponse& user) override { stored = user; }

    AppSetting settings() override { return setting; }
    void setUserLoggedIn(bool loggedIn) override
    {
        setting.userLoggedIn = loggedIn;
        // arg() formats the bool as a number, so true is recorded as "setUserLoggedIn 1".
        calls << QStringLiteral("setUserLoggedIn %1").arg(loggedIn);
    }
    void setEmail(const QString& email) override
    {
        setting.email = email;
        calls << QStringLiteral("setEmail ") + email;
    }
    void setTelemetryDialogShown() override
    {
        setting.telemetryDialogDismissed = true;
        calls << QStringLiteral("setTelemetryDialogShown");
    }
    void updateAnonymousDataConsent(bool allowed) override
    {
        // Only recorded: `setting` keeps its old consent.
        calls << QStringLiteral("updateAnonymousDataConsent %1").arg(allowed);
    }

    std::vector<PendingCall<Result<UserResponse>>> userCalls;
    std::vector<PendingCall<Result<UserResponse>>> fetchCalls;
    std::vector<PendingCall<Result<QString>>> flagCalls;
    std::function<void(const AppEvent&)> appEvents;
    std::optional<UserResponse> stored;
    AppSetting setting;
    QStringList calls;
};

// An account record of `email` whose device list holds the given device ids and whose
// own device id is `thisDevice`.
inline UserResponse makeUser(const std::string& email, const std::vector<std::string>& devices,
                             const std::string& thisDevice)
{
    UserResponse user;
    auto* data = user.mutable_legacyuserdata();
    data->set_email(email);
    data->set_deviceid(thisDevice);
    for (const std::string& id : devices)
        data->add_devices()->set_id(id);
    return user;
}
