/*
 * Saves the model as a JSON record, reads such a record back and decides whether a stored model
 * and the program's model can share a database. encodeSchema and decodeSchema are mirror images: a
 * key added to one must be added to the other. schemaConflict works on two decoded models and
 * returns the first mismatch as text, or nothing when the incoming model is acceptable. Failures
 * to read a record are exceptions, while a conflict is an ordinary return value.
 */
#include "core/services/db/schema.h"

#include "core/common/bounded_json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

using nlohmann::json;

namespace {
// Reads the two-element array that encodeSchema writes, id first. at() throws on a missing
// element, and decodeSchema turns that into its own error.
IdUid idUidOf(const json& j) { return {j.at(0).get<uint32_t>(), j.at(1).get<uint64_t>()}; }

std::string str(const IdUid& v) { return std::to_string(v.id) + ":" + std::to_string(v.uid); }

// Last ids may only grow. With 16 stored, an incoming 15 is a conflict, 17 passes whatever its
// uid, and 16 passes only with the same uid.
std::optional<std::string> lastIdConflict(const char* what, const IdUid& stored, const IdUid& incoming)
{
    if (incoming.id < stored.id)
        return std::string("DB's last ") + what + " ID " + std::to_string(stored.id) + " is higher than "
               + std::to_string(incoming.id) + " of the incoming model";
    if (incoming.id == stored.id && incoming.uid != stored.uid)
        return std::string("last ") + what + " ID " + str(incoming) + " does not match the DB's " + str(stored);
    return std::nullopt;
}
} // namespace

// Written by hand (the names are the model's own identifiers, never outside text): the record
// is produced at every open, and building a JSON tree for it cost more than the open itself.
std::string encodeSchema(const Model& model)
{
    std::string out;
    // Space reserved up front to save reallocations; it is not a limit, and a longer record still
    // grows the string.
    out.reserve(8192);
    auto pair = [&out](const IdUid& v) {
        out += '[';
        out += std::to_string(v.id);
        out += ',';
        out += std::to_string(v.uid);
        out += ']';
    };
    // Adds quotes but escapes nothing, so a name containing a quote, backslash or control
    // character would break the record.
    auto name = [&out](const std::string& n) {
        out += '"';
        out += n;
        out += '"';
    };
    out += R"({"version":1,"entities":[)";
    for (std::size_t ei = 0; ei < model.entities.size(); ++ei) {
        const EntityDef& e = model.entities[ei];
        // The comma goes before each item except the first, so no trailing comma needs removing
        // and an empty list comes out as a valid empty array.
        out += ei ? ",{" : "{";
        out += R"("name":)";
        name(e.name);
        out += R"(,"id":)";
        pair(e.id);
        out += R"(,"flags":)" + std::to_string(e.flags) + R"(,"lastProperty":)";
        pair(e.lastProperty);
        out += R"(,"properties":[)";
        for (std::size_t pi = 0; pi < e.properties.size(); ++pi) {
            const PropertyDef& p = e.properties[pi];
            out += pi ? ",{" : "{";
            out += R"("name":)";
            name(p.name);
            out += R"(,"id":)";
            pair(p.id);
            out += R"(,"type":)" + std::to_string(static_cast<uint32_t>(p.type));
            out += R"(,"flags":)" + std::to_string(p.flags) + R"(,"target":)";
            // Written for plain properties too, as an empty name here and 0, 0 for the index,
            // because decodeSchema requires both keys on each property.
            name(p.targetEntity);
            out += R"(,"index":)";
            pair(p.index);
            out += '}';
        }
        out += R"(],"relations":[)";
        for (std::size_t ri = 0; ri < e.relations.size(); ++ri) {
            const RelationDef& r = e.relations[ri];
            out += ri ? ",{" : "{";
            out += R"("name":)";
            name(r.name);
            out += R"(,"id":)";
            pair(r.id);
            out += R"(,"target":)";
            pair(r.target);
            out += '}';
        }
        out += "]}";
    }
    out += R"(],"lastEntity":)";
    pair(model.lastEntity);
    out += R"(,"lastIndex":)";
    pair(model.lastIndex);
    out += R"(,"lastRelation":)";
    pair(model.lastRelation);
    out += '}';
    return out;
}

Model decodeSchema(const std::string& record)
{
    try {
        // Runs before json::parse, so a rejected record is not parsed at all. This exception is
        // not a json::exception and so passes the handler below with its text unchanged.
        if (const auto rejected = BoundedJson::rejection(QByteArrayView(record.data(), qsizetype(record.size()))))
            throw std::runtime_error(rejected->toStdString());
        const json j = json::parse(record);
        if (j.at("version").get<int>() != 1)
            throw std::runtime_error("unknown schema record version");
        Model m;
        for (const json& je : j.at("entities")) {
            EntityDef e;
            e.name = je.at("name").get<std::string>();
            e.id = idUidOf(je.at("id"));
            e.flags = je.at("flags").get<uint32_t>();
            e.lastProperty = idUidOf(je.at("lastProperty"));
            for (const json& jp : je.at("properties")) {
                PropertyDef p;
                p.name = jp.at("name").get<std::string>();
                p.id = idUidOf(jp.at("id"));
                // A number outside PropertyType is kept as it is and does not fail here;
                // schemaConflict then reports a changed type if the program declares that
                // property.
                p.type = static_cast<PropertyType>(jp.at("type").get<uint32_t>());
                p.flags = jp.at("flags").get<uint32_t>();
                p.targetEntity = jp.at("target").get<std::string>();
                p.index = idUidOf(jp.at("index"));
                e.properties.push_back(std::move(p));
            }
            for (const json& jr : je.at("relations"))
                e.relations.push_back({idUidOf(jr.at("id")), jr.at("name").get<std::string>(), idUidOf(jr.at("target"))});
            m.entities.push_back(std::move(e));
        }
        m.lastEntity = idUidOf(j.at("lastEntity"));
        m.lastIndex = idUidOf(j.at("lastIndex"));
        m.lastRelation = idUidOf(j.at("lastRelation"));
        return m;
    } catch (const json::exception& e) {
        // Broken syntax, missing keys and wrong value types arrive here as json exceptions and
        // leave as std::runtime_error, like the two explicit throws above.
        throw std::runtime_error(std::string("unreadable schema record: ") + e.what());
    }
}

// Walks the incoming model only, so entities, properties and relations that exist just in the
// stored one are accepted as dropped. Changed names and flags are not compared either.
std::optional<std::string> schemaConflict(const Model& stored, const Model& incoming)
{
    if (auto c = lastIdConflict("entity", stored.lastEntity, incoming.lastEntity))
        return c;
    if (auto c = lastIdConflict("index", stored.lastIndex, incoming.lastIndex))
        return c;
    if (auto c = lastIdConflict("relation", stored.lastRelation, incoming.lastRelation))
        return c;
    for (const EntityDef& in : incoming.entities) {
        const EntityDef* old = stored.entity(in.id.id);
        if (!old) {
            // The id is new to the database, but its uid may already belong to another id. That
            // would be a renumbered entity, not a new one, and is refused.
            for (const EntityDef& s : stored.entities)
                if (s.id.uid == in.id.uid)
                    return "entity " + in.name + " has ID " + str(in.id) + " but the DB knows it as " + str(s.id);
            continue;
        }
        if (old->id.uid != in.id.uid)
            return "incoming entity ID " + str(in.id) + " (" + in.name + ") does not match the DB's UID "
                   + std::to_string(old->id.uid);
        if (in.lastProperty.id < old->lastProperty.id)
            return "DB's last property ID " + std::to_string(old->lastProperty.id) + " is higher than "
                   + std::to_string(in.lastProperty.id) + " of the incoming entity " + in.name;
        for (const PropertyDef& p : in.properties) {
            const PropertyDef* op = old->property(p.id.id);
            // A property id the database lacks is an addition and passes without further checks.
            if (!op)
                continue;
            if (op->id.uid != p.id.uid)
                return "incoming property ID " + str(p.id) + " of " + in.name + " does not match the DB's UID "
                       + std::to_string(op->id.uid);
            if (op->type != p.type)
                return "property " + in.name + "." + p.name + " changed its type";
        }
        // Relations are paired by id. A new id finds no partner and passes; a known id must keep
        // both its uid and its full target pair.
        for (const RelationDef& r : in.relations)
            for (const RelationDef& o : old->relations)
                if (o.id.id == r.id.id && (o.id.uid != r.id.uid || o.target != r.target))
                    return "relation " + in.name + "." + r.name + " does not match the DB's";
    }
    return std::nullopt;
}
