#pragma once

#include "core/services/db/model.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <lmdb.h>
#include <map>
#include <memory>
#include <vector>

// The object store: one LMDB environment with a table per entity (key = row id, 8 bytes
// big-endian; value = the row's FlatBuffers table, kept byte for byte), one table of to-many
// links keyed by (relation id, source id, target id), and a meta table with the id sequences
// and the schema record that every open checks against the model.
class Store : public std::enable_shared_from_this<Store> {
public:
    // Opens (creating when empty) the store in an existing directory. Any failure is a
    // StoreError "failed to create store: <reason>".
    static std::shared_ptr<Store> open(const QString& directory, const Model& model);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The identifier a background worker attaches with.
    uint64_t id() const { return m_id; }
    // A handle on the open store with that identifier; StoreError when it is closed.
    static std::shared_ptr<Store> attach(uint64_t id);
    // Detaches the store from new users; the files close when the last handle is released.
    void close();
    bool isClosed() const;

    const Model& model() const { return m_model; }

    // One read or write transaction; aborted unless committed. It must be finished on the
    // same thread that started it.
    class Transaction {
    public:
        Transaction(Store& store, bool write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();
        MDB_txn* handle() const { return m_txn; }
        Store& store() const { return m_store; }

    private:
        friend class Store;
        // An entity's id sequence as this transaction sees it; written back at commit, so
        // that a put of many rows reads and writes it once.
        struct Sequence {
            uint32_t entityId = 0;
            int64_t last = 0;
            bool unreadable = false; // the stored value is not an id
            bool dirty = false;
        };
        void writeSequences();

        Store& m_store;
        MDB_txn* m_txn = nullptr;
        bool m_write = false;
        bool m_stale = false;             // a read that a later write on this thread outdated
        Transaction* m_outerRead = nullptr; // the read this thread had open before this one
        std::vector<Sequence> m_sequences;
    };

    // Runs `use` in a read transaction: the one this thread already has open on this store,
    // when there is one, else a new one. Relations loaded while a caller reads then see the
    // caller's snapshot and cost no transaction of their own.
    template <class Use>
    decltype(auto) read(Use&& use)
    {
        if (Transaction* open = openRead())
            return use(*open);
        Transaction txn(*this, false);
        return use(txn);
    }

    // Runs `step` in one write transaction and commits it: all of the step's changes are
    // stored, or none (when it throws, or the process dies before the commit).
    template <class Step>
    void write(Step&& step)
    {
        Transaction txn(*this, true);
        step(txn);
        txn.commit();
    }

    using RowVisitor = std::function<void(int64_t id, const void* data, std::size_t size)>;
    // Every row of an entity in ascending id order.
    void forEachRow(Transaction& txn, uint32_t entityId, const RowVisitor& visit) const;
    // One row; false when there is none.
    bool getRow(Transaction& txn, uint32_t entityId, int64_t rowId, const RowVisitor& visit) const;
    void putRow(Transaction& txn, uint32_t entityId, int64_t rowId, const void* data, std::size_t size);
    bool removeRow(Transaction& txn, uint32_t entityId, int64_t rowId);
    std::size_t removeAllRows(Transaction& txn, uint32_t entityId);
    // Removes every row whose id is not in `kept` (sorted).
    std::size_t removeRowsExcept(Transaction& txn, uint32_t entityId, const std::vector<int64_t>& kept);
    std::size_t rowCount(Transaction& txn, uint32_t entityId) const;
    // Moves one row's bytes, unchanged, into the table of set-aside rows (keyed by entity and
    // row id) and out of its entity's table; false when there is no such row.
    bool setRowAside(Transaction& txn, uint32_t entityId, int64_t rowId);
    // The set-aside rows of an entity, in ascending id order.
    void forEachAsideRow(Transaction& txn, uint32_t entityId, const RowVisitor& visit) const;

    // The next id of the entity's sequence (ids are positive and increase).
    int64_t nextId(Transaction& txn, uint32_t entityId);
    // Moves the sequence past an id given by the caller.
    void noteId(Transaction& txn, uint32_t entityId, int64_t rowId);

    void addLink(Transaction& txn, uint32_t relationId, int64_t sourceId, int64_t targetId);
    void removeLink(Transaction& txn, uint32_t relationId, int64_t sourceId, int64_t targetId);
    // The linked target ids of one source under one relation, in stored order.
    std::vector<int64_t> links(Transaction& txn, uint32_t relationId, int64_t sourceId) const;

    MDB_env* environment() const { return m_env; }

private:
    Store(MDB_env* env, Model model);
    Transaction* openRead() const;
    Transaction::Sequence& sequence(Transaction& txn, uint32_t entityId);
    MDB_dbi entityDbi(uint32_t entityId) const;
    void openTables(const Model& model);

    MDB_env* m_env = nullptr;
    Model m_model;
    uint64_t m_id = 0;
    std::map<uint32_t, MDB_dbi> m_entityDbis;
    MDB_dbi m_linksDbi = 0;
    MDB_dbi m_metaDbi = 0;
    MDB_dbi m_asideDbi = 0;
};

// Whether another process has the store in `directory` open (holds its lock file's lock).
bool storeInUseElsewhere(const QString& directory);

// Opens the store on a directory with the program's model.
std::shared_ptr<Store> openStore(const QString& directory);
