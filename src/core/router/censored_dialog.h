#pragma once

#include "core/common/result.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>

class AppRouter;

// Shown before a sign-in with an outside identity provider in places that tend to block
// such sign-ins: it suggests switching the tunnel on first. A tap outside or "continue_without_vpn"
// closes it; "turn_on_vpn" starts the tunnel and the dialog closes once the tunnel reports
// connected (or at once, with a snack bar, when the start fails). The object lives as long
// as its entry on the router's stack.
class CensoredDialog : public QObject {
    Q_OBJECT
public:
    using StartVpn = std::function<QFuture<Result<void>>()>;

    static QUrl page();

    // Opens the dialog on `router`; `startVpn` starts the tunnel without forcing.
    static CensoredDialog* show(AppRouter& router, StartVpn startVpn);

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
    void close();

    QPointer<AppRouter> m_router;
    StartVpn m_startVpn;
    int m_entryId = 0;
};
