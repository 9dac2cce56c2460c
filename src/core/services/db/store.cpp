#include "core/services/db/store.h"

#include "core/services/db/data_file_check.h"
#include "core/services/db/schema.h"
#include "core/services/db/store_error.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {
// Room for the largest split-tunnelling lists with their icons; LMDB grows the file only as
// pages are used.
constexpr std::size_t kMapSize = std::size_t(2) << 30;
constexpr const char* kSchemaKey = "schema";

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_map<uint64_t, std::weak_ptr<Store>>& registry()
{
    static std::unordered_map<uint64_t, std::weak_ptr<Store>> r;
    return r;
}
std::atomic<uint64_t> g_nextStoreId{1};

// What a failed LMDB call says about the files: its format codes mean the files are not a
// store this build can read, its damage codes that they are ours but broken; any system error
// (rights, space, memory, locks) says nothing against them.
StoreOpenFault faultOf(int rc)
{
    switch (rc) {
    case MDB_INVALID:
    case MDB_VERSION_MISMATCH:
        return StoreOpenFault::incompatible;
    case MDB_CORRUPTED:
    case MDB_PAGE_NOTFOUND:
    case MDB_INCOMPATIBLE:
        return StoreOpenFault::damaged;
    case ENOSPC:
    case EDQUOT:
        return StoreOpenFault::diskFull;
    default:
        return StoreOpenFault::other;
    }
}

void check(int rc, const char* what)
{
    if (rc != MDB_SUCCESS)
        throw StoreError(std::string(what) + ": " + mdb_strerror(rc), faultOf(rc));
}

// The lock file's size with room to spare: LMDB makes it (about 8 KiB for its 126 reader
// slots) as a sparse file and writes it through its mapping, where a disk without a free block
// raises SIGBUS instead of an error. A larger file only gives LMDB more reader slots.
constexpr off_t kLockFileReserve = 32 * 1024;

// The other process that holds a lock on the byte of lock.mdb that LMDB locks (exclusively
// when it is the only user of the store, shared otherwise); 0 when there is none.
pid_t lockHolder(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? probe.l_pid : 0;
}

// Makes sure that lock.mdb exists with all its blocks on the disk and that no other process
// has the store open. LMDB, when another process holds the lock file's lock, waits for it
// with no limit (and for another process's write transaction, too): the UI thread must not.
void prepareLockFile(const QString& directory)
{
    const QByteArray path = QFile::encodeName(directory + QStringLiteral("/lock.mdb"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        throw StoreError(std::string("cannot open lock.mdb: ") + std::strerror(error), faultOf(error));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (const pid_t holder = lockHolder(fd))
        throw StoreError("the store is in use by another process (" + std::to_string(holder) + ")", StoreOpenFault::inUse);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    const int rc = ::posix_fallocate(fd, 0, std::max<off_t>(st.st_size, kLockFileReserve));
    if (rc == ENOSPC || rc == EDQUOT || rc == EFBIG)
        throw StoreError(std::string("no room on the disk for lock.mdb: ") + std::strerror(rc), StoreOpenFault::diskFull);
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL)
        throw StoreError(std::string("cannot reserve lock.mdb: ") + std::strerror(rc), StoreOpenFault::other);
}

// Removes the files an open created in a directory that had none (a first start on a full
// disk): they hold nothing, and a half-written file would be taken for a damaged store later.
void removeCreated(const QString& directory, bool hadData, bool hadLock)
{
    if (!hadData)
        QFile::remove(directory + QStringLiteral("/data.mdb"));
    if (!hadLock)
        QFile::remove(directory + QStringLiteral("/lock.mdb"));
}

void putBigEndian(unsigned char* out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}
uint64_t getBigEndian(const unsigned char* in, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | in[i];
    return v;
}

struct RowKey {
    unsigned char bytes[8];
    explicit RowKey(int64_t id) { putBigEndian(bytes, static_cast<uint64_t>(id), 8); }
    MDB_val val() { return {sizeof bytes, bytes}; }
};

struct LinkKey {
    unsigned char bytes[20];
    LinkKey(uint32_t relation, int64_t source, int64_t target)
    {
        putBigEndian(bytes, relation, 4);
        putBigEndian(bytes + 4, static_cast<uint64_t>(source), 8);
        putBigEndian(bytes + 12, static_cast<uint64_t>(target), 8);
    }
    MDB_val val(std::size_t size = 20) { return {size, bytes}; }
};

std::string sequenceKey(uint32_t entityId) { return "seq:" + std::to_string(entityId); }
} // namespace

Store::Store(MDB_env* env, Model model) : m_env(env), m_model(std::move(model)), m_id(g_nextStoreId++) {}

Store::~Store()
{
    close();
    if (m_env)
        mdb_env_close(m_env);
}

std::shared_ptr<Store> Store::open(const QString& directory, const Model& model)
{
    auto fail = [](const std::string& reason, StoreOpenFault fault) {
        return StoreError(std::string("failed to create store: ") + reason, fault);
    };
    // LMDB would map a data file that is shorter than its meta pages claim and crash on
    // reading past its end: such a file is refused before it is opened.
    const DataFileCheck data = checkDataFile(directory);
    if (data.state == DataFileCheck::State::damaged)
        throw fail(data.reason, StoreOpenFault::damaged);
    const bool hadData = data.state != DataFileCheck::State::absent || QFileInfo::exists(directory + "/data.mdb");
    const bool hadLock = QFileInfo::exists(directory + QStringLiteral("/lock.mdb"));

    MDB_env* env = nullptr;
    try {
        prepareLockFile(directory);
        check(mdb_env_create(&env), "cannot create environment");
        check(mdb_env_set_maxdbs(env, 64), "cannot set table count");
        check(mdb_env_set_mapsize(env, kMapSize), "cannot set map size");
        const QByteArray path = QFile::encodeName(directory);
        check(mdb_env_open(env, path.constData(), MDB_NOTLS, 0600), "cannot open environment");
    } catch (const StoreError& e) {
        if (env)
            mdb_env_close(env);
        StoreOpenFault fault = e.fault();
        // A format error counts against the files only when their header shows they are not
        // ours; otherwise it came from elsewhere (the lock file of another build, say).
        if (fault == StoreOpenFault::incompatible && data.state != DataFileCheck::State::foreign)
            fault = StoreOpenFault::other;
        // Files of another process are not ours to remove.
        if (keepsFilesInPlace(fault) && fault != StoreOpenFault::inUse)
            removeCreated(directory, hadData, hadLock);
        throw fail(e.what(), fault);
    }
    std::shared_ptr<Store> store(new Store(env, model));
    try {
        store->openTables(model);
    } catch (const StoreError& e) {
        const StoreOpenFault fault = e.fault();
        store.reset();
        if (keepsFilesInPlace(fault))
            removeCreated(directory, hadData, hadLock);
        throw fail(e.what(), fault);
    } catch (const std::runtime_error& e) {
        // The schema record is there but cannot be read.
        throw fail(e.what(), StoreOpenFault::damaged);
    } catch (const std::exception& e) {
        throw fail(e.what(), StoreOpenFault::other);
    }
    std::lock_guard lock(registryMutex());
    registry()[store->m_id] = store;
    return store;
}

void Store::openTables(const Model& model)
{
    Transaction txn(*this, true);
    check(mdb_dbi_open(txn.handle(), "meta", MDB_CREATE, &m_metaDbi), "cannot open meta table");
    check(mdb_dbi_open(txn.handle(), "links", MDB_CREATE, &m_linksDbi), "cannot open link table");
    check(mdb_dbi_open(txn.handle(), "aside", MDB_CREATE, &m_asideDbi), "cannot open table of set-aside rows");

    const std::string key = kSchemaKey;
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{0, nullptr};
    const int rc = mdb_get(txn.handle(), m_metaDbi, &k, &v);
    if (rc != MDB_SUCCESS && rc != MDB_NOTFOUND)
        check(rc, "cannot read schema");
    const std::string incoming = encodeSchema(model);
    const std::string recorded = rc == MDB_SUCCESS ? std::string(static_cast<const char*>(v.mv_data), v.mv_size) : "";
    if (rc == MDB_SUCCESS && recorded != incoming) {
        // A newer model may add to the recorded one; it may never contradict it.
        if (auto conflict = schemaConflict(decodeSchema(recorded), model))
            throw StoreError(*conflict, StoreOpenFault::incompatible);
    }
    if (recorded != incoming) {
        MDB_val nv{incoming.size(), const_cast<char*>(incoming.data())};
        check(mdb_put(txn.handle(), m_metaDbi, &k, &nv, 0), "cannot write schema");
    }
    for (const EntityDef& e : model.entities) {
        MDB_dbi dbi = 0;
        const std::string name = "e" + std::to_string(e.id.id);
        check(mdb_dbi_open(txn.handle(), name.c_str(), MDB_CREATE, &dbi), "cannot open entity table");
        m_entityDbis[e.id.id] = dbi;
    }
    txn.commit();
}

std::shared_ptr<Store> Store::attach(uint64_t id)
{
    std::lock_guard lock(registryMutex());
    auto it = registry().find(id);
    std::shared_ptr<Store> store = it == registry().end() ? nullptr : it->second.lock();
    if (!store)
        throw StoreError("the store is closed");
    return store;
}

void Store::close()
{
    std::lock_guard lock(registryMutex());
    registry().erase(m_id);
}

bool Store::isClosed() const
{
    std::lock_guard lock(registryMutex());
    return !registry().contains(m_id);
}

namespace {
// The innermost read transaction open on this thread (they nest, and end in reverse order).
thread_local Store::Transaction* t_innermostRead = nullptr;
} // namespace

Store::Transaction::Transaction(Store& store, bool write) : m_store(store), m_write(write)
{
    check(mdb_txn_begin(store.m_env, nullptr, write ? 0 : MDB_RDONLY, &m_txn), "cannot begin transaction");
    if (!write) {
        m_outerRead = t_innermostRead;
        t_innermostRead = this;
    }
}

Store::Transaction::~Transaction()
{
    if (!m_write)
        t_innermostRead = m_outerRead;
    if (m_txn)
        mdb_txn_abort(m_txn);
}

void Store::Transaction::commit()
{
    if (m_write) {
        writeSequences();
        // Reads this thread still has open would not see what is committed now.
        for (Transaction* read = t_innermostRead; read; read = read->m_outerRead)
            if (&read->m_store == &m_store)
                read->m_stale = true;
    }
    MDB_txn* txn = m_txn;
    m_txn = nullptr;
    check(mdb_txn_commit(txn), "cannot commit transaction");
}

void Store::Transaction::writeSequences()
{
    for (const Sequence& s : m_sequences) {
        if (!s.dirty)
            continue;
        const std::string key = sequenceKey(s.entityId);
        unsigned char bytes[8];
        putBigEndian(bytes, static_cast<uint64_t>(s.last), 8);
        MDB_val k{key.size(), const_cast<char*>(key.data())}, v{8, bytes};
        check(mdb_put(m_txn, m_store.m_metaDbi, &k, &v, 0), "cannot write id sequence");
    }
}

Store::Transaction* Store::openRead() const
{
    for (Transaction* read = t_innermostRead; read; read = read->m_outerRead)
        if (&read->m_store == this && !read->m_stale && read->m_txn)
            return read;
    return nullptr;
}

MDB_dbi Store::entityDbi(uint32_t entityId) const
{
    auto it = m_entityDbis.find(entityId);
    if (it == m_entityDbis.end())
        throw StoreError("unknown entity " + std::to_string(entityId));
    return it->second;
}

void Store::forEachRow(Transaction& txn, uint32_t entityId, const RowVisitor& visit) const
{
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txn.handle(), entityDbi(entityId), &cursor), "cannot open cursor");
    std::unique_ptr<MDB_cursor, decltype(&mdb_cursor_close)> guard(cursor, mdb_cursor_close);
    MDB_val k, v;
    int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST);
    while (rc == MDB_SUCCESS) {
        if (k.mv_size != 8)
            throw StoreError("malformed row key");
        visit(static_cast<int64_t>(getBigEndian(static_cast<const unsigned char*>(k.mv_data), 8)), v.mv_data, v.mv_size);
        rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT);
    }
    if (rc != MDB_NOTFOUND)
        check(rc, "cannot read rows");
}

bool Store::getRow(Transaction& txn, uint32_t entityId, int64_t rowId, const RowVisitor& visit) const
{
    RowKey key(rowId);
    MDB_val k = key.val(), v;
    const int rc = mdb_get(txn.handle(), entityDbi(entityId), &k, &v);
    if (rc == MDB_NOTFOUND)
        return false;
    check(rc, "cannot read row");
    visit(rowId, v.mv_data, v.mv_size);
    return true;
}

void Store::putRow(Transaction& txn, uint32_t entityId, int64_t rowId, const void* data, std::size_t size)
{
    RowKey key(rowId);
    MDB_val k = key.val();
    MDB_val v{size, const_cast<void*>(data)};
    check(mdb_put(txn.handle(), entityDbi(entityId), &k, &v, 0), "cannot write row");
}

bool Store::removeRow(Transaction& txn, uint32_t entityId, int64_t rowId)
{
    RowKey key(rowId);
    MDB_val k = key.val();
    const int rc = mdb_del(txn.handle(), entityDbi(entityId), &k, nullptr);
    if (rc == MDB_NOTFOUND)
        return false;
    check(rc, "cannot remove row");
    return true;
}

std::size_t Store::rowCount(Transaction& txn, uint32_t entityId) const
{
    MDB_stat stat;
    check(mdb_stat(txn.handle(), entityDbi(entityId), &stat), "cannot count rows");
    return stat.ms_entries;
}

bool Store::setRowAside(Transaction& txn, uint32_t entityId, int64_t rowId)
{
    // The value points into the map, which the put below may change: copy it first.
    std::string bytes;
    if (!getRow(txn, entityId, rowId, [&bytes](int64_t, const void* data, std::size_t size) {
            bytes.assign(static_cast<const char*>(data), size);
        }))
        return false;
    unsigned char asideKey[12];
    putBigEndian(asideKey, entityId, 4);
    putBigEndian(asideKey + 4, static_cast<uint64_t>(rowId), 8);
    MDB_val ak{sizeof asideKey, asideKey}, av{bytes.size(), const_cast<char*>(bytes.data())};
    check(mdb_put(txn.handle(), m_asideDbi, &ak, &av, 0), "cannot set row aside");
    removeRow(txn, entityId, rowId);
    return true;
}

void Store::forEachAsideRow(Transaction& txn, uint32_t entityId, const RowVisitor& visit) const
{
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txn.handle(), m_asideDbi, &cursor), "cannot open cursor");
    std::unique_ptr<MDB_cursor, decltype(&mdb_cursor_close)> guard(cursor, mdb_cursor_close);
    unsigned char prefix[12] = {};
    putBigEndian(prefix, entityId, 4);
    MDB_val k{sizeof prefix, prefix}, v;
    int rc = mdb_cursor_get(cursor, &k, &v, MDB_SET_RANGE);
    while (rc == MDB_SUCCESS && k.mv_size == 12 && std::memcmp(k.mv_data, prefix, 4) == 0) {
        visit(static_cast<int64_t>(getBigEndian(static_cast<const unsigned char*>(k.mv_data) + 4, 8)), v.mv_data,
              v.mv_size);
        rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT);
    }
    if (rc != MDB_SUCCESS && rc != MDB_NOTFOUND)
        check(rc, "cannot read set-aside rows");
}

std::size_t Store::removeAllRows(Transaction& txn, uint32_t entityId)
{
    const std::size_t count = rowCount(txn, entityId);
    check(mdb_drop(txn.handle(), entityDbi(entityId), 0), "cannot remove rows");
    return count;
}

Store::Transaction::Sequence& Store::sequence(Transaction& txn, uint32_t entityId)
{
    for (Transaction::Sequence& s : txn.m_sequences)
        if (s.entityId == entityId)
            return s;
    const std::string key = sequenceKey(entityId);
    MDB_val k{key.size(), const_cast<char*>(key.data())}, v;
    Transaction::Sequence s{.entityId = entityId};
    const int rc = mdb_get(txn.handle(), m_metaDbi, &k, &v);
    if (rc == MDB_SUCCESS && v.mv_size == 8)
        s.last = static_cast<int64_t>(getBigEndian(static_cast<const unsigned char*>(v.mv_data), 8));
    else if (rc == MDB_SUCCESS)
        s.unreadable = true;
    else if (rc != MDB_NOTFOUND)
        check(rc, "cannot read id sequence");
    txn.m_sequences.push_back(s);
    return txn.m_sequences.back();
}

std::size_t Store::removeRowsExcept(Transaction& txn, uint32_t entityId, const std::vector<int64_t>& kept)
{
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txn.handle(), entityDbi(entityId), &cursor), "cannot open cursor");
    std::unique_ptr<MDB_cursor, decltype(&mdb_cursor_close)> guard(cursor, mdb_cursor_close);
    std::size_t removed = 0;
    MDB_val k, v;
    // After a delete the cursor stands on the next row, which MDB_NEXT then returns.
    int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST);
    while (rc == MDB_SUCCESS) {
        if (k.mv_size != 8)
            throw StoreError("malformed row key");
        const auto id = static_cast<int64_t>(getBigEndian(static_cast<const unsigned char*>(k.mv_data), 8));
        if (!std::binary_search(kept.begin(), kept.end(), id)) {
            check(mdb_cursor_del(cursor, 0), "cannot remove row");
            ++removed;
        }
        rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT);
    }
    if (rc != MDB_NOTFOUND)
        check(rc, "cannot read rows");
    return removed;
}

int64_t Store::nextId(Transaction& txn, uint32_t entityId)
{
    Transaction::Sequence& s = sequence(txn, entityId);
    if (s.unreadable)
        check(MDB_CORRUPTED, "cannot read id sequence");
    s.last += 1;
    s.dirty = true;
    return s.last;
}

void Store::noteId(Transaction& txn, uint32_t entityId, int64_t rowId)
{
    Transaction::Sequence& s = sequence(txn, entityId);
    if (!s.unreadable && s.last >= rowId)
        return;
    s.last = rowId;
    s.unreadable = false;
    s.dirty = true;
}

void Store::addLink(Transaction& txn, uint32_t relationId, int64_t sourceId, int64_t targetId)
{
    LinkKey key(relationId, sourceId, targetId);
    MDB_val k = key.val(), v{0, nullptr};
    check(mdb_put(txn.handle(), m_linksDbi, &k, &v, 0), "cannot write link");
}

void Store::removeLink(Transaction& txn, uint32_t relationId, int64_t sourceId, int64_t targetId)
{
    LinkKey key(relationId, sourceId, targetId);
    MDB_val k = key.val();
    const int rc = mdb_del(txn.handle(), m_linksDbi, &k, nullptr);
    if (rc != MDB_NOTFOUND)
        check(rc, "cannot remove link");
}

std::vector<int64_t> Store::links(Transaction& txn, uint32_t relationId, int64_t sourceId) const
{
    LinkKey prefix(relationId, sourceId, 0);
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txn.handle(), m_linksDbi, &cursor), "cannot open cursor");
    std::unique_ptr<MDB_cursor, decltype(&mdb_cursor_close)> guard(cursor, mdb_cursor_close);
    MDB_val k = prefix.val(12), v;
    std::vector<int64_t> ids;
    int rc = mdb_cursor_get(cursor, &k, &v, MDB_SET_RANGE);
    while (rc == MDB_SUCCESS && k.mv_size == 20 && std::memcmp(k.mv_data, prefix.bytes, 12) == 0) {
        ids.push_back(static_cast<int64_t>(getBigEndian(static_cast<const unsigned char*>(k.mv_data) + 12, 8)));
        rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT);
    }
    if (rc != MDB_SUCCESS && rc != MDB_NOTFOUND)
        check(rc, "cannot read links");
    return ids;
}

bool storeInUseElsewhere(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory + QStringLiteral("/lock.mdb")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = lockHolder(fd) != 0;
    ::close(fd);
    return held;
}

std::shared_ptr<Store> openStore(const QString& directory) { return Store::open(directory, getObjectBoxModel()); }
