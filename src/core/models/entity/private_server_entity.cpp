/*
 * Converts private server records between JSON and the stored form. Reading derives the country
 * code from the location text, and leaves id, isJoined and userSelected at their defaults even if
 * the JSON has such keys.
 */
#include "core/models/entity/private_server_entity.h"

#include "core/models/entity/json_text.h"
#include "core/services/logging/logger.h"
#include "core/utils/location_parsing.h"

namespace {

// The text form of whatever the key holds; "null" when it is missing.
QString textFormOf(const nlohmann::ordered_json& json, const char* key)
{
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return QStringLiteral("null");
    // Text is taken as it is because dump() would wrap it in quotes: both 443 and "443" give the
    // port 443.
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

} // namespace

PrivateServerEntity PrivateServerEntity::fromJson(const nlohmann::ordered_json& json)
{
    try {
        PrivateServerEntity s;
        s.serverName = jsonText(json, "tag");
        s.externalIp = jsonText(json, "external_ip");
        s.port = textFormOf(json, "port");
        s.accessToken = jsonText(json, "access_token");
        s.serverLocationName = jsonText(json, "location");
        s.protocol = jsonText(json, "protocol");
        // The inner try keeps a location without a readable country from failing the whole record;
        // errors from the reads above go to the outer handler, which logs and rethrows.
        try {
            s.serverCountryCode = json.contains("location") ? LocationParsing::countryCode(s.serverLocationName) : QString();
        } catch (const std::exception& e) {
            appLogger().error(QStringLiteral("Error extracting country code: ") + QString::fromUtf8(e.what()));
            s.serverCountryCode.clear();
        }
        return s;
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("PrivateServerEntity fromJson error: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

nlohmann::ordered_json PrivateServerEntity::toJson() const
{
    nlohmann::ordered_json j;
    j["tag"] = serverName.toStdString();
    j["external_ip"] = externalIp.toStdString();
    j["port"] = port.toStdString();
    j["access_token"] = accessToken.toStdString();
    // Both location keys carry the same text; fromJson reads back only "location".
    j["location"] = serverLocationName.toStdString();
    j["location_name"] = serverLocationName.toStdString();
    j["country_code"] = serverCountryCode.toStdString();
    j["is_joined"] = isJoined;
    j["user_selected"] = userSelected;
    return j;
}

PrivateServerEntity PrivateServerEntity::copyWith(bool newIsJoined) const
{
    PrivateServerEntity c = *this;
    c.id = 0;
    c.isJoined = newIsJoined;
    return c;
}
