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
//      build/tests/bench/memory/bench_memory --pages [--cycles N]   (the pages alone, 4 times)
// --trim hands malloc's free memory back before each sample: growth that goes away with it
// was the allocator's, not the program's.
// Diagnoses of the pages' figures (environment): BENCH_MEMORY_SMAPS_DIR=<dir> writes, at each
// step of the first cycle, the process's mappings (smaps), malloc's account (.malloc) and which
// pages are resident and hold live objects (.pages, .chunks); BENCH_MEMORY_EXIT_AT=<page>-<step>
// [-<cycle>] ends the process there (under a heap profiler: what was alive at that step);
// BENCH_MEMORY_IDLE_CYCLES=<n> repeats the idle round first (is the home screen settled?).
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
//
// Pages opened and closed: the program's own route stack on the home screen, in a process of
// its own, opens a light page once ("first": what the first page opened after start-up makes
// for all pages), then the server selection screen (and then the language page) and closes it
// again, several times. The resident size is taken before each opening, with the page open, and after
// it has closed and the program has been idle for a while. Target: closing gives back what
// opening took (within 2 MiB of the size before), and repeating it does not grow the process.
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/desktop/desktop_window.h"
#include "core/desktop/page_memory.h"
#include "core/router/app_router.h"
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
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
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
    // The pages' opening and closing instead of reconnects, how many times each.
    bool pages = false;
    int pageCycles = 4;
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

// The program's services as start-up makes them, on the simulated core playing `scenario`, with
// a notification server of the bench's own: what both measurements run on.
class ProgramServices {
public:
    ProgramServices(QQuickWindow& window, const char* scenario)
    {
        if (!m_scenario.open())
            return;
        m_scenario.write(scenario);
        m_scenario.flush();
        qputenv("HALVIX_SIM_SCENARIO", m_scenario.fileName().toUtf8());
        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        DesktopWindow::instance().configure(&window);
        Startup::initializeApp(Startup::serviceRegistrations());
        auto ready = sl().getAsync<NotificationService>();
        while (!ready.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_started = true;
    }
    ~ProgramServices() { qunsetenv("HALVIX_SIM_SCENARIO"); }
    bool started() const { return m_started; }

private:
    QTemporaryFile m_scenario;
    BenchNotificationServer m_notifications;
    bool m_started = false;
};

Sample takeSample(const Options& o, QQmlEngine* engine = nullptr)
{
    if (o.collect && engine)
        engine->collectGarbage();
    if (o.trim)
        malloc_trim(0);
    return sample();
}

// A private X server with a tray panel, unless the run goes without a tray; offscreen when
// there is none. Before the application is made.
bool prepareDisplay(StatusNotifierDesktop& desktop, const Options& o)
{
    const bool prepared = !o.noTray && desktop.prepare();
    if (!prepared)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return prepared;
}

// One run in this process; prints the slopes ("rss_slope_kb_per_100=<v> ... heap_slope=<v> ...")
// and the samples at the quarters.
int runOne(const Options& o, int argc, char** argv)
{
    // Both sides draw on the same kind of display (a private X server), so that the floor
    // carries the display's own costs too; only the program's side adds the tray's panel.
    StatusNotifierDesktop desktop;
    const bool prepared = prepareDisplay(desktop, o);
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
        ProgramServices services(window, R"({"tunnelDelayMs": 20, "functions": {}})");
        if (!services.started())
            return 1;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installKit(engine);
        std::unique_ptr<QObject> scene = createScene(engine, kScene, QUrl(QStringLiteral("qrc:/bench_memory.qml")));
        if (!scene)
            return 1;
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

// A diagnosis of what keeps memory resident: for each writable mapping, one character a page,
// '#' resident, '.' not; in malloc's heaps (the main one, and the threads' arenas, which start
// at a 64 MiB boundary) the chunks are walked and pages holding a chunk in use are marked 'L'
// (resident) or 'l' (not yet touched), so that a resident page of free chunks alone ('#')
// tells memory malloc keeps from pages pinned by a live object. The walk reads glibc's chunk
// headers as laid out on x86-64 (an arena's first chunk 2256 bytes into its heap); the chunks
// go to `chunksFile` ("<address> <size> <1 in use|0 free>").
void dumpResidentPages(const QString& pagesFile, const QString& chunksFile)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile pages(pagesFile);
    QFile chunks(chunksFile);
    if (!maps.open(QIODevice::ReadOnly) || !pages.open(QIODevice::WriteOnly) || !chunks.open(QIODevice::WriteOnly))
        return;
    constexpr quintptr kPage = 4096;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5 || !f[1].startsWith("rw"))
            continue;
        const QList<QByteArray> range = f[0].split('-');
        const quintptr from = range[0].toULongLong(nullptr, 16), to = range[1].toULongLong(nullptr, 16);
        std::vector<unsigned char> resident((to - from) / kPage);
        if (mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0)
            continue;
        QByteArray bits(qsizetype(resident.size()), '.');
        for (size_t i = 0; i < resident.size(); ++i)
            if (resident[i] & 1)
                bits[qsizetype(i)] = '#';
#if defined(__GLIBC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
        const bool mainHeap = f.size() > 5 && f[5] == "[heap]";
        const bool arenaHeap = f.size() == 5 && f[1] == "rw-p" && (from & ((quintptr(64) << 20) - 1)) == 0;
        for (quintptr c = mainHeap ? from : arenaHeap ? from + 2256 : to; c + 16 <= to;) {
            const size_t size = *reinterpret_cast<const size_t*>(c + 8) & ~size_t(7);
            if (size < 16 || size > to - c)
                break;
            const quintptr next = c + size;
            // A chunk is in use when the next one's header says so; the last one is the top.
            const bool inUse = next + 16 <= to && (*reinterpret_cast<const size_t*>(next + 8) & 1);
            chunks.write(QByteArray::number(qulonglong(c), 16) + ' ' + QByteArray::number(qulonglong(size))
                         + (inUse ? " 1\n" : " 0\n"));
            for (quintptr page = (c + 16) / kPage; inUse && page <= (next - 1) / kPage; ++page) {
                char& bit = bits[qsizetype(page - from / kPage)];
                bit = bit == '#' || bit == 'L' ? 'L' : 'l';
            }
            c = next;
        }
#endif
        pages.write(f[0] + ' ' + (f.size() > 5 ? f[5] : QByteArray("-")) + ' ' + bits + '\n');
    }
}

// One page opened from home (none for an empty path) and closed again, `cycles` times: the resident size before each
// opening, once the page is open and drawn, and after it has closed and the program has had
// its idle time. Prints "<name>_before_kb=a,b,.. <name>_open_kb=.. <name>_closed_kb=..".
// `release`: for a page that does not release what it leaves when it closes, the release that a
// large page's closing makes, done here before the sample after closing.
void openAndClose(const QString& path, const char* name, int cycles, QQuickWindow& window, QQmlEngine* release = nullptr)
{
    auto router = sl().get<AppRouter>();
    const auto settle = [&window](int ms) {
        // Frames drawn meanwhile, as a shown window draws them.
        window.update();
        waitMs(ms);
    };
    std::vector<long> before, open, closed, beforeAnon, openAnon, closedAnon, beforeHeap, openHeap, closedHeap;
    const auto take = [](std::vector<long>& rss, std::vector<long>& anon, std::vector<long>& heap) {
        const Sample s = sample();
        rss.push_back(s.rss);
        anon.push_back(s.anon);
        heap.push_back(s.heap);
    };
    // A diagnosis: the process's mappings at each step of the first cycle, to tell which grew.
    const QByteArray dumpTo = qgetenv("BENCH_MEMORY_SMAPS_DIR");
    // Another: the process ends at one step of the first cycle ("selection-closed"), so that a
    // heap profiler's "leaked" list is what was alive there.
    const QByteArray exitAt = qgetenv("BENCH_MEMORY_EXIT_AT");
    const auto dump = [&](int cycle, const char* step) {
        const QByteArray at = QByteArray(name) + '-' + step;
        if ((cycle == 0 && exitAt == at) || exitAt == at + '-' + QByteArray::number(cycle)) {
            std::fflush(stdout);
            std::exit(0);
        }
        if (dumpTo.isEmpty() || cycle > 0)
            return;
        QFile in(QStringLiteral("/proc/self/smaps"));
        QFile out(QString::fromLocal8Bit(dumpTo) + u'/' + QLatin1String(name) + u'-' + QLatin1String(step));
        if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
        const QString file = QString::fromLocal8Bit(dumpTo) + u'/' + QLatin1String(name) + u'-' + QLatin1String(step);
        dumpResidentPages(file + QStringLiteral(".pages"), file + QStringLiteral(".chunks"));
        // And malloc's own account, arena by arena: what each holds and how much of it is free.
        if (FILE* f = std::fopen(QFile::encodeName(file + QStringLiteral(".malloc")).constData(), "w")) {
            malloc_info(0, f);
            std::fclose(f);
        }
    };
    for (int i = 0; i < cycles; ++i) {
        settle(500);
        take(before, beforeAnon, beforeHeap);
        dump(i, "before");
        if (!path.isEmpty())
            router->navigate(path);
        // Longer than the push transition and the page's rows built between frames.
        settle(1500);
        take(open, openAnon, openHeap);
        dump(i, "open");
        if (!path.isEmpty())
            router->pop();
        // Longer than the pop transition and the idle time after the page has gone.
        settle(2500);
        if (release) {
            PageMemory::release(release);
            settle(PageMemory::kTrimDelay.count());
            PageMemory::trimHeap();
            settle(300);
        }
        take(closed, closedAnon, closedHeap);
        dump(i, "closed");
    }
    const auto list = [](const std::vector<long>& v) {
        QStringList out;
        for (long x : v)
            out << QString::number(x);
        return out.join(u',').toStdString();
    };
    std::printf("%s_before_kb=%s %s_open_kb=%s %s_closed_kb=%s ", name, list(before).c_str(), name,
                list(open).c_str(), name, list(closed).c_str());
    std::printf("%s_before_anon_kb=%s %s_open_anon_kb=%s %s_closed_anon_kb=%s ", name, list(beforeAnon).c_str(), name,
                list(openAnon).c_str(), name, list(closedAnon).c_str());
    // The bytes malloc has handed out: live objects, whatever the allocator keeps.
    std::printf("%s_before_heap_kb=%s %s_open_heap_kb=%s %s_closed_heap_kb=%s ", name, list(beforeHeap).c_str(), name,
                list(openHeap).c_str(), name, list(closedHeap).c_str());
}

const QByteArray kPagesScene = R"(
import QtQuick
import Halvix

WindowWrapper {
    SystemTrayWrapper {
        RouteStack { anchors.fill: parent }
    }
}
)";

int runPages(const Options& o, int argc, char** argv)
{
    StatusNotifierDesktop desktop;
    const bool prepared = prepareDisplay(desktop, o);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickWindow window;
    window.resize(400, 700);
    const bool tray = prepared && desktop.start();
    TestEnvironment env;
    ProgramServices services(window, R"({"functions": {}})");
    if (!services.started())
        return 1;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installKit(engine);
    std::unique_ptr<QObject> scene =
        createScene(engine, kPagesScene, QUrl(QStringLiteral("qrc:/bench_memory_pages.qml")), &window);
    if (!scene)
        return 1;
    window.show();
    // The home screen as a user finds it: drawn, the catalogue in, the tray's menu filled.
    waitMs(3000);
    std::printf("tray=%s ", tray ? "present" : "ABSENT");
    // The same waits with no page opened: what the home screen itself does meanwhile.
    openAndClose(QString(), "idle", std::max(1, qEnvironmentVariableIntValue("BENCH_MEMORY_IDLE_CYCLES")), window);
    // The first page opened after start-up, whichever it is, makes what every page shares and
    // keeps for the next (the push and pop transitions, the app bar, the page frame's compiled
    // types, the drawing states they need): a light page goes first, with what only it used
    // released after it, so that the figures of the pages after it are what each of them takes
    // and leaves.
    openAndClose(QStringLiteral("/support"), "first", 1, window, &engine);
    openAndClose(QStringLiteral("/server-selection"), "selection", o.pageCycles, window);
    openAndClose(QStringLiteral("/language"), "language", o.pageCycles, window);
    std::printf("\n");
    scene.reset();
    return 0;
}

// The figures of one page: what opening took and what closing left, per cycle.
void reportPage(const QByteArray& out, const char* name)
{
    const auto values = [&out](const std::string& key) {
        std::vector<long> v;
        const int at = out.indexOf(key.c_str());
        if (at < 0)
            return v;
        for (const QByteArray& x : out.mid(at + int(key.size())).split(' ').first().trimmed().split(','))
            v.push_back(x.toLong());
        return v;
    };
    const std::vector<long> before = values(std::string(name) + "_before_kb=");
    const std::vector<long> open = values(std::string(name) + "_open_kb=");
    const std::vector<long> closed = values(std::string(name) + "_closed_kb=");
    if (before.empty() || before.size() != open.size() || before.size() != closed.size()) {
        std::printf("%s: no figures\n", name);
        return;
    }
    QStringList taken, left;
    long worst = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        taken << QString::number(double(open[i] - before[i]) / 1024, 'f', 1);
        left << QString::number(double(closed[i] - before[i]) / 1024, 'f', 1);
        worst = std::max(worst, closed[i] - before[0]);
    }
    std::printf("%s: opening took %s MiB; after closing and idle, %s MiB over the size before it opened; "
                "after %zu cycles %.1f MiB over the first (target: within 2 MiB)\n",
                name, qPrintable(taken.join(u' ')), qPrintable(left.join(u' ')), before.size(),
                double(closed.back() - before.front()) / 1024);
    // Of what stays, the share that is live objects (malloc's bytes in use); the rest is pages
    // the allocator cannot hand back (free memory beside objects still in use), the script
    // engine's heap and file pages (code, font files).
    const std::vector<long> heapBefore = values(std::string(name) + "_before_heap_kb=");
    const std::vector<long> heapClosed = values(std::string(name) + "_closed_heap_kb=");
    if (!heapBefore.empty() && heapBefore.size() == heapClosed.size()) {
        QStringList live;
        for (size_t i = 0; i < heapBefore.size(); ++i)
            live << QString::number(double(heapClosed[i] - heapBefore[i]) / 1024, 'f', 1);
        std::printf("%s: of it live heap objects %s MiB\n", name, qPrintable(live.join(u' ')));
    }
    (void)worst;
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
        else if (a == "--pages")
            o.pages = true;
        else if (a == "--day")
            o.cycles = 240, o.intervalMs = 5000;
        else if (a == "--cycles" && i + 1 < argc)
            o.pageCycles = std::max(1, std::atoi(argv[i + 1])), o.cycles = std::max(8, std::atoi(argv[++i]));
        else if (a == "--interval-ms" && i + 1 < argc)
            o.intervalMs = std::max(0, std::atoi(argv[++i]));
    }
    if (child)
        return o.pages ? runPages(o, argc, argv) : runOne(o, argc, argv);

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
    // The pages in a process of their own, after the reconnects (or alone with --pages).
    const auto runPagesChild = [&] {
        auto p = std::make_unique<QProcess>();
        p->setStandardErrorFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("--child"), QStringLiteral("--pages"), QStringLiteral("--cycles"),
                         QString::number(o.pages ? o.pageCycles : 4)};
        if (o.noTray)
            args << QStringLiteral("--no-tray");
        p->start(QString::fromLocal8Bit(argv[0]), args);
        const QByteArray out = finish(*p);
        std::printf("pages opened and closed: %s", out.constData());
        reportPage(out, "idle");
        reportPage(out, "first");
        reportPage(out, "selection");
        reportPage(out, "language");
    };
    if (o.pages) {
        runPagesChild();
        return 0;
    }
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
    runPagesChild();
    return 0;
}
