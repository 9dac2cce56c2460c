#include "features/private_server/private_server_notifier.h"

#include "core/common/bounded_json.h"
#include "core/services/logging/logger.h"
#include "halvix/failures.h"

#include <nlohmann/json.hpp>

PrivateServerNotifier::PrivateServerNotifier() : PrivateServerNotifier(PrivateServerServices::fromRegistry()) {}

PrivateServerNotifier::PrivateServerNotifier(std::shared_ptr<PrivateServerServices> services)
    : m_services(std::move(services))
{
    m_resetTimer.setSingleShot(true);
    connect(&m_resetTimer, &QTimer::timeout, this, &PrivateServerNotifier::resetPrivateServerState);
    m_subscription = m_services->watchPrivateServerStatus(this, [this](const PrivateServerStatus& item) { handleStatus(item); });
}

PrivateServerNotifier::~PrivateServerNotifier()
{
    appLogger().debug(QStringLiteral("Disposing PrivateServerNotifier and cancelling subscriptions."));
    disconnect(m_subscription);
}

PrivateServerStatus PrivateServerNotifier::initialState()
{
    return PrivateServerStatus{QStringLiteral("initial"), std::nullopt, std::nullopt};
}

void PrivateServerNotifier::setState(PrivateServerStatus state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void PrivateServerNotifier::resetAfter(int ms) { m_resetTimer.start(ms); }

void PrivateServerNotifier::resetPrivateServerState()
{
    appLogger().info(QStringLiteral("Resetting PrivateServerNotifier state to initial."));
    m_resetTimer.stop();
    setState(initialState());
}

void PrivateServerNotifier::handleStatus(const PrivateServerStatus& item)
{
    // A newer item outranks the reset an older one scheduled: the reset would wipe it.
    m_resetTimer.stop();
    const QString& status = item.status;
    appLogger().info(QStringLiteral("Private server status changed: ") + status);

    if (status == QLatin1String("openBrowser")) {
        if (item.data && !item.data->isEmpty()) {
            setState(item);
            resetAfter(kShortResetMs);
        } else {
            setState(PrivateServerStatus{QStringLiteral("error"), std::nullopt, QStringLiteral("private_server_setup_error")});
        }
        return;
    }
    if (status == QLatin1String("EventTypeAccounts") || status == QLatin1String("EventTypeProjects")
        || status == QLatin1String("EventTypeLocations")) {
        const QString label = status == QLatin1String("EventTypeAccounts")   ? QStringLiteral("Received accounts: ")
                              : status == QLatin1String("EventTypeProjects") ? QStringLiteral("Received projects: ")
                                                                             : QStringLiteral("Received location: ");
        appLogger().info(label + item.data.value_or(QString()));
        setState(item);
        return;
    }
    if (status == kCompleted) {
        appLogger().info(QStringLiteral("Provisioning completed"));
        setState(item);
        resetAfter(kCompletedResetMs);
        storeCompleted(item);
        return;
    }
    if (status == QLatin1String("EventTypeValidationError")) {
        appLogger().error(QStringLiteral("Validation error: ") + item.error.value_or(QString()));
        setState(item);
        resetAfter(kShortResetMs);
        return;
    }
    if (status == QLatin1String("EventTypeProvisioningError") || status == QLatin1String("EventTypeProvisioningCancelled"))
        m_pending = Pending::none;
    setState(item);
}

void PrivateServerNotifier::storeCompleted(const PrivateServerStatus& item)
{
    const Pending pending = std::exchange(m_pending, Pending::none);
    if (pending == Pending::none) {
        // Nothing of ours is under way: a repeated or stray completion is not a new server.
        appLogger().warning(QStringLiteral("Provisioning completed with no job under way; nothing stored"));
        return;
    }
    // The description is JSON inside the message's text: it gets the same bounds as the message.
    const auto read = BoundedJson::read(item.data.value_or(QString()).toUtf8(), BoundedJson::kMessage);
    if (!read || !read->is_object()) {
        appLogger().error(QStringLiteral("Provisioning completed without a server description")
                          + (read ? QString() : QStringLiteral(": ") + read.error()));
        return;
    }
    const auto& json = *read;
    PrivateServerEntity server;
    try {
        server = PrivateServerEntity::fromJson(json);
    } catch (const std::exception&) {
        return; // fromJson has logged why
    }
    const bool joined = pending == Pending::joined;
    if (joined)
        server = server.copyWith(true);
    m_services->savePrivateServer(server).then(this, [this, name = server.serverName, joined] {
        appLogger().info(QStringLiteral("Private server stored: ") + name);
        emit serverStored(name, joined);
    }).onFailed(this, [this, joined](const std::exception& e) {
        appLogger().error(QStringLiteral("Failed to store private server"), QString::fromUtf8(e.what()));
        emit serverStoreFailed(localizedDescription(e), joined);
    });
}

QFuture<Result<void>> PrivateServerNotifier::startJob(Pending kind, QFuture<Result<void>> call)
{
    // Set before the answer: the completion may be posted before the answer is read.
    m_pending = kind;
    return call.then(this, [this, kind](const Result<void>& result) {
        if (!result && m_pending == kind)
            m_pending = Pending::none;
        return result;
    });
}

QFuture<Result<void>> PrivateServerNotifier::digitalOcean() { return m_services->digitalOceanPrivateServer(); }
QFuture<Result<void>> PrivateServerNotifier::googleCloud() { return m_services->googleCloudPrivateServer(); }

QFuture<Result<void>> PrivateServerNotifier::setUserInput(PrivateServerInput input, const QString& value)
{
    return m_services->setUserInput(value, input);
}

QFuture<Result<void>> PrivateServerNotifier::startDeployment(const QString& location, const QString& name)
{
    return startJob(Pending::owned, m_services->startDeployment(location, name));
}

QFuture<Result<void>> PrivateServerNotifier::cancelDeployment() { return m_services->cancelDeployment(); }
QFuture<Result<void>> PrivateServerNotifier::validateSession() { return m_services->validateSession(); }

QFuture<Result<void>> PrivateServerNotifier::addServerManually(const QString& ip, const QString& port,
                                                               const QString& token, const QString& name)
{
    return startJob(Pending::owned, m_services->addServerManually(ip, port, token, name));
}

QFuture<Result<void>> PrivateServerNotifier::addServerBasedOnURLs(const QString& accessKey, const QString& name)
{
    return startJob(Pending::joined, m_services->addServerBasedOnURLs(accessKey, name));
}

QFuture<Result<QString>> PrivateServerNotifier::inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                                              const QString& accessToken,
                                                                              const QString& alias)
{
    return m_services->inviteToServerManagerInstance(ip, port, accessToken, alias);
}
