/*
 * Turns the core's status messages into HalvixStatus values and gives both the state and the whole
 * status a text form. An unknown state does not fail the read, but a wrongly typed field does.
 */
#include "core/models/halvix_status.h"

#include "core/models/json_read.h"
#include "core/services/logging/logger.h"

QString vpnStatusText(VPNStatus status)
{
    switch (status) {
    case VPNStatus::connected: return QStringLiteral("VPNStatus.connected");
    case VPNStatus::disconnected: return QStringLiteral("VPNStatus.disconnected");
    case VPNStatus::connecting: return QStringLiteral("VPNStatus.connecting");
    case VPNStatus::disconnecting: return QStringLiteral("VPNStatus.disconnecting");
    case VPNStatus::error: return QStringLiteral("VPNStatus.error");
    }
    // Reached only for a value outside the enum; without a default case, compilers can warn when a
    // new state is not handled above.
    return {};
}

HalvixStatus HalvixStatus::fromJson(const nlohmann::ordered_json& json)
{
    JsonRead::object(json, "status message");
    appLogger().info(QStringLiteral("HalvixStatus.fromJson ") + QString::fromStdString(json.dump()));
    // Lowercased once so that the comparisons below can use lowercase literals: "Connected" and
    // "CONNECTED" both match.
    const QString text = JsonRead::text(json, "status").toLower();

    HalvixStatus s;
    if (text == QLatin1String("connected"))
        s.status = VPNStatus::connected;
    else if (text == QLatin1String("disconnected") || text == QLatin1String("missingpermission"))
        s.status = VPNStatus::disconnected;
    else if (text == QLatin1String("connecting"))
        s.status = VPNStatus::connecting;
    else if (text == QLatin1String("disconnecting"))
        s.status = VPNStatus::disconnecting;
    else if (text == QLatin1String("error"))
        s.status = VPNStatus::error;
    else {
        appLogger().error(QStringLiteral("Unknown status: ") + text);
        s.status = VPNStatus::disconnected;
    }
    // Read for every state, so a connected status can carry an error text too.
    s.error = JsonRead::optionalText(json, "error");
    return s;
}

QString HalvixStatus::toString() const
{
    // The two-argument arg fills both places in one pass, so a "%1" inside the error text is left
    // as it is.
    return QStringLiteral("HalvixStatus(status: %1, error: %2)")
        .arg(vpnStatusText(status), error ? *error : QStringLiteral("null"));
}
