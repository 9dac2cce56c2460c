#pragma once

#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

// An event of the core: "config" (the configuration changed), "server-location" (the
// automatic location, as a Server's JSON in `message`), and others the program ignores.
struct AppEvent {
    QString type;
    QString message;

    // Both "type" and "message" must be present texts; throws TypeError otherwise.
    static AppEvent fromJson(const nlohmann::ordered_json& json);
    bool operator==(const AppEvent&) const = default;
};

Q_DECLARE_METATYPE(AppEvent)
