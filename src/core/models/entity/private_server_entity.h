#pragma once

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>

// A private server of the user's: one they deployed, configured or joined.
struct PrivateServerEntity {
    int64_t id = 0;
    QString serverName{};
    QString externalIp{};
    QString port{};
    QString accessToken{};
    QString serverLocationName{};
    QString serverCountryCode{};
    QString protocol{};
    bool isJoined = false;
    bool userSelected = false;

    // From a server record reported by the core. A text key holding something other than text
    // throws (after logging); a country code that cannot be read is logged and left empty.
    static PrivateServerEntity fromJson(const nlohmann::ordered_json& json);
    // "tag", "external_ip", "port", "access_token", "location", "location_name",
    // "country_code", "is_joined", "user_selected" (protocol is not written).
    nlohmann::ordered_json toJson() const;
    // A new record (id 0) with the given isJoined and every other field from this one.
    PrivateServerEntity copyWith(bool newIsJoined) const;
};
