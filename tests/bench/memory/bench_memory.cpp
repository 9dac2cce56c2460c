// The growth of resident memory over reconnects: the program's parts (bridge on the simulated
// core, store, holders, the tray on a status-notifier panel and a window) go through connect
// and disconnect again and again while the resident size is sampled; a bare window redrawn at
// the same pace is the floor. The figure is the slope of a least-squares line through the
// samples after a warm-up, in kB per 100 reconnects. Target: no growth beyond the floor's.
// Run: build/tests/bench/memory/bench_memory            (a short run, 400 reconnects)
//      build/tests/bench/memory/bench_memory --day       (20 minutes, a reconnect every 5 s)
//      build/tests/bench/memory/bench_memory --cycles N --interval-ms M [--no-tray]
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/desktop/desktop_window.h"
#include "core/services/notification/notification_service.h"
#include "features/vpn/vpn_notifier.h"
#include "halvix_app/startup.h"
#include "support/fake_notification_server.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
const QByteArray kScene = R"(
import QtQuick
import Halvix

WindowWrapper {
    SystemTrayWrapper { Item {} }
}
)";

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// kB per sample step of the least-squares line through the samples after the first quarter.
double slope(const std::vector<long>& samples)
{
    const size_t from = samples.size() / 4;
    const double n = double(samples.size() - from);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        const double x = double(i), y = double(samples[i]);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitForStatus(VpnNotifier* vpn, VPNStatus status)
{
    QElapsedTimer t;
    t.start();
    while (vpn->status() != status && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return vpn->status() == status;
}

struct Options {
    bool bare = false;
    // The program's parts without the tray, to tell the tray's share.
    bool noTray = false;
    int cycles = 400;
    int intervalMs = 100;
};

// One run in this process; prints "rss_slope_kb_per_100=<v> start_kb=<v> end_kb=<v>".
int runOne(const Options& o, int argc, char** argv)
{
    StatusNotifierDesktop desktop;
    const bool prepared = !o.bare && !o.noTray && desktop.prepare();
    if (!prepared)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickWindow window;
    window.resize(400, 600);
    std::vector<long> samples;

    if (o.bare) {
        window.show();
        for (int i = 0; i < o.cycles; ++i) {
            window.update();
            waitMs(o.intervalMs);
            samples.push_back(residentKb());
        }
    } else {
        const bool tray = prepared && desktop.start();
        TestEnvironment env;
        QTemporaryFile scenario;
        if (!scenario.open())
            return 1;
        scenario.write(R"({"tunnelDelayMs": 20, "functions": {}})");
        scenario.flush();
        qputenv("HALVIX_SIM_SCENARIO", scenario.fileName().toUtf8());
        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        FakeNotificationServer notifications;
        DesktopWindow::instance().configure(&window);
        Startup::initializeApp(Startup::serviceRegistrations());
        auto ready = sl().getAsync<NotificationService>();
        while (!ready.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/bench_memory.qml")));
        std::unique_ptr<QObject> scene(component.create());
        if (!scene) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        window.show();
        auto* vpn = StateContainer::instance().read<VpnNotifier>();
        std::printf("tray=%s ", tray ? "present" : "ABSENT");
        for (int i = 0; i < o.cycles; ++i) {
            vpn->startVPN(true);
            waitForStatus(vpn, VPNStatus::connected);
            vpn->stopVPN();
            waitForStatus(vpn, VPNStatus::disconnected);
            waitMs(o.intervalMs);
            samples.push_back(residentKb());
        }
        qunsetenv("HALVIX_SIM_SCENARIO");
    }
    std::printf("rss_slope_kb_per_100=%.1f kb_at_quarters=%ld,%ld,%ld,%ld\n", slope(samples) * 100,
                samples[samples.size() / 4], samples[samples.size() / 2], samples[samples.size() * 3 / 4], samples.back());
    return 0;
}

double field(const QByteArray& out, const char* key)
{
    const int at = out.indexOf(key);
    return at < 0 ? 0 : out.mid(at + int(std::strlen(key))).split(' ').first().trimmed().toDouble();
}
} // namespace

int main(int argc, char** argv)
{
    Options o;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--bare")
            o.bare = true;
        else if (a == "--no-tray")
            o.noTray = true;
        else if (a == "--child")
            child = true;
        else if (a == "--day")
            o.cycles = 240, o.intervalMs = 5000;
        else if (a == "--cycles" && i + 1 < argc)
            o.cycles = std::max(8, std::atoi(argv[++i]));
        else if (a == "--interval-ms" && i + 1 < argc)
            o.intervalMs = std::max(0, std::atoi(argv[++i]));
    }
    if (child)
        return runOne(o, argc, argv);

    // Each side in a fresh process of its own, so that neither inherits the other's heap.
    auto run = [&](bool bare) {
        QStringList args{QStringLiteral("--child"), QStringLiteral("--cycles"), QString::number(o.cycles),
                         QStringLiteral("--interval-ms"), QString::number(o.intervalMs)};
        if (bare)
            args << QStringLiteral("--bare");
        if (o.noTray)
            args << QStringLiteral("--no-tray");
        QProcess p;
        // The program's own log lines are not the figure.
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QString::fromLocal8Bit(argv[0]), args);
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    };
    const QByteArray program = run(false);
    const QByteArray bare = run(true);
    std::printf("%d reconnects, %d ms apart\n", o.cycles, o.intervalMs);
    std::printf("program:     %s", program.constData());
    std::printf("bare window: %s", bare.constData());
    std::printf("RSS slope: program %.1f kB, bare window %.1f kB per 100 reconnects, difference %.1f (target: ~0)\n",
                field(program, "rss_slope_kb_per_100="), field(bare, "rss_slope_kb_per_100="),
                field(program, "rss_slope_kb_per_100=") - field(bare, "rss_slope_kb_per_100="));
    return 0;
}
