/*
 * Reads the server catalogue from JSON, writes it back and gives each location a protocol. Reading
 * goes down from the catalogue to its endpoints, outbounds and locations, with absent sections
 * left empty. Protocols are not read from the JSON: fillProtocols derives them afterwards from the
 * outbounds and the location tags, so it has to run once both are loaded.
 */
#include "core/models/available_servers.h"

#include "core/models/json_read.h"
#include "halvix/errors.h"

#include <QHash>

using Json = nlohmann::ordered_json;

namespace {
// An absent list gives an empty vector, while a value of another kind throws; list order is kept.
std::vector<Endpoint> readEndpoints(const Json& obj, const char* key)
{
    std::vector<Endpoint> list;
    const Json* v = JsonRead::optional(obj, key);
    if (!v)
        return list;
    if (!v->is_array())
        throw TypeError(QStringLiteral("\"%1\" must be a list").arg(QLatin1String(key)));
    list.reserve(v->size());
    for (const Json& e : *v)
        list.push_back(Endpoint::fromJson(e));
    return list;
}
} // namespace

Endpoint Endpoint::fromJson(const Json& json)
{
    JsonRead::object(json, "endpoint");
    return Endpoint{JsonRead::text(json, "type"), JsonRead::text(json, "tag")};
}

Json Endpoint::toJson() const
{
    Json j;
    j["type"] = type.toStdString();
    j["tag"] = tag.toStdString();
    return j;
}

Location_ Location_::fromJson(const Json& json)
{
    JsonRead::object(json, "location");
    // The tag and protocol stay unset here: the tag is the key this object stands under, which
    // Halvix::fromJson fills in, and the protocol comes from fillProtocols.
    Location_ l;
    l.country = JsonRead::textOr(json, "country", {});
    l.countryCode = JsonRead::textOr(json, "country_code", {});
    l.city = JsonRead::textOr(json, "city", {});
    l.latitude = JsonRead::numberOr0(json, "latitude");
    l.longitude = JsonRead::numberOr0(json, "longitude");
    return l;
}

Json Location_::toJson() const
{
    Json j;
    j["country"] = country.toStdString();
    j["city"] = city.toStdString();
    j["latitude"] = latitude;
    j["longitude"] = longitude;
    j["country_code"] = countryCode.toStdString();
    return j;
}

Halvix Halvix::fromJson(const Json& json)
{
    JsonRead::object(json, "\"halvix\"");
    Halvix h;
    h.endpoints = readEndpoints(json, "endpoints");
    h.outbounds = readEndpoints(json, "outbounds");
    if (const Json* locs = JsonRead::optional(json, "locations")) {
        JsonRead::object(*locs, "\"locations\"");
        h.locations.reserve(locs->size());
        // The iterator gives the key as well as the value, and ordered_json keeps the document's
        // order, so the locations stay in that order.
        for (auto it = locs->begin(); it != locs->end(); ++it) {
            Location_ l = Location_::fromJson(it.value());
            l.tag = QString::fromStdString(it.key());
            h.locations.push_back(std::move(l));
        }
    }
    return h;
}

Json Halvix::toJson() const
{
    Json j;
    // Created as an array up front, so that an empty list is written as [] and not as null; the
    // same holds for the locations object below.
    j["endpoints"] = Json::array();
    for (const Endpoint& e : endpoints)
        j["endpoints"].push_back(e.toJson());
    j["locations"] = Json::object();
    // The tag is written as the key, the reverse of reading. Two locations with the same tag would
    // share one key, and the later would replace the earlier.
    for (const Location_& l : locations)
        j["locations"][l.tag.toStdString()] = l.toJson();
    return j;
}

// A linear search that returns the first match or null. The pointer leads into the locations
// vector, so it must not be kept across changes to it.
const Location_* Halvix::location(const QString& tag) const
{
    for (const Location_& l : locations)
        if (l.tag == tag)
            return &l;
    return nullptr;
}

AvailableServers AvailableServers::fromJson(const Json& json)
{
    JsonRead::object(json, "catalogue");
    AvailableServers s;
    // Without this section the result is an empty catalogue, not an error.
    if (const Json* body = JsonRead::optional(json, "halvix"))
        s.halvix = Halvix::fromJson(*body);
    return s;
}

Json AvailableServers::toJson() const
{
    Json j;
    j["halvix"] = halvix.toJson();
    return j;
}

// An outbound with the same tag gives its type as the protocol. Otherwise the protocol is the tag
// up to its first dash: "ab-nl-3" gives "ab", and a tag without a dash is used whole.
void fillProtocols(AvailableServers& servers)
{
    QHash<QString, QString> typeByTag;
    typeByTag.reserve(servers.halvix.outbounds.size());
    // If several outbounds share a tag, the last one's type is kept.
    for (const Endpoint& o : servers.halvix.outbounds)
        typeByTag.insert(o.tag, o.type);
    // The few distinct tag prefixes are made once and shared by every location that has them.
    QHash<QStringView, QString> prefixes;
    // The keys of prefixes are views into the tags, so the loop may set protocols but must not
    // alter a tag or resize the vector.
    for (Location_& l : servers.halvix.locations) {
        const auto it = typeByTag.constFind(l.tag);
        if (it != typeByTag.cend()) {
            l.protocol = it.value();
            continue;
        }
        const qsizetype dash = l.tag.indexOf(QLatin1Char('-'));
        const QStringView prefix = dash < 0 ? QStringView(l.tag) : QStringView(l.tag).left(dash);
        auto known = prefixes.constFind(prefix);
        if (known == prefixes.cend())
            known = prefixes.insert(prefix, prefix.toString());
        l.protocol = known.value();
    }
}
