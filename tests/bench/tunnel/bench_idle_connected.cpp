// The program's cost while it sits connected with its window shown: CPU time over 30 s
// (target: under 1 % of one core, since nothing should animate or poll) and resident memory,
// each beside a bare Qt Quick window measured the same way in the same run (a child process
// started with --bare). The tunnel runs on the simulated core.
#include "core/common/state_container.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/vpn/vpn_notifier.h"
#include "halvix_app/startup.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {
constexpr int kIdleSeconds = 30;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char** argv)
{
    const bool bare = argc > 1 && std::string(argv[1]) == "--bare";
    if (!bare && argc > 1)
        return 2;
    QApplication app(argc, argv);
    TestEnvironment env;
    qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
    QQmlApplicationEngine engine;
    if (bare) {
        engine.loadData("import QtQuick\nWindow { width: 390; height: 800; visible: true; Rectangle { anchors.fill: parent } }");
    } else {
        Startup::run(engine, Startup::serviceRegistrations());
        // The tray and the tunnel holder, as the root view's wrappers make them.
        StateContainer::instance().read<SystemTrayNotifier>();
        auto* vpn = StateContainer::instance().read<VpnNotifier>();
        waitFor(500);
        vpn->startVPN();
        QElapsedTimer clock;
        clock.start();
        while (!vpn->isConnected() && clock.elapsed() < 10000)
            waitFor(50);
        if (!vpn->isConnected()) {
            std::fprintf(stderr, "the tunnel did not connect\n");
            return 1;
        }
    }
    // Let start-up work, the connected notification and the location refresh settle.
    waitFor(4000);
    const double before = cpuSeconds();
    waitFor(kIdleSeconds * 1000);
    const double used = cpuSeconds() - before;
    std::printf("%s idle_cpu_percent=%.2f rss_kb=%ld\n", bare ? "bare" : "halvix", used * 100.0 / kIdleSeconds,
                residentKb());
    std::fflush(stdout);
    if (!bare) {
        // The bare window, measured the same way in a process of its own.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")});
        child.waitForFinished((kIdleSeconds + 30) * 1000);
    }
    return 0;
}
