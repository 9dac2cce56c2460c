// Storage benchmarks, each printed beside the same work done with raw LMDB calls on the same
// records in the same run: the raw figure is the floor the store layer adds its cost to.
// Run: build/tests/bench/storage/bench_storage

#include "core/services/db/box.h"
#include "core/services/local_storage/local_storage_service.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <algorithm>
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

void updateAppSetting_store(benchmark::State& state)
{
    TestEnvironment env;
    LocalStorageService service;
    service.init().waitForFinished();
    AppSetting setting{.locale = "en_US", .email = "someone@example.com"};
    service.updateAppSetting(setting);
    bool flag = false;
    for (auto _ : state) {
        setting.blockAds = (flag = !flag);
        service.updateAppSetting(setting);
        benchmark::DoNotOptimize(service.getAppSetting());
    }
}

void updateAppSetting_rawLmdb(benchmark::State& state)
{
    TestEnvironment env;
    RawLmdb raw(env.home() + "/raw");
    const auto row = encode(QList<AppSetting>{AppSetting{.locale = "en_US", .email = "someone@example.com"}});
    for (auto _ : state) {
        raw.putAll(row);
        benchmark::DoNotOptimize(raw.readAll());
    }
}

void getAllApps_store(benchmark::State& state)
{
    TestEnvironment env;
    LocalStorageService service;
    service.init().waitForFinished();
    service.saveApps(makeApps()).waitForFinished();
    for (auto _ : state)
        benchmark::DoNotOptimize(service.getAllApps());
}

void getAllApps_rawLmdb(benchmark::State& state)
{
    TestEnvironment env;
    RawLmdb raw(env.home() + "/raw");
    raw.putAll(encode(makeApps()));
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.readAll());
}

void saveApps_store(benchmark::State& state)
{
    TestEnvironment env;
    LocalStorageService service;
    service.init().waitForFinished();
    const QList<AppData> apps = makeApps();
    for (auto _ : state)
        service.saveApps(apps).waitForFinished();
}

void saveApps_rawLmdb(benchmark::State& state)
{
    TestEnvironment env;
    RawLmdb raw(env.home() + "/raw");
    const auto rows = encode(makeApps());
    uint64_t next = 1;
    for (auto _ : state) {
        raw.dropAll();
        raw.putAll(rows, next);
        next += rows.size();
    }
}

void openStore_store(benchmark::State& state)
{
    TestEnvironment env;
    const QString dir = env.home() + "/store";
    QDir().mkpath(dir);
    openStore(dir).reset();
    for (auto _ : state)
        benchmark::DoNotOptimize(openStore(dir));
}

// Opening the environment, its tables and reading the schema record, without checking it.
void openStore_rawLmdb(benchmark::State& state)
{
    TestEnvironment env;
    const QString dir = env.home() + "/store";
    QDir().mkpath(dir);
    openStore(dir).reset();
    for (auto _ : state) {
        MDB_env* e;
        mdb_env_create(&e);
        mdb_env_set_maxdbs(e, 64);
        mdb_env_set_mapsize(e, std::size_t(2) << 30);
        mdb_env_open(e, QFile::encodeName(dir).constData(), MDB_NOTLS, 0600);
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
    }
}

BENCHMARK(updateAppSetting_store);
BENCHMARK(updateAppSetting_rawLmdb);
BENCHMARK(getAllApps_store)->Unit(benchmark::kMillisecond);
BENCHMARK(getAllApps_rawLmdb)->Unit(benchmark::kMillisecond);
BENCHMARK(saveApps_store)->Unit(benchmark::kMillisecond);
BENCHMARK(saveApps_rawLmdb)->Unit(benchmark::kMillisecond);
BENCHMARK(openStore_store)->Unit(benchmark::kMicrosecond);
BENCHMARK(openStore_rawLmdb)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then each store figure beside its raw LMDB floor. Each figure is
// the best of the repetitions, which shows the cost of the work rather than the machine's load.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate)
                continue;
            const double ns = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                              / benchmark::GetTimeUnitMultiplier(r.time_unit);
            auto [it, added] = m_times.emplace(r.run_name.function_name, ns);
            if (!added)
                it->second = std::min(it->second, ns);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-20s %14s %14s %8s  (target: within 2x of raw LMDB)\n", "work", "store ns", "raw LMDB ns", "ratio");
        for (const char* work : {"updateAppSetting", "getAllApps", "saveApps", "openStore"}) {
            const double store = m_times[std::string(work) + "_store"];
            const double raw = m_times[std::string(work) + "_rawLmdb"];
            std::printf("%-20s %14.0f %14.0f %7.2fx\n", work, store, raw, raw > 0 ? store / raw : 0.0);
        }
    }

private:
    std::map<std::string, double> m_times;
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Five repetitions unless the caller chooses.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    if (std::none_of(args.begin(), args.end(), [](const char* a) { return std::strstr(a, "repetitions"); }))
        args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
