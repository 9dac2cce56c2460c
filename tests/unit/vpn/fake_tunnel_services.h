#pragma once

#include "features/vpn/tunnel_services.h"
#include "features/vpn/vpn_notifier.h"

#include <QList>
#include <QPromise>
#include <QStringList>
#include <memory>

// Records what the tunnel holder asks for. Shared with the test, which keeps a handle after
// the holder took the services.
struct TunnelCalls {
    struct Notification {
        int id;
        QString title;
        QString body;
        std::chrono::seconds delay;
        VPNStatus statusAtCall;
    };

    QStringList calls; // "start", "stop", "connect <type> <tag>"
    QList<Notification> notifications;
    QList<VPNStatus> recordedAt;  // holder status when the connection was recorded
    QList<VPNStatus> refreshedAt; // holder status when the refresh ran
    TunnelServices::SavedLocation saved{QStringLiteral("auto"), QString()};
    QStringList removedServers; // private servers no longer stored
    Result<QString> startAnswer = QString();
    Result<QString> stopAnswer = QString();
    Result<QString> connectAnswer = QStringLiteral("ok");
    // When set, stopVPN's answer is held back until the test fulfils it.
    bool holdStop = false;
    std::shared_ptr<QPromise<Result<QString>>> heldStop;
    const VpnNotifier* holder = nullptr;

    VPNStatus holderStatus() const { return holder ? holder->status() : VPNStatus::disconnected; }
};

class FakeTunnelServices : public TunnelServices {
public:
    explicit FakeTunnelServices(std::shared_ptr<TunnelCalls> calls)
        : m(std::move(calls))
    {
    }

    QFuture<Result<QString>> startVPN() override
    {
        m->calls << QStringLiteral("start");
        return QtFuture::makeReadyFuture(m->startAnswer);
    }
    QFuture<Result<QString>> stopVPN() override
    {
        m->calls << QStringLiteral("stop");
        if (m->holdStop) {
            m->heldStop = std::make_shared<QPromise<Result<QString>>>();
            m->heldStop->start();
            return m->heldStop->future();
        }
        return QtFuture::makeReadyFuture(m->stopAnswer);
    }
    QFuture<Result<QString>> connectToServer(const QString& typeName, const QString& tag) override
    {
        m->calls << QStringLiteral("connect %1 %2").arg(typeName, tag);
        return QtFuture::makeReadyFuture(m->connectAnswer);
    }
    SavedLocation savedLocation() override { return m->saved; }
    bool isPrivateServerStored(const QString& name) override { return !m->removedServers.contains(name); }
    void forgetSavedLocation() override
    {
        m->calls << QStringLiteral("forget");
        m->saved = {QStringLiteral("auto"), QString()};
    }
    void recordSuccessfulConnection() override { m->recordedAt << m->holderStatus(); }
    void refreshAutoLocation() override { m->refreshedAt << m->holderStatus(); }
    void scheduleNotification(int id, const QString& title, const QString& body, std::chrono::seconds delay) override
    {
        m->notifications << TunnelCalls::Notification{id, title, body, delay, m->holderStatus()};
    }

private:
    std::shared_ptr<TunnelCalls> m;
};

// A status holder and a tunnel holder over recording services.
struct TunnelFixture {
    std::shared_ptr<TunnelCalls> calls = std::make_shared<TunnelCalls>();
    std::unique_ptr<VPNStatusNotifier> statuses = std::make_unique<VPNStatusNotifier>(nullptr);
    std::unique_ptr<VpnNotifier> vpn;

    TunnelFixture()
    {
        vpn = std::make_unique<VpnNotifier>(std::make_unique<FakeTunnelServices>(calls), statuses.get());
        calls->holder = vpn.get();
    }

    void post(VPNStatus status, std::optional<QString> error = std::nullopt)
    {
        statuses->onStatus(HalvixStatus{status, std::move(error)});
    }
};
