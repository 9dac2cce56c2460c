/*
 * Turns the VPN status and the selected location into texts and translation keys for the home
 * screen's tiles, and decides when to ask for onboarding, the telemetry dialog, the account screen
 * or a snack bar. Status is read live from the VPN holder whenever a property is asked for, while
 * the location is copied into m_location and the settings are a snapshot. Signals from the holders
 * refresh the tiles, re-run the telemetry check and raise error messages; the view acts on the
 * signals emitted here. The onboarding redirect happens only after the view calls screenBuilt() or
 * screenShown().
 */
#include "features/home/home_screen_model.h"

#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "features/home/app_event_notifier.h"
#include "features/home/feature_flag_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "core/extensions/string_extensions.h"
#include "core/utils/location_parsing.h"
#include "features/vpn/vpn_notifier.h"

// Each location type fills the same fields, so the tile needs no knowledge of the type. Fields a
// branch leaves alone keep their defaults: an automatic location with no stored details shows the
// "fastest_server" key with an empty country code and subtitle.
LocationTileInfo locationTileInfo(const ServerLocationEntity& location)
{
    LocationTileInfo info;
    switch (serverLocationTypeOf(location.serverType)) {
    case ServerLocationType::autoLocation: {
        const auto automatic = location.autoLocation();
        info.automatic = true;
        info.label = QStringLiteral("smart_location");
        // The stored default is the placeholder's text in the language of the day it was stored.
        info.value = automatic && !automatic->displayName.isEmpty()
                         ? Localization::keyOfStoredText(QStringLiteral("fastest_server"), automatic->displayName)
                         : QStringLiteral("fastest_server");
        if (automatic) {
            info.countryCode = automatic->countryCode;
            info.subtitle = automatic->protocol();
        }
        break;
    }
    case ServerLocationType::privateServer:
        info.label = location.serverName;
        // The server's own name must not be looked up as a translation key; the other two types
        // keep the default of true.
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
    // Done after the switch so that the protocol is written the same way for all three types.
    info.subtitle = CapExtension::capitalize(info.subtitle);
    return info;
}

QString vpnStatusKey(VPNStatus status)
{
    // There is no default branch, so a compiler can warn when a new status is not handled. The
    // disconnected status leaves the switch and gets the final return, as would a value outside
    // the enumeration.
    switch (status) {
    case VPNStatus::connected:
        return QStringLiteral("vpn_status_connected");
    case VPNStatus::connecting:
        return QStringLiteral("vpn_status_connecting");
    case VPNStatus::disconnecting:
        return QStringLiteral("vpn_status_disconnecting");
    case VPNStatus::error:
        return QStringLiteral("error");
    case VPNStatus::disconnected:
        break;
    }
    return QStringLiteral("vpn_status_disconnected");
}

HomeScreenModel::HomeScreenModel(QObject* parent) : HomeScreenModel(HomeServices::fromRegistry(), parent) {}

// m_settings is read through the member m_services, because the parameter has already been moved
// from. This relies on m_services being declared before m_settings in the class, since members are
// initialised in declaration order.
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

    // Forwarding the signal is enough, because the status getters ask m_vpn each time and nothing
    // is cached here.
    connect(m_vpn, &VpnNotifier::statusChanged, this, &HomeScreenModel::statusChanged);
    connect(StateContainer::instance().read<VPNStatusNotifier>(), &VPNStatusNotifier::valueChanged, this,
            &HomeScreenModel::onStatusValue);
    connect(m_selection, &ServerLocationNotifier::locationChanged, this, &HomeScreenModel::updateLocation);
    // The flags may change after the screen is shown, so the dialog check runs again on each
    // change and not only in screenShown().
    connect(m_flags, &FeatureFlagNotifier::flagsChanged, this, &HomeScreenModel::checkTelemetryDialog);
    // Fills m_location for the first time; without it the tile would stay blank until the
    // selection next changed.
    updateLocation();
}

QString HomeScreenModel::statusKey() const { return vpnStatusKey(m_vpn->status()); }

QString HomeScreenModel::statusName() const
{
    const QString text = vpnStatusText(m_vpn->status());
    // Keeps what follows the first dot: "a.b" gives "b". Without a dot indexOf() returns -1, so
    // the cut starts at 0 and the whole text is kept.
    return text.mid(text.indexOf(QLatin1Char('.')) + 1);
}

bool HomeScreenModel::isBusy() const { return m_vpn->isBusy(); }

bool HomeScreenModel::isConnected() const { return m_vpn->isConnected(); }

void HomeScreenModel::updateLocation()
{
    m_location = locationTileInfo(m_selection->location());
    emit locationChanged();
}

void HomeScreenModel::screenShown()
{
    if (introductionPending()) {
        appLogger().info(QStringLiteral("User has not completed onboarding, navigating to Onboarding Screen"));
        emit openOnboarding();
    }
    checkTelemetryDialog();
}

// The queued call runs from the event loop, and is dropped if the model is destroyed before then.
void HomeScreenModel::screenBuilt() { QMetaObject::invokeMethod(this, &HomeScreenModel::screenShown, Qt::QueuedConnection); }

// May be called any number of times. The dialog needs an earlier successful connection, no earlier
// showing, and both the metrics and traces flags; if one is absent the method returns without
// marking anything, so a later call can still succeed.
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
    // The snapshot is not refreshed from the settings holder, so it must be marked too; otherwise
    // the next flag change would show the dialog again during this run.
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

// The position is only logged. What happens next depends on the VPN status, so a tap and a move
// lead to the same action.
void HomeScreenModel::switchMoved(bool position)
{
    if (m_vpn->isBusy())
        return;
    appLogger().info(QStringLiteral("VPN Switch changed to: ") + (position ? QStringLiteral("true") : QStringLiteral("false")));
    runSwitchAction();
}

void HomeScreenModel::runSwitchAction()
{
    // Noted before the change is requested, because the status may be different by the time the
    // result arrives and the failure text must match what the user tried to do.
    const bool connecting = m_vpn->status() == VPNStatus::disconnected;
    // Passing this as the context runs the handler in the model's thread and keeps it from running
    // once the model is gone, which makes the captured pointer usable.
    m_vpn->onVPNStateChange().then(this, [this, connecting](const Result<QString>& result) {
        if (result)
            return;
        const Failure& failure = result.error();
        if (failure.localizedErrorMessage.trimmed().isEmpty()) {
            // Nothing for the user in the failure: a general word, the core's detail in the log.
            showSnackBar(i18n(connecting ? QStringLiteral("could_not_connect") : QStringLiteral("could_not_disconnect")));
            appLogger().error(QStringLiteral("Error changing VPN state: ") + failure.error);
            return;
        }
        showSnackBar(failure.localizedErrorMessage);
        appLogger().error(QStringLiteral("Error changing VPN state: ") + failure.localizedErrorMessage);
    });
}

// Reports errors that arrive through the status stream, as opposed to the failed switch requests
// handled in runSwitchAction(). Values without a status and statuses other than error are ignored.
void HomeScreenModel::onStatusValue(const VPNStatusNotifier::Value&, const VPNStatusNotifier::Value& next)
{
    if (!next.hasValue() || next.value().status != VPNStatus::error)
        return;
    // An absent or blank error text is replaced by a general message, because showSnackBar() would
    // drop a blank one and the user would see nothing.
    const auto& error = next.value().error;
    showSnackBar(error && !error->trimmed().isEmpty() ? *error : i18n(QStringLiteral("error_while_vpn_connection")));
}
