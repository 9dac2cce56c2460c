#include "features/home/home_screen_model.h"

#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"
#include "features/home/app_event_notifier.h"
#include "features/home/feature_flag_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "core/extensions/string_extensions.h"
#include "core/utils/location_parsing.h"
#include "features/vpn/vpn_notifier.h"

LocationTileInfo locationTileInfo(const ServerLocationEntity& location)
{
    LocationTileInfo info;
    switch (serverLocationTypeOf(location.serverType)) {
    case ServerLocationType::autoLocation: {
        const auto automatic = location.autoLocation();
        info.automatic = true;
        info.label = QStringLiteral("smart_location");
        info.value = automatic && !automatic->displayName.isEmpty() ? automatic->displayName
                                                                    : QStringLiteral("fastest_server");
        if (automatic) {
            info.countryCode = automatic->countryCode;
            info.subtitle = automatic->protocol();
        }
        break;
    }
    case ServerLocationType::privateServer:
        info.label = location.serverName;
        info.labelIsKey = false;
        info.value = location.displayName;
        info.countryCode = location.countryCode;
        info.subtitle = location.protocol;
        break;
    case ServerLocationType::halvixLocation:
        info.label = QStringLiteral("selected_location");
        info.value = location.displayName;
        info.countryCode = location.countryCode;
        info.subtitle = location.protocol;
        break;
    }
    info.subtitle = CapExtension::capitalize(info.subtitle);
    return info;
}

QString vpnStatusLabel(VPNStatus status)
{
    const QString text = vpnStatusText(status);
    return CapExtension::capitalize(text.mid(text.indexOf(QLatin1Char('.')) + 1));
}

HomeScreenModel::HomeScreenModel(QObject* parent) : HomeScreenModel(HomeServices::fromRegistry(), parent) {}

HomeScreenModel::HomeScreenModel(std::shared_ptr<HomeServices> services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_vpn(StateContainer::instance().read<VpnNotifier>()),
      m_selection(StateContainer::instance().read<ServerLocationNotifier>()),
      m_flags(StateContainer::instance().read<FeatureFlagNotifier>()),
      m_settings(m_services->settings())
{
    // The screen keeps the app-event listener alive for the rest of the run.
    StateContainer::instance().read<AppEventNotifier>();

    connect(m_vpn, &VpnNotifier::statusChanged, this, &HomeScreenModel::statusChanged);
    connect(StateContainer::instance().read<VPNStatusNotifier>(), &VPNStatusNotifier::valueChanged, this,
            &HomeScreenModel::onStatusValue);
    connect(m_selection, &ServerLocationNotifier::locationChanged, this, &HomeScreenModel::updateLocation);
    connect(m_flags, &FeatureFlagNotifier::flagsChanged, this, &HomeScreenModel::checkTelemetryDialog);
    updateLocation();
}

QString HomeScreenModel::statusLabel() const { return vpnStatusLabel(m_vpn->status()); }

QString HomeScreenModel::statusName() const { return statusLabel().toLower(); }

bool HomeScreenModel::isBusy() const { return m_vpn->isBusy(); }

bool HomeScreenModel::isConnected() const { return m_vpn->isConnected(); }

void HomeScreenModel::updateLocation()
{
    m_location = locationTileInfo(m_selection->location());
    emit locationChanged();
}

void HomeScreenModel::screenShown()
{
    if (!m_settings.onboardingCompleted) {
        appLogger().info(QStringLiteral("User has not completed onboarding, navigating to Onboarding Screen"));
        emit openOnboarding();
    }
    checkTelemetryDialog();
}

void HomeScreenModel::screenBuilt() { QMetaObject::invokeMethod(this, &HomeScreenModel::screenShown, Qt::QueuedConnection); }

void HomeScreenModel::checkTelemetryDialog()
{
    if (!m_settings.successfulConnection)
        return;
    appLogger().info(
        QStringLiteral("User has successfully connected, checking if needs to show Help Halvix Dialog or not"));
    if (m_settings.telemetryDialogDismissed)
        return;
    if (!m_flags->flag(FeatureFlag::metrics) || !m_flags->flag(FeatureFlag::traces))
        return;
    appLogger().info(QStringLiteral("Showing Help Halvix Dialog"));
    // Marked before the user answers: the dialog is offered at most once per installation.
    m_services->setTelemetryDialogShown();
    m_settings.telemetryDialogDismissed = true;
    emit showTelemetryDialog();
}

void HomeScreenModel::showSnackBar(const QString& text)
{
    // A failure without a message for the user leaves nothing to show.
    if (text.trimmed().isEmpty())
        return;
    SnackBarExtensions::showSnackBar(text);
    emit snackBar(DisplayText::bounded(text));
}

void HomeScreenModel::answerTelemetry(bool allowed) { m_services->updateAnonymousDataConsent(allowed); }

void HomeScreenModel::accountTapped()
{
    if (m_services->storedUser())
        emit openAccount();
}

void HomeScreenModel::switchTapped()
{
    if (m_vpn->isBusy())
        return;
    appLogger().info(QStringLiteral("VPN Switch tapped"));
    runSwitchAction();
}

void HomeScreenModel::switchMoved(bool position)
{
    if (m_vpn->isBusy())
        return;
    appLogger().info(QStringLiteral("VPN Switch changed to: ") + (position ? QStringLiteral("true") : QStringLiteral("false")));
    runSwitchAction();
}

void HomeScreenModel::runSwitchAction()
{
    m_vpn->onVPNStateChange().then(this, [this](const Result<QString>& result) {
        if (result)
            return;
        showSnackBar(result.error().localizedErrorMessage);
        appLogger().error(QStringLiteral("Error changing VPN state: ") + result.error().localizedErrorMessage);
    });
}

void HomeScreenModel::onStatusValue(const VPNStatusNotifier::Value&, const VPNStatusNotifier::Value& next)
{
    if (!next.hasValue() || next.value().status != VPNStatus::error)
        return;
    const auto& error = next.value().error;
    showSnackBar(error && !error->trimmed().isEmpty() ? *error : i18n(QStringLiteral("error_while_vpn_connection")));
}
