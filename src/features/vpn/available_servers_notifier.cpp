#include "features/vpn/available_servers_notifier.h"

#include "core/services/logging/logger.h"

AvailableServersNotifier::AvailableServersNotifier() : AvailableServersNotifier(LocationServices::fromRegistry()) {}

AvailableServersNotifier::AvailableServersNotifier(std::shared_ptr<LocationServices> services)
    : m_services(std::move(services))
{
    fetchAvailableServers().then(this, [this](const Result<AvailableServers>& result) {
        // A forced fetch that answered first holds the newer catalogue.
        if (!m_value.isLoading())
            return;
        if (result) {
            setValue(arranged(*result));
        } else {
            logFailure(result.error());
            setValue(Value::failure(kFetchFailed));
        }
    });
}

QString AvailableServersNotifier::errorText() const
{
    // The list shows the failure the way an exception reads.
    return m_value.hasError() ? QStringLiteral("Exception: ") + m_value.error() : QString();
}

const std::vector<Location_>& AvailableServersNotifier::locations() const
{
    static const std::vector<Location_> none;
    return m_value.hasValue() ? m_value.value().halvix.locations : none;
}

std::shared_ptr<const CatalogueArrangement> AvailableServersNotifier::arrangement() const
{
    return m_value.hasValue() ? m_value.value().arrangement : nullptr;
}

AvailableServersNotifier::Value AvailableServersNotifier::arranged(AvailableServers servers)
{
    if (!servers.arrangement)
        servers.arrangement = std::make_shared<const CatalogueArrangement>(arrangeLocations(servers.halvix.locations));
    return Value::data(std::move(servers));
}

QFuture<Result<AvailableServers>> AvailableServersNotifier::fetchAvailableServers()
{
    return m_services->getAvailableServers();
}

QFuture<void> AvailableServersNotifier::forceFetchAvailableServers()
{
    return fetchAvailableServers().then(this, [this](const Result<AvailableServers>& result) {
        if (result)
            setValue(arranged(*result));
        else
            logFailure(result.error());
    });
}

void AvailableServersNotifier::setValue(Value value)
{
    m_value = std::move(value);
    emit changed();
}

void AvailableServersNotifier::logFailure(const Failure& failure)
{
    appLogger().error(QStringLiteral("Error getting available servers: ") + failure.localizedErrorMessage);
}
