#pragma once

#include "core/common/state_container.h"
#include "core/models/entity/app_data.h"
#include "features/split_tunneling/split_tunneling_services.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <functional>

// The applications that bypass the tunnel. The set changes only after the core accepted the
// change, then the whole set is stored; a refused change is logged and leaves everything as
// it was. Each change applies to the set as it is when the core answers.
class SplitTunnelingApps : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(SplitTunnelingApps)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    // `installed` gives the installed-applications snapshot that selectAllApps adds.
    SplitTunnelingApps(SplitTunnelingServices services, std::function<QList<AppData>()> installed,
                       QObject* parent = nullptr);

    const QList<AppData>& state() const { return m_state; }
    int count() const { return int(m_state.size()); }
    bool contains(const QString& bundleId) const;

    QFuture<void> toggleApp(const AppData& app);
    QFuture<void> selectAllApps();
    QFuture<void> selectApps(const QList<AppData>& apps);
    QFuture<void> deselectAllApps();
    QFuture<void> deselectApps(const QList<AppData>& apps);
    static QString getFilterType();

signals:
    void changed();

private:
    SplitTunnelingApps();

    void setState(QList<AppData> apps);
    // A save that failed: logged, shown in a snack bar, and the list goes back to the stored one.
    void saveFailed(const std::exception& error);

    SplitTunnelingServices m_services;
    std::function<QList<AppData>()> m_installed;
    QList<AppData> m_state;
};
