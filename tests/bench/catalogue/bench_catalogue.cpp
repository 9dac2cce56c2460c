// The catalogue's road to the screen: from asking the (simulated) core for a catalogue of
// 5,000 locations to the next frame of the window, with the tray present and rebuilding its
// menu. The floor is the same road for an empty catalogue, measured in the same run,
// interleaved. Target: the 5,000-location road within 20 ms.
// The frame is timed where it is swapped (the render thread), not when the UI thread next
// gets round to hearing of it. The simulated core keeps both scenario scripts parsed, so it
// answers from memory as a core would; what is measured is the program's road.
// Two scenes: the home screen's case (the tray alone follows the catalogue), and the server
// selection screen open, whose list is rebuilt too when a new catalogue arrives. Each round
// asks for the empty catalogue (the floor), the 5000 (replacing the empty one) and the 5000
// with one city renamed (replacing the first, as a later "config" event would).
// The floor is not the benchmark's own wait: it is a worker waking, the core's call (the
// simulated core appends a line to its log on every call), the hop to the UI thread and the
// frame, which is most of it. Qt holds an update request for its idle time (5 ms unless
// QT_QPA_UPDATE_IDLE_TIME says otherwise) before the frame is polished and synchronised, and
// the swap of a software-rendered frame on Xvfb takes a few more; "a frame alone" measures
// that part by itself.
// Run: build/tests/bench/catalogue/bench_catalogue [rounds] [home|screen]
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/desktop/desktop_window.h"
#include "core/models/location_grouping.h"
#include "core/widgets/kit_setup.h"
#include "core/services/notification/notification_service.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/vpn/available_servers_notifier.h"
#include "halvix_app/startup.h"
#include "support/fake_notification_server.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;

const QByteArray kScene = R"(
import QtQuick
import Halvix

WindowWrapper {
    property alias screenOpen: list.active
    SystemTrayWrapper {
        anchors.fill: parent
        Item {
            anchors.fill: parent
            // The selection screen's catalogue list with its own model, as the screen has it.
            Loader {
                id: list
                anchors.fill: parent
                active: false
                sourceComponent: Item {
                    ServerSelectionModel { id: selection }
                    ServerLocationListView { anchors.fill: parent; selection: selection }
                }
            }
        }
    }
}
)";

// `changed` renames one city: the catalogue a "config" event brings again, slightly changed.
std::string catalogueText(int locations, bool changed = false)
{
    Json outbounds = Json::array();
    Json locs = Json::object();
    for (int i = 0; i < locations; ++i) {
        const std::string tag = (i % 3 ? "vless-" : "wireguard-") + std::to_string(i) + "-city-1";
        if (i % 2)
            outbounds.push_back({{"type", i % 5 ? "vless" : "reality"}, {"tag", tag}});
        // Real two-letter codes, so that the menu rows carry flag images.
        static const char* codes[] = {"de", "fr", "nl", "us", "gb", "jp", "ca", "se", "ch", "it"};
        locs[tag] = {{"country", "Country " + std::to_string(i % 60)},
                     {"country_code", codes[i % 10]},
                     {"city", changed && i == locations - 1 ? std::string("Renamed") : "City " + std::to_string(i % 700)},
                     {"latitude", 12.5 + i % 90},
                     {"longitude", -40.25 + i % 180}};
    }
    return Json{{"halvix", {{"endpoints", Json::array()}, {"outbounds", outbounds}, {"locations", locs}}}}.dump();
}

// A scenario file whose catalogue call answers `locations` locations, padded to `padTo`
// characters: the simulated core reads its script again whenever the file changes, and both
// roads should pay the same for that.
std::unique_ptr<QTemporaryFile> scenarioWith(int locations, std::size_t padTo = 0, bool changed = false)
{
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open())
        return nullptr;
    const std::string answer = catalogueText(locations, changed);
    const std::string padding(padTo > answer.size() ? padTo - answer.size() : 0, 'x');
    const Json script{{"functions", {{"getAvailableServers", {{"answer", answer}}}}}, {"padding", padding}};
    file->write(QByteArray::fromStdString(script.dump()));
    file->flush();
    return file;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Road {
    // From asking to the holder's change (the worker's part and the hop to the UI thread).
    double arrived = -1;
    // From asking to the swap of the window's next frame after it arrived.
    double frame = -1;
};

// Each road starts from a quiet program, as a catalogue arrives in use: what the previous road
// left to do after its frame (the tray's menu rows, the selection screen's rows) is done first.
void settle()
{
    QEventLoop idle;
    QTimer::singleShot(250, &idle, &QEventLoop::quit);
    idle.exec();
}

Road roadToFrame(AvailableServersNotifier* servers, QQuickWindow& window)
{
    settle();
    QElapsedTimer timer;
    QEventLoop loop;
    std::atomic<bool> waiting = false;
    std::atomic<qint64> swappedAt = -1;
    double arrivedAt = -1;
    QMetaObject::Connection arrived = QObject::connect(servers, &AvailableServersNotifier::changed, &loop, [&] {
        arrivedAt = double(timer.nsecsElapsed()) / 1e6;
        waiting = true;
        // Queued: the holders that follow the catalogue (the tray) have queued their own
        // work already, and the frame comes after it.
        QMetaObject::invokeMethod(&loop, [&] { window.update(); }, Qt::QueuedConnection);
    });
    QMetaObject::Connection swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!waiting || swappedAt >= 0)
            return;
        swappedAt = timer.nsecsElapsed();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    timer.start();
    servers->forceFetchAvailableServers();
    loop.exec();
    QObject::disconnect(arrived);
    QObject::disconnect(swapped);
    return Road{arrivedAt, double(swappedAt.load()) / 1e6};
}

// Milliseconds from asking an idle window for a frame to its swap: what the frame alone costs.
double frameAlone(QQuickWindow& window)
{
    settle();
    QElapsedTimer timer;
    QEventLoop loop;
    std::atomic<qint64> swappedAt = -1;
    QMetaObject::Connection swapped = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (swappedAt >= 0)
            return;
        swappedAt = timer.nsecsElapsed();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    timer.start();
    window.update();
    loop.exec();
    QObject::disconnect(swapped);
    return double(swappedAt.load()) / 1e6;
}

int trayLocationRows()
{
    const QList<TrayMenuItem>& menu = StateContainer::instance().read<SystemTrayNotifier>()->installedMenu();
    for (const TrayMenuItem& item : menu)
        if (item.key == QStringLiteral("select_location"))
            return int(std::count_if(item.subMenu.begin(), item.subMenu.end(),
                                     [](const TrayMenuItem& i) { return i.action == TrayAction::catalogueLocation; }));
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    // "home" or "screen" runs one scene only.
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    StatusNotifierDesktop desktop;
    const bool prepared = desktop.prepare();
    if (!prepared)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const bool tray = prepared && desktop.start();
    std::printf("tray: %s\n", tray ? "present (status-notifier panel on Xvfb)" : "ABSENT (no Xvfb or dbus-daemon)");

    TestEnvironment env;
    auto big = scenarioWith(5000);
    auto bigChanged = scenarioWith(5000, 0, true);
    auto empty = scenarioWith(0, catalogueText(5000).size());
    qputenv("HALVIX_SIM_SCENARIO", empty->fileName().toUtf8());
    qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
    FakeNotificationServer notifications;

    QQuickWindow window;
    window.resize(400, 600);
    DesktopWindow::instance().configure(&window);
    Startup::initializeApp(Startup::serviceRegistrations());
    auto ready = sl().getAsync<NotificationService>();
    while (!ready.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QQmlEngine engine;
    installKit(engine);
    // In the window, as the root view is, so that what the scene shows is drawn.
    std::unique_ptr<QObject> scene = createScene(engine, kScene, QUrl(QStringLiteral("qrc:/bench_catalogue.qml")), &window);
    if (!scene)
        return 1;
    window.show();
    // The workers' parts alone, for the breakdown: reading the answer (on the road) and
    // arranging its locations (after the catalogue has been handed on).
    {
        const std::string text = catalogueText(5000);
        std::vector<double> read, arrange;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            const CatalogueAnswer answer = readCatalogueAnswer(QByteArrayView(text.data(), qsizetype(text.size())));
            read.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            answer.servers->arrangement->get();
            arrange.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("reading the answer of 5000: median %.1f ms; arranging it (off the road) %.1f ms\n",
                    median(read), median(arrange));
    }

    auto* servers = StateContainer::instance().read<AvailableServersNotifier>();
    for (const bool screenOpen : {false, true}) {
        if ((only == "home" && screenOpen) || (only == "screen" && !screenOpen))
            continue;
        scene->setProperty("screenOpen", screenOpen);
        // Warm up both roads once.
        qputenv("HALVIX_SIM_SCENARIO", empty->fileName().toUtf8());
        roadToFrame(servers, window);
        qputenv("HALVIX_SIM_SCENARIO", big->fileName().toUtf8());
        roadToFrame(servers, window);
        settle();
        const int rows = trayLocationRows();

        std::vector<double> full, floor, fullArrived, floorArrived, again, bare;
        for (int i = 0; i < rounds; ++i) {
            qputenv("HALVIX_SIM_SCENARIO", empty->fileName().toUtf8());
            const Road f = roadToFrame(servers, window);
            floor.push_back(f.frame);
            floorArrived.push_back(f.arrived);
            qputenv("HALVIX_SIM_SCENARIO", big->fileName().toUtf8());
            const Road b = roadToFrame(servers, window);
            full.push_back(b.frame);
            fullArrived.push_back(b.arrived);
            qputenv("HALVIX_SIM_SCENARIO", bigChanged->fileName().toUtf8());
            again.push_back(roadToFrame(servers, window).frame);
            bare.push_back(frameAlone(window));
        }
        const auto [fmin, fmax] = std::minmax_element(full.begin(), full.end());
        const auto [lmin, lmax] = std::minmax_element(floor.begin(), floor.end());
        std::printf("%s; tray menu location rows: %d\n",
                    screenOpen ? "selection screen open" : "home screen (tray only)", rows);
        std::printf("catalogue of 5000 to next frame: median %.1f ms (%.1f..%.1f), empty catalogue %.1f ms (%.1f..%.1f), "
                    "extra %.1f ms, ratio %.2f; %d rounds interleaved (target <= 20 ms)\n",
                    median(full), *fmin, *fmax, median(floor), *lmin, *lmax, median(full) - median(floor),
                    median(full) / median(floor), rounds);
        std::printf("  of which to the holder's change (worker and hop): median %.1f ms, empty catalogue %.1f ms\n",
                    median(fullArrived), median(floorArrived));
        const auto [bmin, bmax] = std::minmax_element(bare.begin(), bare.end());
        std::printf("  a frame alone (idle window, update to swap): median %.1f ms (%.1f..%.1f)\n", median(bare), *bmin,
                    *bmax);
        const auto [amin, amax] = std::minmax_element(again.begin(), again.end());
        std::printf("  5000 replacing 5000 (one city renamed): median %.1f ms (%.1f..%.1f), ratio to the empty one %.2f\n",
                    median(again), *amin, *amax, median(again) / median(floor));
    }
    qunsetenv("HALVIX_SIM_SCENARIO");
    return 0;
}
