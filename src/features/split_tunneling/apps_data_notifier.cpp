/*
 * Starts loading the installed applications on construction and, when a list arrives, derives from
 * it the sorted list that pages show. A lower-case copy of the names is made on demand for
 * searching.
 */
#include "features/split_tunneling/apps_data_notifier.h"

#include "halvix/installed_apps.h"

AppsDataNotifier::AppsDataNotifier() : AppsDataNotifier(SplitTunnelingServices::fromProgram()) {}

AppsDataNotifier::AppsDataNotifier(SplitTunnelingServices services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    // With this object as context the continuation runs in its thread and is dropped if the object
    // is gone.
    InstalledApps::appsDataStream(this, m_services.loadInstalledApps, m_services.enabledApps)
        .then(this, [this](const QList<AppData>& apps) {
            m_value = Value::data(apps);
            // Made once per list: pages read it on every keystroke of a search.
            m_installed.clear();
            m_installed.reserve(apps.size());
            for (const AppData& app : apps)
                if (app.bundleId != SplitTunneling::kOwnAppId)
                    m_installed.append(app);
            // Sorting has to precede any use of the lower-case names, which match this list by
            // position; the old ones are therefore discarded with it.
            SplitTunneling::sortByName(m_installed);
            // Only a search needs them: made on its first keystroke.
            m_lowerNames.reset();
            emit changed();
        });
}

const QStringList& AppsDataNotifier::installedLowerNames() const
{
    // Later calls return the same list, by reference, until a new one arrives.
    if (!m_lowerNames) {
        QStringList lower;
        lower.reserve(m_installed.size());
        for (const AppData& app : m_installed)
            lower.append(app.name.toLower());
        m_lowerNames = std::move(lower);
    }
    return *m_lowerNames;
}
