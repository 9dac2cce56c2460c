/*
 * Keeps an in-memory copy of the stored private servers and turns it into rows for QML, split into
 * joined servers and the rest. The copy is replaced as a whole by reload(), which runs after a
 * removal and when another notifier reports a stored server. A removal goes through the services
 * first, then refreshes the copy, then moves the selection away if it pointed at the removed
 * server.
 */
#include "features/private_server/manage_server_notifier.h"

#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"
#include "features/private_server/private_server_notifier.h"

ManageServerNotifier::ManageServerNotifier() : ManageServerNotifier(PrivateServerServices::fromRegistry())
{
    // Servers finished while this list exists show up at once, not only after a removal.
    connect(StateContainer::instance().read<PrivateServerNotifier>(), &PrivateServerNotifier::serverStored, this,
            &ManageServerNotifier::reload);
}

// The list is read through m_services because the parameter has already been moved from; this
// relies on m_services being declared before m_servers.
ManageServerNotifier::ManageServerNotifier(std::shared_ptr<PrivateServerServices> services)
    : m_services(std::move(services)), m_servers(m_services->privateServers())
{
}

void ManageServerNotifier::reload()
{
    m_servers = m_services->privateServers();
    emit serversChanged();
}

void ManageServerNotifier::deleteServer(const QString& name) { deleteServerAsync(name); }

QFuture<void> ManageServerNotifier::deleteServerAsync(const QString& name)
{
    // onFailed turns a failure into a log line, so the returned future finishes normally even when
    // nothing was removed.
    return m_services->deletePrivateServer(name)
        .then(this, [this, name] {
            reload();
            leaveRemovedServer(name);
        })
        .onFailed(this, [](const std::exception& e) {
            appLogger().warning(QStringLiteral("Private server not removed"), QString::fromUtf8(e.what()));
        });
}

void ManageServerNotifier::leaveRemovedServer(const QString& name)
{
    // Only the server in use matters: another selection (a catalogue location) is still valid.
    const QString selected = m_services->selectedPrivateServer();
    // Without the empty check, no selection would match a blank name.
    if (selected.isEmpty() || selected.trimmed() != name.trimmed())
        return;
    appLogger().info(QStringLiteral("Removed the selected private server; selecting Smart Location"));
    // The selection is reset even with no tunnel in use; only the reconnect and the message depend
    // on one.
    m_services->resetSelectedLocation();
    if (m_services->isTunnelInUse()) {
        m_services->reconnectToSmartLocation();
        SnackBarExtensions::showSnackBar(i18n(QStringLiteral("removed_server_moved_to_smart_location")));
    }
}

QVariantList ManageServerNotifier::rows(bool joined) const
{
    QVariantList out;
    for (const PrivateServerEntity& s : m_servers)
        if (s.isJoined == joined)
            out.append(QVariantMap{{QStringLiteral("serverName"), s.serverName},
                                   {QStringLiteral("countryCode"), s.serverCountryCode},
                                   {QStringLiteral("locationName"), s.serverLocationName},
                                   {QStringLiteral("externalIp"), s.externalIp}});
    return out;
}
