#pragma once

#include "core/models/available_servers.h"

#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

// The automatically chosen location as the core reports it. Its keys begin with a capital.
struct Server {
    QString group;
    QString tag;
    QString type;
    Endpoint options;
    Location_ location;

    // Throws TypeError unless all of "Group", "Tag", "Type", "Options" and "Location" are
    // there, each of the expected JSON type.
    static Server fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const Server&) const = default;
};

Q_DECLARE_METATYPE(Server)
