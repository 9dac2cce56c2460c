#pragma once

#include "core/common/result.h"
#include "core/common/state_container.h"
#include "features/private_server/private_server_services.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <memory>

// The latest progress item of the core's private-server work, and the private-server calls.
// Every job (a deployment, a manual setup, a join) is tracked on its own, by the server's
// nickname, until it ends; a completed server is stored here, once, whichever screens are
// open, and screens only show the outcome. An outcome no open screen takes up is told in a
// snack bar. Lives for the rest of the run once made, so it listens to the core's stream
// exactly once.
class PrivateServerNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(PrivateServerNotifier)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString data READ data NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // A deployment is under way (the core runs one at a time).
    Q_PROPERTY(bool deploymentRunning READ deploymentRunning NOTIFY jobsChanged)

public:
    static inline const QString kCompleted = QStringLiteral("EventTypeProvisioningCompleted");
    static constexpr int kShortResetMs = 500;
    static constexpr int kCompletedResetMs = 1000;

    explicit PrivateServerNotifier(std::shared_ptr<PrivateServerServices> services);
    ~PrivateServerNotifier() override;

    // status "initial", no data, no error.
    static PrivateServerStatus initialState();

    const PrivateServerStatus& state() const { return m_state; }
    QString status() const { return m_state.status; }
    QString data() const { return m_state.data.value_or(QString()); }
    QString error() const { return m_state.error.value_or(QString()); }

    void resetPrivateServerState();

    enum class JobKind { deployment, manual, join };
    bool deploymentRunning() const;
    bool isJobRunning(const QString& serverName) const;
    // Whether the nickname is taken: by a stored server or by a job under way. Blanks around
    // it do not count.
    bool isNameTaken(const QString& serverName) const;
    // What a name field says of a taken nickname; empty while the name is free.
    QString nameProblem(const QString& serverName) const;
    // Whether a stored server is reached at this address and port.
    bool hasServerAt(const QString& ip, const QString& port) const;
    // Makes the stored server the selection and connects to it.
    void selectAndConnect(const QString& serverName) { m_services->selectAndConnect(serverName); }
    // Called by a screen while it handles serverStored, serverStoreFailed or deploymentFailed:
    // the screen tells the user, so no snack bar is needed.
    void claimAnnouncement() { m_claimed = true; }

    QFuture<Result<void>> digitalOcean();
    QFuture<Result<void>> googleCloud();
    QFuture<Result<void>> setUserInput(PrivateServerInput input, const QString& value);
    QFuture<Result<void>> startDeployment(const QString& location, const QString& name);
    QFuture<Result<void>> cancelDeployment();
    QFuture<Result<void>> validateSession();
    QFuture<Result<void>> addServerManually(const QString& ip, const QString& port, const QString& token,
                                            const QString& name);
    QFuture<Result<void>> addServerBasedOnURLs(const QString& accessKey, const QString& name);
    QFuture<Result<QString>> inviteToServerManagerInstance(const QString& ip, const QString& port,
                                                           const QString& accessToken, const QString& alias);

signals:
    void stateChanged();
    void jobsChanged();
    // Every "EventTypeProvisioningStarted", also when the kept status does not change.
    void provisioningStarted();
    // A deployment ended with an error (`reason` from the core) or was cancelled (empty).
    void deploymentFailed(const QString& reason);
    // A completed server has been written to the store.
    void serverStored(const QString& serverName, bool joined);
    // A completed server could not be written; `message` is for the user.
    void serverStoreFailed(const QString& serverName, const QString& message, bool joined);

private:
    PrivateServerNotifier();

    void handleStatus(const PrivateServerStatus& item);
    void setState(PrivateServerStatus state);
    void resetAfter(int ms);
    void storeCompleted(const PrivateServerStatus& item);
    QFuture<Result<void>> startJob(JobKind kind, const QString& serverName, QFuture<Result<void>> call);
    void endDeployments();
    // Runs `emitIt`; shows `fallback` in a snack bar when no screen claimed the outcome.
    template <class F>
    void announce(F emitIt, const QString& fallback);

    std::shared_ptr<PrivateServerServices> m_services;
    PrivateServerStatus m_state = initialState();
    QTimer m_resetTimer;
    QHash<QString, JobKind> m_jobs; // by trimmed nickname
    bool m_claimed = false;
    QMetaObject::Connection m_subscription;
};
