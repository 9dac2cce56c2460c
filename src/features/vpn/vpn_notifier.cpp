/*
 * Turns requests to start, stop or switch the tunnel into service calls, and the core's status
 * messages into the state that the screens show. A request hands back the service's future and
 * leaves m_status alone; the state moves when VPNStatusNotifier reports a new value. onStatusValue
 * compares that value with the one before it, so notifications, the connection record and the
 * location refresh follow transitions and not repeated messages.
 */
#include "features/vpn/vpn_notifier.h"

#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"

VpnNotifier::VpnNotifier()
    : VpnNotifier(TunnelServices::fromRegistry(), StateContainer::instance().read<VPNStatusNotifier>())
{
}

VpnNotifier::VpnNotifier(std::unique_ptr<TunnelServices> services, VPNStatusNotifier* statusSource)
    : m_services(std::move(services))
{
    // Single-shot and restarted on a new connect: a second connect within 1000 ms postpones the
    // one pending refresh instead of adding another.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kLocationRefreshDelay);
    // The timer belongs to this holder, so it stops with it: a refresh never reaches a
    // holder that is gone.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { m_services->refreshAutoLocation(); });
    connect(statusSource, &VPNStatusNotifier::valueChanged, this, &VpnNotifier::onStatusValue);
}

QFuture<Result<QString>> VpnNotifier::startVPN(bool force)
{
    const TunnelServices::SavedLocation saved = m_services->savedLocation();
    if (!force) {
        // An unknown type text gives an empty optional, which equals neither type below, so the
        // call falls through to the automatic start.
        const std::optional<ServerLocationType> type = serverLocationTypeFromName(saved.serverType);
        if (type == ServerLocationType::privateServer && !m_services->isPrivateServerStored(saved.serverName)) {
            // The selection outlived its server (removed meanwhile): the tunnel goes to Smart
            // Location and the selection says so, never to the removed server.
            appLogger().warning(QStringLiteral("Selected private server is no longer stored; using Smart Location"));
            m_services->forgetSavedLocation();
        } else if (type == ServerLocationType::privateServer || type == ServerLocationType::halvixLocation) {
            return connectToServer(*type, saved.serverName);
        }
    }
    appLogger().debug(QStringLiteral("Starting VPN with auto server location"));
    return m_services->startVPN();
}

QFuture<Result<QString>> VpnNotifier::connectToServer(ServerLocationType type, const QString& tag)
{
    // Checked here as well because callers can come straight to this method with a tag. The
    // refusal is an already finished future holding a failure, so they handle it like a failed
    // call.
    if (type == ServerLocationType::privateServer && !m_services->isPrivateServerStored(tag)) {
        appLogger().warning(QStringLiteral("Refused to connect to a private server that is no longer stored"));
        return QtFuture::makeReadyFuture(Result<QString>(
            fail(QStringLiteral("private_server_not_found"), i18n(QStringLiteral("private_server_removed")))));
    }
    appLogger().debug(QStringLiteral("Connecting to server: ") + enumText(type) + QStringLiteral(" with tag: ") + tag);
    return m_services->connectToServer(enumName(type), tag);
}

QFuture<Result<QString>> VpnNotifier::stopVPN() { return m_services->stopVPN(); }

QFuture<Result<QString>> VpnNotifier::onVPNStateChange()
{
    // A press while busy is answered as a success with an empty text, not as a failure.
    if (isBusy())
        return QtFuture::makeReadyFuture(Result<QString>(QString()));
    appLogger().info(QStringLiteral("VPN State Change requested. Current state: ") + vpnStatusText(m_status));
    if (m_status == VPNStatus::disconnected)
        return startVPN();
    return stopVPN();
}

void VpnNotifier::onStatusValue(const VPNStatusNotifier::Value& previous, const VPNStatusNotifier::Value& next)
{
    if (!next.hasValue())
        return;
    const VPNStatus now = next.value().status;
    // Without an earlier value there is no transition to announce: a first message saying
    // connected sets the state, but shows no notification and starts no refresh.
    if (!previous.hasValue() || previous.value().status == now) {
        setStatus(now);
        return;
    }
    const VPNStatus before = previous.value().status;
    // Going from connecting to disconnected is an attempt that never came up, so it is not
    // announced; going from disconnecting to disconnected is.
    if (before != VPNStatus::connecting && now == VPNStatus::disconnected) {
        notify(kDisconnectedNotificationId, "vpn_disconnected");
    } else if (now == VPNStatus::connected) {
        m_services->recordSuccessfulConnection();
        m_refreshTimer.start();
        notify(kConnectedNotificationId, "vpn_connected");
    }
    setStatus(now);
}

void VpnNotifier::setStatus(VPNStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void VpnNotifier::notify(int id, const char* bodyKey)
{
    m_services->scheduleNotification(id, i18n(QStringLiteral("app_name")), i18n(QLatin1String(bodyKey)),
                                     kNotificationDelay);
}
