/*
 * Converts the account message into the stored records and back, field by field. On the way in,
 * UserMapper::toEntity fills the user and hands the nested user data and devices to UserDataMapper
 * and DeviceMapper; on the way out, LoginUserData::toUserResponse does the same through UserDataX
 * and DeviceExtension. A field has to be copied in both directions, or its value is lost when a
 * stored user is turned back into a message. Text is UTF-8 in the message and QString in the
 * records.
 */
#include "core/models/mapper/user_mapper.h"

#include <QStringList>

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
std::string utf8(const QString& s) { return s.toStdString(); }
} // namespace

UserResponseEntity UserMapper::toEntity(const UserResponse& response)
{
    UserResponseEntity e;
    e.legacyID = response.legacyid();
    e.legacyToken = text(response.legacytoken());
    e.emailConfirmed = response.emailconfirmed();
    e.success = response.success();
    // A missing message reads as one with every field at its default.
    e.legacyUserData.setTarget(UserDataMapper::toEntity(response.legacyuserdata()));
    // These are the user's own devices; the user data has a separate device list, filled by
    // UserDataMapper with records of its own.
    for (const UserResponse_Device& d : response.devices())
        e.devices.add(DeviceMapper::toEntity(d));
    return e;
}

UserDataEntity UserDataMapper::toEntity(const UserResponse_UserData& u)
{
    UserDataEntity e;
    e.userId = u.userid();
    e.code = text(u.code());
    e.token = text(u.token());
    e.phone = text(u.phone());
    e.email = text(u.email());
    e.userStatus = text(u.userstatus());
    e.locale = text(u.locale());
    e.tovraEnabled = u.tovraenabled();
    // The record keeps the list as one text: "a" and "b" become "a,b". UserDataX::toUserData
    // splits at the same comma, so the separator must change in both places or in neither.
    QStringList servers;
    for (const std::string& s : u.servers())
        servers << text(s);
    e.servers = servers.join(QLatin1Char(','));
    for (const UserResponse_Device& d : u.devices())
        e.devices.add(DeviceMapper::toEntity(d));
    e.deviceID = text(u.deviceid());
    e.unpassRegistered = u.unpassregistered();
    return e;
}

DeviceEntity DeviceMapper::toEntity(const UserResponse_Device& d)
{
    DeviceEntity e;
    e.deviceId = text(d.id());
    e.name = text(d.name());
    e.created = d.created();
    return e;
}

UserResponse LoginUserData::toUserResponse(const UserResponseEntity& user)
{
    const std::optional<UserDataEntity> userData = user.legacyUserData.target();
    // Checked before the message is built, because the user data is dereferenced below.
    if (!userData)
        throw UserConversionError("the stored user has no user data");
    UserResponse r;
    r.set_legacyid(user.legacyID);
    r.set_legacytoken(utf8(user.legacyToken));
    r.set_emailconfirmed(user.emailConfirmed);
    r.set_success(user.success);
    *r.mutable_legacyuserdata() = UserDataX::toUserData(*userData);
    // add_devices() appends an empty device and returns a pointer to it, which the assignment
    // fills; the order of the records is kept.
    for (const DeviceEntity& d : user.devices.items())
        *r.add_devices() = DeviceExtension::toDevice(d);
    return r;
}

UserResponse_UserData UserDataX::toUserData(const UserDataEntity& e)
{
    UserResponse_UserData u;
    u.set_userid(e.userId);
    u.set_code(utf8(e.code));
    u.set_token(utf8(e.token));
    u.set_phone(utf8(e.phone));
    u.set_email(utf8(e.email));
    u.set_userstatus(utf8(e.userStatus));
    u.set_locale(utf8(e.locale));
    u.set_tovraenabled(e.tovraEnabled);
    // An empty text is an empty list (an empty list is stored as ""), not one empty name.
    if (!e.servers.isEmpty())
        for (const QString& s : e.servers.split(QLatin1Char(',')))
            u.add_servers(utf8(s));
    for (const DeviceEntity& d : e.devices.items())
        *u.add_devices() = DeviceExtension::toDevice(d);
    u.set_deviceid(utf8(e.deviceID));
    u.set_unpassregistered(e.unpassRegistered);
    return u;
}

UserResponse_Device DeviceExtension::toDevice(const DeviceEntity& e)
{
    UserResponse_Device d;
    d.set_id(utf8(e.deviceId));
    d.set_name(utf8(e.name));
    d.set_created(e.created);
    return d;
}
