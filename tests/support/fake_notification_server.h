#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// An org.freedesktop.Notifications server on its own connection to the session bus, in
// this process, that records what it is asked to show. Run tests that use it inside
// dbus-run-session.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        uint assignedId = 0;
        qint64 receivedAtMs = 0; // since the server was made
    };

    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // False when the bus is missing or the name is taken.
    bool isRegistered() const { return m_registered; }
    const QList<Shown>& shown() const { return m_shown; }
    // How many shown notifications carry this body; `at` gets the arrival of the last one.
    qsizetype countShown(const QString& body, qint64* at = nullptr) const;
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Emits ActionInvoked for a shown notification, as a click would.
    void invokeDefaultAction(uint id);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QElapsedTimer m_clock;
    QList<Shown> m_shown;
    uint m_nextId = 1;
    bool m_registered = false;
};
