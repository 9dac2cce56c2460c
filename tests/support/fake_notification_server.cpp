/*
 * Plays the desktop's notification service on the session bus, so a test can see what the program
 * asked to show. A Notify call gets an id and an arrival time and is appended to a list that the
 * test reads or counts by body. Calls are served by the event loop of the thread that owns the
 * object, so the test must let events run before it looks.
 */
#include "support/fake_notification_server.h"

namespace {
const QString kConnectionName = QStringLiteral("halvix-fake-notification-server");
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName))
{
    m_clock.start();
    // The object is exported before the name is claimed, so a caller that finds the name also
    // finds the object.
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_bus.registerService(kService);
}

FakeNotificationServer::~FakeNotificationServer()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(kConnectionName);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expireTimeout)
{
    // A replacement keeps its id and leaves the counter alone: on a new server, ids asked with 0,
    // 1, 0 come out as 1, 1, 2.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_shown.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id, m_clock.elapsed()});
    return id;
}

// In the notification protocol, reason 3 means closed by this call. The record stays in m_shown.
void FakeNotificationServer::CloseNotification(uint id) { emit NotificationClosed(id, 3); }

QStringList FakeNotificationServer::GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion)
{
    vendor = QStringLiteral("Halvix tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}

void FakeNotificationServer::invokeDefaultAction(uint id) { emit ActionInvoked(id, QStringLiteral("default")); }

qsizetype FakeNotificationServer::countShown(const QString& body, qint64* at) const
{
    qsizetype n = 0;
    for (const auto& s : m_shown) {
        if (s.body != body)
            continue;
        ++n;
        // Overwritten at each match, so the last one wins; with no match it is left untouched.
        if (at)
            *at = s.receivedAtMs;
    }
    return n;
}
