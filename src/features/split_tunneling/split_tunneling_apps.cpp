/*
 * Keeps the in-memory list of excluded applications in step with the core and with storage. A
 * change asks the core first; when the answer arrives, a continuation builds a new list from the
 * current m_state, publishes it through setState and then saves it. A refusal is logged and ends
 * in a normally finished future, so the future alone does not tell a caller whether the change was
 * made. A std::exception from the core's future or from the save ends in saveFailed, which reloads
 * the stored list.
 */
#include "features/split_tunneling/split_tunneling_apps.h"

#include "core/common/stack_trace.h"
#include "core/extensions/snack_bar_service.h"
#include "core/localization/i18n.h"
#include "core/services/logging/logger.h"
#include "features/split_tunneling/apps_data_notifier.h"

#include <QSet>

namespace {
QSet<QString> idsOf(const QList<AppData>& apps)
{
    QSet<QString> ids;
    for (const AppData& app : apps)
        ids.insert(app.bundleId);
    return ids;
}
} // namespace

// The lambda reads the snapshot when selectAllApps runs, not at construction, so the installed
// list may arrive later than this object.
SplitTunnelingApps::SplitTunnelingApps()
    : SplitTunnelingApps(SplitTunnelingServices::fromProgram(),
                         [] { return StateContainer::instance().read<AppsDataNotifier>()->installedSnapshot(); })
{
}

SplitTunnelingApps::SplitTunnelingApps(SplitTunnelingServices services, std::function<QList<AppData>()> installed,
                                       QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_installed(std::move(installed))
{
    // An exception leaving a constructor would abort the construction. Caught here, a failed read
    // leaves m_state empty and the object usable.
    try {
        m_state = m_services.enabledApps();
    } catch (...) {
        appLogger().error(QStringLiteral("Could not read the excluded apps"), describeException(std::current_exception()));
    }
}

QString SplitTunnelingApps::getFilterType() { return SplitTunnelFilter::packageName; }

bool SplitTunnelingApps::contains(const QString& bundleId) const
{
    for (const AppData& app : m_state)
        if (app.bundleId == bundleId)
            return true;
    return false;
}

void SplitTunnelingApps::setState(QList<AppData> apps)
{
    // The list is replaced before the signal goes out, because listeners read state() and count()
    // in response to it.
    m_state = std::move(apps);
    emit changed();
}

QFuture<void> SplitTunnelingApps::toggleApp(const AppData& app)
{
    // The continuation works on copies of the id and the record: app may refer to an element of
    // m_state, and setState replaces that list.
    const QString id = app.bundleId;
    // The direction is fixed before the core is asked, so the later list edit matches the action
    // that was sent.
    const bool wasIn = contains(id);
    const SplitTunnelAction action = wasIn ? SplitTunnelAction::remove : SplitTunnelAction::add;
    return m_services.changeItem(action, getFilterType(), id)
        .then(this, [this, app, id, wasIn](const Result<void>& result) {
            // Both branches return a QFuture<void>, which nests one future in another. unwrap()
            // flattens them, so onFailed also sees a save that failed.
            if (!result) {
                appLogger().error(QStringLiteral("Failed to ") + (wasIn ? QStringLiteral("remove") : QStringLiteral("add"))
                                  + QStringLiteral(" item: ") + result.error().error);
                return QtFuture::makeReadyFuture();
            }
            // Built from m_state at answer time, which keeps changes that finished meanwhile. With
            // {a, b, c}, removing b gives {a, c} and adding d gives {a, b, c, d}.
            QList<AppData> next;
            for (const AppData& member : m_state)
                if (!wasIn || member.bundleId != id)
                    next.append(member);
            if (!wasIn)
                next.append(app.copyWith());
            setState(next);
            return m_services.saveApps(m_state);
        })
        .unwrap()
        .onFailed(this, [this](const std::exception& e) { saveFailed(e); });
}

QFuture<void> SplitTunnelingApps::selectAllApps() { return selectApps(m_installed()); }

QFuture<void> SplitTunnelingApps::selectApps(const QList<AppData>& apps)
{
    const QSet<QString> have = idsOf(m_state);
    QList<AppData> kept;
    QStringList ids;
    for (const AppData& app : apps)
        if (!have.contains(app.bundleId)) {
            kept.append(app);
            ids.append(app.bundleId);
        }
    // With nothing new to add, the core is not called, nothing is saved and changed is not
    // emitted.
    if (kept.isEmpty())
        return QtFuture::makeReadyFuture();
    return m_services.addAll(getFilterType(), ids)
        .then(this, [this, kept](const Result<void>& result) {
            if (!result) {
                appLogger().error(QStringLiteral("Failed to add apps: ") + result.error().error);
                return QtFuture::makeReadyFuture();
            }
            QList<AppData> next = m_state;
            for (const AppData& app : kept)
                next.append(app.copyWith());
            setState(next);
            return m_services.saveApps(m_state);
        })
        .unwrap()
        .onFailed(this, [this](const std::exception& e) { saveFailed(e); });
}

QFuture<void> SplitTunnelingApps::deselectAllApps() { return m_state.isEmpty() ? QtFuture::makeReadyFuture() : deselectApps(m_state); }

QFuture<void> SplitTunnelingApps::deselectApps(const QList<AppData>& apps)
{
    const QSet<QString> have = idsOf(m_state);
    // Ids that are not in the set, and repeats, are dropped before the core is asked: with {a, b}
    // excluded, a request for {b, c, b} sends just {b}.
    QStringList ids;
    for (const AppData& app : apps)
        if (have.contains(app.bundleId) && !ids.contains(app.bundleId))
            ids.append(app.bundleId);
    if (ids.isEmpty())
        return QtFuture::makeReadyFuture();
    return m_services.removeAll(getFilterType(), ids)
        .then(this, [this, ids](const Result<void>& result) {
            if (!result) {
                appLogger().error(QStringLiteral("Failed to remove apps: ") + result.error().error);
                return QtFuture::makeReadyFuture();
            }
            // The removal goes by id against the current list, so an app added while the core was
            // working stays.
            const QSet<QString> gone(ids.cbegin(), ids.cend());
            QList<AppData> next;
            for (const AppData& member : m_state)
                if (!gone.contains(member.bundleId))
                    next.append(member);
            setState(next);
            return m_services.saveApps(m_state);
        })
        .unwrap()
        .onFailed(this, [this](const std::exception& e) { saveFailed(e); });
}

void SplitTunnelingApps::saveFailed(const std::exception& error)
{
    // The list shown must be the one that is stored: the user is told, and it goes back.
    appLogger().error(QStringLiteral("Could not store the excluded apps"), QString::fromUtf8(error.what()));
    SnackBarExtensions::showSnackBarError(i18n(QStringLiteral("storage_save_failed")));
    // If the stored list cannot be read either, the list in memory stays as it is.
    try {
        setState(m_services.enabledApps());
    } catch (...) {
        appLogger().error(QStringLiteral("Could not read the excluded apps"), describeException(std::current_exception()));
    }
}
