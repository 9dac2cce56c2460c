#pragma once

#include "core/models/entity/app_data.h"
#include "core/models/entity/app_setting.h"
#include "core/models/entity/private_server_entity.h"
#include "core/models/entity/server_location_entity.h"
#include "core/models/entity/user_entities.h"
#include "core/models/entity/website.h"
#include "core/services/db/model.h"
#include "core/services/db/table_codec.h"

// How each entity's records are written to and read from tables, and which relation holders
// they carry. `write` writes the record (its id included) as the builder's root table; `read`
// builds a new record from a verified table, with no default or conversion applied.
template <class T>
struct EntityBinding;

struct WithoutRelations {
    template <class T, class F>
    static void forEachToOne(T&, F&&) {}
    template <class T, class F>
    static void forEachToMany(T&, F&&) {}
};

#define HALVIX_ENTITY_BINDING(Type, entityIdValue)                                                             \
    static constexpr uint32_t entityId = entityIdValue;                                                        \
    static void write(TableBuilder& builder, const Type& record);                                              \
    static Type read(const TableReader& table);

template <>
struct EntityBinding<AppData> : WithoutRelations {
    HALVIX_ENTITY_BINDING(AppData, EntityIds::appData)
    // The record without its icon bytes; iconInStore tells whether the row holds an icon.
    static AppData readWithoutIcon(const TableReader& table);
    static constexpr uint32_t iconProperty = 4;
};
template <>
struct EntityBinding<AppSetting> : WithoutRelations {
    HALVIX_ENTITY_BINDING(AppSetting, EntityIds::appSetting)
};
template <>
struct EntityBinding<DeviceEntity> : WithoutRelations {
    HALVIX_ENTITY_BINDING(DeviceEntity, EntityIds::device)
};
template <>
struct EntityBinding<PrivateServerEntity> : WithoutRelations {
    HALVIX_ENTITY_BINDING(PrivateServerEntity, EntityIds::privateServer)
};
template <>
struct EntityBinding<Website> : WithoutRelations {
    HALVIX_ENTITY_BINDING(Website, EntityIds::website)
};
template <>
struct EntityBinding<ServerLocationEntity> : WithoutRelations {
    HALVIX_ENTITY_BINDING(ServerLocationEntity, EntityIds::serverLocation)
};
template <>
struct EntityBinding<UserDataEntity> {
    HALVIX_ENTITY_BINDING(UserDataEntity, EntityIds::userData)
    template <class F>
    static void forEachToOne(UserDataEntity&, F&&) {}
    template <class F>
    static void forEachToMany(UserDataEntity& r, F&& f) { f(RelationIds::userDataDevices, r.devices); }
};
template <>
struct EntityBinding<UserResponseEntity> {
    HALVIX_ENTITY_BINDING(UserResponseEntity, EntityIds::userResponse)
    template <class F>
    static void forEachToOne(UserResponseEntity& r, F&& f) { f(r.legacyUserData); }
    template <class F>
    static void forEachToMany(UserResponseEntity& r, F&& f) { f(RelationIds::userResponseDevices, r.devices); }
};

#undef HALVIX_ENTITY_BINDING
