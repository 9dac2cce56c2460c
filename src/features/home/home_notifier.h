#pragma once

#include "core/common/async_value.h"
#include "core/common/result.h"
#include "core/common/state_container.h"
#include "features/home/home_services.h"
#include "halvix/protos/user.pb.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <memory>

// The user's account record: the stored copy at once, then the core's answer, which is
// stored. Storing a record whose device list holds this device signs the user in.
class HomeNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(HomeNotifier)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)

public:
    using Value = AsyncValue<UserResponse>;
    static inline const QString kGetUserFailed = QStringLiteral("Failed to get user data");

    explicit HomeNotifier(std::shared_ptr<HomeServices> services);

    const Value& value() const { return m_value; }
    bool isLoading() const { return m_value.isLoading(); }
    bool hasUser() const { return m_value.hasValue(); }

    // Keeps, stores and uses a new account record. `autoSignIn` false skips the
    // automatic sign-in of this device (after a sign-out or a deletion, which must not sign
    // the user back in).
    void updateUserData(const UserResponse& user, bool autoSignIn = true);
    // Asks the core for the record again and stores it; failures are only logged.
    QFuture<void> fetchUserData();
    // Fetches the record only when none is stored.
    void fetchUserDataIfNeeded();
    // Marks the user as signed out.
    void clearLogoutData();
    // Passes a new language code to the core.
    QFuture<Result<void>> updateLocale(const QString& code);

signals:
    void changed();

private:
    // Made by the state container on first use.
    HomeNotifier();

    void setValue(Value value);
    void signInKnownDevice();

    std::shared_ptr<HomeServices> m_services;
    Value m_value = Value::loading();
};
