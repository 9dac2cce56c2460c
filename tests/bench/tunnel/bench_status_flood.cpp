// A flood of 10,000 tunnel status messages, posted from another thread the way the core's
// port delivers them, through the status holder, the tunnel holder and the tray. Prints how
// long the flood took and the longest the event loop went without a turn (the frame time a
// window would see), beside the same loop with no messages.
#include "core/desktop/desktop_window.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/vpn/vpn_notifier.h"
#include "features/window/window_notifier.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {
constexpr int kMessages = 10000;

// Answers at once, with futures that are already finished and hold an empty string, so the time
// measured is spent in the holders and not in waiting for a tunnel.
class QuietServices : public TunnelServices {
public:
    QFuture<Result<QString>> startVPN() override { return QtFuture::makeReadyFuture(Result<QString>(QString())); }
    QFuture<Result<QString>> stopVPN() override { return QtFuture::makeReadyFuture(Result<QString>(QString())); }
    QFuture<Result<QString>> connectToServer(const QString&, const QString&) override
    {
        return QtFuture::makeReadyFuture(Result<QString>(QString()));
    }
    SavedLocation savedLocation() override { return {QStringLiteral("auto"), {}}; }
    bool isPrivateServerStored(const QString&) override { return true; }
    void forgetSavedLocation() override {}
    void recordSuccessfulConnection() override {}
    void refreshAutoLocation() override {}
    void scheduleNotification(int, const QString&, const QString&, std::chrono::seconds) override {}
};

class CountingIcon : public TrayIcon {
public:
    void setUp() override {}
    // Each call counts as one rebuild of the menu, whatever the items are; main prints the total
    // after the flood.
    void setMenu(const QList<TrayMenuItem>&) override { ++menus; }
    void setIcon(const QString&) override {}
    void setToolTip(const QString&) override {}
    void popUpMenu() override {}
    void destroy() override {}
    int menus = 0;
};

class NoServices : public TrayServices {
public:
    // Gives the tray 100 locations with distinct names and tags (tag-0 to tag-99), so that it does
    // not run on an empty catalogue.
    void watch(SystemTrayNotifier& tray) override
    {
        QList<TrayLocation> locations;
        for (int i = 0; i < 100; ++i)
            locations << TrayLocation{QStringLiteral("Country %1").arg(i), QStringLiteral("DE"), QStringLiteral("City"),
                                      QStringLiteral("tag-%1").arg(i), QStringLiteral("tag")};
        tray.setCatalogue(locations);
    }
    void selectSmartLocation() override {}
    void storeCatalogueChoice(const TrayLocation&) override {}
    void setRoutingMode(RoutingMode) override {}
    void openJoinServer() override {}
    QString flagPath(const QString&) override { return {}; }
};

// The longest gap between turns of a 16 ms timer while `work` runs, and how long it ran.
struct Run {
    qint64 totalMs = 0;
    qint64 worstFrameMs = 0;
};

// Starts the clocks, calls `work`, then blocks in its own event loop until `done` is called.
// `work` must call `done` later, from that loop: a quit before exec() has no effect, and the loop
// would then never end.
Run measure(const std::function<void(std::function<void()> done)>& work)
{
    Run run;
    QElapsedTimer clock;
    QElapsedTimer frame;
    QTimer ticker;
    ticker.setInterval(16);
    // A busy event loop delivers the tick late, and restart() returns the time since the previous
    // one. Ticks at 16, 32 and 80 ms give gaps of 16, 16 and 48, so the worst is 48.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.worstFrameMs = std::max(run.worstFrameMs, frame.restart());
    });
    QEventLoop loop;
    clock.start();
    frame.start();
    ticker.start();
    work([&] { loop.quit(); });
    loop.exec();
    run.totalMs = clock.elapsed();
    // Counts the stretch after the last tick too, or a stall just before the loop quits would be
    // missed.
    run.worstFrameMs = std::max(run.worstFrameMs, frame.elapsed());
    return run;
}
} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    TestEnvironment env;
    VPNStatusNotifier statuses(nullptr);
    VpnNotifier vpn(std::make_unique<QuietServices>(), &statuses);
    // The program's window holder, on a window never shown.
    WindowNotifier window(&DesktopWindow::instance(), [](int) {});
    auto icon = std::make_unique<CountingIcon>();
    // Taken before the move below, which leaves `icon` null.
    CountingIcon* counting = icon.get();
    SystemTrayNotifier tray(std::make_unique<NoServices>(), std::move(icon), &vpn, &window);

    const Run idle = measure([](std::function<void()> done) { QTimer::singleShot(300, done); });

    int received = 0;
    // Connected before the handler inside the flood, because slots run in the order of connection:
    // the count already includes the current message when that handler compares it.
    QObject::connect(&statuses, &VPNStatusNotifier::changed, [&] { ++received; });
    QThread poster;
    const Run flood = measure([&](std::function<void()> done) {
        // The only way out of the flood's loop. The 50 ms after the last message lets work still
        // queued run, and is part of the printed total.
        QObject::connect(&statuses, &VPNStatusNotifier::changed, &statuses, [&received, done] {
            if (received == kMessages)
                QTimer::singleShot(50, done);
        });
        // The thread object lives in the main thread, so without the direct connection this loop
        // would run there instead of in the new thread.
        QObject::connect(&poster, &QThread::started, &poster, [&statuses] {
            // The last message, i = 9999, has 9999 % 4 = 3, so the flood ends on disconnected.
            static const VPNStatus cycle[] = {VPNStatus::connecting, VPNStatus::connected, VPNStatus::disconnecting,
                                              VPNStatus::disconnected};
            for (int i = 0; i < kMessages; ++i) {
                const HalvixStatus s{cycle[i % 4], std::nullopt};
                // Queued, with `s` copied into the call, so onStatus runs in the thread of
                // `statuses`, one event per message.
                QMetaObject::invokeMethod(&statuses, [&statuses, s] { statuses.onStatus(s); }, Qt::QueuedConnection);
            }
        }, Qt::DirectConnection);
        poster.start();
    });
    // The thread still runs its own event loop after posting; without quit() the wait would never
    // return.
    poster.quit();
    poster.wait();

    std::printf("status flood: %d messages in %lld ms, worst frame %lld ms (idle loop worst frame %lld ms), "
                "tray rebuilds %d, final state %s\n",
                received, static_cast<long long>(flood.totalMs), static_cast<long long>(flood.worstFrameMs),
                static_cast<long long>(idle.worstFrameMs), counting->menus, qPrintable(vpnStatusText(vpn.status())));
    return received == kMessages ? 0 : 1;
}
