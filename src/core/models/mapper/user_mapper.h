#pragma once

#include "core/models/entity/user_entities.h"
#include "halvix/protos/user.pb.h"

#include <stdexcept>

// Between the account record the core sends (UserResponse) and the stored user records.

namespace UserMapper {
// The stored user, with its user data (always present) and devices as new records.
UserResponseEntity toEntity(const UserResponse& response);
}

namespace UserDataMapper {
UserDataEntity toEntity(const UserResponse_UserData& userData);
}

namespace DeviceMapper {
DeviceEntity toEntity(const UserResponse_Device& device);
}

// Raised when a stored user cannot be turned back into an account record.
class UserConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace LoginUserData {
// Throws UserConversionError when the user's user-data row is missing.
UserResponse toUserResponse(const UserResponseEntity& user);
}

namespace UserDataX {
UserResponse_UserData toUserData(const UserDataEntity& userData);
}

namespace DeviceExtension {
UserResponse_Device toDevice(const DeviceEntity& device);
}
