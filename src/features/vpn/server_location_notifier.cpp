/*
 * Holds the selected location and passes changes on to listeners and the store. Helpers turn a
 * core server or a stored private server into the common selection form. At start the stored
 * selection is loaded and checked against the private servers; later changes go through
 * updateServerLocation. When the tunnel is up on the automatic choice, the core is asked which
 * server that is, and the answer is stored as part of the selection.
 */
#include "features/vpn/server_location_notifier.h"

#include "core/services/logging/logger.h"
#include "core/models/location_grouping.h"
#include "core/utils/location_parsing.h"
#include "features/vpn/vpn_notifier.h"
#include "halvix/failures.h"

#include <algorithm>

ServerLocationType serverLocationTypeOf(const QString& serverType)
{
    return serverLocationTypeFromName(serverType).value_or(ServerLocationType::autoLocation);
}

// The server name stays empty because the choice is still automatic; the resolved server's tag and
// display name go into the automatic part, where the tray's status line looks for the name.
ServerLocationEntity autoServerLocation(const Server& server)
{
    AutoLocationEntity automatic;
    automatic.country = server.location.country;
    automatic.countryCode = server.location.countryCode;
    automatic.displayName = locationDisplayName(server.location);
    automatic.tag = server.tag;

    ServerLocationEntity::Options options;
    options.city = server.location.city;
    options.autoLocationParam = automatic;
    return ServerLocationEntity(QString(), enumName(ServerLocationType::autoLocation), options);
}

// The stored location text is kept whole as the city, while the display name is derived from it.
// The server name identifies the selection later, both in the constructor's check and in the tray
// menu.
ServerLocationEntity privateServerLocation(const PrivateServerEntity& server)
{
    ServerLocationEntity::Options options;
    options.displayName = LocationParsing::locationName(server.serverLocationName);
    options.city = server.serverLocationName;
    options.countryCode = server.serverCountryCode;
    options.protocol = server.protocol;
    return ServerLocationEntity(server.serverName, enumName(ServerLocationType::privateServer), options);
}

ServerLocationNotifier::ServerLocationNotifier() : ServerLocationNotifier(LocationServices::fromRegistry()) {}

// The location is read through m_services, so that member must be declared, and thereby
// initialised, before m_location.
ServerLocationNotifier::ServerLocationNotifier(std::shared_ptr<LocationServices> services)
    : m_services(std::move(services)), m_location(m_services->savedLocation())
{
    // A stored selection of a private server that has been removed since is not shown as
    // chosen: it could never be connected.
    if (type() == ServerLocationType::privateServer) {
        const QList<PrivateServerEntity> servers = m_services->privateServers();
        // Both sides are trimmed, so a difference in surrounding spaces does not make a server
        // look removed.
        const QString name = m_location.serverName.trimmed();
        if (std::none_of(servers.begin(), servers.end(),
                         [&name](const PrivateServerEntity& s) { return s.serverName.trimmed() == name; })) {
            appLogger().warning(QStringLiteral("Stored selection names a removed private server; using Smart Location"));
            m_location = initialServerLocation();
            // Saved directly and without a signal, since nothing can be connected to an object
            // still under construction. The store is corrected too, so the next start does not
            // repeat this.
            m_services->saveLocation(m_location);
        }
    }
}

ServerLocationType ServerLocationNotifier::type() const { return serverLocationTypeOf(m_location.serverType); }

// The member is set before the signal, so slots that read the location see the new one. Saving
// comes last: a slot that reads the store directly still finds the previous selection. Setting an
// equal location signals and saves again.
void ServerLocationNotifier::updateServerLocation(const ServerLocationEntity& location)
{
    m_location = location;
    emit locationChanged();
    m_services->saveLocation(location);
}

QFuture<Result<Server>> ServerLocationNotifier::getAutoServerLocation() { return m_services->getAutoServerLocation(); }

// Fetches only when the tunnel is up and the choice is automatic; otherwise the returned future is
// already finished.
QFuture<void> ServerLocationNotifier::ifNeededGetAutoServerLocation()
{
    const bool connected = StateContainer::instance().read<VpnNotifier>()->isConnected();
    if (!connected || type() != ServerLocationType::autoLocation) {
        appLogger().debug(QStringLiteral(
            "Current server location is not 'auto' or connected . No need to fetch auto server location."));
        return QtFuture::makeReadyFuture();
    }
    appLogger().debug(QStringLiteral("Current server location is 'auto'. Fetching auto server location."));
    // With this object as context the continuation runs in its thread, where changing the location
    // and emitting are in order, and it is dropped if the object is destroyed first.
    return getAutoServerLocation().then(this, [this](const Result<Server>& result) {
        if (!result) {
            // A failure leaves the selection as it was, and the returned future still finishes
            // normally.
            appLogger().error(QStringLiteral("Failed to fetch auto server location: ") + failureText(result.error()));
            return;
        }
        // The user may have picked another location while the core answered.
        if (type() != ServerLocationType::autoLocation) {
            appLogger().debug(QStringLiteral("Location changed while fetching the auto server location; kept the pick."));
            return;
        }
        // The type stays automatic, so Smart Location remains checked while the tray gains a
        // resolved name to show.
        updateServerLocation(autoServerLocation(*result));
        appLogger().debug(QStringLiteral("Fetched auto server location: ")
                          + QString::fromStdString(result->location.toJson().dump()));
    });
}
