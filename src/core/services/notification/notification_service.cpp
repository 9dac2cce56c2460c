/*
 * Sends desktop notifications over the session bus, each after a delay, and keeps a map from the
 * program's own ids to the ids the notification server hands out. init() has to succeed first,
 * since scheduling is skipped while m_enabled is false. A scheduled notification waits in
 * showWhenDue() and is sent by show(), whose asynchronous reply fills m_serverIds. The two bus
 * signal handlers search that map, one to recognise invoked actions, the other to forget closed
 * notifications. Failures caught here are logged, not passed to the caller.
 */
#include "core/services/notification/notification_service.h"

#include "core/common/app_assets.h"
#include "core/common/app_secrets.h"
#include "core/common/local_time_zone.h"
#include "core/common/stack_trace.h"
#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QTimer>
#include <QVariantMap>
#include <stdexcept>

struct NotificationService::Client {
    QDBusConnection bus;
};

namespace {
const QString kAppName = QStringLiteral("Halvix");
const QString kDefaultAction = QStringLiteral("default");
} // namespace

NotificationService::NotificationService(QObject* parent)
    : NotificationService(QDBusConnection::sessionBus(), parent)
{
}

NotificationService::NotificationService(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_client(std::make_unique<Client>(Client{bus}))
{
}

// Defined here because the unique_ptr needs the complete Client type to delete it.
NotificationService::~NotificationService() = default;

QFuture<void> NotificationService::init()
{
    try {
        m_settings.defaultActionName = i18n(QStringLiteral("open_notification"));
        m_settings.iconPath = AppAssets::path(QStringLiteral("images/halvix_app_icon.png"));
        // Notification identities of other desktop systems; nothing here uses them.
        (void)AppSecrets::windowsAppUserModelId();
        (void)AppSecrets::windowsGuid();

        QDBusConnection& bus = m_client->bus;
        // Throwing here skips the signal connections and ends in the handler below, which leaves
        // m_enabled false; the returned future is finished either way.
        if (!bus.isConnected())
            throw std::runtime_error(("No session bus: " + bus.lastError().message()).toStdString());
        // The slots are found by these text signatures at run time, so a change to a handler's
        // parameters must be repeated here.
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                    QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                    QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
        appLogger().info(QStringLiteral("Notification plugin initialized: true"));

        // Every notification is permitted on this desktop.
        m_enabled = true;
        appLogger().info(QStringLiteral("Notifications enabled: true"));
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error initializing notifications: ") + QString::fromUtf8(e.what()));
        m_enabled = false;
    }
    return QtFuture::makeReadyFuture();
}

NotificationDetails NotificationService::mainDetails() const
{
    NotificationDetails details = m_settings;
    // Translated at every call, whereas the action label in m_settings keeps the language that
    // init() found.
    details.channelName = i18n(QStringLiteral("main_channel"));
    return details;
}

void NotificationService::scheduleNotification(int id, const QString& title, const QString& body,
                                               std::chrono::milliseconds delay)
{
    if (!m_enabled) {
        appLogger().warning(QStringLiteral("Notifications are not enabled. Skipping notification with id: ")
                            + QString::number(id));
        return;
    }
    try {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(delay).count();
        appLogger().debug(QStringLiteral("Scheduling notification (id: %1) with delay: %2 seconds").arg(id).arg(seconds));

        const QDateTime now = QDateTime::currentDateTime().toTimeZone(LocalTimeZone::current());
        const QDateTime due = now.addMSecs(delay.count());
        // A delay of -1000 ms puts due one second before now and ends in the handler below; a
        // delay of 0 passes and is shown within this call.
        if (due < now)
            throw std::invalid_argument("scheduleTime must be in the future");

        const NotificationDetails details = mainDetails();
        appLogger().info(QStringLiteral("Notification scheduled (id: %1) for time: %2")
                             .arg(id)
                             .arg(due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz t"))));

        showWhenDue(id, title, body, details, QDeadlineTimer(delay, Qt::PreciseTimer));
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error scheduling notification: ") + QString::fromUtf8(e.what()), std::nullopt,
                          currentStackTrace());
    }
}

void NotificationService::showWhenDue(int id, const QString& title, const QString& body,
                                      const NotificationDetails& details, QDeadlineTimer deadline)
{
    // A timer may fire a little early: wait again until the deadline has really passed.
    if (!deadline.hasExpired()) {
        // The deadline is a fixed point carried through each round, so waiting again does not add
        // to the delay. The lower bound of 1 covers a deadline that passes between the two calls.
        // The lambda copies the texts because the references may not outlive this call, and the
        // context object drops the wait if the service is destroyed.
        QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), Qt::PreciseTimer, this,
                           [=, this] { showWhenDue(id, title, body, details, deadline); });
        return;
    }
    show(id, title, body, details);
}

void NotificationService::show(int id, const QString& title, const QString& body, const NotificationDetails& details)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    QVariantMap hints;
    // D-Bus values are typed: the urgency hint has to travel as a byte, which uchar gives and a
    // plain int would not.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(static_cast<uchar>(details.urgency)));
    // A server id of 0 asks for a new notification, a known one for a replacement: if id 7 was
    // given server id 42, the next show for 7 sends 42. Actions go as pairs of key and label.
    call << kAppName << m_serverIds.value(id, 0u) << details.iconPath << title << body
         << QStringList{kDefaultAction, details.defaultActionName} << hints << details.expireTimeout;

    auto* watcher = new QDBusPendingCallWatcher(m_client->bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* w) {
        // Deferred, because the watcher is still emitting the signal that runs this lambda.
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            appLogger().error(QStringLiteral("Error scheduling notification: ") + reply.error().message(), std::nullopt,
                              currentStackTrace());
            return;
        }
        m_serverIds.insert(id, reply.value());
        emit notificationShown(id);
    });
}

void NotificationService::onDidReceiveNotificationResponse(const QString& payload)
{
    if (!payload.isEmpty())
        appLogger().debug(QStringLiteral("notification payload: ") + payload);
}

// The server's signals can concern other programs' notifications too, so only ids found among the
// map's values count.
void NotificationService::onActionInvoked(uint serverId, const QString&)
{
    // Notifications of this program carry no payload.
    if (std::find(m_serverIds.cbegin(), m_serverIds.cend(), serverId) != m_serverIds.cend())
        onDidReceiveNotificationResponse(QString());
}

void NotificationService::onNotificationClosed(uint serverId, uint)
{
    // A closed notification cannot be replaced any more; the next one with its id is new.
    for (auto it = m_serverIds.begin(); it != m_serverIds.end(); ++it) {
        // The map is keyed by the program's own id, hence the search by value.
        if (it.value() == serverId) {
            m_serverIds.erase(it);
            return;
        }
    }
}
