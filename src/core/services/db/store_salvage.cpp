/*
 * Rescues rows from a store whose files may crash or hang whatever reads them, by leaving the
 * reading to a child process for each table. readTables starts the given program with a flag, a
 * directory and a table name; that program has to call runChildIfRequested, which hands over to
 * runChild. The child streams its rows through standard output, and the parent cuts the stream
 * back into rows, keeping what arrived before a crash. restore then checks these rows and puts
 * them into an open store in one write transaction.
 */
#include "core/services/db/store_salvage.h"

#include "core/services/db/store.h"
#include "core/services/db/table_codec.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cstring>
#include <lmdb.h>
#include <unistd.h>

namespace {
// A damaged tree may also loop for ever: each child, and the salvage as a whole, has a limit
// (start-up waits for it).
constexpr int kChildTimeoutMs = 5000;
// Checked only before a child is started, so the last child may run past it within its own limits.
constexpr qint64 kTotalTimeoutMs = 20000;

void writeAll(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size);
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// The size goes out in the machine's own byte order, as both ends run on the same machine: an
// 8-byte key takes 4 + 8 = 12 bytes.
void writeField(const void* data, uint32_t size)
{
    writeAll(&size, sizeof size);
    writeAll(data, size);
}

// The child: opens the store read-only, without its lock file, and writes every row of one
// table as <key size><key><value size><value>, straight to the pipe (no buffer of its own
// to lose when it dies).
int runChild(const char* directory, const char* table)
{
    MDB_env* env = nullptr;
    if (mdb_env_create(&env) != MDB_SUCCESS)
        return 2;
    // LMDB opens named tables only when a table count was set before the environment is opened.
    mdb_env_set_maxdbs(env, 64);
    mdb_env_set_mapsize(env, std::size_t(2) << 30);
    MDB_txn* txn = nullptr;
    MDB_dbi dbi = 0;
    MDB_cursor* cursor = nullptr;
    if (mdb_env_open(env, directory, MDB_RDONLY | MDB_NOLOCK | MDB_NOTLS, 0600) != MDB_SUCCESS
        || mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn) != MDB_SUCCESS || mdb_dbi_open(txn, table, 0, &dbi) != MDB_SUCCESS
        || mdb_cursor_open(txn, dbi, &cursor) != MDB_SUCCESS) {
        if (txn)
            mdb_txn_abort(txn);
        mdb_env_close(env);
        return 2;
    }
    MDB_val k, v;
    int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST);
    while (rc == MDB_SUCCESS) {
        writeField(k.mv_data, static_cast<uint32_t>(k.mv_size));
        writeField(v.mv_data, static_cast<uint32_t>(v.mv_size));
        rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT);
    }
    mdb_cursor_close(cursor);
    mdb_txn_abort(txn);
    mdb_env_close(env);
    // Only MDB_NOTFOUND means that the cursor reached the end. After any other code the rows
    // already written still count, but the parent lists the table as lost.
    return rc == MDB_NOTFOUND ? 0 : 2;
}

// Reads the keys' byte order: 01 02 gives 258. The caller checks the length first. Without the
// cast to unsigned char, a byte above 7f could be sign-extended and overwrite the higher bytes.
uint64_t bigEndian(const QByteArray& bytes, int at, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}
} // namespace

namespace StoreSalvage {

// No value means an ordinary start; otherwise the value is the exit code the process should end
// with.
std::optional<int> runChildIfRequested(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], kChildFlag) != 0)
        return std::nullopt;
    return runChild(argv[2], argv[3]);
}

// A table can be in lostTables and still have rows in the result: those its child wrote before it
// failed.
Result readTables(const QString& program, const QString& directory, const std::vector<uint32_t>& entityIds)
{
    QList<QByteArray> tables;
    for (uint32_t id : entityIds)
        tables << "e" + QByteArray::number(id);
    tables << "links";
    Result result;
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray& table : tables) {
        if (clock.elapsed() > kTotalTimeoutMs) {
            result.lostTables << QString::fromLatin1(table);
            continue;
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(program, {QString::fromLatin1(kChildFlag), directory, QString::fromLatin1(table)});
        bool whole = child.waitForStarted(kChildTimeoutMs);
        // Waiting also takes in the child's output, so a table larger than the pipe's buffer does
        // not block it.
        if (whole && !child.waitForFinished(kChildTimeoutMs)) {
            child.kill();
            child.waitForFinished();
            whole = false;
        }
        whole = whole && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        const QByteArray out = child.readAllStandardOutput();
        // Complete rows only: a child that died mid-row leaves a tail that is dropped.
        qsizetype at = 0;
        const auto field = [&out, &at](QByteArray& into) {
            uint32_t size = 0;
            if (out.size() - at < qsizetype(sizeof size))
                return false;
            std::memcpy(&size, out.constData() + at, sizeof size);
            // With 30 bytes left and a size of 40 the field is refused and the position stays, so
            // a cut-off value is never read past the end.
            if (out.size() - at - qsizetype(sizeof size) < qsizetype(size))
                return false;
            into = out.mid(at + qsizetype(sizeof size), size);
            at += qsizetype(sizeof size) + size;
            return true;
        };
        for (;;) {
            Row row{table, {}, {}};
            const qsizetype start = at;
            if (!field(row.key) || !field(row.value)) {
                at = start;
                break;
            }
            result.rows.push_back(std::move(row));
        }
        if (!whole)
            result.lostTables << QString::fromLatin1(table);
    }
    return result;
}

std::size_t restore(Store& store, const std::vector<Row>& rows)
{
    std::size_t put = 0;
    store.write([&](Store::Transaction& txn) {
        for (const Row& row : rows) {
            if (row.table == "links") {
                if (row.key.size() != 20)
                    continue;
                store.addLink(txn, static_cast<uint32_t>(bigEndian(row.key, 0, 4)),
                              static_cast<int64_t>(bigEndian(row.key, 4, 8)), static_cast<int64_t>(bigEndian(row.key, 12, 8)));
                ++put;
                continue;
            }
            bool ok = false;
            const uint32_t entityId = row.table.mid(1).toUInt(&ok);
            const EntityDef* entity = ok ? store.model().entity(entityId) : nullptr;
            if (!entity || row.key.size() != 8)
                continue;
            const auto id = static_cast<int64_t>(bigEndian(row.key, 0, 8));
            // The reader is built only for its checks. Caught here, its exception costs one row;
            // let through, it would abort the whole transaction.
            try {
                std::vector<uint64_t> scratch;
                TableReader(row.value.constData(), std::size_t(row.value.size()), *entity, &scratch);
            } catch (const std::exception&) {
                continue; // damaged: it stays in the kept copy only
            }
            if (id <= 0)
                continue;
            // Keeps new ids clear of restored ones: after ids 3, 9 and 5 in an empty store the
            // sequence stands at 9, and nextId gives 10.
            store.noteId(txn, entityId, id);
            store.putRow(txn, entityId, id, row.value.constData(), std::size_t(row.value.size()));
            ++put;
        }
    });
    return put;
}

} // namespace StoreSalvage
