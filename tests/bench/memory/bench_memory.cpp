// The growth of resident memory over reconnects: the program's parts (bridge on the simulated
// core, store, holders, the tray on a status-notifier panel and a window showing the home
// screen, whose holders listen to the core's events as in the program) go through connect
// and disconnect again and again while the resident size is sampled; a bare window redrawn at
// the same pace is the floor. The figure is the slope of a least-squares line through the
// samples after a warm-up, in kB per 100 reconnects, for the resident size (all, anonymous,
// file-backed) and for the bytes malloc has handed out (live objects). Target: no growth
// beyond the floor's. Both sides run at once, each in a process of its own.
// Run: build/tests/bench/memory/bench_memory            (a short run, 400 reconnects)
//      build/tests/bench/memory/bench_memory --day       (20 minutes, a reconnect every 5 s)
//      build/tests/bench/memory/bench_memory --cycles N --interval-ms M [--no-tray] [--trim]
//                                            [--collect] [--exact-heap]
// --trim hands malloc's free memory back before each sample: growth that goes away with it
// was the allocator's, not the program's.
//
// Reading the figures. malloc's "in use" counts the chunks each thread keeps in its own cache
// of freed blocks as taken: with the core's threads, the storage workers and the thread pools
// all allocating, those caches fill slowly at a reconnect every 5 s and the figure creeps up by
// tens of kB per 100 reconnects although no object is left behind (a heap profile of the same
// pace holds the same live bytes at minute 5 and at minute 20). --exact-heap turns the
// per-thread caches off in both processes, so that "in use" is the live objects' bytes only;
// what malloc holds from the system ("held") shows whether the caches cost memory at all.
// Memory kept for reuse (those caches, the script engine's heap between its collections,
// pages first touched late) fills up to a ceiling, so each slope is given over the run after
// the warm-up and over its last half only: a leak keeps its slope in the last half, a filling
// cache loses it. --collect runs the script engine's collector before each sample.
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/desktop/desktop_window.h"
#include "core/widgets/kit_setup.h"
#include "core/services/notification/notification_service.h"
#include "bench_notification_server.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/vpn/vpn_notifier.h"
#include "halvix_app/startup.h"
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
#include <malloc.h>
#include <string>
#include <vector>

namespace {
const QByteArray kScene = R"(
import QtQuick
import Halvix

WindowWrapper {
    SystemTrayWrapper {
        HomeScreen { anchors.fill: parent }
    }
}
)";

// One sample of the process's memory, in kB: resident in all, its anonymous and file-backed
// shares, and the bytes malloc has handed out and not had back (live heap objects).
struct Sample {
    long rss = 0;
    long anon = 0;
    long file = 0;
    long heap = 0;
    // What malloc holds from the system: in use, free inside its arenas, and mapped blocks.
    long heapHeld = 0;
};

Sample sample()
{
    Sample s;
    QFile f(QStringLiteral("/proc/self/status"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            const auto value = [&line] { return line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toLong(); };
            if (line.startsWith("VmRSS:"))
                s.rss = value();
            else if (line.startsWith("RssAnon:"))
                s.anon = value();
            else if (line.startsWith("RssFile:"))
                s.file = value();
        }
    }
    const struct mallinfo2 m = mallinfo2();
    s.heap = long(m.uordblks / 1024);
    s.heapHeld = long((m.arena + m.hblkhd) / 1024);
    return s;
}

// kB per sample step of the least-squares line through the samples from `from` on (by default
// after the first quarter, the warm-up).
double slope(const std::vector<Sample>& samples, long Sample::*field, size_t from)
{
    const double n = double(samples.size() - from);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        const double x = double(i), y = double(samples[i].*field);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

double slope(const std::vector<Sample>& samples, long Sample::*field) { return slope(samples, field, samples.size() / 4); }

// The same over the last half only. Memory that the allocator or the script engine keeps and
// reuses fills up to a ceiling and stays there, so its slope falls to nothing late in a run;
// objects that pile up keep the same slope in both halves.
double lateSlope(const std::vector<Sample>& samples, long Sample::*field)
{
    return slope(samples, field, samples.size() / 2);
}

qsizetype menuRows(const QList<TrayMenuItem>& items)
{
    qsizetype rows = items.size();
    for (const TrayMenuItem& item : items)
        rows += menuRows(item.subMenu);
    return rows;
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
    // Gives the heap's free memory back to the system before each sample, to tell growth of
    // live objects from memory that malloc keeps (a diagnosis, not the figure).
    bool trim = false;
    // Runs the script engine's full collection before each sample: its collector runs when
    // enough has been allocated, so at a slow pace garbage waits between collections (a
    // diagnosis of the script heap's share, not the figure).
    bool collect = false;
    // Per-thread malloc caches off (both sides), so that "in use" is live bytes only.
    bool exactHeap = false;
    // The program's parts without the tray, to tell the tray's share.
    bool noTray = false;
    int cycles = 400;
    int intervalMs = 100;
};

Sample takeSample(const Options& o, QQmlEngine* engine = nullptr)
{
    if (o.collect && engine)
        engine->collectGarbage();
    if (o.trim)
        malloc_trim(0);
    return sample();
}

// One run in this process; prints the slopes ("rss_slope_kb_per_100=<v> ... heap_slope=<v> ...")
// and the samples at the quarters.
int runOne(const Options& o, int argc, char** argv)
{
    // Both sides draw on the same kind of display (a private X server), so that the floor
    // carries the display's own costs too; only the program's side adds the tray's panel.
    StatusNotifierDesktop desktop;
    const bool prepared = !o.noTray && desktop.prepare();
    if (!prepared)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickWindow window;
    window.resize(400, 600);
    std::vector<Sample> samples;
    // Reserved at once: the samples' own growth is not the figure.
    samples.reserve(size_t(o.cycles));

    if (o.bare) {
        window.show();
        for (int i = 0; i < o.cycles; ++i) {
            window.update();
            waitMs(o.intervalMs);
            samples.push_back(takeSample(o));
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
        BenchNotificationServer notifications;
        DesktopWindow::instance().configure(&window);
        Startup::initializeApp(Startup::serviceRegistrations());
        auto ready = sl().getAsync<NotificationService>();
        while (!ready.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installKit(engine);
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/bench_memory.qml")));
        std::unique_ptr<QObject> scene(component.create());
        if (!scene) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        window.show();
        auto* vpn = StateContainer::instance().read<VpnNotifier>();
        // The catalogue comes with the core's first app event; the rows say it reached the tray.
        QElapsedTimer waited;
        waited.start();
        auto* trayHolder = StateContainer::instance().read<SystemTrayNotifier>();
        while (tray && menuRows(trayHolder->installedMenu()) < 30 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        std::printf("tray=%s tray_rows=%lld ", tray ? "present" : "ABSENT",
                    static_cast<long long>(menuRows(trayHolder->installedMenu())));
        for (int i = 0; i < o.cycles; ++i) {
            vpn->startVPN(true);
            waitForStatus(vpn, VPNStatus::connected);
            vpn->stopVPN();
            waitForStatus(vpn, VPNStatus::disconnected);
            waitMs(o.intervalMs);
            samples.push_back(takeSample(o, &engine));
        }
        qunsetenv("HALVIX_SIM_SCENARIO");
    }
    const auto quarters = [&samples](long Sample::*field) {
        return QStringLiteral("%1,%2,%3,%4")
            .arg(samples[samples.size() / 4].*field)
            .arg(samples[samples.size() / 2].*field)
            .arg(samples[samples.size() * 3 / 4].*field)
            .arg(samples.back().*field)
            .toStdString();
    };
    std::printf("rss_slope_kb_per_100=%.1f anon_slope=%.1f file_slope=%.1f heap_slope=%.1f heap_held_slope=%.1f "
                "anon_late_slope=%.1f heap_late_slope=%.1f "
                "rss_kb_at_quarters=%s anon_kb_at_quarters=%s heap_kb_at_quarters=%s\n",
                slope(samples, &Sample::rss) * 100, slope(samples, &Sample::anon) * 100,
                slope(samples, &Sample::file) * 100, slope(samples, &Sample::heap) * 100,
                slope(samples, &Sample::heapHeld) * 100, lateSlope(samples, &Sample::anon) * 100,
                lateSlope(samples, &Sample::heap) * 100, quarters(&Sample::rss).c_str(),
                quarters(&Sample::anon).c_str(), quarters(&Sample::heap).c_str());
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
        else if (a == "--trim")
            o.trim = true;
        else if (a == "--collect")
            o.collect = true;
        else if (a == "--exact-heap")
            o.exactHeap = true;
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

    // Each side in a fresh process of its own, so that neither inherits the other's heap; both
    // run at once, so that they see the same machine over the same minutes.
    auto start = [&](bool bare) {
        QStringList args{QStringLiteral("--child"), QStringLiteral("--cycles"), QString::number(o.cycles),
                         QStringLiteral("--interval-ms"), QString::number(o.intervalMs)};
        if (bare)
            args << QStringLiteral("--bare");
        if (o.noTray)
            args << QStringLiteral("--no-tray");
        if (o.trim)
            args << QStringLiteral("--trim");
        if (o.collect)
            args << QStringLiteral("--collect");
        auto p = std::make_unique<QProcess>();
        if (o.exactHeap) {
            // Read by the allocator when the process starts: it cannot be set from inside.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=0"));
            p->setProcessEnvironment(env);
        }
        // The program's own log lines are not the figure.
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(QString::fromLocal8Bit(argv[0]), args);
        return p;
    };
    const auto finish = [](QProcess& p) {
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    };
    const auto programRun = start(false);
    const auto bareRun = start(true);
    const QByteArray program = finish(*programRun);
    const QByteArray bare = finish(*bareRun);
    std::printf("%d reconnects, %d ms apart%s\n", o.cycles, o.intervalMs,
                o.exactHeap ? ", per-thread malloc caches off" : "");
    std::printf("program:     %s", program.constData());
    std::printf("bare window: %s", bare.constData());
    std::printf("RSS slope: program %.1f kB, bare window %.1f kB per 100 reconnects, difference %.1f\n",
                field(program, "rss_slope_kb_per_100="), field(bare, "rss_slope_kb_per_100="),
                field(program, "rss_slope_kb_per_100=") - field(bare, "rss_slope_kb_per_100="));
    // File-backed pages (the libraries' code and data) come and go as the machine needs memory:
    // on a shared machine they fall over a long run on both sides. The anonymous share is the
    // process's own memory.
    std::printf("anonymous RSS slope: program %.1f kB, bare window %.1f kB per 100 reconnects, difference %.1f "
                "(target: ~0)\n",
                field(program, "anon_slope="), field(bare, "anon_slope="),
                field(program, "anon_slope=") - field(bare, "anon_slope="));
    // The resident size moves in whole pages and with malloc's free lists; the bytes in use
    // tell live objects that pile up from memory the allocator merely keeps, exactly so only
    // with the per-thread caches off.
    std::printf("heap in use: program %.1f kB, bare window %.1f kB per 100 reconnects, difference %.1f (%s)\n",
                field(program, "heap_slope="), field(bare, "heap_slope="),
                field(program, "heap_slope=") - field(bare, "heap_slope="),
                o.exactHeap ? "live bytes, target: ~0" : "with malloc's per-thread caches; live bytes: --exact-heap");
    std::printf("malloc's footprint (held from the system): program %.1f kB, bare window %.1f kB per 100 reconnects\n",
                field(program, "heap_held_slope="), field(bare, "heap_held_slope="));
    // Memory kept for reuse fills up and stops; a leak goes on at the same rate to the end.
    std::printf("last half only: anonymous RSS program %.1f kB, bare window %.1f kB; heap in use program %.1f kB, "
                "bare window %.1f kB per 100 reconnects\n",
                field(program, "anon_late_slope="), field(bare, "anon_late_slope="),
                field(program, "heap_late_slope="), field(bare, "heap_late_slope="));
    return 0;
}
