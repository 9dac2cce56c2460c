#pragma once

#include "core/services/db/relations.h"

#include <QString>
#include <cstdint>

// A device of the user's account.
struct DeviceEntity {
    int64_t id = 0;
    QString deviceId{};
    QString name{};
    int64_t created = 0;
};

// The stored user data of the signed-in user.
struct UserDataEntity {
    int64_t id = 0;
    int64_t userId = 0;
    QString code{};
    QString token{};
    QString phone{};
    QString email{};
    QString userStatus{};
    QString locale{};
    bool tovraEnabled = false;
    QString servers{}; // the server names joined with ","
    ToMany<DeviceEntity> devices{};
    QString deviceID{}; // this installation's device id
    bool unpassRegistered = false;
};

// The stored signed-in user.
struct UserResponseEntity {
    int64_t id = 0;
    int64_t legacyID = 0;
    QString legacyToken{};
    bool emailConfirmed = false;
    bool success = false;
    ToOne<UserDataEntity> legacyUserData{}; // stored as legacyUserDataId
    ToMany<DeviceEntity> devices{};
};
