#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>

class QDBusConnection;

// How notifications of one kind look on the desktop.
struct NotificationDetails {
    QString channelName;       // for desktops that group notifications in channels
    QString defaultActionName; // the label of the default action
    QString iconPath;
    int urgency = 2;           // critical
    int expireTimeout = -1;    // the notification server's default
};

// Talks to the desktop's notification server over D-Bus. That server has no notion of "show
// later", so delayed notifications are held here on a timer and sent when due.
class NotificationService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    explicit NotificationService(QObject* parent = nullptr);
    // Uses the given bus connection instead of the session bus.
    explicit NotificationService(const QDBusConnection& bus, QObject* parent = nullptr);
    ~NotificationService() override;

    // Sets up the client; never fails: a failure is logged and leaves the service disabled.
    QFuture<void> init();
    bool enabled() const { return m_enabled; }

    // Shows the notification `id` once `delay` has passed. Callers pass translated texts.
    // Never fails; problems are logged. A later notification with the same id replaces
    // the earlier one on the desktop.
    void scheduleNotification(int id, const QString& title, const QString& body, std::chrono::milliseconds delay);

    // The look of a notification of kind main.
    NotificationDetails mainDetails() const;

    // What activating a notification does: only a log line for a payload.
    void onDidReceiveNotificationResponse(const QString& payload);

signals:
    // A notification was handed to the notification server (for views and tests).
    void notificationShown(int id);

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    void showWhenDue(int id, const QString& title, const QString& body, const NotificationDetails& details,
                     QDeadlineTimer deadline);
    void show(int id, const QString& title, const QString& body, const NotificationDetails& details);

    struct Client;
    std::unique_ptr<Client> m_client;
    NotificationDetails m_settings;
    bool m_enabled = false;
    QHash<int, uint> m_serverIds; // our id -> the id the notification server gave
};
