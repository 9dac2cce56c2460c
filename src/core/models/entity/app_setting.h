#pragma once

#include "core/common/enums.h"

#include <QString>
#include <cstdint>
#include <optional>

// Each override, when given, replaces its field; the id is always kept so that putting the
// copy replaces this record's row. Three overrides keep their historical names:
// newIsSpiltTunnelingOn, newLocale and showTelemetryDialog (sets telemetryDialogDismissed).
struct AppSettingOverrides {
    std::optional<bool> newIsSpiltTunnelingOn{};
    std::optional<QString> newLocale{};
    std::optional<QString> oAuthToken{};
    std::optional<bool> userLoggedIn{};
    std::optional<bool> blockAds{};
    std::optional<QString> email{};
    std::optional<bool> showSplashScreen{};
    std::optional<bool> showTelemetryDialog{};
    std::optional<bool> telemetryConsent{};
    std::optional<bool> successfulConnection{};
    std::optional<QString> routingModeRaw{};
    std::optional<bool> onboardingCompleted{};
    std::optional<QString> themeMode{};
    std::optional<QString> environment{};
};

// The settings record: one row per installation (the row with the lowest id).
struct AppSetting {
    int64_t id = 0;
    bool isSplitTunnelingOn = false;
    QString locale{};
    QString oAuthToken{};
    bool userLoggedIn = false;
    bool blockAds = false;
    QString email{};
    bool showSplashScreen = true;
    bool telemetryDialogDismissed = false;
    bool telemetryConsent = false;
    bool successfulConnection = false;
    QString routingModeRaw = QStringLiteral("full_tunnel");
    bool onboardingCompleted = false;
    QString themeMode = QStringLiteral("system");
    QString environment = QStringLiteral("prod");

    // Smart routing only for the exact text "smart_routing"; anything else is full tunnelling.
    RoutingMode routingMode() const;

    using Overrides = AppSettingOverrides;
    // Each override, when given, replaces its field (see AppSettingOverrides).
    AppSetting copyWith(const Overrides& o = {}) const;

    bool operator==(const AppSetting&) const = default;
};
