#pragma once

#include "core/models/entity/app_setting.h"
#include "core/models/entity/server_location_entity.h"
#include "features/home/home_services.h"
#include "features/vpn/vpn_status_notifier.h"

#include <QObject>
#include <QQmlEngine>
#include <memory>

class FeatureFlagNotifier;
class ServerLocationNotifier;
class VpnNotifier;

// How the location tile names the selected location. `label` and `value` may be translation
// keys (a text that is no key reads as itself); `countryCode` is "" for the location icon.
struct LocationTileInfo {
    QString label;
    QString value;
    QString countryCode;
    QString subtitle;
    bool automatic = false;
    // Whether `label` is a translation key (a private server's label is its own name).
    bool labelIsKey = true;

    bool operator==(const LocationTileInfo&) const = default;
};
LocationTileInfo locationTileInfo(const ServerLocationEntity& location);

// The translation key of the status tile's text.
QString vpnStatusKey(VPNStatus status);

// What the home screen decides: the onboarding redirect, the one-time telemetry consent
// dialog, the account entry, the connect switch with its error messages, and the texts of
// the status and location tiles (the routing tile reads the settings holder). One lives as
// long as the screen.
class HomeScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The translation key of the status word.
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY statusChanged)
    // The status member's name, for the controls' object names.
    Q_PROPERTY(QString statusName READ statusName NOTIFY statusChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY statusChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY statusChanged)
    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY locationChanged)
    Q_PROPERTY(bool locationLabelIsKey READ locationLabelIsKey NOTIFY locationChanged)
    Q_PROPERTY(QString locationValue READ locationValue NOTIFY locationChanged)
    Q_PROPERTY(QString locationCountryCode READ locationCountryCode NOTIFY locationChanged)
    Q_PROPERTY(QString locationSubtitle READ locationSubtitle NOTIFY locationChanged)
    Q_PROPERTY(bool locationAutomatic READ locationAutomatic NOTIFY locationChanged)
    // The screen opens the introduction over itself once it is built (a first start).
    Q_PROPERTY(bool introductionPending READ introductionPending CONSTANT)

public:
    explicit HomeScreenModel(QObject* parent = nullptr);
    // For tests: the given services; the holders come from the state container.
    HomeScreenModel(std::shared_ptr<HomeServices> services, QObject* parent = nullptr);

    QString statusKey() const;
    QString statusName() const;
    bool isBusy() const;
    bool isConnected() const;
    bool locationLabelIsKey() const { return m_location.labelIsKey; }
    QString locationLabel() const { return m_location.label; }
    QString locationValue() const { return m_location.value; }
    QString locationCountryCode() const { return m_location.countryCode; }
    QString locationSubtitle() const { return m_location.subtitle; }
    bool locationAutomatic() const { return m_location.automatic; }
    bool introductionPending() const { return !m_settings.onboardingCompleted; }

    // After the screen's first frame: the onboarding redirect and the consent check.
    Q_INVOKABLE void screenShown();
    // The screen was built: screenShown() follows once the call that built it has returned.
    Q_INVOKABLE void screenBuilt();
    // The account entry: opens the account screen only when an account record is stored.
    Q_INVOKABLE void accountTapped();
    // The connect switch: a tap on the knob, or the user moving it to `position`.
    Q_INVOKABLE void switchTapped();
    Q_INVOKABLE void switchMoved(bool position);
    // The answer of the consent dialog.
    Q_INVOKABLE void answerTelemetry(bool allowed);

signals:
    void statusChanged();
    void locationChanged();
    void openOnboarding();
    void openAccount();
    void showTelemetryDialog();
    // A message shown in a snack bar (also sent to the window's snack bar host).
    void snackBar(const QString& text);

private:
    void showSnackBar(const QString& text);
    void checkTelemetryDialog();
    void runSwitchAction();
    void updateLocation();
    void onStatusValue(const VPNStatusNotifier::Value& previous, const VPNStatusNotifier::Value& next);

    std::shared_ptr<HomeServices> m_services;
    VpnNotifier* m_vpn;
    ServerLocationNotifier* m_selection;
    FeatureFlagNotifier* m_flags;
    // The settings as they were when the screen was built: the consent check reads these.
    AppSetting m_settings;
    LocationTileInfo m_location;
};
