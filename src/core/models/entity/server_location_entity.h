#pragma once

#include "core/common/enums.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

// The location the automatic choice resolved to; kept as JSON inside ServerLocationEntity.
struct AutoLocationEntity {
    QString country{};
    QString countryCode{};
    QString displayName{};
    std::optional<QString> tag{};

    // {"country","countryCode","displayName","tag"} in this order; tag null when none.
    nlohmann::ordered_json toJson() const;
    // Missing or null keys read as ""; a value that is not text throws.
    static AutoLocationEntity fromJson(const nlohmann::ordered_json& json);
    // The tag's part before its first "-" ("" without a tag).
    QString protocol() const;

    bool operator==(const AutoLocationEntity&) const = default;
};

// The optional fields of a new ServerLocationEntity.
struct ServerLocationOptions {
    QString country{};
    QString city{};
    QString countryCode{};
    QString displayName{};
    QString protocol{};
    std::optional<AutoLocationEntity> autoLocationParam{};
};

// The selected exit location (one row).
struct ServerLocationEntity {
    int64_t id = 0;
    QString serverName{}; // the tag of a service location, the name of a private server
    QString serverType{}; // a ServerLocationType name: "auto", "halvixLocation", "privateServer"
    QString countryCode{};
    QString country{};
    QString city{};
    QString displayName{};
    QString protocol{};
    QString autoLocationJson{}; // "" for none

    using Options = ServerLocationOptions;


    ServerLocationEntity() = default;
    ServerLocationEntity(QString serverName, QString serverType, const Options& options = {});

    // None when the JSON is empty or cannot be read; never throws.
    std::optional<AutoLocationEntity> autoLocation() const;
    void setAutoLocation(const std::optional<AutoLocationEntity>& location);

    // A service location from the catalogue, keeping this record's automatic location.
    // Works with any catalogue location type that has tag, country, city, countryCode and protocol.
    template <class Location>
    ServerLocationEntity halvixLocation(const Location& location) const
    {
        return halvixLocationOf(location.tag, location.country, location.city, location.countryCode,
                                location.protocol);
    }
    ServerLocationEntity halvixLocationOf(const QString& tag, const QString& country, const QString& city,
                                          const QString& countryCode, const QString& protocol) const;

    bool operator==(const ServerLocationEntity&) const = default;
};

// The stored location's starting value, standing for the automatic choice. Its automatic
// location's display name is the translation of "fastest_server" at the time of the call.
ServerLocationEntity initialServerLocation();
