/*
 * Turns records into tables and back, with a write and read pair per entity and a fixed slot per
 * property. A write first stores the strings in the builder and keeps the handles it gets, then
 * opens a table sized from the program's model and fills the slots by property id. The matching
 * read takes the same slots by the same numbers, so a number can only change in the model, the
 * write and the read together. Gaps in the numbering are ids the model does not declare. The
 * devices relations have no slot; they are reached through forEachToMany.
 */
#include "core/services/db/entity_bindings.h"

// Strings and byte vectors go first, ordered by property id; the table's
// fields follow in ascending slot order.

namespace {
// For AppData, whose last property id is 9, this gives 10 slots, 0 to 9. The lookup result is
// dereferenced at once, so entityId must be one that getObjectBoxModel declares.
int tableSize(uint32_t entityId) { return programModel().entity(entityId)->tableSize(); }
} // namespace

// Whether the table has an icon depends on iconBytes alone. iconInStore is not consulted, so a
// record with unset iconBytes gives a table without slot 4 even when that flag is true.
void EntityBinding<AppData>::write(TableBuilder& b, const AppData& r)
{
    const auto name = b.string(r.name);
    const auto bundleId = b.string(r.bundleId);
    // The 0 is a filler for a record without bytes. It does not reach addOffset, because the same
    // test guards slot 4 below.
    const auto icon = r.iconBytes ? b.bytes(*r.iconBytes) : 0;
    const auto iconPath = b.string(r.iconPath);
    const auto appPath = b.string(r.appPath);
    b.startTable(tableSize(entityId));
    b.addLong(1, r.id);
    b.addOffset(2, name);
    b.addOffset(3, bundleId);
    // Leaving the slot out, rather than filling it with an empty value, is what lets
    // readWithoutIcon tell by has() whether a row holds an icon.
    if (r.iconBytes)
        b.addOffset(4, icon);
    b.addOffset(5, iconPath);
    b.addOffset(6, appPath);
    b.addBool(7, r.isEnabled);
    b.addLong(8, r.lastUpdateTime);
    b.addBool(9, r.removed);
    b.finishTable();
}

// Goes through readWithoutIcon, so the eight fields besides the icon have their slots listed in
// one place.
AppData EntityBinding<AppData>::read(const TableReader& t)
{
    AppData r = readWithoutIcon(t);
    r.iconBytes = t.getBytes(iconProperty);
    // readWithoutIcon has just set this to true if the row has an icon. The flag marks an icon
    // left behind in the row, so it is turned off once the bytes are in the record; this must stay
    // after that call.
    r.iconInStore = false;
    return r;
}

AppData EntityBinding<AppData>::readWithoutIcon(const TableReader& t)
{
    AppData r;
    r.id = t.getLong(1);
    r.name = t.getString(2);
    r.bundleId = t.getString(3);
    // Only the presence of slot 4 is tested here and the bytes are not fetched, which keeps this
    // read cheaper than read() for rows with large icons.
    r.iconInStore = t.has(iconProperty);
    r.iconPath = t.getString(5);
    r.appPath = t.getString(6);
    r.isEnabled = t.getBool(7);
    r.lastUpdateTime = t.getLong(8);
    r.removed = t.getBool(9);
    return r;
}

// The last property id is 23, so the table has 24 slots for 15 fields. Slots 0, 2, 10 to 12, 16
// and 18 to 20 stay unfilled.
void EntityBinding<AppSetting>::write(TableBuilder& b, const AppSetting& r)
{
    const auto locale = b.string(r.locale);
    const auto oAuthToken = b.string(r.oAuthToken);
    const auto email = b.string(r.email);
    const auto routingModeRaw = b.string(r.routingModeRaw);
    const auto environment = b.string(r.environment);
    const auto themeMode = b.string(r.themeMode);
    b.startTable(tableSize(entityId));
    b.addLong(1, r.id);
    b.addBool(3, r.isSplitTunnelingOn);
    b.addOffset(4, locale);
    b.addOffset(5, oAuthToken);
    b.addBool(6, r.userLoggedIn);
    b.addBool(7, r.blockAds);
    b.addOffset(8, email);
    b.addBool(9, r.showSplashScreen);
    b.addBool(13, r.telemetryConsent);
    b.addBool(14, r.telemetryDialogDismissed);
    b.addBool(15, r.successfulConnection);
    b.addOffset(17, routingModeRaw);
    b.addBool(21, r.onboardingCompleted);
    b.addOffset(22, environment);
    b.addOffset(23, themeMode);
    b.finishTable();
}

AppSetting EntityBinding<AppSetting>::read(const TableReader& t)
{
    AppSetting r;
    r.id = t.getLong(1);
    r.isSplitTunnelingOn = t.getBool(3);
    r.locale = t.getString(4);
    r.oAuthToken = t.getString(5);
    r.userLoggedIn = t.getBool(6);
    r.blockAds = t.getBool(7);
    r.email = t.getString(8);
    r.showSplashScreen = t.getBool(9);
    r.telemetryConsent = t.getBool(13);
    r.telemetryDialogDismissed = t.getBool(14);
    r.successfulConnection = t.getBool(15);
    r.routingModeRaw = t.getString(17);
    r.onboardingCompleted = t.getBool(21);
    r.environment = t.getString(22);
    r.themeMode = t.getString(23);
    return r;
}

void EntityBinding<DeviceEntity>::write(TableBuilder& b, const DeviceEntity& r)
{
    const auto deviceId = b.string(r.deviceId);
    const auto name = b.string(r.name);
    b.startTable(tableSize(entityId));
    // The id is copied as it stands. write assigns none, so the record must already carry its row
    // id if the table is to hold it.
    b.addLong(1, r.id);
    b.addOffset(2, deviceId);
    b.addOffset(3, name);
    b.addLong(4, r.created);
    b.finishTable();
}

DeviceEntity EntityBinding<DeviceEntity>::read(const TableReader& t)
{
    DeviceEntity r;
    r.id = t.getLong(1);
    r.deviceId = t.getString(2);
    r.name = t.getString(3);
    r.created = t.getLong(4);
    return r;
}

void EntityBinding<PrivateServerEntity>::write(TableBuilder& b, const PrivateServerEntity& r)
{
    const auto serverName = b.string(r.serverName);
    const auto externalIp = b.string(r.externalIp);
    // The port is kept as text, matching its String type in the model, so read must fetch it with
    // getString and not as a number.
    const auto port = b.string(r.port);
    const auto accessToken = b.string(r.accessToken);
    const auto locationName = b.string(r.serverLocationName);
    const auto countryCode = b.string(r.serverCountryCode);
    const auto protocol = b.string(r.protocol);
    b.startTable(tableSize(entityId));
    b.addLong(1, r.id);
    b.addOffset(2, serverName);
    b.addOffset(3, externalIp);
    b.addOffset(4, port);
    b.addOffset(5, accessToken);
    b.addBool(7, r.isJoined);
    b.addBool(8, r.userSelected);
    b.addOffset(9, locationName);
    b.addOffset(10, countryCode);
    b.addOffset(11, protocol);
    b.finishTable();
}

PrivateServerEntity EntityBinding<PrivateServerEntity>::read(const TableReader& t)
{
    PrivateServerEntity r;
    r.id = t.getLong(1);
    r.serverName = t.getString(2);
    r.externalIp = t.getString(3);
    r.port = t.getString(4);
    r.accessToken = t.getString(5);
    r.isJoined = t.getBool(7);
    r.userSelected = t.getBool(8);
    r.serverLocationName = t.getString(9);
    r.serverCountryCode = t.getString(10);
    r.protocol = t.getString(11);
    return r;
}

// Slots 5, 9, 11 to 14, 17 to 20 and 23 stay unfilled. The devices relation is not part of the
// table, so a changed list is not saved by this call.
void EntityBinding<UserDataEntity>::write(TableBuilder& b, const UserDataEntity& r)
{
    const auto code = b.string(r.code);
    const auto token = b.string(r.token);
    const auto phone = b.string(r.phone);
    const auto email = b.string(r.email);
    const auto userStatus = b.string(r.userStatus);
    const auto locale = b.string(r.locale);
    const auto servers = b.string(r.servers);
    const auto deviceID = b.string(r.deviceID);
    b.startTable(tableSize(entityId));
    b.addLong(1, r.id);
    b.addLong(2, r.userId);
    b.addOffset(3, code);
    b.addOffset(4, token);
    b.addOffset(6, phone);
    b.addOffset(7, email);
    b.addOffset(8, userStatus);
    b.addOffset(10, locale);
    b.addBool(15, r.tovraEnabled);
    b.addOffset(16, servers);
    b.addOffset(21, deviceID);
    b.addBool(22, r.unpassRegistered);
    b.finishTable();
}

// Leaves devices as the new record made it; linking it to stored rows is up to the code that
// visits it through forEachToMany.
UserDataEntity EntityBinding<UserDataEntity>::read(const TableReader& t)
{
    UserDataEntity r;
    r.id = t.getLong(1);
    r.userId = t.getLong(2);
    r.code = t.getString(3);
    r.token = t.getString(4);
    r.phone = t.getString(6);
    r.email = t.getString(7);
    r.userStatus = t.getString(8);
    r.locale = t.getString(10);
    r.tovraEnabled = t.getBool(15);
    r.servers = t.getString(16);
    r.deviceID = t.getString(21);
    r.unpassRegistered = t.getBool(22);
    return r;
}

void EntityBinding<UserResponseEntity>::write(TableBuilder& b, const UserResponseEntity& r)
{
    const auto legacyToken = b.string(r.legacyToken);
    b.startTable(tableSize(entityId));
    b.addLong(1, r.id);
    b.addLong(2, r.legacyID);
    b.addOffset(3, legacyToken);
    b.addBool(4, r.emailConfirmed);
    b.addBool(5, r.success);
    // Stored as a plain long, 0 for no target. targetId() prefers the id of a target held in
    // memory, so a new target must get its id before this write; otherwise its unassigned id is
    // what lands in the slot.
    b.addLong(6, r.legacyUserData.targetId());
    b.finishTable();
}

UserResponseEntity EntityBinding<UserResponseEntity>::read(const TableReader& t)
{
    UserResponseEntity r;
    r.id = t.getLong(1);
    r.legacyID = t.getLong(2);
    r.legacyToken = t.getString(3);
    r.emailConfirmed = t.getBool(4);
    r.success = t.getBool(5);
    // Only the id is restored, and the target counts as unread. A loader has to be bound before
    // the first target() call: without one, that call settles on no target, and binding later does
    // not reopen the question.
    r.legacyUserData.setTargetId(t.getLong(6));
    return r;
}

void EntityBinding<Website>::write(TableBuilder& b, const Website& r)
{
    const auto domain = b.string(r.domain);
    b.startTable(tableSize(entityId));
    b.addLong(1, r.id);
    b.addOffset(2, domain);
    b.finishTable();
}

Website EntityBinding<Website>::read(const TableReader& t)
{
    Website r;
    r.id = t.getLong(1);
    r.domain = t.getString(2);
    return r;
}

// Property ids start again at 4 after the id, so slots 2 and 3 stay empty. The last id, 11, gives
// 12 slots.
void EntityBinding<ServerLocationEntity>::write(TableBuilder& b, const ServerLocationEntity& r)
{
    const auto serverName = b.string(r.serverName);
    const auto serverType = b.string(r.serverType);
    const auto countryCode = b.string(r.countryCode);
    const auto country = b.string(r.country);
    const auto city = b.string(r.city);
    const auto displayName = b.string(r.displayName);
    const auto autoLocationJson = b.string(r.autoLocationJson);
    const auto protocol = b.string(r.protocol);
    b.startTable(tableSize(entityId));
    b.addLong(1, r.id);
    b.addOffset(4, serverName);
    b.addOffset(5, serverType);
    b.addOffset(6, countryCode);
    b.addOffset(7, country);
    b.addOffset(8, city);
    b.addOffset(9, displayName);
    b.addOffset(10, autoLocationJson);
    b.addOffset(11, protocol);
    b.finishTable();
}

ServerLocationEntity EntityBinding<ServerLocationEntity>::read(const TableReader& t)
{
    ServerLocationEntity r;
    r.id = t.getLong(1);
    r.serverName = t.getString(4);
    r.serverType = t.getString(5);
    r.countryCode = t.getString(6);
    r.country = t.getString(7);
    r.city = t.getString(8);
    r.displayName = t.getString(9);
    r.autoLocationJson = t.getString(10);
    r.protocol = t.getString(11);
    return r;
}
