#pragma once

#include "core/common/result.h"
#include "core/common/state_container.h"
#include "features/private_server/private_server_services.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <memory>

// The latest progress item of the core's private-server work, and the private-server calls.
// A completed server is stored here, once, whichever screens are open; screens only show
// the outcome. Lives for the rest of the run once made, so it listens to the core's stream
// exactly once.
class PrivateServerNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(PrivateServerNotifier)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString data READ data NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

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
    // A completed server has been written to the store.
    void serverStored(const QString& serverName, bool joined);
    // A completed server could not be written; `message` is for the user.
    void serverStoreFailed(const QString& message, bool joined);

private:
    PrivateServerNotifier();

    // Which kind of server the job under way will finish with.
    enum class Pending { none, owned, joined };

    void handleStatus(const PrivateServerStatus& item);
    void setState(PrivateServerStatus state);
    void resetAfter(int ms);
    void storeCompleted(const PrivateServerStatus& item);
    QFuture<Result<void>> startJob(Pending kind, QFuture<Result<void>> call);

    std::shared_ptr<PrivateServerServices> m_services;
    PrivateServerStatus m_state = initialState();
    QTimer m_resetTimer;
    Pending m_pending = Pending::none;
    QMetaObject::Connection m_subscription;
};
