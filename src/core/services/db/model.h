#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The database model: every entity, property, index and relation with its fixed id and uid.
// Ids and uids are persistent: the store records them and checks them at every open.

enum class PropertyType : uint32_t { Bool = 1, Long = 6, String = 9, Relation = 11, ByteVector = 23 };

namespace PropertyFlags {
inline constexpr uint32_t id = 1;
inline constexpr uint32_t indexed = 8;
inline constexpr uint32_t indexPartialSkipZero = 512;
} // namespace PropertyFlags

struct IdUid {
    uint32_t id = 0;
    uint64_t uid = 0;
    bool operator==(const IdUid&) const = default;
};

struct PropertyDef {
    std::string name;
    PropertyType type = PropertyType::Long;
    IdUid id;
    uint32_t flags = 0;
    std::string targetEntity; // to-one relations only
    IdUid index;              // to-one relations only
};

struct RelationDef {
    IdUid id;
    std::string name;
    IdUid target;
};

struct EntityDef {
    std::string name;
    IdUid id;
    uint32_t flags = 0;
    std::vector<PropertyDef> properties; // ascending property id
    std::vector<RelationDef> relations;
    IdUid lastProperty;

    const PropertyDef* property(uint32_t propertyId) const;
    // Slots in a table: the last property id plus one.
    int tableSize() const { return static_cast<int>(lastProperty.id) + 1; }
};

struct Model {
    std::vector<EntityDef> entities; // in declaration order
    IdUid lastEntity;
    IdUid lastIndex;
    IdUid lastRelation;

    const EntityDef* entity(uint32_t entityId) const;
};

// The program's model, built afresh for each open.
Model getObjectBoxModel();

// The model kept for readers and writers (the same values as getObjectBoxModel()).
const Model& programModel();

// Entity ids of the model.
namespace EntityIds {
inline constexpr uint32_t appData = 1;
inline constexpr uint32_t appSetting = 2;
inline constexpr uint32_t device = 3;
inline constexpr uint32_t privateServer = 6;
inline constexpr uint32_t userData = 11;
inline constexpr uint32_t userResponse = 12;
inline constexpr uint32_t website = 13;
inline constexpr uint32_t serverLocation = 15;
} // namespace EntityIds

namespace RelationIds {
inline constexpr uint32_t userDataDevices = 2;
inline constexpr uint32_t userResponseDevices = 3;
} // namespace RelationIds
