// Cost of logging to the caller, and whether the file writer keeps up.
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment env;
    initLogger(AppStorageUtils::uiLogFile());
    // The console printer would measure the terminal; time the file path alone.
    const QString path = AppStorageUtils::uiLogFile();
    setRootLogPrinter(std::make_shared<FileLogPrinter>(path));

    using clock = std::chrono::steady_clock;
    constexpr int kRecords = 200'000;
    std::vector<double> perRecordNs;
    perRecordNs.reserve(kRecords);
    const auto start = clock::now();
    for (int i = 0; i < kRecords; ++i) {
        const auto t0 = clock::now();
        appLogger().info(QStringLiteral("Benchmark record number %1 with a typical length of text").arg(i));
        perRecordNs.push_back(std::chrono::duration<double, std::nano>(clock::now() - t0).count());
    }
    const auto enqueued = clock::now();
    // The file printer is held by the root; replacing it flushes everything queued.
    setRootLogPrinter(nullptr);
    const auto written = clock::now();

    std::sort(perRecordNs.begin(), perRecordNs.end());
    const double enqueueSec = std::chrono::duration<double>(enqueued - start).count();
    const double totalSec = std::chrono::duration<double>(written - start).count();
    std::printf("records:                 %d\n", kRecords);
    std::printf("caller time per record:  median %.2f us, p99 %.2f us (target: median < 5 us)\n",
                perRecordNs[kRecords / 2] / 1000.0, perRecordNs[kRecords * 99 / 100] / 1000.0);
    std::printf("enqueued per second:     %.0f\n", kRecords / enqueueSec);
    std::printf("written per second:      %.0f (target: >= 50000)\n", kRecords / totalSec);
    return 0;
}
