/*
 * Finds the entry for a type and returns its instance, first running a lazy factory or collecting
 * a finished future if there is none yet.
 */
#include "core/common/service_locator.h"

ServiceLocator& ServiceLocator::instance()
{
    static ServiceLocator locator;
    return locator;
}

std::shared_ptr<void> ServiceLocator::resolve(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw ServiceNotRegistered(type.name());
    // References into an unordered_map survive rehashing, so a factory may register other types
    // while this one is in use.
    Entry& e = it->second;
    if (e.instance)
        return e.instance;
    if (e.factory) {
        // Keep the factory until it succeeds: a factory that throws may be tried again.
        e.instance = e.factory();
        e.factory = nullptr;
        return e.instance;
    }
    // Checked first so that result() neither waits nor reads a missing result; a failed or
    // cancelled future ends as ServiceNotReady.
    if (e.async && e.pending.isFinished() && !e.pending.isCanceled() && e.pending.resultCount() > 0) {
        try {
            e.instance = e.pending.result();
        } catch (...) {
            throw ServiceNotReady(type.name());
        }
        return e.instance;
    }
    throw ServiceNotReady(type.name());
}
