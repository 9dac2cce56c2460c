// Storage benchmarks, each timed beside the same work done with raw LMDB calls on the same
// rows, interleaved in the same run: the raw figure is the floor the store layer adds its
// cost to. Target: every operation within 1.5x of raw LMDB.
//
// What the floors do, so that the ratio is honest:
// - a read walks the same LMDB table and builds the same values the caller gets, decoded
//   from the same FlatBuffers tables with FlatBuffers' own accessors (texts to QString, the
//   account record to its protocol-buffer message) but without the store's checks of each
//   row. Rows that are not 8-byte aligned are copied first, as FlatBuffers requires. The
//   app list leaves the icons in the store, as getAllApps does; the icons of a screenful of
//   rows are timed on their own ("getAppIcon x20").
// - a write stores rows that were encoded before the timing (the store encodes its records
//   on every call), in the same number of write transactions as the store.
//   "saveApps/icons kept" saves the apps as getAllApps gave them (icons left in the store)
//   back over their rows; the run fails if any icon was lost on the way.
// A second floor for getAllApps, "rows copied", is the old one: every row's bytes copied out,
// icons included, nothing decoded.
// Run: build/tests/bench/storage/bench_storage [rounds]

#include "core/models/mapper/user_mapper.h"
#include "core/services/db/box.h"
#include "core/services/local_storage/local_storage_service.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <lmdb.h>
#include <map>

namespace {
// The icon benchmark reads kShownIcons apps at a stride of 37, so its highest index is 19 * 37 =
// 703; kApps must stay above that.
constexpr int kApps = 10000;
constexpr int kWebsites = 1000;
constexpr int kServers = 20;
constexpr int kShownIcons = 20;

// Each icon is 2048 bytes of one value, the low byte of the index, so values repeat every 256
// apps. The first app's icon is filled with 0 and the last one's (9999) with 15, and iconsKept in
// main tells the two apart by this.
QList<AppData> makeApps()
{
    QList<AppData> apps;
    for (int i = 0; i < kApps; ++i)
        apps << AppData{.name = QString("Application %1").arg(i),
                        .bundleId = QString("org.example.app%1").arg(i),
                        .iconBytes = QByteArray(2048, char(i)),
                        .iconPath = QString("/usr/share/icons/hicolor/48x48/apps/app%1.png").arg(i),
                        .appPath = QString("/usr/bin/app%1").arg(i),
                        .isEnabled = i % 3 == 0};
    return apps;
}

QList<Website> makeWebsites()
{
    QList<Website> sites;
    for (int i = 0; i < kWebsites; ++i)
        sites << Website{.domain = QString("site%1.example.org").arg(i)};
    return sites;
}

QList<PrivateServerEntity> makeServers()
{
    QList<PrivateServerEntity> servers;
    for (int i = 0; i < kServers; ++i)
        servers << PrivateServerEntity{.serverName = QString("server %1").arg(i), .externalIp = "203.0.113.7",
                                       .port = "443", .accessToken = "token-" + QString::number(i),
                                       .serverLocationName = "Frankfurt [DE]", .serverCountryCode = "DE",
                                       .protocol = "shadowsocks"};
    return servers;
}

UserResponse makeUser()
{
    UserResponse user;
    user.set_legacyid(42);
    user.set_legacytoken("legacy-token");
    user.set_emailconfirmed(true);
    user.set_success(true);
    UserResponse_UserData* data = user.mutable_legacyuserdata();
    data->set_userid(42);
    data->set_email("someone@example.com");
    data->set_locale("en_US");
    data->add_servers("a");
    data->add_servers("b");
    data->set_deviceid("this-device");
    // The same three devices go into the user data's list and into the user's own, because the two
    // lists are stored under separate relations and both have to be walked on a read.
    for (int i = 0; i < 3; ++i) {
        UserResponse_Device* d = data->add_devices();
        d->set_id("device-" + std::to_string(i));
        d->set_name("Laptop " + std::to_string(i));
        d->set_created(1700000000 + i);
        *user.add_devices() = *d;
    }
    return user;
}

// One record's table, as the store writes it.
template <class T>
std::vector<uint8_t> encodeOne(T record, int64_t id)
{
    TableBuilder b;
    // The record came in by value, so setting the id leaves the caller's copy alone. The id is
    // stored inside the row as well as in the LMDB key. It is fixed here, so a row later put under
    // another key still carries this one.
    record.id = id;
    EntityBinding<T>::write(b, record);
    // The bytes are copied out because the builder owns its buffer and frees it on return.
    return {b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize()};
}
template <class T>
std::vector<std::vector<uint8_t>> encode(const QList<T>& records)
{
    // Ids run 1, 2, 3 in list order, which matches putAll's default first key, so for rows stored
    // that way the id inside equals the key.
    std::vector<std::vector<uint8_t>> out;
    int64_t id = 0;
    for (const T& r : records)
        out.push_back(encodeOne(r, ++id));
    return out;
}

// A FlatBuffers table read with FlatBuffers' accessors and nothing else.
class RawRow {
public:
    // An aligned row is read in place, so the object points into LMDB's map and may be used only
    // until its transaction ends. An unaligned row is read from m_aligned. Moving a RawRow keeps
    // that buffer and therefore m_table valid, but a copy's m_table would still point into the
    // source's buffer, so pass these by reference or move them.
    RawRow(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (reinterpret_cast<std::uintptr_t>(data) % alignof(uint64_t) != 0) {
            // Rounds up to whole 8-byte words and leaves at least one: 20 bytes take 3 words, 16
            // bytes also 3, and 0 bytes take 1, so data() is never null here.
            m_aligned.resize(size / sizeof(uint64_t) + 1);
            std::memcpy(m_aligned.data(), data, size);
            bytes = reinterpret_cast<const uint8_t*>(m_aligned.data());
        }
        m_table = flatbuffers::GetRoot<flatbuffers::Table>(bytes);
    }
    // `p` is the field's number in the record's table. A field that is absent from the row gives a
    // null QString, and the text is copied, so it outlives the transaction.
    QString text(uint32_t p) const
    {
        const auto* s = m_table->GetPointer<const flatbuffers::String*>(slotOffset(p));
        return s ? QString::fromUtf8(s->c_str(), qsizetype(s->size())) : QString();
    }
    std::string utf8(uint32_t p) const
    {
        const auto* s = m_table->GetPointer<const flatbuffers::String*>(slotOffset(p));
        return s ? s->str() : std::string();
    }
    // Absent and empty are kept apart: nullopt means the row has no such field, an empty array
    // means the field is there with no bytes.
    std::optional<QByteArray> bytes(uint32_t p) const
    {
        const auto* v = m_table->GetPointer<const flatbuffers::Vector<uint8_t>*>(slotOffset(p));
        return v ? std::optional(QByteArray(reinterpret_cast<const char*>(v->data()), qsizetype(v->size()))) : std::nullopt;
    }
    // FlatBuffers may leave out a scalar that equals its default, so an absent number reads as 0
    // and an absent flag as false.
    int64_t number(uint32_t p) const { return m_table->GetField<int64_t>(slotOffset(p), 0); }
    bool flag(uint32_t p) const { return m_table->GetField<uint8_t>(slotOffset(p), 0) != 0; }
    // Looks only at the table's field offsets, so asking whether a row has an icon does not read
    // the icon's bytes.
    bool has(uint32_t p) const { return m_table->GetOptionalFieldOffset(slotOffset(p)) != 0; }

private:
    std::vector<uint64_t> m_aligned;
    const flatbuffers::Table* m_table = nullptr;
};

AppData rawApp(const RawRow& r)
{
    // The numbers are the field numbers under which the store's binding writes each member, so
    // they have to change together with it. Field 4, the icon, is only asked for its presence, and
    // iconBytes is not filled.
    return AppData{.id = r.number(1), .name = r.text(2), .bundleId = r.text(3), .iconPath = r.text(5),
                   .appPath = r.text(6), .isEnabled = r.flag(7), .lastUpdateTime = r.number(8),
                   .removed = r.flag(9), .iconInStore = r.has(4)};
}
Website rawWebsite(const RawRow& r) { return Website{.id = r.number(1), .domain = r.text(2)}; }
AppSetting rawSetting(const RawRow& r)
{
    AppSetting s;
    s.id = r.number(1);
    s.isSplitTunnelingOn = r.flag(3);
    s.locale = r.text(4);
    s.oAuthToken = r.text(5);
    s.userLoggedIn = r.flag(6);
    s.blockAds = r.flag(7);
    s.email = r.text(8);
    s.showSplashScreen = r.flag(9);
    s.telemetryConsent = r.flag(13);
    s.telemetryDialogDismissed = r.flag(14);
    s.successfulConnection = r.flag(15);
    s.routingModeRaw = r.text(17);
    s.onboardingCompleted = r.flag(21);
    s.environment = r.text(22);
    s.themeMode = r.text(23);
    return s;
}
PrivateServerEntity rawServer(const RawRow& r)
{
    // Designated initializers have to follow the struct's order of members, not the order of field
    // numbers, which is why 7 and 8 come after 11.
    return PrivateServerEntity{.id = r.number(1), .serverName = r.text(2), .externalIp = r.text(3), .port = r.text(4),
                               .accessToken = r.text(5), .serverLocationName = r.text(9),
                               .serverCountryCode = r.text(10), .protocol = r.text(11), .isJoined = r.flag(7),
                               .userSelected = r.flag(8)};
}
ServerLocationEntity rawLocation(const RawRow& r)
{
    ServerLocationEntity l;
    l.id = r.number(1);
    l.serverName = r.text(4);
    l.serverType = r.text(5);
    l.countryCode = r.text(6);
    l.country = r.text(7);
    l.city = r.text(8);
    l.displayName = r.text(9);
    l.autoLocationJson = r.text(10);
    l.protocol = r.text(11);
    return l;
}

// Writes the number most significant byte first, because LMDB compares keys byte by byte and only
// this order sorts them as numbers. 258 ends in the bytes 1, 2. Written the other way round, 256
// (0, 1, ...) would sort before 1 (1, 0, ...). Bits that do not fit in `bytes` are dropped.
void putKey(unsigned char* k, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        k[i] = static_cast<unsigned char>(v & 0xff);
}

// The same environment settings as the store, with the store's table names.
struct RawLmdb {
    MDB_env* env = nullptr;
    std::map<std::string, MDB_dbi> dbis;
    explicit RawLmdb(const QString& dir)
    {
        // LMDB does not create the directory of an environment, so it has to exist before the
        // open.
        QDir().mkpath(dir);
        mdb_env_create(&env);
        // Must come before mdb_env_open, and without it LMDB allows no named tables at all.
        mdb_env_set_maxdbs(env, 64);
        // 2 GiB, the most the environment can grow to; a write beyond it fails. The cast makes the
        // shift a 64-bit one, as 2 << 30 does not fit in an int.
        mdb_env_set_mapsize(env, std::size_t(2) << 30);
        mdb_env_open(env, QFile::encodeName(dir).constData(), MDB_NOTLS, 0600);
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, 0, &txn);
        // Handles are opened once and kept. After the commit they stay valid for as long as the
        // environment is open, so the timed work does not pay for opening tables. A table that a
        // floor newly uses has to be added to this list, since dbi() throws for a name it does not
        // know.
        for (const char* name : {"links", "e1", "e2", "e3", "e6", "e11", "e12", "e13", "e15"})
            mdb_dbi_open(txn, name, MDB_CREATE, &dbis[name]);
        mdb_txn_commit(txn);
    }
    ~RawLmdb() { mdb_env_close(env); }
    MDB_dbi dbi(const char* name) { return dbis.at(name); }

    // Write transactions.
    struct Write {
        MDB_txn* txn = nullptr;
        explicit Write(MDB_env* env) { mdb_txn_begin(env, nullptr, 0, &txn); }
        // Everything put while the object lives becomes one transaction. The commit is where LMDB
        // flushes to disk, so the object has to go out of scope inside the timed work. LMDB admits
        // one writer at a time, so a second Write opened on the same thread while this one lives
        // would wait forever.
        ~Write() { mdb_txn_commit(txn); }
    };
    void put(MDB_txn* txn, MDB_dbi dbi, uint64_t id, const std::vector<uint8_t>& row)
    {
        unsigned char k[8];
        putKey(k, id, 8);
        // LMDB copies the key and the row during the call, so a key on the stack is enough. It
        // does not write through the row's pointer, which is what permits the const_cast.
        MDB_val kv{8, k}, vv{row.size(), const_cast<uint8_t*>(row.data())};
        mdb_put(txn, dbi, &kv, &vv, 0);
    }
    // A link is all key: 4 bytes of relation, 8 of source, 8 of target, with an empty value. The
    // targets of one source therefore lie side by side in order, and user() finds them by the
    // first 12 bytes. Linking the same two again changes nothing.
    void link(MDB_txn* txn, uint32_t relation, uint64_t source, uint64_t target)
    {
        unsigned char k[20];
        putKey(k, relation, 4);
        putKey(k + 4, source, 8);
        putKey(k + 12, target, 8);
        MDB_val kv{20, k}, vv{0, nullptr};
        mdb_put(txn, dbi("links"), &kv, &vv, 0);
    }
    // Row i is stored under firstId + i. A row already at that key is overwritten and the table's
    // other rows stay.
    void putAll(const char* table, const std::vector<std::vector<uint8_t>>& rows, uint64_t firstId = 1)
    {
        Write w(env);
        for (std::size_t i = 0; i < rows.size(); ++i)
            put(w.txn, dbi(table), firstId + i, rows[i]);
    }
    void replaceAll(const char* table, const std::vector<std::vector<uint8_t>>& rows, uint64_t firstId)
    {
        Write w(env);
        // The last argument 0 empties the table but keeps it and its handle; 1 would delete the
        // table and leave a dead handle in `dbis`. Emptying and refilling share one transaction,
        // so a reader sees either the old rows or the new ones.
        mdb_drop(w.txn, dbi(table), 0);
        for (std::size_t i = 0; i < rows.size(); ++i)
            put(w.txn, dbi(table), firstId + i, rows[i]);
    }

    // Read transactions: `visit` sees every row of a table in key order.
    template <class Visit>
    void forEach(MDB_txn* txn, const char* table, Visit&& visit)
    {
        MDB_cursor* c;
        mdb_cursor_open(txn, dbi(table), &c);
        MDB_val k, v;
        // The end of the table comes back as a nonzero code, so an empty table simply gives no
        // visits. The values handed out point into LMDB's map and last only as long as the
        // transaction.
        for (int rc = mdb_cursor_get(c, &k, &v, MDB_FIRST); rc == 0; rc = mdb_cursor_get(c, &k, &v, MDB_NEXT))
            visit(v);
        mdb_cursor_close(c);
    }
    template <class Container, class Decode>
    Container readAll(const char* table, Decode decode)
    {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        // The table's entry count sizes the container up front, so the floor does not include
        // regrowing it.
        MDB_stat stat;
        mdb_stat(txn, dbi(table), &stat);
        Container rows;
        rows.reserve(qsizetype(stat.ms_entries));
        forEach(txn, table, [&](const MDB_val& v) { rows.push_back(decode(RawRow(v.mv_data, v.mv_size))); });
        // A read transaction has nothing to commit, so aborting it is the plain way to end it.
        // Each row must be decoded by then; the decoded values own their data.
        mdb_txn_abort(txn);
        return rows;
    }
    // The old floor: every row's bytes copied out.
    std::vector<std::vector<uint8_t>> copyAll(const char* table)
    {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        std::vector<std::vector<uint8_t>> rows;
        forEach(txn, table, [&](const MDB_val& v) {
            rows.emplace_back(static_cast<uint8_t*>(v.mv_data), static_cast<uint8_t*>(v.mv_data) + v.mv_size);
        });
        mdb_txn_abort(txn);
        return rows;
    }
    std::optional<QByteArray> icon(uint64_t id)
    {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        unsigned char k[8];
        putKey(k, id, 8);
        MDB_val kv{8, k}, v;
        std::optional<QByteArray> icon;
        // Gives nullopt both for an app that is not there and for one whose row has no icon. The
        // bytes are copied before the transaction ends.
        if (mdb_get(txn, dbi("e1"), &kv, &v) == 0)
            icon = RawRow(v.mv_data, v.mv_size).bytes(4);
        mdb_txn_abort(txn);
        return icon;
    }
    // The first user with its user data and both device lists, as the caller gets it.
    UserResponse user()
    {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        // The row returned may point into the map, so it is usable only until the abort at the end
        // of user().
        auto row = [&](const char* table, uint64_t id) {
            unsigned char k[8];
            putKey(k, id, 8);
            MDB_val kv{8, k}, v{0, nullptr};
            return mdb_get(txn, dbi(table), &kv, &v) == 0 ? std::optional(RawRow(v.mv_data, v.mv_size)) : std::nullopt;
        };
        auto devices = [&](uint32_t relation, uint64_t source, auto add) {
            unsigned char prefix[20];
            putKey(prefix, relation, 4);
            putKey(prefix + 4, source, 8);
            putKey(prefix + 12, 0, 8);
            MDB_cursor* c;
            mdb_cursor_open(txn, dbi("links"), &c);
            // Only the first 12 bytes form the search key, and a shorter key sorts before every
            // longer one that begins with it, so the cursor lands on the source's first link. LMDB
            // then points `k` at the key it found and leaves `prefix` untouched, which the loop
            // needs for comparing.
            MDB_val k{12, prefix}, v;
            // Stops at the first key with another relation or source. For relation 2 and source 1,
            // that is a link of source 2 or of relation 3, or the table's end.
            for (int rc = mdb_cursor_get(c, &k, &v, MDB_SET_RANGE); rc == 0 && k.mv_size == 20
                                                                   && std::memcmp(k.mv_data, prefix, 12) == 0;
                 rc = mdb_cursor_get(c, &k, &v, MDB_NEXT)) {
                uint64_t target = 0;
                for (int i = 12; i < 20; ++i)
                    target = (target << 8) | static_cast<const unsigned char*>(k.mv_data)[i];
                // `add` is called only once the device's row is found, so a link without a row
                // leaves no blank device in the list.
                if (auto d = row("e3", target)) {
                    UserResponse_Device* out = add();
                    out->set_id(d->utf8(2));
                    out->set_name(d->utf8(3));
                    out->set_created(d->number(4));
                }
            }
            mdb_cursor_close(c);
        };
        UserResponse r;
        std::optional<RawRow> user;
        forEach(txn, "e12", [&](const MDB_val& v) {
            // Rows come in key order, so the one kept has the lowest id. forEach cannot be stopped
            // early, but rawSaveUser empties this table before each put, so there is one row to
            // walk.
            if (!user)
                user.emplace(v.mv_data, v.mv_size);
        });
        if (user) {
            r.set_legacyid(user->number(2));
            r.set_legacytoken(user->utf8(3));
            r.set_emailconfirmed(user->flag(4));
            r.set_success(user->flag(5));
            const uint64_t dataId = uint64_t(user->number(6));
            if (auto d = row("e11", dataId)) {
                UserResponse_UserData* u = r.mutable_legacyuserdata();
                u->set_userid(d->number(2));
                u->set_code(d->utf8(3));
                u->set_token(d->utf8(4));
                u->set_phone(d->utf8(6));
                u->set_email(d->utf8(7));
                u->set_userstatus(d->utf8(8));
                u->set_locale(d->utf8(10));
                u->set_tovraenabled(d->flag(15));
                const std::string servers = d->utf8(16);
                // Splits the stored text at commas. For "a,b" the first comma is at 1, giving "a";
                // `from` becomes 2, no comma follows, and substr takes the rest, "b", before the
                // break. An empty text skips the loop, since splitting it would add one empty
                // server.
                for (std::size_t from = 0; !servers.empty();) {
                    const std::size_t comma = servers.find(',', from);
                    u->add_servers(servers.substr(from, comma - from));
                    if (comma == std::string::npos)
                        break;
                    from = comma + 1;
                }
                // 2 is the relation from a user-data row to its devices and 3 the one from the
                // user row. rawSaveUser must link with the same numbers.
                devices(2, dataId, [u] { return u->add_devices(); });
                u->set_deviceid(d->utf8(21));
                u->set_unpassregistered(d->flag(22));
            }
            // The source is the id stored inside the user row, not its key, so rawSaveUser has to
            // encode that row with the id it links from.
            devices(3, uint64_t(user->number(1)), [&r] { return r.add_devices(); });
        }
        mdb_txn_abort(txn);
        return r;
    }
};

// One piece of work timed on the store and on raw LMDB, alternately, so that both see the same
// load of the machine.
struct Pair {
    const char* work;
    std::function<void()> store;
    std::function<void()> raw;
    int repeat = 1; // calls per timed round, for work quicker than the clock's grain
};

// Takes its own copy, because the caller still needs its list in order of measurement. For an even
// count it gives the upper of the two middle values: of 4, the third smallest. The list must not
// be empty, which main ensures by running at least 3 rounds.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Reads the clock once around all the calls and divides, so the result is the mean time of one
// call. `repeat` must be at least 1.
double timedMs(const std::function<void()>& f, int repeat)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeat; ++i)
        f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / repeat;
}

// Runs each pair `rounds` times interleaved (store, raw, store, ...), after one warm-up, and
// prints the medians, their spreads and the ratio.
void runPairs(const std::vector<Pair>& pairs, int rounds, bool header = true)
{
    if (header)
        std::printf("%-22s %24s %24s %7s  (medians of %d interleaved rounds, min..max; target <= 1.5x)\n", "work",
                "store ms", "raw LMDB ms", "ratio", rounds);
    for (const Pair& p : pairs) {
        std::vector<double> store, raw;
        // The warm-up's time is dropped but its effects are not: work that writes or advances a
        // counter runs 1 + rounds * repeat times. With 15 rounds of 50, a save happens 751 times
        // on each side.
        timedMs(p.store, 1);
        timedMs(p.raw, 1);
        for (int i = 0; i < rounds; ++i) {
            store.push_back(timedMs(p.store, p.repeat));
            raw.push_back(timedMs(p.raw, p.repeat));
        }
        const auto [smin, smax] = std::minmax_element(store.begin(), store.end());
        const auto [rmin, rmax] = std::minmax_element(raw.begin(), raw.end());
        std::printf("%-22s %8.3f (%6.3f..%6.3f) %8.3f (%6.3f..%6.3f) %6.2fx\n", p.work, median(store), *smin, *smax,
                    median(raw), *rmin, *rmax, median(store) / median(raw));
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // No argument means 15 rounds. Anything below 3, or text that is not a number (which atoi
    // reads as 0), becomes 3.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    TestEnvironment env;

    // The store under test, and a raw LMDB environment beside it with the same rows.
    LocalStorageService service;
    service.init().waitForFinished();
    // Declared after `env`, whose home directory holds it, so it is closed before `env` is
    // destroyed.
    RawLmdb raw(env.home() + "/raw");

    const QList<AppData> apps = makeApps();
    const auto appRows = encode(apps);
    service.saveApps(apps).waitForFinished();
    raw.putAll("e1", appRows);
    // Holds the ids the store gave the apps, which the icon benchmark and iconsKept look up, and
    // is the list that "saveApps/icons kept" saves back.
    const QList<AppData> appsAsRead = service.getAllApps();

    const QList<Website> sites = makeWebsites();
    const auto siteRows = encode(sites);
    service.saveWebsites(sites).waitForFinished();
    raw.putAll("e13", siteRows);

    AppSetting setting{.locale = "en_US", .email = "someone@example.com"};
    service.updateAppSetting(setting);
    // Encoded after the update, so the row and its key both take the id that `setting` holds by
    // then.
    const auto settingRow = encodeOne(setting, setting.id);
    raw.putAll("e2", {settingRow}, uint64_t(setting.id));

    const QList<PrivateServerEntity> servers = makeServers();
    for (const PrivateServerEntity& s : servers)
        service.savePrivateServer(s).waitForFinished();
    raw.putAll("e6", encode(servers));
    const PrivateServerEntity extraServer = servers.front();
    // The id inside is only a placeholder; the key is chosen when the row is put, from nextServer.
    const auto extraServerRow = encodeOne(extraServer, 0);

    const ServerLocationEntity location("de-fra-1", "halvixLocation",
                                        {.country = "Germany", .city = "Frankfurt", .countryCode = "DE",
                                         .displayName = "Germany - Frankfurt", .protocol = "shadowsocks"});
    service.saveServerLocation(location);
    const auto locationRow = encodeOne(location, 1);
    raw.putAll("e15", {locationRow}, 1);

    // The user: one user row, one user-data row, three devices linked from each.
    const UserResponse user = makeUser();
    service.saveUser(UserMapper::toEntity(user));
    const UserResponseEntity userEntity = UserMapper::toEntity(user);
    const auto userDataRow = encodeOne(*userEntity.legacyUserData.target(), 0);
    std::vector<std::vector<uint8_t>> deviceRows;
    for (const DeviceEntity& d : userEntity.devices.items())
        deviceRows.push_back(encodeOne(d, 0));
    uint64_t nextUserRowId = 1;
    auto rawSaveUser = [&] {
        // The rows a save adds: a user-data row, the two lists of devices with their links,
        // and the user row in place of the last.
        RawLmdb::Write w(raw.env);
        mdb_drop(w.txn, raw.dbi("e12"), 0);
        const uint64_t id = nextUserRowId++;
        raw.put(w.txn, raw.dbi("e11"), id, userDataRow);
        for (std::size_t i = 0; i < deviceRows.size() * 2; ++i) {
            // Each save gets its own hundred of device keys: save 1 uses 100 to 105, save 2 uses
            // 200 to 205. The first three are linked from the user data, the last three from the
            // user. More than 100 device rows per save would run into the next save's keys.
            const uint64_t deviceId = id * 100 + i;
            raw.put(w.txn, raw.dbi("e3"), deviceId, deviceRows[i % deviceRows.size()]);
            raw.link(w.txn, i < deviceRows.size() ? 2 : 3, id, deviceId);
        }
        // This row is encoded on every save, unlike the others, because it has to carry the new
        // id.
        auto userRow = encodeOne(userEntity, int64_t(id));
        raw.put(w.txn, raw.dbi("e12"), id, userRow);
    };
    rawSaveUser();

    const QString storeDir = env.home() + "/store-open";
    QDir().mkpath(storeDir);
    // Creates the store once and closes it, so that the timed opens find an existing one. LMDB
    // must not have the same environment open twice in a process, so both sides of "openStore"
    // also close it before the other's turn.
    openStore(storeDir).reset();

    bool flag = false;
    // The first free keys after the rows already put: 10001 for apps, 1001 for websites. Servers
    // hold 1 to 20, so 100 is clear of them.
    uint64_t nextApp = uint64_t(appRows.size()) + 1, nextSite = uint64_t(siteRows.size()) + 1, nextServer = 100;

    std::printf("== reads\n");
    // The number that ends some pairs is their `repeat`; without one, the work is called once per
    // round. DoNotOptimize keeps the compiler from dropping a read whose result nobody uses.
    runPairs(
        {
            {"getAllApps", [&] { benchmark::DoNotOptimize(service.getAllApps()); },
             [&] { benchmark::DoNotOptimize(raw.readAll<QList<AppData>>("e1", rawApp)); }},
            {"getAllApps/rows copied", [&] { benchmark::DoNotOptimize(service.getAllApps()); },
             [&] { benchmark::DoNotOptimize(raw.copyAll("e1")); }},
            {"getAppIcon x20",
             [&] {
                 // Picks apps 0, 37, 74 and so on up to 703, so the lookups are spread over the
                 // table and do not hit neighbouring rows.
                 for (int i = 0; i < kShownIcons; ++i)
                     benchmark::DoNotOptimize(service.getAppIcon(appsAsRead[i * 37].id));
             },
             [&] {
                 for (int i = 0; i < kShownIcons; ++i)
                     benchmark::DoNotOptimize(raw.icon(uint64_t(appsAsRead[i * 37].id)));
             },
             20},
            {"getEnabledWebsites", [&] { benchmark::DoNotOptimize(service.getEnabledWebsites()); },
             [&] { benchmark::DoNotOptimize(raw.readAll<QList<Website>>("e13", rawWebsite)); }, 5},
            {"getAppSetting", [&] { benchmark::DoNotOptimize(service.getAppSetting()); },
             [&] { benchmark::DoNotOptimize(raw.readAll<QList<AppSetting>>("e2", rawSetting)); }, 500},
            {"getPrivateServer", [&] { benchmark::DoNotOptimize(service.getPrivateServer()); },
             [&] { benchmark::DoNotOptimize(raw.readAll<QList<PrivateServerEntity>>("e6", rawServer)); }, 200},
            {"getSavedServerLocation", [&] { benchmark::DoNotOptimize(service.getSavedServerLocations()); },
             [&] { benchmark::DoNotOptimize(raw.readAll<QList<ServerLocationEntity>>("e15", rawLocation)); }, 500},
            {"getUser", [&] { benchmark::DoNotOptimize(service.getUser()); },
             [&] { benchmark::DoNotOptimize(raw.user()); }, 200},
        },
        rounds);

    // The saves below must have kept every icon that the list left in the store.
    auto iconsKept = [&] {
        // Checks the first and the last app only, pairing them by position, so it relies on
        // getAllApps having returned the apps in the order they were saved.
        return service.getAppIcon(appsAsRead.front().id) == apps.front().iconBytes
               && service.getAppIcon(appsAsRead.back().id) == apps.back().iconBytes;
    };
    std::printf("== writes\n");
    runPairs(
        {
            // The apps as the list holds them (icons left in the store) saved back over their
            // own rows: each row keeps its stored icon. The floor writes the same final rows.
            {"saveApps/icons kept", [&] { service.saveApps(appsAsRead).waitForFinished(); },
             [&] { raw.replaceAll("e1", appRows, 1); }},
        },
        rounds);
    // Has to come before the next group: its "saveApps" writes the apps with their icon bytes,
    // which would hide a loss.
    if (!iconsKept()) {
        std::fprintf(stderr, "saveApps lost icons that the list left in the store\n");
        return 1;
    }
    runPairs(
        {
            {"saveApps", [&] { service.saveApps(apps).waitForFinished(); },
             [&] {
                 // Every call moves on to fresh keys: the warm-up writes 10001 to 20000, the next
                 // call 20001 to 30000.
                 raw.replaceAll("e1", appRows, nextApp);
                 nextApp += appRows.size();
             }},
            {"saveWebsites", [&] { service.saveWebsites(sites).waitForFinished(); },
             [&] {
                 raw.replaceAll("e13", siteRows, nextSite);
                 nextSite += siteRows.size();
             },
             5},
            {"updateAppSetting",
             [&] {
                 // Flipping the value makes each update store something different from the last.
                 setting.blockAds = (flag = !flag);
                 service.updateAppSetting(setting);
             },
             [&] { raw.putAll("e2", {settingRow}, uint64_t(setting.id)); }, 50},
            {"savePrivateServer", [&] { service.savePrivateServer(extraServer).waitForFinished(); },
             [&] { raw.putAll("e6", {extraServerRow}, nextServer++); }, 50},
            {"saveServerLocation", [&] { service.saveServerLocation(location); },
             [&] { raw.replaceAll("e15", {locationRow}, 1); }, 50},
            {"saveUser", [&] { service.saveUser(UserMapper::toEntity(user)); }, rawSaveUser, 50},
            {"openStore", [&] { benchmark::DoNotOptimize(openStore(storeDir)); },
             [&] {
                 MDB_env* e;
                 mdb_env_create(&e);
                 mdb_env_set_maxdbs(e, 64);
                 mdb_env_set_mapsize(e, std::size_t(2) << 30);
                 mdb_env_open(e, QFile::encodeName(storeDir).constData(), MDB_NOTLS, 0600);
                 MDB_txn* txn;
                 mdb_txn_begin(e, nullptr, 0, &txn);
                 MDB_dbi dbi;
                 for (const char* name : {"meta", "links", "e1", "e2", "e3", "e6", "e11", "e12", "e13", "e15"})
                     mdb_dbi_open(txn, name, MDB_CREATE, &dbi);
                 // The loop leaves `dbi` at the last table, "e15", so "meta" is opened again to
                 // get its handle back for the lookup.
                 mdb_dbi_open(txn, "meta", 0, &dbi);
                 // The key is the 6 letters without the terminating zero.
                 MDB_val k{6, const_cast<char*>("schema")}, v;
                 mdb_get(txn, dbi, &k, &v);
                 benchmark::DoNotOptimize(v.mv_size);
                 mdb_txn_commit(txn);
                 mdb_env_close(e);
             },
             200},
        },
        rounds, false);
    return 0;
}
