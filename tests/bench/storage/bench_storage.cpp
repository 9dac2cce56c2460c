// Storage benchmarks, each timed beside the same work done with raw LMDB calls on the same
// records, interleaved in the same run: the raw figure is the floor the store layer adds its
// cost to. Target: getAllApps and saveApps of 10,000 rows within 1.5x of raw LMDB.
// Run: build/tests/bench/storage/bench_storage [rounds]

#include "core/services/db/box.h"
#include "core/services/local_storage/local_storage_service.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstring>
#include <lmdb.h>
#include <map>

namespace {
constexpr int kApps = 10000;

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

// The encoded tables of the records, as the store would write them.
template <class T>
std::vector<std::vector<uint8_t>> encode(QList<T> records)
{
    std::vector<std::vector<uint8_t>> out;
    TableBuilder b;
    int64_t id = 0;
    for (T& r : records) {
        r.id = ++id;
        b.Clear();
        EntityBinding<T>::write(b, r);
        out.emplace_back(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
    }
    return out;
}

// The same environment settings as the store, with one table.
struct RawLmdb {
    MDB_env* env = nullptr;
    MDB_dbi dbi = 0;
    explicit RawLmdb(const QString& dir)
    {
        QDir().mkpath(dir);
        mdb_env_create(&env);
        mdb_env_set_maxdbs(env, 64);
        mdb_env_set_mapsize(env, std::size_t(2) << 30);
        mdb_env_open(env, QFile::encodeName(dir).constData(), MDB_NOTLS, 0600);
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, 0, &txn);
        mdb_dbi_open(txn, "e1", MDB_CREATE, &dbi);
        mdb_txn_commit(txn);
    }
    ~RawLmdb() { mdb_env_close(env); }
    static void key(unsigned char* k, uint64_t id)
    {
        for (int i = 7; i >= 0; --i, id >>= 8)
            k[i] = static_cast<unsigned char>(id & 0xff);
    }
    void putAll(const std::vector<std::vector<uint8_t>>& rows, uint64_t firstId = 1)
    {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, 0, &txn);
        unsigned char k[8];
        for (std::size_t i = 0; i < rows.size(); ++i) {
            key(k, firstId + i);
            MDB_val kv{8, k}, vv{rows[i].size(), const_cast<uint8_t*>(rows[i].data())};
            mdb_put(txn, dbi, &kv, &vv, 0);
        }
        mdb_txn_commit(txn);
    }
    void dropAll()
    {
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, 0, &txn);
        mdb_drop(txn, dbi, 0);
        mdb_txn_commit(txn);
    }
    std::vector<std::vector<uint8_t>> readAll()
    {
        std::vector<std::vector<uint8_t>> rows;
        MDB_txn* txn;
        mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
        MDB_cursor* c;
        mdb_cursor_open(txn, dbi, &c);
        MDB_val k, v;
        for (int rc = mdb_cursor_get(c, &k, &v, MDB_FIRST); rc == 0; rc = mdb_cursor_get(c, &k, &v, MDB_NEXT))
            rows.emplace_back(static_cast<uint8_t*>(v.mv_data), static_cast<uint8_t*>(v.mv_data) + v.mv_size);
        mdb_cursor_close(c);
        mdb_txn_abort(txn);
        return rows;
    }
};

// One piece of work timed on the store and on raw LMDB, alternately, so that both see the same
// load of the machine.
struct Pair {
    const char* work;
    std::function<void()> store;
    std::function<void()> raw;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timedMs(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs each pair `rounds` times interleaved (store, raw, store, ...), after one warm-up, and
// prints the medians, their spreads and the ratio.
void runPairs(const std::vector<Pair>& pairs, int rounds, int repeat)
{
    std::printf("%-18s %22s %22s %7s  (medians of %d interleaved rounds, min..max; target <= 1.5x)\n", "work",
                "store ms", "raw LMDB ms", "ratio", rounds);
    for (const Pair& p : pairs) {
        auto many = [repeat](const std::function<void()>& f) { return [&f, repeat] { for (int i = 0; i < repeat; ++i) f(); }; };
        std::vector<double> store, raw;
        timedMs(p.store);
        timedMs(p.raw);
        for (int i = 0; i < rounds; ++i) {
            store.push_back(timedMs(many(p.store)) / repeat);
            raw.push_back(timedMs(many(p.raw)) / repeat);
        }
        const auto [smin, smax] = std::minmax_element(store.begin(), store.end());
        const auto [rmin, rmax] = std::minmax_element(raw.begin(), raw.end());
        std::printf("%-18s %8.3f (%5.3f..%5.3f) %8.3f (%5.3f..%5.3f) %6.2fx\n", p.work, median(store), *smin, *smax,
                    median(raw), *rmin, *rmax, median(store) / median(raw));
        std::fflush(stdout);
    }
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    TestEnvironment env;

    // The store under test, and a raw LMDB environment beside it with the same rows.
    LocalStorageService service;
    service.init().waitForFinished();
    RawLmdb raw(env.home() + "/raw");
    RawLmdb rawSetting(env.home() + "/raw-setting");
    const QList<AppData> apps = makeApps();
    const auto appRows = encode(apps);
    service.saveApps(apps).waitForFinished();
    raw.putAll(appRows);

    AppSetting setting{.locale = "en_US", .email = "someone@example.com"};
    service.updateAppSetting(setting);
    const auto settingRow = encode(QList<AppSetting>{setting});
    bool flag = false;

    const QString storeDir = env.home() + "/store-open";
    QDir().mkpath(storeDir);
    openStore(storeDir).reset();

    std::vector<Pair> pairs;
    pairs.push_back({"getAllApps",
                     [&] { QList<AppData> rows = service.getAllApps(); benchmark::DoNotOptimize(rows); },
                     [&] { auto rows = raw.readAll(); benchmark::DoNotOptimize(rows); }});
    uint64_t next = uint64_t(appRows.size()) + 1;
    pairs.push_back({"saveApps", [&] { service.saveApps(apps).waitForFinished(); },
                     [&] {
                         raw.dropAll();
                         raw.putAll(appRows, next);
                         next += appRows.size();
                     }});
    pairs.push_back({"updateAppSetting",
                     [&] {
                         setting.blockAds = (flag = !flag);
                         service.updateAppSetting(setting);
                         benchmark::DoNotOptimize(service.getAppSetting());
                     },
                     [&] {
                         rawSetting.putAll(settingRow);
                         benchmark::DoNotOptimize(rawSetting.readAll());
                     }});
    pairs.push_back({"openStore", [&] { benchmark::DoNotOptimize(openStore(storeDir)); },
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
                         mdb_dbi_open(txn, "meta", 0, &dbi);
                         MDB_val k{6, const_cast<char*>("schema")}, v;
                         mdb_get(txn, dbi, &k, &v);
                         benchmark::DoNotOptimize(v.mv_size);
                         mdb_txn_commit(txn);
                         mdb_env_close(e);
                     }});
    // The quick ones are timed over many calls per round so the clock's grain does not show.
    runPairs({pairs[0], pairs[1]}, rounds, 1);
    runPairs({pairs[2], pairs[3]}, rounds, 200);
    return 0;
}
