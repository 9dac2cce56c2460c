#include "features/vpn/available_servers_notifier.h"

#include "core/services/logging/logger.h"

#include <QThreadPool>
#include <utility>

namespace {
// The catalogue out of a fetch's future, moved rather than copied: copying thousands of
// locations on the UI thread touches every one of them. Only for a future nobody else reads
// (the one a fetch made for its own continuation). QFuture::takeResult() is not used: it
// resets the future's state, and the finished future then runs its continuation again.
Result<AvailableServers> takeOnlyResult(QFuture<Result<AvailableServers>>& done)
{
    return std::move(const_cast<Result<AvailableServers>&>(*done.constBegin()));
}
} // namespace

AvailableServersNotifier::AvailableServersNotifier() : AvailableServersNotifier(LocationServices::fromRegistry()) {}

AvailableServersNotifier::AvailableServersNotifier(std::shared_ptr<LocationServices> services)
    : m_services(std::move(services))
{
    fetchAvailableServers().then(this, [this](QFuture<Result<AvailableServers>> done) {
        // A forced fetch that answered first holds the newer catalogue.
        if (!m_value.isLoading())
            return;
        Result<AvailableServers> result = takeOnlyResult(done);
        if (result) {
            setValue(arranged(std::move(*result)));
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
    const std::shared_ptr<const CatalogueArranging> arranging = this->arranging();
    return arranging ? std::shared_ptr<const CatalogueArrangement>(arranging, &arranging->get()) : nullptr;
}

std::shared_ptr<const CatalogueArranging> AvailableServersNotifier::arranging() const
{
    return m_value.hasValue() ? m_value.value().arrangement : nullptr;
}

AvailableServersNotifier::Value AvailableServersNotifier::arranged(AvailableServers servers)
{
    if (!servers.arrangement)
        servers.arrangement = std::make_shared<const CatalogueArranging>(servers.halvix.locations);
    return Value::data(std::move(servers));
}

QFuture<Result<AvailableServers>> AvailableServersNotifier::fetchAvailableServers()
{
    return m_services->getAvailableServers();
}

QFuture<void> AvailableServersNotifier::forceFetchAvailableServers()
{
    return fetchAvailableServers().then(this, [this](QFuture<Result<AvailableServers>> done) {
        Result<AvailableServers> result = takeOnlyResult(done);
        if (result)
            setValue(arranged(std::move(*result)));
        else
            logFailure(result.error());
    });
}

void AvailableServersNotifier::setValue(Value value)
{
    Value replaced = std::exchange(m_value, std::move(value));
    emit changed();
    // The catalogue replaced holds thousands of texts the UI thread has not touched for a
    // while; releasing them there would delay the next frame by their cache misses.
    if (replaced.hasValue())
        QThreadPool::globalInstance()->start([replaced = std::make_shared<Value>(std::move(replaced))]() mutable {
            replaced.reset();
        });
}

void AvailableServersNotifier::logFailure(const Failure& failure)
{
    appLogger().error(QStringLiteral("Error getting available servers: ") + failure.localizedErrorMessage);
}
