/*
 * Derives values from a settings record without changing it: the routing mode is worked out from
 * its stored text on each call, and an edited record is a full copy with overrides laid on top.
 */
#include "core/models/entity/app_setting.h"

RoutingMode AppSetting::routingMode() const { return RoutingModeX::fromStoredValue(routingModeRaw); }

AppSetting AppSetting::copyWith(const Overrides& o) const
{
    // Copying first carries over every field, id included. Only an absent override falls back, so
    // false or an empty text still replaces: email "" clears the address.
    AppSetting c = *this;
    c.isSplitTunnelingOn = o.newIsSpiltTunnelingOn.value_or(isSplitTunnelingOn);
    c.locale = o.newLocale.value_or(locale);
    c.oAuthToken = o.oAuthToken.value_or(oAuthToken);
    c.userLoggedIn = o.userLoggedIn.value_or(userLoggedIn);
    c.blockAds = o.blockAds.value_or(blockAds);
    c.email = o.email.value_or(email);
    c.showSplashScreen = o.showSplashScreen.value_or(showSplashScreen);
    c.telemetryDialogDismissed = o.showTelemetryDialog.value_or(telemetryDialogDismissed);
    c.telemetryConsent = o.telemetryConsent.value_or(telemetryConsent);
    c.successfulConnection = o.successfulConnection.value_or(successfulConnection);
    c.routingModeRaw = o.routingModeRaw.value_or(routingModeRaw);
    c.onboardingCompleted = o.onboardingCompleted.value_or(onboardingCompleted);
    c.themeMode = o.themeMode.value_or(themeMode);
    c.environment = o.environment.value_or(environment);
    return c;
}
