#pragma once

#include "core/common/state_container.h"
#include "features/private_server/private_server_services.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>

// The stored private servers for the management page, and their removal. Removing the
// selected server makes Smart Location the selection and moves a tunnel in use there.
class ManageServerNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(ManageServerNotifier)
    // Rows {serverName, countryCode, locationName, externalIp} in storage order.
    Q_PROPERTY(QVariantList ownServers READ ownServers NOTIFY serversChanged)
    Q_PROPERTY(QVariantList joinedServers READ joinedServers NOTIFY serversChanged)

public:
    explicit ManageServerNotifier(std::shared_ptr<PrivateServerServices> services);

    const QList<PrivateServerEntity>& servers() const { return m_servers; }
    QVariantList ownServers() const { return rows(false); }
    QVariantList joinedServers() const { return rows(true); }

    // Removes the first stored server of that name, then reads the list again. A name that
    // is no longer stored changes nothing.
    Q_INVOKABLE void deleteServer(const QString& name);
    QFuture<void> deleteServerAsync(const QString& name);
    // Reads the stored list again.
    void reload();

signals:
    void serversChanged();

private:
    ManageServerNotifier();
    QVariantList rows(bool joined) const;
    void leaveRemovedServer(const QString& name);

    std::shared_ptr<PrivateServerServices> m_services;
    QList<PrivateServerEntity> m_servers;
};
