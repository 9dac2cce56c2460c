#pragma once

#include "core/common/state_container.h"
#include "features/system_tray/tray_icon.h"
#include "features/system_tray/tray_menu.h"
#include "features/system_tray/tray_services.h"

#include <QFuture>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class VpnNotifier;
class WindowNotifier;

// The tray icon, its tooltip and its context menu, which repeats the home screen's main
// controls. A tray that fails once is switched off for the rest of the run.
class SystemTrayNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    HALVIX_STATE_SINGLETON(SystemTrayNotifier)
    Q_PROPERTY(bool trayAvailable READ isTrayAvailable NOTIFY trayAvailableChanged)

public:
    // The longest quitting waits for the core to stop the tunnel.
    static constexpr std::chrono::milliseconds kStopTimeout{5000};
    // How long a new catalogue's rows wait, so that the window's next frame comes first: the
    // rows are made once the shown window has drawn that frame, or after this long when no
    // window is shown.
    static constexpr std::chrono::milliseconds kCatalogueUpdateDelay{20};
    // The longest they wait for a shown window that draws no frame (nothing on it changed).
    static constexpr std::chrono::milliseconds kCatalogueFrameWait{100};

    // For tests: the given parts (the holders must outlive this one).
    SystemTrayNotifier(std::unique_ptr<TrayServices> services, std::unique_ptr<TrayIcon> icon, VpnNotifier* vpn,
                       WindowNotifier* window);
    ~SystemTrayNotifier() override;

    const TrayMenuState& menuState() const { return m_state; }
    bool isTrayAvailable() const { return m_available; }
    const QList<TrayMenuItem>& installedMenu() const { return m_menu; }

    // Rebuilds and installs menu, icon and tooltip (nothing once the tray is off).
    void updateTrayMenu();
    // The menu's connect/disconnect item: stops when connected, starts when disconnected
    // or after an error; does nothing while the tunnel is on its way up or down.
    QFuture<void> toggleVPN();
    void onTrayIconMouseDown();
    void onTrayIconRightMouseDown();
    // What a click on a menu item does.
    void choose(const TrayMenuItem& item);
    // Stops the tunnel (waiting at most kStopTimeout), removes the icon and ends the program
    // with status 0. A second call while quitting does nothing.
    Q_INVOKABLE void quit();
    void setStopTimeoutForTesting(std::chrono::milliseconds timeout) { m_stopTimeout = timeout; }

    // Changes the tray mirrors; each leads to a rebuild of the menu (the routing mode only
    // when it differs), changes made together to one.
    // The catalogue in the core's order: numbers repeated cities and sorts it first.
    void setCatalogue(QList<TrayLocation> locations);
    // A new catalogue whose locations `locations` lists, in the tray's order, when called:
    // called at the next rebuild, after the window's next frame, so that listing and comparing
    // thousands of locations does not hold that frame back.
    void followCatalogue(std::function<QList<TrayLocation>()> locations);
    void setSelection(std::optional<TraySelection> selection);
    void setRoutingMode(RoutingMode mode);

signals:
    void trayAvailableChanged();

private:
    // Made by the state container only: QML must reach the container's instance through
    // create(), which it ignores when a public default constructor exists.
    friend class StateContainer;
    // The desktop's tray, the registry's services and the container's holders.
    SystemTrayNotifier();

    void setStatus();
    void scheduleUpdate(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void scheduleAfterNextFrame();
    void switchOff(const QString& warning);
    template <class Step>
    bool tryTray(const QString& platformWarning, Step step);

    std::unique_ptr<TrayServices> m_services;
    std::unique_ptr<TrayIcon> m_icon;
    VpnNotifier* m_vpn;
    WindowNotifier* m_window;
    TrayMenuState m_state;
    QList<TrayMenuItem> m_menu;
    // The location rows of the last rebuild; a status change reuses them.
    QList<TrayMenuItem> m_locationItems;
    bool m_locationsChanged = true;
    // The catalogue given to followCatalogue(), until the next rebuild reads it.
    std::function<QList<TrayLocation>()> m_pendingCatalogue;
    // Waiting for the window's next frame.
    QMetaObject::Connection m_frameWait;
    bool m_available = true;
    bool m_building = true;
    bool m_quitting = false;
    QTimer m_updateTimer;
    std::chrono::milliseconds m_stopTimeout = kStopTimeout;
};
