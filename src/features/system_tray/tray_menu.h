#pragma once

#include "core/common/enums.h"
#include "core/models/halvix_status.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// A catalogue location as the tray lists it.
struct TrayLocation {
    QString country;
    QString countryCode;
    QString city;
    QString tag;
    QString protocol;

    bool operator==(const TrayLocation&) const = default;
};

// The selected location as far as the tray's status line and its marks need it.
struct TraySelection {
    QString serverType;
    // A catalogue location's tag or a private server's name.
    QString serverName;
    QString displayName;
    QString countryCode;
    // The location the automatic choice resolved to, when there is one.
    bool hasAutoLocation = false;
    QString autoDisplayName;
    QString autoCountryCode;
};

// What a click on a tray menu item does.
enum class TrayAction {
    none,
    toggle,
    smartLocation,
    catalogueLocation,
    // Connects again to the selected private server.
    privateServer,
    smartRouting,
    fullTunnel,
    joinServer,
    showWindow,
    quit
};

struct TrayMenuItem {
    enum class Kind { plain, separator, checkBox, subMenu };

    QString key;
    QString label;
    Kind kind = Kind::plain;
    bool disabled = false;
    bool checked = false;
    QString iconPath;
    QList<TrayMenuItem> subMenu;
    TrayAction action = TrayAction::none;
    // The catalogue location a catalogueLocation click connects to.
    std::optional<TrayLocation> location;
};

// Everything the menu is drawn from.
struct TrayMenuState {
    VPNStatus status = VPNStatus::disconnected;
    // Already in the tray's order (sortTrayLocations), repeated cities numbered.
    QList<TrayLocation> locations;
    RoutingMode routingMode = RoutingMode::full;
    std::optional<TraySelection> selection;
};

namespace TrayMenu {
// The flag emoji of a two-letter country code (any case), or "" for anything else.
QString flagEmoji(const QString& countryCode);

// The status line's location: flag, a space and the display name of the selected location
// (of the location the automatic choice resolved to, when automatic); "" when there is none.
QString currentLocationText(const std::optional<TraySelection>& selection);

// By country, then by city, both in plain code-unit order (upper case before lower case).
void sortTrayLocations(QList<TrayLocation>& locations);

// Numbers the cities that occur more than once in a country as the selection screen does
// ("Frankfurt - 1", "Frankfurt - 2"), so that their rows can be told apart.
QList<TrayLocation> numberRepeatedCities(const QList<TrayLocation>& locations);

// The whole menu, labels translated now. `flagPath` gives the flag image of a country
// code, or "" when there is none. The selected location is checked in the location
// sub-menu: Smart Location, the catalogue row of its tag, or a row of its own for a
// private server.
QList<TrayMenuItem> build(const TrayMenuState& state, const std::function<QString(const QString&)>& flagPath);

// The rows of the location sub-menu alone (empty when there is no catalogue). They depend on
// the catalogue and the selection only, so a holder may keep them across status changes.
QList<TrayMenuItem> locationItems(const TrayMenuState& state, const std::function<QString(const QString&)>& flagPath);
// The whole menu around location rows made by locationItems for the same state.
QList<TrayMenuItem> buildAround(const TrayMenuState& state, const QList<TrayMenuItem>& locationItems);

// The tray icon image for a tunnel status.
QString iconPath(VPNStatus status);
} // namespace TrayMenu
