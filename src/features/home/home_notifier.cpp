/*
 * Holds the account record and passes new ones through a single path, updateUserData, which
 * publishes, stores and may sign in. The constructor shows the stored copy first and then asks the
 * core; later fetches reuse the same path. Each change of the value goes out through the changed
 * signal once the object is built.
 */
#include "features/home/home_notifier.h"

#include "core/services/logging/logger.h"

#include <algorithm>

HomeNotifier::HomeNotifier() : HomeNotifier(HomeServices::fromRegistry()) {}

HomeNotifier::HomeNotifier(std::shared_ptr<HomeServices> services) : m_services(std::move(services))
{
    // Set directly instead of through setValue, since nothing can be connected to changed during
    // construction.
    if (const auto stored = m_services->storedUser())
        m_value = Value::data(*stored);
    m_services->getUserData().then(this, [this](const Result<UserResponse>& result) {
        if (result) {
            updateUserData(*result);
            return;
        }
        appLogger().error(QStringLiteral("Error getting user data: ") + result.error().localizedErrorMessage);
        setValue(Value::failure(kGetUserFailed));
    });
}

void HomeNotifier::setValue(Value value)
{
    m_value = std::move(value);
    emit changed();
}

void HomeNotifier::updateUserData(const UserResponse& user, bool autoSignIn)
{
    setValue(Value::data(user));
    m_services->setEmail(QString::fromStdString(user.legacyuserdata().email()));
    // Saving has to come before signInKnownDevice, which reads the record back from the store
    // instead of taking it as an argument.
    m_services->saveUser(user);
    if (autoSignIn)
        signInKnownDevice();
}

void HomeNotifier::signInKnownDevice()
{
    const auto stored = m_services->storedUser();
    if (!stored) {
        appLogger().error(QStringLiteral("User data is not available to check devices."));
        return;
    }
    if (m_services->settings().userLoggedIn) {
        appLogger().info(QStringLiteral("User is already logged in. Skipping device check."));
        return;
    }
    const auto& data = stored->legacyuserdata();
    // With devices a and b, the device id b matches and signs the user in; the id c matches none
    // and leaves the settings unchanged, as does an empty list.
    const bool thisDevice = std::any_of(data.devices().begin(), data.devices().end(),
                                        [&](const UserResponse::Device& d) { return d.id() == data.deviceid(); });
    if (thisDevice) {
        m_services->setUserLoggedIn(true);
        m_services->setEmail(QString::fromStdString(data.email()));
    }
}

QFuture<void> HomeNotifier::fetchUserData()
{
    // The returned future completes after this handler, so a caller that waits sees the updated
    // record. An error keeps the present value.
    return m_services->fetchUserData().then(this, [this](const Result<UserResponse>& result) {
        if (result)
            updateUserData(*result);
        else
            appLogger().error(QStringLiteral("Error fetching user data: ") + result.error().localizedErrorMessage);
    });
}

void HomeNotifier::fetchUserDataIfNeeded()
{
    appLogger().info(QStringLiteral("Checking if user data fetch is needed..."));
    if (m_services->storedUser())
        return;
    appLogger().info(QStringLiteral("No cached user data found. Fetching from server..."));
    // The future is not needed here, as the handler inside fetchUserData stores the record or logs
    // the error.
    fetchUserData();
}

void HomeNotifier::clearLogoutData() { m_services->setUserLoggedIn(false); }

QFuture<Result<void>> HomeNotifier::updateLocale(const QString& code) { return m_services->updateLocale(code); }
