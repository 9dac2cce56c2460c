#pragma once

#include "features/system_tray/tray_menu.h"

#include <QObject>
#include <stdexcept>

// The desktop has no system tray at all (no status-notifier host, no XEmbed tray).
class TrayUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop's tray refused or failed a request.
class TrayPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's icon in the system tray with its context menu. Every request may throw
// TrayUnavailable or TrayPlatformError.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Makes the icon known to the desktop; called once before any other request.
    virtual void setUp() = 0;
    virtual void setMenu(const QList<TrayMenuItem>& items) = 0;
    // An image path relative to the asset directory.
    virtual void setIcon(const QString& assetPath) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual void popUpMenu() = 0;
    // Removes the icon from the tray for good.
    virtual void destroy() = 0;

signals:
    void leftButtonPressed();
    void rightButtonPressed();
    // An enabled menu item was chosen.
    void itemChosen(const TrayMenuItem& item);
};
