#pragma once

#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The tunnel states, in this order.
enum class VPNStatus { connected, disconnected, connecting, disconnecting, error };

// "VPNStatus." followed by the member's name.
QString vpnStatusText(VPNStatus status);

// One tunnel status message of the core.
struct HalvixStatus {
    VPNStatus status = VPNStatus::disconnected;
    std::optional<QString> error;

    // Reads {"status": text, "error": text|null}. The status text is matched without regard
    // to case; "missingpermission" and unknown texts read as disconnected (unknown ones are
    // logged). Throws TypeError when "status" is not a text or "error" is another kind.
    static HalvixStatus fromJson(const nlohmann::ordered_json& json);

    // "HalvixStatus(status: VPNStatus.x, error: y)".
    QString toString() const;
    bool operator==(const HalvixStatus&) const = default;
};

Q_DECLARE_METATYPE(HalvixStatus)
