#include "halvix_app/root_view.h"

#include "core/common/service_locator.h"
#include "core/deeplink/deep_link_handler.h"
#include "core/extensions/snack_bar_service.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/store_problem_notice.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix_app/exit_handler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <QQuickWindow>
#include <thread>

namespace RootView {

QFuture<void> stopTunnelWithoutBlocking()
{
    std::shared_ptr<HalvixFFIService> bridge;
    try {
        bridge = sl().get<HalvixFFIService>();
    } catch (const std::exception&) {
        return QtFuture::makeReadyFuture();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> stopped = promise->future();
    // The core answers the stop at once and takes the tunnel down afterwards: the stop is over
    // once it reports the tunnel down (or refuses the stop). Everything here runs on the UI
    // thread but the call itself; the exit handler's time limit covers a core that hangs.
    auto* watcher = new QObject(qApp);
    const auto finish = [promise, watcher] {
        if (promise->future().isFinished())
            return;
        promise->finish();
        watcher->deleteLater();
    };
    const auto isDown = [](const std::optional<HalvixStatus>& status) {
        return !status || status->status == VPNStatus::disconnected || status->status == VPNStatus::error;
    };
    QObject::connect(bridge.get(), &HalvixFFIService::statusReceived, watcher, [finish, isDown](const HalvixStatus& s) {
        if (isDown(s))
            finish();
    });
    // Detached on purpose: if the core hangs, the program exits without joining this thread.
    std::thread([bridge, finish, isDown]() {
        // A failure is not examined beyond ending the wait.
        const bool refused = !bridge->stopVPNFromAnyThread().has_value();
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [bridge, finish, isDown, refused] {
                if (refused || isDown(bridge->latestStatus()))
                    finish();
            });
    }).detach();
    return stopped;
}

ExitHandler* installExitHandler(QObject* parent)
{
    auto* handler = new ExitHandler(&stopTunnelWithoutBlocking, [] { QCoreApplication::exit(0); },
                                    ExitHandler::kDefaultLimit, parent);
    handler->watchQuitRequests();
    handler->watchTerminationSignals();
    return handler;
}

void start(QQuickWindow* window)
{
    static QPointer<DeepLinkHandler> deepLinks;
    if (!deepLinks) {
        deepLinks = new DeepLinkHandler(qApp);
        QObject::connect(deepLinks, &DeepLinkHandler::snackBarRequested, deepLinks,
                         [](const QString& message) { SnackBarExtensions::showSnackBar(message); });
        deepLinks->initDeepLinks(window);
    }
    // The kit's back buttons take the router's one way back, as Escape does.
    AppRouter::followKitBackButtons();
    // A store that could not be opened at start-up is reported once, above the first page.
    StoreProblemNotice::showAfterFirstFrame(window);
    static QPointer<ExitHandler> exitHandler;
    if (!exitHandler)
        exitHandler = installExitHandler(qApp);
}

} // namespace RootView
