#pragma once

#include "core/services/db/entity_bindings.h"
#include "core/services/db/store.h"
#include "core/services/db/store_error.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A condition of a query: a text property equal to a text, letter case included.
struct TextEquals {
    uint32_t propertyId = 0;
    QString text;
};

// A text property of an entity on which query conditions are built.
struct TextProperty {
    uint32_t propertyId = 0;
    TextEquals equals(const QString& text) const { return {propertyId, text}; }
};

namespace PrivateServerEntity_ {
inline constexpr TextProperty serverName{2};
}

// The store's accessor for one entity. Each call is one transaction, except that puts of
// related records join the transaction of the record that holds them.
template <class T>
class Box {
    using Binding = EntityBinding<T>;

public:
    explicit Box(std::shared_ptr<Store> store) : m_store(std::move(store))
    {
        if (!m_store)
            throw StoreError("the store is not open");
        m_entity = m_store->model().entity(Binding::entityId);
        if (!m_entity)
            throw StoreError("the store's model has no entity " + std::to_string(Binding::entityId));
    }

    // Every row in ascending id order, in a std::vector or any container with reserve and
    // push_back.
    template <class Container = std::vector<T>>
    Container getAll() const
    {
        return m_store->read([&](Store::Transaction& txn) { return getAll<Container>(txn); });
    }
    template <class Container = std::vector<T>>
    Container getAll(Store::Transaction& txn) const
    {
        return getAllWith<Container>(txn, &Binding::read);
    }
    // Every row as `read` builds it from the verified table (a reader that leaves out fields
    // the caller does not need now).
    template <class Container = std::vector<T>>
    Container getAllWith(T (*read)(const TableReader&)) const
    {
        return m_store->read([&](Store::Transaction& txn) { return getAllWith<Container>(txn, read); });
    }
    template <class Container = std::vector<T>>
    Container getAllWith(Store::Transaction& txn, T (*read)(const TableReader&)) const
    {
        Container rows;
        rows.reserve(m_store->rowCount(txn, Binding::entityId));
        std::vector<uint64_t> scratch;
        m_store->forEachRow(txn, Binding::entityId, [&](int64_t, const void* data, std::size_t size) {
            rows.push_back(bind(read(TableReader(data, size, *m_entity, &scratch))));
        });
        return rows;
    }

    // Every row that reads back as a record, in ascending id order; the ids of rows that do
    // not (damaged bytes) go to `unreadable` instead of failing the whole read.
    std::vector<T> getAllReadable(Store::Transaction& txn, std::vector<int64_t>& unreadable) const
    {
        return getAllReadableWith(txn, &Binding::read, unreadable);
    }
    template <class Container = std::vector<T>>
    Container getAllReadableWith(Store::Transaction& txn, T (*read)(const TableReader&),
                                 std::vector<int64_t>& unreadable) const
    {
        Container rows;
        std::vector<uint64_t> scratch;
        m_store->forEachRow(txn, Binding::entityId, [&](int64_t id, const void* data, std::size_t size) {
            try {
                rows.push_back(bind(read(TableReader(data, size, *m_entity, &scratch))));
            } catch (const StoreError&) {
                unreadable.push_back(id);
            }
        });
        return rows;
    }

    // Moves the rows that do not read back as records out of the entity's table into the
    // store's table of set-aside rows (bytes kept as they are), so that replacing the table's
    // rows neither fails on them nor deletes them. Returns their ids.
    std::vector<int64_t> setAsideUnreadable(Store::Transaction& txn)
    {
        std::vector<int64_t> unreadable;
        m_store->forEachRow(txn, Binding::entityId, [&](int64_t id, const void* data, std::size_t size) {
            try {
                TableReader(data, size, *m_entity);
            } catch (const StoreError&) {
                unreadable.push_back(id);
            }
        });
        for (int64_t id : unreadable)
            m_store->setRowAside(txn, Binding::entityId, id);
        return unreadable;
    }

    std::optional<T> get(int64_t id) const
    {
        return m_store->read([&](Store::Transaction& txn) { return get(txn, id); });
    }
    std::optional<T> get(Store::Transaction& txn, int64_t id) const
    {
        std::optional<T> row;
        m_store->getRow(txn, Binding::entityId, id,
                        [&](int64_t, const void* data, std::size_t size) { row = decode(data, size); });
        return row;
    }
    // Runs `use` on the verified table of one row, in the caller's transaction; false when
    // there is no such row. The table is valid only during the call.
    // An unaligned row is read from a copy in `scratch` (which must then outlive what `use`
    // keeps of the table) or in memory of the call's own.
    template <class Use>
    bool readRow(Store::Transaction& txn, int64_t id, Use&& use, std::vector<uint64_t>* scratch = nullptr) const
    {
        return m_store->getRow(txn, Binding::entityId, id, [&](int64_t, const void* data, std::size_t size) {
            use(TableReader(data, size, *m_entity, scratch));
        });
    }

    // Puts one record with its relations; a new record gets its id set. Returns the id.
    int64_t put(T& record)
    {
        Store::Transaction txn(*m_store, true);
        const int64_t id = put(txn, record);
        txn.commit();
        return id;
    }
    // Puts every record in one transaction; an empty list does nothing.
    void putMany(std::vector<T>& records)
    {
        if (records.empty())
            return;
        Store::Transaction txn(*m_store, true);
        for (T& record : records)
            put(txn, record);
        txn.commit();
    }

    // Replaces every row of the entity by `records` in one write transaction: a crash or a
    // failure leaves either the old rows or the new ones, never neither.
    void replaceAll(std::vector<T>& records)
    {
        m_store->write([&](Store::Transaction& txn) { replaceAll(txn, records); });
    }
    void replaceAll(Store::Transaction& txn, std::vector<T>& records)
    {
        setAsideUnreadable(txn);
        removeAll(txn);
        for (T& record : records)
            put(txn, record);
    }

    bool remove(int64_t id)
    {
        Store::Transaction txn(*m_store, true);
        const bool removed = m_store->removeRow(txn, Binding::entityId, id);
        txn.commit();
        return removed;
    }
    // Removes every row of the entity; rows that they point to stay.
    std::size_t removeAll()
    {
        Store::Transaction txn(*m_store, true);
        const std::size_t count = removeAll(txn);
        txn.commit();
        return count;
    }
    std::size_t removeAll(Store::Transaction& txn) { return m_store->removeAllRows(txn, Binding::entityId); }
    bool remove(Store::Transaction& txn, int64_t id) { return m_store->removeRow(txn, Binding::entityId, id); }

    // The first row (lowest id) whose text property equals the text exactly, or none.
    std::optional<T> findFirst(const TextEquals& condition) const
    {
        return m_store->read([&](Store::Transaction& txn) { return findFirst(txn, condition); });
    }
    std::optional<T> findFirst(Store::Transaction& txn, const TextEquals& condition) const
    {
        std::optional<T> found;
        std::vector<uint64_t> scratch;
        m_store->forEachRow(txn, Binding::entityId, [&](int64_t, const void* data, std::size_t size) {
            if (found)
                return;
            try {
                TableReader table(data, size, *m_entity, &scratch);
                if (table.getString(condition.propertyId) == condition.text)
                    found = bind(Binding::read(table));
            } catch (const StoreError&) {
                // A damaged row matches nothing.
            }
        });
        return found;
    }

    // One put inside a caller's write transaction (the steps of putting one record).
    int64_t put(Store::Transaction& txn, T& record)
    {
        bool hasToOne = false;
        Binding::forEachToOne(record, [&](auto&) { hasToOne = true; });
        if (hasToOne && record.id == 0)
            record.id = m_store->nextId(txn, Binding::entityId);
        Binding::forEachToOne(record, [&](auto& holder) {
            using Target = typename std::decay_t<decltype(holder)>::Target;
            if (Target* target = holder.heldTarget(); target && target->id == 0)
                Box<Target>(m_store).put(txn, *target);
        });

        if (record.id == 0)
            record.id = m_store->nextId(txn, Binding::entityId);
        else
            m_store->noteId(txn, Binding::entityId, record.id);
        m_builder.Clear();
        Binding::write(m_builder, record);
        m_store->putRow(txn, Binding::entityId, record.id, m_builder.GetBufferPointer(), m_builder.GetSize());

        Binding::forEachToMany(record, [&](uint32_t relationId, auto& holder) {
            using Target = typename std::decay_t<decltype(holder)>::Target;
            if (!holder.changed())
                return;
            std::vector<int64_t> kept;
            for (Target& target : holder.mutableItems()) {
                if (target.id == 0)
                    Box<Target>(m_store).put(txn, target);
                m_store->addLink(txn, relationId, record.id, target.id);
                kept.push_back(target.id);
            }
            for (int64_t old : holder.loadedIds())
                if (std::find(kept.begin(), kept.end(), old) == kept.end())
                    m_store->removeLink(txn, relationId, record.id, old);
            holder.markSaved();
        });
        return record.id;
    }

private:
    T decode(const void* data, std::size_t size, std::vector<uint64_t>* scratch = nullptr) const
    {
        return bind(Binding::read(TableReader(data, size, *m_entity, scratch)));
    }

    // Gives a record read from the store the loaders of its relations.
    T bind(T record) const
    {
        std::weak_ptr<Store> weak = m_store;
        Binding::forEachToOne(record, [&](auto& holder) {
            using Target = typename std::decay_t<decltype(holder)>::Target;
            holder.bind([weak](int64_t id) -> std::optional<Target> { return Box<Target>(lockStore(weak)).get(id); });
        });
        const int64_t sourceId = record.id;
        Binding::forEachToMany(record, [&](uint32_t relationId, auto& holder) {
            using Target = typename std::decay_t<decltype(holder)>::Target;
            holder.bind([weak, relationId, sourceId]() {
                std::shared_ptr<Store> store = lockStore(weak);
                Box<Target> targets(store);
                return store->read([&](Store::Transaction& txn) {
                    std::vector<Target> items;
                    for (int64_t id : store->links(txn, relationId, sourceId))
                        if (auto target = targets.get(txn, id))
                            items.push_back(std::move(*target));
                    return items;
                });
            });
        });
        return record;
    }

    static std::shared_ptr<Store> lockStore(const std::weak_ptr<Store>& weak)
    {
        std::shared_ptr<Store> store = weak.lock();
        if (!store)
            throw StoreError("the store is closed");
        return store;
    }

    std::shared_ptr<Store> m_store;
    const EntityDef* m_entity = nullptr;
    TableBuilder m_builder;
};
