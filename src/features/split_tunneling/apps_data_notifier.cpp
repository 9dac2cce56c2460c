#include "features/split_tunneling/apps_data_notifier.h"

#include "halvix/installed_apps.h"

AppsDataNotifier::AppsDataNotifier() : AppsDataNotifier(SplitTunnelingServices::fromProgram()) {}

AppsDataNotifier::AppsDataNotifier(SplitTunnelingServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    InstalledApps::appsDataStream(this, m_services.loadInstalledApps, m_services.enabledApps)
        .then(this, [this](const QList<AppData>& apps) {
            m_value = Value::data(apps);
            emit changed();
        });
}

QList<AppData> AppsDataNotifier::installedSnapshot() const
{
    QList<AppData> apps;
    if (m_value.hasValue())
        for (const AppData& app : m_value.value())
            if (app.bundleId != SplitTunneling::kOwnAppId)
                apps.append(app);
    SplitTunneling::sortByName(apps);
    return apps;
}
