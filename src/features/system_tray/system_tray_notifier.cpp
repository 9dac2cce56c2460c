#include "features/system_tray/system_tray_notifier.h"

#include "core/desktop/desktop_window.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "features/system_tray/qt_tray_icon.h"
#include "features/vpn/vpn_notifier.h"
#include "features/window/window_notifier.h"
#include "halvix_app/exit_handler.h"

#include <QQuickWindow>
#include <QTimer>
#include <utility>

SystemTrayNotifier::SystemTrayNotifier()
    : SystemTrayNotifier(TrayServices::fromRegistry(), std::make_unique<QtTrayIcon>(),
                         StateContainer::instance().read<VpnNotifier>(), StateContainer::instance().read<WindowNotifier>())
{
}

SystemTrayNotifier::SystemTrayNotifier(std::unique_ptr<TrayServices> services, std::unique_ptr<TrayIcon> icon,
                                       VpnNotifier* vpn, WindowNotifier* window)
    : m_services(std::move(services))
    , m_icon(std::move(icon))
    , m_vpn(vpn)
    , m_window(window)
{
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &SystemTrayNotifier::updateTrayMenu);
    m_state.status = m_vpn->status();
    connect(m_vpn, &VpnNotifier::statusChanged, this, &SystemTrayNotifier::setStatus);
    // The menu's texts are looked up at each rebuild: a new language needs one at once.
    connect(&Localization::Notifier::instance(), &Localization::Notifier::localeChanged, this,
            [this] { scheduleUpdate(); });
    // Seeds the routing mode, the selection and the catalogue when there is one, then follows
    // their changes.
    // Without the holders behind them (start-up stopped before the store was open) the tray
    // still offers what does not need them.
    try {
        m_services->watch(*this);
    } catch (const std::exception& e) {
        appLogger().warning(QStringLiteral("System tray cannot follow the settings and locations: ")
                            + QString::fromUtf8(e.what()));
    }

    try {
        m_icon->setUp();
        connect(m_icon.get(), &TrayIcon::leftButtonPressed, this, &SystemTrayNotifier::onTrayIconMouseDown);
        connect(m_icon.get(), &TrayIcon::rightButtonPressed, this, &SystemTrayNotifier::onTrayIconRightMouseDown);
        connect(m_icon.get(), &TrayIcon::itemChosen, this, &SystemTrayNotifier::choose);
    } catch (const TrayUnavailable& e) {
        switchOff(QStringLiteral("System tray plugin unavailable: ") + QString::fromUtf8(e.what()));
    } catch (const TrayPlatformError& e) {
        switchOff(QStringLiteral("System tray initialization failed: ") + QString::fromUtf8(e.what()));
    }
    m_building = false;
    updateTrayMenu();
}

SystemTrayNotifier::~SystemTrayNotifier()
{
    if (m_icon)
        m_icon->disconnect(this);
}

void SystemTrayNotifier::setStatus()
{
    m_state.status = m_vpn->status();
    scheduleUpdate();
}

void SystemTrayNotifier::setCatalogue(QList<TrayLocation> locations)
{
    locations = TrayMenu::numberRepeatedCities(locations);
    TrayMenu::sortTrayLocations(locations);
    followCatalogue([locations = std::move(locations)] { return locations; });
}

void SystemTrayNotifier::followCatalogue(std::function<QList<TrayLocation>()> locations)
{
    m_pendingCatalogue = std::move(locations);
    scheduleAfterNextFrame();
}

void SystemTrayNotifier::scheduleAfterNextFrame()
{
    QQuickWindow* window = DesktopWindow::instance().window();
    if (!window || !window->isVisible()) {
        scheduleUpdate(kCatalogueUpdateDelay);
        return;
    }
    // A frame slower than a fixed delay (a screen rebuilding its rows) would otherwise find
    // the menu's rebuild ahead of it.
    if (!m_frameWait)
        m_frameWait = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            disconnect(std::exchange(m_frameWait, {}));
            scheduleUpdate();
        });
    scheduleUpdate(kCatalogueFrameWait);
}

void SystemTrayNotifier::setSelection(std::optional<TraySelection> selection)
{
    m_state.selection = std::move(selection);
    m_locationsChanged = true;
    scheduleUpdate();
}

void SystemTrayNotifier::setRoutingMode(RoutingMode mode)
{
    if (!m_building && mode == m_state.routingMode)
        return;
    m_state.routingMode = mode;
    scheduleUpdate();
}

void SystemTrayNotifier::scheduleUpdate(std::chrono::milliseconds delay)
{
    // Changes that arrive together (a burst of status messages, a new catalogue with a new
    // selection) give one rebuild with the latest state, after the events at hand; a sooner
    // request brings a later one forward.
    if (m_building)
        return;
    if (!m_updateTimer.isActive() || m_updateTimer.remainingTimeAsDuration() > delay)
        m_updateTimer.start(delay);
}

void SystemTrayNotifier::switchOff(const QString& warning)
{
    appLogger().warning(warning);
    if (!m_available)
        return;
    m_available = false;
    emit trayAvailableChanged();
    // Without a tray a hidden window could never be brought back.
    if (m_window && !m_building)
        m_window->open();
}

template <class Step>
bool SystemTrayNotifier::tryTray(const QString& platformWarning, Step step)
{
    try {
        step();
        return true;
    } catch (const TrayUnavailable& e) {
        switchOff(QStringLiteral("System tray plugin unavailable: ") + QString::fromUtf8(e.what()));
    } catch (const TrayPlatformError& e) {
        switchOff(platformWarning + QString::fromUtf8(e.what()));
    }
    return false;
}

void SystemTrayNotifier::updateTrayMenu()
{
    if (!m_available || m_building)
        return;
    // This rebuild serves any that was waiting.
    m_updateTimer.stop();
    if (m_frameWait)
        disconnect(std::exchange(m_frameWait, {}));
    if (m_pendingCatalogue) {
        // The same catalogue fetched again keeps the location rows it already has.
        QList<TrayLocation> locations = std::exchange(m_pendingCatalogue, nullptr)();
        if (locations != m_state.locations) {
            m_state.locations = std::move(locations);
            m_locationsChanged = true;
        }
    }
    if (m_locationsChanged) {
        m_locationItems =
            TrayMenu::locationItems(m_state, [this](const QString& code) { return m_services->flagPath(code); });
        m_locationsChanged = false;
    }
    // The sub-menu's rows are shared with m_locationItems, which tells the icon they are the
    // ones it has already.
    QList<TrayMenuItem> items = TrayMenu::buildAround(m_state, m_locationItems);
    tryTray(QStringLiteral("System tray update failed: "), [&] {
        m_icon->setMenu(items);
        m_menu = std::move(items);
        m_icon->setIcon(TrayMenu::iconPath(m_state.status));
        m_icon->setToolTip(i18n(QStringLiteral("app_name")));
    });
}

QFuture<void> SystemTrayNotifier::toggleVPN()
{
    // The result is not looked at: a failure is shown nowhere from the tray. After an error
    // the item reads "Connect" and starts a new attempt.
    if (m_state.status == VPNStatus::connected)
        return m_vpn->stopVPN().then([](const Result<QString>&) {});
    if (m_state.status == VPNStatus::disconnected || m_state.status == VPNStatus::error)
        return m_vpn->startVPN().then([](const Result<QString>&) {});
    return QtFuture::makeReadyFuture();
}

void SystemTrayNotifier::onTrayIconMouseDown()
{
    if (m_available)
        m_window->open();
}

void SystemTrayNotifier::onTrayIconRightMouseDown()
{
    if (!m_available)
        return;
    tryTray(QStringLiteral("System tray update failed: "), [&] { m_icon->popUpMenu(); });
}

void SystemTrayNotifier::choose(const TrayMenuItem& item)
{
    switch (item.action) {
    case TrayAction::none:
        return;
    case TrayAction::toggle:
        toggleVPN();
        return;
    case TrayAction::smartLocation:
        m_services->selectSmartLocation();
        m_vpn->startVPN(true);
        return;
    case TrayAction::catalogueLocation: {
        if (!item.location)
            return;
        const TrayLocation location = *item.location;
        m_vpn->connectToServer(ServerLocationType::halvixLocation, location.tag)
            .then(this, [this, location](const Result<QString>& result) {
                if (!result) {
                    appLogger().error(QStringLiteral("Failed to connect: ") + result.error().localizedErrorMessage);
                    return;
                }
                appLogger().info(QStringLiteral("Connecting to ") + location.country + QStringLiteral(" - ") + location.city);
                m_services->storeCatalogueChoice(location);
            });
        return;
    }
    case TrayAction::privateServer: {
        const QString name = m_state.selection ? m_state.selection->serverName.trimmed() : QString();
        if (name.isEmpty())
            return;
        m_vpn->connectToServer(ServerLocationType::privateServer, name).then(this, [](const Result<QString>& result) {
            if (!result)
                appLogger().error(QStringLiteral("Failed to connect: ") + result.error().localizedErrorMessage);
        });
        return;
    }
    case TrayAction::smartRouting:
        m_services->setRoutingMode(RoutingMode::smart);
        return;
    case TrayAction::fullTunnel:
        m_services->setRoutingMode(RoutingMode::full);
        return;
    case TrayAction::joinServer:
        m_window->open();
        m_services->openJoinServer();
        return;
    case TrayAction::showWindow:
        m_window->open();
        return;
    case TrayAction::quit:
        quit();
        return;
    }
}

void SystemTrayNotifier::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (ExitHandler::requestAppExit()) // the program's one non-blocking shut-down
        return;

    // The core answers the stop at once and takes the tunnel down afterwards; quitting waits
    // for it to report the tunnel down, or for the time limit, whichever comes first. The
    // event loop keeps running meanwhile.
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, finished] {
        if (std::exchange(*finished, true))
            return;
        m_icon->disconnect(this);
        try {
            m_icon->destroy();
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("System tray removal failed: ") + QString::fromUtf8(e.what()));
        }
        m_window->quit();
    };
    auto tunnelDown = [this] { return m_vpn->status() == VPNStatus::disconnected || m_vpn->status() == VPNStatus::error; };
    QTimer::singleShot(m_stopTimeout, this, finish);
    m_vpn->stopVPN().then(this, [this, finish, tunnelDown](const Result<QString>& result) {
        // A refused stop does not keep the program from ending.
        if (!result || tunnelDown()) {
            finish();
            return;
        }
        connect(m_vpn, &VpnNotifier::statusChanged, this, [finish, tunnelDown] {
            if (tunnelDown())
                finish();
        });
    });
}
