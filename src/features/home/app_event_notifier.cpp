/*
 * Turns events from the core into calls on other notifiers, from construction until destruction.
 * Each event is logged and then chosen by its type string; an unknown type has no further effect.
 * The target notifiers are looked up when an event arrives, so this object keeps no pointers to
 * them.
 */
#include "features/home/app_event_notifier.h"

#include "core/common/bounded_json.h"
#include "core/services/logging/logger.h"
#include "features/home/home_notifier.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"

AppEventNotifier::AppEventNotifier() : AppEventNotifier(HomeServices::fromRegistry()) {}

AppEventNotifier::AppEventNotifier(std::shared_ptr<HomeServices> services) : m_services(std::move(services))
{
    appLogger().debug(QStringLiteral("Setting up app event listener..."));
    m_subscription = m_services->watchAppEvents(this, [this](const AppEvent& event) { onAppEvent(event); });
}

AppEventNotifier::~AppEventNotifier()
{
    appLogger().debug(QStringLiteral("Disposing AppEventNotifier and cancelling subscriptions."));
    QObject::disconnect(m_subscription);
}

void AppEventNotifier::onAppEvent(const AppEvent& event)
{
    appLogger().debug(QStringLiteral("Received app event of type: ") + event.type);
    if (event.type == QLatin1String("config")) {
        StateContainer::instance().read<AvailableServersNotifier>()->forceFetchAvailableServers();
        StateContainer::instance().read<HomeNotifier>()->fetchUserDataIfNeeded();
    } else if (event.type == QLatin1String("server-location")) {
        applyServerLocation(event.message);
    }
}

void AppEventNotifier::applyServerLocation(const QString& message)
{
    Server server;
    try {
        // Parsing and conversion share one try block, so a failure in either is logged and leaves
        // the current selection as it was.
        server = Server::fromJson(BoundedJson::parse(message));
    } catch (const std::exception& e) {
        appLogger().error(QStringLiteral("Error parsing server-location event: ") + QString::fromUtf8(e.what()));
        return;
    }
    // Reached only with a fully built server, which is wrapped as an automatic location before it
    // is handed on.
    StateContainer::instance().read<ServerLocationNotifier>()->updateServerLocation(autoServerLocation(server));
}
