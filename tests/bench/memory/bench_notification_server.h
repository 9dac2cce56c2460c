#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A desktop notification server that shows nothing and keeps nothing, as a desktop's own
// server lives outside the program: the recording server of the tests keeps every
// notification, which over thousands of reconnects would be growth of the bench, not of the
// program.
class BenchNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    BenchNotificationServer()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench-notifications")))
    {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~BenchNotificationServer() override { QDBusConnection::disconnectFromBus(QStringLiteral("bench-notifications")); }

public slots:
    uint Notify(const QString&, uint replacesId, const QString&, const QString&, const QString&, const QStringList&,
                const QVariantMap&, int)
    {
        return replacesId != 0 ? replacesId : m_nextId++;
    }
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    uint m_nextId = 1;
};
