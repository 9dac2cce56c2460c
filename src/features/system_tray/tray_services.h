#pragma once

#include "core/common/enums.h"
#include "features/system_tray/tray_menu.h"

#include <QString>
#include <memory>

class SystemTrayNotifier;

// What the tray asks of the rest of the program besides the tunnel and the window: the
// catalogue, the selected location and the stored settings it mirrors, and the actions of
// its menu that belong to other holders. The program's implementation reaches the state
// holders and services; tests put a recording fake in its place.
class TrayServices {
public:
    virtual ~TrayServices() = default;

    // Seeds the tray with the current routing mode, selected location and catalogue (when one
    // is there) and forwards every later change of them to it.
    virtual void watch(SystemTrayNotifier& tray) = 0;

    // Stores the automatic choice as the selected location.
    virtual void selectSmartLocation() = 0;
    // Stores a catalogue location as the selected location, keeping the automatic location.
    virtual void storeCatalogueChoice(const TrayLocation& location) = 0;
    virtual void setRoutingMode(RoutingMode mode) = 0;
    // Opens the page that joins a shared private server.
    virtual void openJoinServer() = 0;
    // The flag image of a country code, or "" when there is none.
    virtual QString flagPath(const QString& countryCode) = 0;

    // The program's implementation.
    static std::unique_ptr<TrayServices> fromRegistry();
};
