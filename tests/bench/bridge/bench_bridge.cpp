// Post-to-UI latency and throughput of the core's port messages, and the catalogue read with
// its protocol filling. Targets: p99 latency under 2 ms with the UI thread idle; 5,000
// locations read and filled in under 20 ms.
#include "core/models/available_servers.h"
#include "core/models/json_read.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/native_ports.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

// Stamps are taken on the posting thread and compared on the receiving one, so both must come from
// this same steady clock.
int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// A bridge whose ports are live; the core's set-up result does not matter here.
std::shared_ptr<HalvixFFIService> liveBridge()
{
    qputenv("HALVIX_LIB_PATH", HALVIX_BUILD_DIR "/libhalvix.so");
    auto bridge = std::make_shared<HalvixFFIService>(HalvixSetupSources{[] { return false; }, {}});
    bridge->init();
    return bridge;
}

void post(const HalvixFFIService& bridge, const std::string& json)
{
    HalvixPostingInterface* iface = NativePorts::postingInterface();
    // Callers pass temporary strings, so the pointer is good only until this call returns.
    iface->post(iface->context, bridge.portId(PortKind::status), json.c_str());
}

// One status message at a time from a core thread, the UI thread otherwise idle.
void BM_StatusPostToUiLatency(benchmark::State& state)
{
    TestEnvironment env;
    auto bridge = liveBridge();
    const int count = int(state.range(0));
    std::vector<double> latenciesUs;
    // Reserved up front so that growing the vector never adds to a measured latency.
    latenciesUs.reserve(size_t(count));
    QEventLoop loop;
    QObject::connect(bridge.get(), &HalvixFFIService::statusReceived, &loop, [&](const HalvixStatus& s) {
        // The error field carries the sender's stamp as text. Posted at 1,000,000 ns and received
        // at 1,250,000 ns gives 250 us.
        latenciesUs.push_back(double(nowNs() - s.error->toLongLong()) / 1000.0);
        // The loop ends only on the last message, so every post has to arrive.
        if (int(latenciesUs.size()) == count)
            loop.quit();
    });
    for (auto _ : state) {
        latenciesUs.clear();
        std::thread core([&] {
            for (int i = 0; i < count; ++i) {
                // The pause keeps messages from queueing behind each other; 5000 of them therefore
                // take at least one second.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                // The stamp is taken after the sleep, which keeps the pause out of the latency.
                post(*bridge, R"({"status":"connected","error":")" + std::to_string(nowNs()) + "\"}");
            }
        });
        loop.exec();
        core.join();
    }
    std::sort(latenciesUs.begin(), latenciesUs.end());
    state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
    // For 5000 sorted samples this is index 4950, with 49 samples above it. The count must be at
    // least 1.
    state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
}
// One iteration, because the samples are cleared at the start of each and the percentiles would
// describe only the last. Real time is used since the UI thread mostly waits.
BENCHMARK(BM_StatusPostToUiLatency)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// As many status messages as two core threads can post, until the UI thread has them all.
void BM_StatusSustainedThroughput(benchmark::State& state)
{
    TestEnvironment env;
    auto bridge = liveBridge();
    const int perThread = int(state.range(0));
    int received = 0;
    QEventLoop loop;
    QObject::connect(bridge.get(), &HalvixFFIService::statusReceived, &loop, [&](const HalvixStatus&) {
        // Both threads post perThread messages, so an argument of 50000 ends the loop at 100,000.
        // The posting threads never touch the counter.
        if (++received == 2 * perThread)
            loop.quit();
    });
    for (auto _ : state) {
        received = 0;
        auto poster = [&] {
            for (int i = 0; i < perThread; ++i)
                post(*bridge, R"({"status":"connected","error":null})");
        };
        std::thread a(poster), b(poster);
        loop.exec();
        a.join();
        b.join();
    }
    // A rate counter is divided by the elapsed time of all iterations, so it needs the total: 3
    // iterations of 100,000 messages give 300,000.
    state.counters["messages_per_s"] =
        benchmark::Counter(double(2 * perThread) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StatusSustainedThroughput)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds a catalogue in which every location has an entry but only odd ones have an outbound, so
// the filling meets both cases. Number 5 is tagged "vless-5-city-1" and has an outbound of type
// "reality", which differs from its tag; number 6 is "wireguard-6-city-1" and has none.
std::string catalogueText(int locations)
{
    nlohmann::ordered_json outbounds = nlohmann::ordered_json::array();
    nlohmann::ordered_json locs = nlohmann::ordered_json::object();
    for (int i = 0; i < locations; ++i) {
        const std::string tag = (i % 3 ? "vless-" : "wireguard-") + std::to_string(i) + "-city-1";
        if (i % 2)
            outbounds.push_back({{"type", i % 5 ? "vless" : "reality"}, {"tag", tag}});
        locs[tag] = {{"country", "Country " + std::to_string(i % 60)},
                     {"country_code", "C" + std::to_string(i % 10)},
                     {"city", "City " + std::to_string(i)},
                     {"latitude", 12.5 + i % 90},
                     {"longitude", -40.25 + i % 180}};
    }
    return nlohmann::ordered_json{{"halvix", {{"endpoints", nlohmann::ordered_json::array()},
                                              {"outbounds", outbounds},
                                              {"locations", locs}}}}
        .dump();
}

void BM_CatalogueReadAndFill(benchmark::State& state)
{
    // Built outside the loop, so making the text is not timed.
    const QString text = QString::fromStdString(catalogueText(int(state.range(0))));
    for (auto _ : state) {
        // Read afresh each time, so fillProtocols never gets a list it has already filled.
        AvailableServers servers = AvailableServers::fromJson(JsonRead::parse(text));
        fillProtocols(servers);
        benchmark::DoNotOptimize(servers);
    }
}
BENCHMARK(BM_CatalogueReadAndFill)->Arg(5000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The event loops in the benchmarks need an application object, so it has to exist before they
    // run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
