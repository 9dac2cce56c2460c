#include "halvix_app/startup.h"

#include "core/common/app_assets.h"
#include "core/common/app_secrets.h"
#include "core/common/local_time_zone.h"
#include "core/common/service_locator.h"
#include "core/common/stack_trace.h"
#include "core/common/store_utils.h"
#include "core/deeplink/deep_link_callback_manager.h"
#include "core/desktop/crash_reporter.h"
#include "core/desktop/desktop_window.h"
#include "core/localization/localization.h"
#include "core/localization/translation_table.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "core/services/notification/notification_service.h"
#include "core/updater/updater.h"
#include "core/utils/app_storage_utils.h"
#include "core/widgets/first_frame_fonts.h"
#include "core/widgets/first_frame_icons.h"
#include "core/widgets/kit_setup.h"
#include "features/window/window_notifier.h"
#include "halvix/background.h"
#include "halvix/errors.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_library.h"
#include "halvix/halvix_platform_service.h"
#include "halvix_app/root_view.h"
#include "halvix_app/startup_clock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QPromise>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent>
#include <cstdio>
#include <exception>
#include <memory>

namespace Startup {

namespace {
const QString kMainQml = QStringLiteral("qrc:/qt/qml/Halvix/halvix_app/Main.qml");
const QString kRootViewQml = QStringLiteral("qrc:/qt/qml/Halvix/halvix_app/HalvixApp.qml");
// What the last start's first frame used, kept in the cache folder for the next start.
const QString kFirstFrameIcons = QStringLiteral("/first-frame-icons.ini");
const QString kFirstFrameFonts = QStringLiteral("/first-frame-fonts.ini");

// The core library's loading (mapping it and its dependencies, relocating, running its
// initialisers) started on a worker while the window is prepared; its set-up still runs on
// the UI thread, in its place among the registrations.
QFuture<void>& coreLibraryPreload()
{
    static QFuture<void> preload;
    return preload;
}

void startCoreLibraryPreload()
{
    coreLibraryPreload() = QtConcurrent::run([] {
        try {
            // The loader keeps the library mapped; the bridge's own opening finds it there.
            HalvixBindings::open(false);
        } catch (...) {
            // Reported by the bridge when it opens the library itself.
        }
    });
}

void awaitCoreLibraryPreload()
{
    coreLibraryPreload().waitForFinished();
}

// The root view's and the first page's QML types, read and linked (with their imports: the
// control templates' plugin among them) on the engine's loader thread while the UI thread sets
// up the services and waits for the flags. The root view, built later, finds them ready; the
// components hold the loaded types until then.
QList<QPointer<QQmlComponent>>& rootViewPreloads()
{
    static QList<QPointer<QQmlComponent>> preloads;
    return preloads;
}

void startRootViewPreload(QQmlEngine& engine)
{
    QList<QUrl> urls{QUrl(kRootViewQml)};
    // The router always opens with the home page.
    if (const RouteDefinition* first = RouteTable::byName(routes::Home().name()))
        urls.append(first->page);
    // Home's body is loaded from its screen by name, out of sight of the type loader's
    // dependency walk: preloaded too, it is read and compiled with the others rather than while
    // the page is built.
    urls.append(QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/home/HomeBody.qml")));
    for (const QUrl& url : urls)
        rootViewPreloads().append(new QQmlComponent(&engine, url, QQmlComponent::Asynchronous, &engine));
}

void dropRootViewPreload()
{
    for (const QPointer<QQmlComponent>& component : std::as_const(rootViewPreloads()))
        if (component)
            component->deleteLater();
    rootViewPreloads().clear();
}
} // namespace

std::vector<Registration> serviceRegistrations()
{
    return {
        {QStringLiteral("StoreUtils"),
         [] {
             sl().registerSingletonAsync<StoreUtils>([] {
                 appLogger().info(QStringLiteral("Initializing StoreUtils"));
                 auto utils = std::make_shared<StoreUtils>();
                 utils->init();
                 return QtFuture::makeReadyFuture(utils);
             });
         }},
        {QStringLiteral("LocalStorageService"),
         [] {
             sl().registerLazySingleton<LocalStorageService>([] { return std::make_shared<LocalStorageService>(); });
             // The store must be open before anything after this reads it. Opening always
             // completes: a store that cannot be opened leaves the program running without it.
             sl().get<LocalStorageService>()->init().waitForFinished();
             // By the first frame the start has read what it reads of the store: a start that
             // dies before it leaves the store to be salvaged by the next one.
             DesktopWindow::instance().afterFirstFrame(QCoreApplication::instance(), [] {
                 if (sl().isRegistered<LocalStorageService>())
                     sl().get<LocalStorageService>()->markStoreRead();
             });
         }},
        {QStringLiteral("AppRouter"),
         [] { sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); }); }},
        {QStringLiteral("DeepLinkCallbackManager"),
         [] {
             sl().registerLazySingleton<DeepLinkCallbackManager>([] { return DeepLinkCallbackManager::shared(); });
         }},
        {QStringLiteral("HalvixPlatformService"),
         [] {
             auto platform = std::make_shared<HalvixPlatformService>();
             platform->init();
             sl().registerSingleton<HalvixPlatformService>(platform);
         }},
        {QStringLiteral("Updater"),
         [] { sl().registerLazySingleton<Updater>([] { return std::make_shared<Updater>(); }); }},
        {QStringLiteral("HalvixFFIService"),
         [] {
             sl().registerLazySingleton<HalvixFFIService>([] { return std::make_shared<HalvixFFIService>(); });
             awaitCoreLibraryPreload();
             sl().get<HalvixFFIService>()->init();
         }},
        {QStringLiteral("NotificationService"),
         [] {
             // Set up once the window's first frame is out: its round trips to the session bus
             // would hold that frame up. Whoever needs it earlier waits for it.
             sl().registerSingletonAsync<NotificationService>([] {
                 auto ready = std::make_shared<QPromise<std::shared_ptr<NotificationService>>>();
                 ready->start();
                 DesktopWindow::instance().afterFirstFrame(QCoreApplication::instance(), [ready] {
                     appLogger().info(QStringLiteral("Initializing NotificationService"));
                     auto service = std::make_shared<NotificationService>();
                     service->init().then([ready, service] {
                         ready->addResult(service);
                         ready->finish();
                     });
                 });
                 return ready->future();
             });
         }},
    };
}

void injectServices(const std::vector<Registration>& registrations)
{
    try {
        for (const Registration& r : registrations)
            r.run();
        appLogger().info(QStringLiteral("All services injected ✅"));
    } catch (...) {
        appLogger().error(QStringLiteral("Error during service injection"), describeException(std::current_exception()),
                          stackTraceOf(std::current_exception()));
    }
}

void initializeApp(const std::vector<Registration>& registrations)
{
    try {
        try {
            initLogger(AppStorageUtils::uiLogFile());
        } catch (const std::exception& e) {
            // A data directory that cannot be made or written: the records go to the console,
            // and the services are still registered, so that the window shows its pages and the
            // storage service can tell the user what is wrong.
            setRootLogPrinter(std::make_shared<ConsoleLogPrinter>());
            appLogger().error(QStringLiteral("Could not open the log file; logging to the console only"),
                              QString::fromUtf8(e.what()));
        }
        appLogger().debug(QStringLiteral("Starting app initialization..."));

        try {
            LocalTimeZone::configureFromDesktop();
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("Failed to configure local timezone, falling back to UTC: ")
                                + QString::fromUtf8(e.what()));
            LocalTimeZone::useUtc();
        }

        appLogger().debug(QStringLiteral("Loading app secrets..."));
        try {
            AppSecrets::load(AppAssets::path(QStringLiteral("app.env")));
            appLogger().debug(QStringLiteral("App secrets loaded"));
        } catch (const std::exception& e) {
            appLogger().error(QStringLiteral("Error loading app secrets: ") + QString::fromUtf8(e.what()));
        }

        appLogger().debug(QStringLiteral("Injecting services..."));
        injectServices(registrations);
    } catch (...) {
        appLogger().error(QStringLiteral("Error during app initialization"), describeException(std::current_exception()),
                          stackTraceOf(std::current_exception()));
    }
}

QFuture<FeatureMap> readFeatureFlags()
{
    try {
        if (!sl().isRegistered<HalvixFFIService>())
            return QtFuture::makeReadyFuture(FeatureMap::object());
        return sl().get<HalvixFFIService>()
            ->featureFlag()
            .then(QCoreApplication::instance(),
                  [](const Result<QString>& answer) {
                      return answer ? FeatureMapX::parse(*answer) : FeatureMap::object();
                  })
            .onFailed(QCoreApplication::instance(), [] { return FeatureMap::object(); });
    } catch (...) {
        return QtFuture::makeReadyFuture(FeatureMap::object());
    }
}

void configureDesktopWindow(QQuickWindow* window)
{
    // Shown by the root view once it has a page to show.
    DesktopWindow::instance().configure(window, DesktopWindow::FirstShow::byCaller);
    // Its native window is made with it, not halfway through building the root view, whose
    // settings set the title bar's brightness on it.
    window->create();
    // The first frame does not need the windows' icon; naming its format spares probing every
    // image plugin to recognise the file.
    DesktopWindow::instance().afterFirstFrame(QCoreApplication::instance(), [] {
        QImageReader reader(AppAssets::path(QStringLiteral("images/halvix_app_icon.png")), "png");
        QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
    });
    // Until the window wrapper of the root view listens for it, a close request ends the program.
    static QMetaObject::Connection quitOnClose;
    if (!quitOnClose)
        quitOnClose = QObject::connect(&DesktopWindow::instance(), &DesktopWindow::closeRequested,
                                       QCoreApplication::instance(), [] {
                                           if (!WindowNotifier::anyAttached())
                                               QCoreApplication::quit();
                                       });
}

namespace {
void showWhenRootViewHasAPage(QQuickWindow* window);
} // namespace

bool exitAfterFirstFrameRequested()
{
    return qEnvironmentVariable("HALVIX_EXIT_AFTER_FIRST_FRAME") == QLatin1String("1");
}

bool exitAfterPageThatStaysRequested()
{
    return qEnvironmentVariable("HALVIX_EXIT_AFTER_PAGE_THAT_STAYS") == QLatin1String("1");
}

namespace {
// Prints "page_that_stays_ms=<ms since the process started>" for the first frame that showed
// the page the user stays on, then exits with status 0: the first frame that had the route
// stack settled on the top page that it then keeps for a while.
void exitAfterPageThatStays(QQuickWindow* window, QObject* routeStack)
{
    constexpr int kQuietMs = 1500;
    auto* quiet = new QTimer(window);
    quiet->setSingleShot(true);
    quiet->setInterval(kQuietMs);
    struct Seen {
        int top = -2;
        bool settled = false;
        double shownAt = -1;
    };
    auto seen = std::make_shared<Seen>();
    const QPointer<QObject> stack(routeStack);
    const auto now = [stack] {
        QVariant top = -1;
        if (stack)
            QMetaObject::invokeMethod(stack, "topEntryId", Q_RETURN_ARG(QVariant, top));
        return std::pair{top.toInt(), stack ? stack->property("settled").toBool() : true};
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, quiet, [seen, now, quiet] {
        const auto [top, settled] = now();
        if (top == seen->top && settled == seen->settled && seen->shownAt >= 0)
            return;
        seen->top = top;
        seen->settled = settled;
        seen->shownAt = settled ? StartupClock::msSinceProcessStart() : -1;
        quiet->start();
    });
    QObject::connect(quiet, &QTimer::timeout, quiet, [seen, now, quiet] {
        if (seen->shownAt < 0 || now() != std::pair{seen->top, seen->settled}) {
            quiet->start();
            return;
        }
        std::printf("page_that_stays_ms=%.1f\n", seen->shownAt);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

void showWhenRootViewHasAPage(QQuickWindow* window)
{
    QObject* routeStack = window->findChild<QObject*>(QStringLiteral("routeStack"));
    const auto show = [window = QPointer<QQuickWindow>(window), routeStack = QPointer<QObject>(routeStack)] {
        if (!window)
            return;
        if (exitAfterPageThatStaysRequested())
            exitAfterPageThatStays(window, routeStack);
        if (exitAfterFirstFrameRequested())
            QObject::connect(
                window, &QQuickWindow::frameSwapped, QCoreApplication::instance(),
                [] {
                    StartupClock::reportFirstFrame();
                    // Straight out, as a finished measurement: the tunnel was never started.
                    QCoreApplication::exit(0);
                },
                Qt::SingleShotConnection);
        DesktopWindow::instance().show();
        DesktopWindow::instance().focus();
    };
    // A root view that could not be built, or has no router to take its pages from (the
    // registrations stopped early), is shown as it is rather than not at all.
    if (!routeStack || !sl().isRegistered<AppRouter>() || routeStack->property("firstPageBuilt").toBool()) {
        // Queued: what the first page left for after its building (a first start's
        // introduction) is done before the window shows its first frame.
        QMetaObject::invokeMethod(window, show, Qt::QueuedConnection);
        return;
    }
    const QMetaObject* meta = routeStack->metaObject();
    const QMetaProperty built = meta->property(meta->indexOfProperty("firstPageBuilt"));
    // A signal found at run time connects only to a slot: this object's deleteLater carries
    // the news, and its end shows the window.
    auto* waiting = new QObject(routeStack);
    QObject::connect(routeStack, built.notifySignal(), waiting,
                     waiting->metaObject()->method(waiting->metaObject()->indexOfMethod("deleteLater()")));
    QObject::connect(waiting, &QObject::destroyed, window, show);
}
} // namespace

void runRootView(QQmlApplicationEngine& engine)
{
    QQuickWindow* window = DesktopWindow::instance().window();
    if (!window)
        return;
    // The root view lays out the first texts: the fonts must be in by now.
    awaitKitFonts();
    const double buildStarted = StartupClock::threadCpuMs();
    if (auto* loader = window->findChild<QObject*>(QStringLiteral("rootLoader")))
        loader->setProperty("source", QUrl(kRootViewQml));
    // For the start-up benchmark: the UI thread's time spent making the root view and its page.
    if (qEnvironmentVariable("HALVIX_REPORT_ROOT_VIEW") == QLatin1String("1"))
        std::printf("root_view_cpu_ms=%.2f\n", StartupClock::threadCpuMs() - buildStarted);
    dropRootViewPreload();
    RootView::start(window);
    showWhenRootViewHasAPage(window);
    Q_UNUSED(engine);
}

namespace {
void continueWithFlags(QQmlApplicationEngine& engine, const FeatureMap& flags)
{
    const bool crashReporting = FeatureMapX::getBool(flags, FeatureFlag::sentry);

    if (sl().isRegistered<Updater>())
        sl().get<Updater>()->init();

    if (crashReporting) {
        QString crashDir;
        try {
            crashDir = AppStorageUtils::getAppDirectory() + QStringLiteral("/crashes");
        } catch (const std::exception&) {
        }
        if (!crashDir.isEmpty()) {
            CrashReportOptions options;
            options.endpoint = AppSecrets::crashReportEndpoint();
            auto* reporter = new CrashReporter(crashDir, options, QCoreApplication::instance());
            QPointer<QQmlApplicationEngine> enginePointer(&engine);
            reporter->start([enginePointer] {
                if (enginePointer)
                    runRootView(*enginePointer);
            });
            return;
        }
    }
    runRootView(engine);
}
} // namespace

bool run(QQmlApplicationEngine& engine, const std::vector<Registration>& registrations)
{
    startCoreLibraryPreload();
    // Logging starts later: these records reach no printer, as intended.
    appLogger().debug(QStringLiteral("Loading translations..."));
    // The catalogues are read, parsed and made into the table of texts on a worker while the
    // kit and the (hidden) window are set up, and are in place before anything else runs. A
    // catalogue that cannot be read is reported on the console and left out.
    struct Catalogues {
        TranslationTable table;
        QList<Localization::LoadProblem> problems;
    };
    QFuture<Catalogues> reading = QtConcurrent::run([directory = AppAssets::directory()] {
        QList<Localization::LoadProblem> problems;
        TranslationTable table = Localization::tableOf(Localization::fromAssetDirectory(directory, &problems));
        return Catalogues{std::move(table), std::move(problems)};
    });

    // The first frame's icons are drawn on a worker meanwhile, as the last start asked for them.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    FirstFrameIcons::start(cache + kFirstFrameIcons);
    // The fonts go on loading while the window, the translations and the services are set up.
    installKitWhileFontsLoad(engine);
    engine.load(QUrl(kMainQml));
    startRootViewPreload(engine);
    Catalogues catalogues = reading.takeResult();
    Localization::installTable(std::move(catalogues.table), catalogues.problems);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return false;
    configureDesktopWindow(window);
    // At the first frame itself rather than after it (afterFirstFrame): a start measured to its
    // first frame ends there, and its lists must be kept all the same.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, cache] {
            FirstFrameIcons::finish();
            FirstFrameFonts::record(window->contentItem(), cache + kFirstFrameFonts);
        },
        Qt::SingleShotConnection);
    initializeApp(registrations);

    // The rest waits for the flags without blocking: the event loop keeps delivering what the
    // core posts meanwhile.
    QPointer<QQmlApplicationEngine> enginePointer(&engine);
    readFeatureFlags().then(QCoreApplication::instance(), [enginePointer](const FeatureMap& flags) {
        if (enginePointer)
            continueWithFlags(*enginePointer, flags);
    });
    // While the core answers, the UI thread loads the font faces the first page will draw with.
    awaitKitFonts();
    FirstFrameFonts::warm(cache + kFirstFrameFonts);
    return true;
}

} // namespace Startup
