#pragma once

#include "core/common/enums.h"
#include "core/common/result.h"
#include "core/common/state_container.h"
#include "core/models/halvix_status.h"
#include "features/vpn/tunnel_services.h"
#include "features/vpn/vpn_status_notifier.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <memory>

// The tunnel's state for every screen, the tray and the other holders, and the one way to
// start, stop or switch the tunnel. The state follows the core's status messages alone;
// the operations never change it themselves.
class VpnNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(VpnNotifier)
    // The VPNStatus as its index.
    Q_PROPERTY(int status READ statusIndex NOTIFY statusChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY statusChanged)
    // Connecting or disconnecting: the switch does nothing meanwhile.
    Q_PROPERTY(bool busy READ isBusy NOTIFY statusChanged)

public:
    static constexpr int kConnectedNotificationId = 1001;
    static constexpr int kDisconnectedNotificationId = 1002;
    static constexpr std::chrono::seconds kNotificationDelay{2};
    static constexpr std::chrono::milliseconds kLocationRefreshDelay{1000};

    // For tests: the given services and status holder (which must outlive this holder).
    VpnNotifier(std::unique_ptr<TunnelServices> services, VPNStatusNotifier* statusSource);

    VPNStatus status() const { return m_status; }
    int statusIndex() const { return static_cast<int>(m_status); }
    bool isConnected() const { return m_status == VPNStatus::connected; }
    bool isBusy() const { return m_status == VPNStatus::connecting || m_status == VPNStatus::disconnecting; }
    bool isLocationRefreshPending() const { return m_refreshTimer.isActive(); }

    // Starts the tunnel on the saved location, or on the automatic one when `force` is set
    // or the saved location is automatic (or of a type this program does not know).
    QFuture<Result<QString>> startVPN(bool force = false);
    // Connects to one server of the catalogue or to a private server by its tag.
    QFuture<Result<QString>> connectToServer(ServerLocationType type, const QString& tag);
    QFuture<Result<QString>> stopVPN();
    // The connect switch: ignored while connecting or disconnecting, starts when
    // disconnected, stops otherwise (connected and error).
    QFuture<Result<QString>> onVPNStateChange();

signals:
    void statusChanged();

private:
    // Made by the state container only: QML must reach the container's instance through
    // create(), which it ignores when a public default constructor exists.
    friend class StateContainer;
    // Listens to the status holder of the state container.
    VpnNotifier();

    void onStatusValue(const VPNStatusNotifier::Value& previous, const VPNStatusNotifier::Value& next);
    void setStatus(VPNStatus status);
    void notify(int id, const char* bodyKey);

    std::unique_ptr<TunnelServices> m_services;
    VPNStatus m_status = VPNStatus::disconnected;
    QTimer m_refreshTimer;
};
