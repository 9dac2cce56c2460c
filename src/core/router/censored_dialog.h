#pragma once

#include "core/common/result.h"
#include "core/models/halvix_status.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>

class AppRouter;
class VPNStatusNotifier;

// Shown before a sign-in with an outside identity provider in places that tend to block
// such sign-ins: it suggests switching the tunnel on first. A tap outside or "continue_without_vpn"
// closes it; "turn_on_vpn" starts the tunnel and the dialog closes once the tunnel reports
// connected (or at once, with a snack bar, when the start fails). The object lives as long
// as its entry on the router's stack.
class CensoredDialog : public QObject {
    Q_OBJECT
public:
    // The tunnel holder's start (VpnNotifier::startVPN without forcing).
    using StartVpn = std::function<QFuture<Result<QString>>()>;

    static QUrl page();

    // Opens the dialog on `router` over the program's tunnel holders: "turn_on_vpn" starts
    // the tunnel through VpnNotifier and the dialog follows VPNStatusNotifier.
    static CensoredDialog* show(AppRouter& router);
    // The same with the given start and status source (none: the caller reports the status
    // through setTunnelConnected).
    static CensoredDialog* show(AppRouter& router, StartVpn startVpn, VPNStatusNotifier* statusSource = nullptr);

    int entryId() const { return m_entryId; }
    // Completes when the dialog is closed, however that happens.
    QFuture<QVariant> closed() const;

    void continueWithoutVpn();
    void turnOnVpn();

public slots:
    // The latest known tunnel status; the dialog closes itself when it is connected.
    void setTunnelConnected(bool connected);

signals:
    // A snack bar to show with this message.
    void snackBarRequested(const QString& message);

private:
    CensoredDialog(AppRouter& router, StartVpn startVpn);
    void follow(VPNStatusNotifier* statusSource);
    void close();

    QPointer<AppRouter> m_router;
    StartVpn m_startVpn;
    int m_entryId = 0;
    // The latest status the stream carried; kept while the stream reloads or after an error.
    std::optional<VPNStatus> m_lastStatus;
};
