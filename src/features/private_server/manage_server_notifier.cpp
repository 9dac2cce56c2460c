#include "features/private_server/manage_server_notifier.h"

#include "core/services/logging/logger.h"
#include "features/private_server/private_server_notifier.h"

ManageServerNotifier::ManageServerNotifier() : ManageServerNotifier(PrivateServerServices::fromRegistry())
{
    // Servers finished while this list exists show up at once, not only after a removal.
    connect(StateContainer::instance().read<PrivateServerNotifier>(), &PrivateServerNotifier::serverStored, this,
            &ManageServerNotifier::reload);
}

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
    return m_services->deletePrivateServer(name)
        .then(this, [this] {
            reload();
            if (m_servers.isEmpty())
                m_services->resetSelectedLocation();
        })
        .onFailed(this, [](const std::exception& e) {
            appLogger().warning(QStringLiteral("Private server not removed"), QString::fromUtf8(e.what()));
        });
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
