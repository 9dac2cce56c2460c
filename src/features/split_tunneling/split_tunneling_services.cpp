/*
 * Connects the split-tunnelling holders to storage and to the core through a struct of callables,
 * and sorts app lists by name. The storage service is looked up once, when the struct is built,
 * and shared by the four storage callables. The core service is looked up again on each call.
 */
#include "features/split_tunneling/split_tunneling_services.h"

#include "features/split_tunneling/local_storage_notifier.h"
#include "core/common/state_container.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "halvix/halvix_service.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {
HalvixService& facade() { return *StateContainer::instance().read<HalvixService>(); }

std::shared_ptr<LocalStorageService> storage()
{
    std::shared_ptr<LocalStorageService> store = StateContainer::instance().read<LocalStorageNotifier>()->storage();
    // The null pointer is still returned after logging; the callables built from it each check for
    // it.
    if (!store)
        appLogger().error(QStringLiteral("Split tunnelling is not stored: the storage service is missing"));
    return store;
}
} // namespace

SplitTunnelingServices SplitTunnelingServices::fromProgram()
{
    SplitTunnelingServices s;
    // Each lambda holds its own shared_ptr copy, which keeps the store alive as long as the
    // struct. A store registered later is not picked up by a struct that already exists.
    const std::shared_ptr<LocalStorageService> store = storage();
    s.enabledApps = [store] { return store ? store->getEnabledApps() : QList<AppData>(); };
    s.saveApps = [store](const QList<AppData>& apps) {
        // Without a store a save finishes at once and reads give empty lists, so the sets still
        // work in memory for the session.
        return store ? store->saveApps(apps) : QtFuture::makeReadyFuture();
    };
    s.enabledWebsites = [store] { return store ? store->getEnabledWebsites() : QList<Website>(); };
    s.saveWebsites = [store](const QList<Website>& sites) {
        return store ? store->saveWebsites(sites) : QtFuture::makeReadyFuture();
    };
    s.changeItem = [](SplitTunnelAction action, const QString& type, const QString& value) {
        return facade().addSplitTunnelItem(action, type, value);
    };
    s.addAll = [](const QString& type, const QStringList& values) { return facade().addAllItems(type, values); };
    s.removeAll = [](const QString& type, const QStringList& values) { return facade().removeAllItems(type, values); };
    s.loadInstalledApps = [] { return facade().loadInstalledApps(); };
    return s;
}

void SplitTunneling::sortByName(QList<AppData>& apps)
{
    // The records are large: their order is found on their indexes, then they are placed once.
    std::vector<qsizetype> order(std::size_t(apps.size()));
    // Starts as 0, 1, 2 and so on. For the names {"b", "A", "a"} the sort turns it into {1, 2, 0},
    // giving A, a, b; equal names keep their order.
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&apps](qsizetype a, qsizetype b) { return apps.at(a).name < apps.at(b).name; });
    QList<AppData> sorted;
    sorted.reserve(apps.size());
    // Moving may start only after the sort, whose comparison reads the names in place. Each index
    // occurs once, so no record is moved twice, and the non-const access detaches a shared list,
    // leaving other copies of it intact.
    for (const qsizetype i : order)
        sorted.append(std::move(apps[i]));
    apps = std::move(sorted);
}
