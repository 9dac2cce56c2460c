#pragma once

#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One progress message of private-server provisioning.
struct PrivateServerStatus {
    QString status = QStringLiteral("unknown");
    std::optional<QString> data;
    std::optional<QString> error;

    // "status" (text, "unknown" when absent or null), "data" and "error" (text or none).
    // Throws TypeError for a value of another kind.
    static PrivateServerStatus fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    // "PrivateServerStatus(status: s, data: d, error: e)".
    QString toString() const;
    bool operator==(const PrivateServerStatus&) const = default;
};

Q_DECLARE_METATYPE(PrivateServerStatus)
