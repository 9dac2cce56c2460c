/*
 * Turns the status items of the private server services into one current state plus signals, and
 * stores servers once they are ready. Each started deployment, manual addition or join is recorded
 * in m_jobs under its trimmed name. A completion is matched against that record, which decides
 * whether the server is stored and whether it counts as joined. Some states are temporary: a
 * single timer puts the state back to initial unless a newer item arrives first. Final outcomes go
 * out as signals, with a snack bar when no listener claims them.
 */
#include "features/private_server/private_server_notifier.h"

#include "core/common/bounded_json.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "halvix/failures.h"

#include <nlohmann/json.hpp>

#include <algorithm>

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
    // A repeated identical item emits nothing here, although handleStatus has still stopped or
    // restarted the reset timer for it.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

// Starting a running timer restarts it, so at most one reset is pending, counted from the latest
// call.
void PrivateServerNotifier::resetAfter(int ms) { m_resetTimer.start(ms); }

void PrivateServerNotifier::resetPrivateServerState()
{
    appLogger().info(QStringLiteral("Resetting PrivateServerNotifier state to initial."));
    // A direct call may come while a reset is pending; stopping the timer keeps it from firing
    // again later. Running jobs are not touched by a reset.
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
            // Without an address there is nothing to open, so the item is replaced by an error
            // state. No reset is scheduled for it: it stays until the next item or an explicit
            // reset.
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
    if (status == QLatin1String("EventTypeProvisioningStarted")) {
        // The state is set before the signal, so a slot that reads it already sees the started
        // status.
        setState(item);
        emit provisioningStarted();
        return;
    }
    if (status == kCompleted) {
        appLogger().info(QStringLiteral("Provisioning completed"));
        // The completed state shows before the server is stored; the result of storing arrives
        // later through serverStored or serverStoreFailed.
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
    setState(item);
    if (status == QLatin1String("EventTypeProvisioningError") || status == QLatin1String("EventTypeProvisioningCancelled")) {
        // Must be read before endDeployments() empties the record, or it would be false every
        // time. With "home" being deployed, the first error gives true and emits deploymentFailed;
        // a second error finds no deployment and only updates the state.
        const bool wasRunning = deploymentRunning();
        // No server name is read from these items, so they end every deployment under way, while
        // manual and join jobs stay.
        endDeployments();
        const QString reason = item.error.value_or(QString());
        if (wasRunning && status == QLatin1String("EventTypeProvisioningError"))
            announce([&] { emit deploymentFailed(reason); }, i18n(QStringLiteral("server_setup_failed")));
        else if (wasRunning)
            emit deploymentFailed(QString());
    }
}

// Emits a signal and shows the fallback text only if m_claimed is still false afterwards. The flag
// is read right after the emit, so a slot on a queued connection would set it too late. The
// exchange also clears it, so one claim does not silence the next announcement.
template <class F>
void PrivateServerNotifier::announce(F emitIt, const QString& fallback)
{
    m_claimed = false;
    emitIt();
    if (!std::exchange(m_claimed, false))
        SnackBarExtensions::showSnackBar(fallback);
}

bool PrivateServerNotifier::deploymentRunning() const
{
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](JobKind k) { return k == JobKind::deployment; });
}

bool PrivateServerNotifier::isJobRunning(const QString& serverName) const { return m_jobs.contains(serverName.trimmed()); }

// A name is taken by a running job or by a stored server, compared trimmed and case-sensitively: "
// home " clashes with "home" but not with "Home". A blank name is never taken.
bool PrivateServerNotifier::isNameTaken(const QString& serverName) const
{
    const QString name = serverName.trimmed();
    if (name.isEmpty())
        return false;
    if (m_jobs.contains(name))
        return true;
    const QList<PrivateServerEntity> servers = m_services->privateServers();
    return std::any_of(servers.begin(), servers.end(),
                       [&name](const PrivateServerEntity& s) { return s.serverName.trimmed() == name; });
}

QString PrivateServerNotifier::nameProblem(const QString& serverName) const
{
    return isNameTaken(serverName) ? i18n(QStringLiteral("server_name_already_used")) : QString();
}

// Both parts must match exactly; the same address with another port counts as a different server.
bool PrivateServerNotifier::hasServerAt(const QString& ip, const QString& port) const
{
    const QList<PrivateServerEntity> servers = m_services->privateServers();
    return std::any_of(servers.begin(), servers.end(),
                       [&](const PrivateServerEntity& s) { return s.externalIp == ip && s.port == port; });
}

void PrivateServerNotifier::endDeployments()
{
    const qsizetype removed = m_jobs.removeIf([](const auto& job) { return job.value() == JobKind::deployment; });
    if (removed > 0)
        emit jobsChanged();
}

void PrivateServerNotifier::storeCompleted(const PrivateServerStatus& item)
{
    // The description is JSON inside the message's text: it gets the same bounds as the message.
    const auto read = BoundedJson::read(item.data.value_or(QString()).toUtf8(), BoundedJson::kMessage);
    // Missing data is read as empty text and stops here too. The error text is taken only when the
    // read failed, since a value that is merely not an object has none.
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
    // The completion names its server: it ends that job and no other one under way.
    const QString name = server.serverName.trimmed();
    const auto job = m_jobs.constFind(name);
    if (job == m_jobs.cend()) {
        // Nothing of ours is under way for it: a repeated or stray completion is not a new server.
        appLogger().warning(QStringLiteral("Provisioning completed with no job under way; nothing stored"));
        return;
    }
    // The kind is copied first because erasing invalidates the iterator.
    const JobKind kind = *job;
    // The job ends before the save starts, so a repeated completion finds no job and is not stored
    // twice.
    m_jobs.erase(job);
    emit jobsChanged();
    const bool joined = kind == JobKind::join;
    // Stored under the trimmed name, the same form the job was keyed by.
    server.serverName = name;
    if (joined)
        server = server.copyWith(true);
    // Saving is asynchronous and the job is already gone, so the name and the joined flag are
    // captured by value for both outcomes.
    m_services->savePrivateServer(server).then(this, [this, name, joined] {
        appLogger().info(QStringLiteral("Private server stored: ") + name);
        announce([&] { emit serverStored(name, joined); },
                 Localization::fill(i18n(QStringLiteral("private_server_ready_message")), {name}));
    }).onFailed(this, [this, name, joined](const std::exception& e) {
        appLogger().error(QStringLiteral("Failed to store private server"), QString::fromUtf8(e.what()));
        const QString message = localizedDescription(e);
        announce([&] { emit serverStoreFailed(name, message, joined); }, message);
    });
}

QFuture<Result<void>> PrivateServerNotifier::startJob(JobKind kind, const QString& serverName, QFuture<Result<void>> call)
{
    // Set before the answer: the completion may be posted before the answer is read.
    const QString name = serverName.trimmed();
    // Inserting under a name already present replaces its kind, so a name has one job at a time.
    m_jobs.insert(name, kind);
    emit jobsChanged();
    return call.then(this, [this, kind, name](const Result<void>& result) {
        // Only a failed call ends the job here; after a success it waits for its completion. The
        // kind check protects a newer job: if a deployment of "home" fails after "home" was
        // registered as a join, the kinds differ and the join stays. If the name is already gone,
        // value() falls back to the same kind, remove() returns 0 and no signal is sent.
        if (!result && m_jobs.value(name, kind) == kind && m_jobs.remove(name) > 0)
            emit jobsChanged();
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
    // The services get the trimmed name as well, so that the name in the completion can match the
    // key in m_jobs.
    return startJob(JobKind::deployment, name, m_services->startDeployment(location, name.trimmed()));
}

// Cancelling leaves the job recorded; it is dropped when the cancelled status arrives in
// handleStatus.
QFuture<Result<void>> PrivateServerNotifier::cancelDeployment() { return m_services->cancelDeployment(); }
QFuture<Result<void>> PrivateServerNotifier::validateSession() { return m_services->validateSession(); }

QFuture<Result<void>> PrivateServerNotifier::addServerManually(const QString& ip, const QString& port,
                                                               const QString& token, const QString& name)
{
    // A provisioning error does not end this kind of job, nor a join; they end with their
    // completion or a failed call.
    return startJob(JobKind::manual, name, m_services->addServerManually(ip, port, token, name.trimmed()));
}

QFuture<Result<void>> PrivateServerNotifier::addServerBasedOnURLs(const QString& accessKey, const QString& name)
{
    return startJob(JobKind::join, name, m_services->addServerBasedOnURLs(accessKey, name.trimmed()));
}

QFuture<Result<QString>> PrivateServerNotifier::inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                                              const QString& accessToken,
                                                                              const QString& alias)
{
    // An invitation creates no server, so no job is recorded and the answer goes straight to the
    // caller.
    return m_services->inviteToServerManagerInstance(ip, port, accessToken, alias);
}
