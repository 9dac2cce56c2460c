#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A to-one relation of a stored record: the target's row id (0 for none) and, once asked for
// or set, the target itself. A record read from the store gets a loader that reads the target
// by id on first access.
template <class T>
class ToOne {
public:
    using Target = T;
    using Loader = std::function<std::optional<T>(int64_t)>;

    int64_t targetId() const { return m_target ? m_target->id : m_targetId; }
    void setTargetId(int64_t id)
    {
        m_targetId = id;
        m_target.reset();
        m_resolved = false;
    }

    // The target, read on first access; none when the id is 0 or its row is gone.
    std::optional<T> target() const
    {
        if (!m_resolved) {
            if (m_targetId != 0 && m_loader)
                m_target = m_loader(m_targetId);
            m_resolved = true;
        }
        return m_target;
    }
    void setTarget(std::optional<T> target)
    {
        m_target = std::move(target);
        m_targetId = m_target ? m_target->id : 0;
        m_resolved = true;
    }

    // For the store: the target object held in memory, when there is one.
    T* heldTarget() { return m_target ? &*m_target : nullptr; }
    void bind(Loader loader) { m_loader = std::move(loader); }

private:
    int64_t m_targetId = 0;
    mutable std::optional<T> m_target;
    mutable bool m_resolved = true;
    Loader m_loader;
};

// A to-many relation of a stored record. A new holder is empty; one read from the store
// loads its targets on first access. The store writes only what changed since then: links to
// added targets (putting new ones first) and the removal of links to removed ones.
template <class T>
class ToMany {
public:
    using Target = T;
    using Loader = std::function<std::vector<T>()>;

    const std::vector<T>& items() const
    {
        ensureLoaded();
        return m_items;
    }
    std::size_t size() const { return items().size(); }

    void add(T item)
    {
        ensureLoaded();
        m_items.push_back(std::move(item));
        m_changed = true;
    }
    void removeAt(std::size_t index)
    {
        ensureLoaded();
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        m_changed = true;
    }
    void clear()
    {
        ensureLoaded();
        m_items.clear();
        m_changed = true;
    }

    // For the store.
    bool changed() const { return m_changed; }
    std::vector<T>& mutableItems() { return m_items; }
    // Ids linked when the holder was loaded: removed targets are those no longer held.
    const std::vector<int64_t>& loadedIds() const { return m_loadedIds; }
    void bind(Loader loader)
    {
        m_loader = std::move(loader);
        m_loaded = false;
        m_changed = false;
        m_items.clear();
        m_loadedIds.clear();
    }
    // After a put: the held targets are what is now linked.
    void markSaved()
    {
        m_loadedIds.clear();
        for (const T& item : m_items)
            m_loadedIds.push_back(item.id);
        m_changed = false;
    }

private:
    void ensureLoaded() const
    {
        if (m_loaded)
            return;
        m_items = m_loader ? m_loader() : std::vector<T>{};
        m_loadedIds.clear();
        for (const T& item : m_items)
            m_loadedIds.push_back(item.id);
        m_loaded = true;
    }

    mutable std::vector<T> m_items;
    mutable std::vector<int64_t> m_loadedIds;
    mutable bool m_loaded = true;
    bool m_changed = false;
    Loader m_loader;
};
