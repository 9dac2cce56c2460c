/*
 * Reads a provisioning message from JSON, writes it back and formats it as text. Absent data or
 * error is an empty optional in between.
 */
#include "core/models/private_server_status.h"

#include "core/models/json_read.h"

PrivateServerStatus PrivateServerStatus::fromJson(const nlohmann::ordered_json& json)
{
    JsonRead::object(json, "private-server message");
    PrivateServerStatus s;
    s.status = JsonRead::textOr(json, "status", QStringLiteral("unknown"));
    s.data = JsonRead::optionalText(json, "data");
    s.error = JsonRead::optionalText(json, "error");
    return s;
}

nlohmann::ordered_json PrivateServerStatus::toJson() const
{
    // An empty optional becomes an explicit JSON null, so all three keys are written whatever the
    // values are.
    auto opt = [](const std::optional<QString>& v) {
        return v ? nlohmann::ordered_json(v->toStdString()) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json j;
    j["status"] = status.toStdString();
    j["data"] = opt(data);
    j["error"] = opt(error);
    return j;
}

QString PrivateServerStatus::toString() const
{
    const QString none = QStringLiteral("null");
    // The three-argument arg() replaces all markers in one pass, so a "%2" inside the status text
    // is not expanded.
    return QStringLiteral("PrivateServerStatus(status: %1, data: %2, error: %3)")
        .arg(status, data.value_or(none), error.value_or(none));
}
