#pragma once

#include "core/common/state_container.h"
#include "core/models/entity/website.h"
#include "features/split_tunneling/split_tunneling_services.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>

// The websites that bypass the tunnel, changed one domain at a time and only after the core
// accepted the change; the whole set is stored after each change.
class SplitTunnelingWebsites : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(SplitTunnelingWebsites)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit SplitTunnelingWebsites(SplitTunnelingServices services, QObject* parent = nullptr);

    const QList<Website>& state() const { return m_state; }
    int count() const { return int(m_state.size()); }
    bool contains(const QString& domain) const;

    // Adds the websites not yet in the set, strictly one after the other.
    QFuture<void> addWebsites(const QList<Website>& websites);
    QFuture<void> removeWebsite(const Website& website);
    Q_INVOKABLE void removeDomain(const QString& domain) { removeWebsite(Website{0, domain}); }

signals:
    void changed();

private:
    SplitTunnelingWebsites();

    QFuture<void> addFrom(QList<Website> pending);
    void setState(QList<Website> websites);
    // A save that failed: logged, shown in a snack bar, and the list goes back to the stored one.
    void saveFailed(const std::exception& error);

    SplitTunnelingServices m_services;
    QList<Website> m_state;
};
