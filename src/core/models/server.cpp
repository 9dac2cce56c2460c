/*
 * Converts a Server to and from JSON, leaving the nested endpoint and location to their own types.
 * The keys are case-sensitive and must match in both directions.
 */
#include "core/models/server.h"

#include "core/models/json_read.h"
#include "halvix/errors.h"

using Json = nlohmann::ordered_json;

namespace {
// Checks presence only: a null value passes and is left to the caller's parser. The reference
// points into `obj`, which must outlive it.
const Json& required(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    if (it == obj.end())
        throw TypeError(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
    return *it;
}
} // namespace

Server Server::fromJson(const Json& json)
{
    JsonRead::object(json, "server");
    Server s;
    s.group = JsonRead::text(json, "Group");
    s.tag = JsonRead::text(json, "Tag");
    s.type = JsonRead::text(json, "Type");
    s.options = Endpoint::fromJson(required(json, "Options"));
    s.location = Location_::fromJson(required(json, "Location"));
    return s;
}

Json Server::toJson() const
{
    Json j;
    j["Group"] = group.toStdString();
    j["Tag"] = tag.toStdString();
    j["Type"] = type.toStdString();
    j["Options"] = options.toJson();
    j["Location"] = location.toJson();
    return j;
}
