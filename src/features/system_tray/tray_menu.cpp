/*
 * Turns a snapshot of tunnel status, catalogue, routing mode and selection into the rows of the
 * tray menu. No state is kept between calls: the location rows are made first, then placed among
 * the fixed entries, and each row carries the action and, for a catalogue row, the location that a
 * click needs. Sorting and numbering prepare the catalogue beforehand, and the building steps take
 * its order as they find it. A selection that is absent or cannot be shown leaves out a row or a
 * check mark and does not fail the menu.
 */
#include "features/system_tray/tray_menu.h"

#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/services/logging/logger.h"
#include "core/models/location_grouping.h"

#include <QHash>
#include <algorithm>
#include <exception>

namespace TrayMenu {

namespace {
// The distance from "A" to the regional indicator symbol letter A.
constexpr char32_t kRegionalIndicatorOffset = 0x1F1A5;

// A type name that cannot be read counts as automatic, the same fallback serverLocationTypeOf
// uses, so the menu and the selection holder agree on it.
bool isAutomatic(const QString& serverType)
{
    const std::optional<ServerLocationType> type = serverLocationTypeFromName(serverType);
    return !type || *type == ServerLocationType::autoLocation;
}

TrayMenuItem separator()
{
    TrayMenuItem item;
    item.kind = TrayMenuItem::Kind::separator;
    item.disabled = true;
    return item;
}

TrayMenuItem plain(const QString& key, const QString& label, TrayAction action = TrayAction::none, bool disabled = false)
{
    TrayMenuItem item;
    item.key = key;
    item.label = label;
    item.action = action;
    item.disabled = disabled;
    return item;
}

// The key is also the translation key of the label. Rows with a label that must not be translated,
// such as a server's name, start from plain() and set their kind themselves.
TrayMenuItem checkBox(const QString& key, bool checked, TrayAction action)
{
    TrayMenuItem item = plain(key, i18n(key), action);
    item.kind = TrayMenuItem::Kind::checkBox;
    item.checked = checked;
    return item;
}

// The disabled flag is set on the entry itself; the rows inside keep their own flags.
TrayMenuItem subMenu(const QString& key, bool disabled, QList<TrayMenuItem> items)
{
    TrayMenuItem item = plain(key, i18n(key), TrayAction::none, disabled);
    item.kind = TrayMenuItem::Kind::subMenu;
    item.subMenu = std::move(items);
    return item;
}

// "Germany" and "Berlin" give "Germany - Berlin"; an empty city leaves "Germany" without a
// trailing dash.
QString locationLabel(const TrayLocation& l)
{
    return l.city.isEmpty() ? l.country : l.country + QStringLiteral(" - ") + l.city;
}
} // namespace

QString flagEmoji(const QString& countryCode)
{
    const QString code = countryCode.toUpper();
    if (code.size() != 2 || std::any_of(code.begin(), code.end(), [](QChar c) { return c < u'A' || c > u'Z'; }))
        return {};
    // For "de" the code is "DE": D (0x44) becomes 0x1F1E9 and E (0x45) becomes 0x1F1EA, and the
    // pair is drawn as one flag. Both lie above 0xFFFF, so the text needs UCS-4 input and ends up
    // four QChars long.
    const char32_t symbols[] = {code[0].unicode() + kRegionalIndicatorOffset, code[1].unicode() + kRegionalIndicatorOffset};
    return QString::fromUcs4(symbols, 2);
}

QString currentLocationText(const std::optional<TraySelection>& selection)
{
    try {
        if (!selection)
            return {};
        QString name;
        QString code;
        if (isAutomatic(selection->serverType)) {
            if (!selection->hasAutoLocation)
                return {};
            // The stored placeholder is shown in the current language.
            name = Localization::keyOfStoredText(QStringLiteral("fastest_server"), selection->autoDisplayName);
            // Only the placeholder key is translated here; a real location name is used as it came
            // back.
            if (name == QStringLiteral("fastest_server"))
                name = Localization::i18n(name);
            code = selection->autoCountryCode;
        } else {
            name = selection->displayName;
            code = selection->countryCode;
        }
        // A flag is not shown alone: without a name the whole text is empty, and buildAround then
        // leaves the row out.
        if (name.isEmpty())
            return {};
        const QString emoji = flagEmoji(code);
        return emoji.isEmpty() ? name : emoji + u' ' + name;
    } catch (const std::exception& e) {
        // A standard exception costs only the location row; passed on, it would stop the whole
        // menu from being built.
        appLogger().error(QStringLiteral("Error building location display"), QString::fromUtf8(e.what()));
        return {};
    }
}

void sortTrayLocations(QList<TrayLocation>& locations)
{
    // QString's operator< compares UTF-16 code units, without locale rules.
    std::stable_sort(locations.begin(), locations.end(), [](const TrayLocation& a, const TrayLocation& b) {
        // The city decides only within one country. Code units are compared, so "Frankfurt - 10"
        // comes before "Frankfurt - 2". Rows equal in both keep their incoming order because the
        // sort is stable.
        if (a.country != b.country)
            return a.country < b.country;
        return a.city < b.city;
    });
}

// Copies the rows into catalogue entries so that the shared grouping can number them, then carries
// only the city names back by tag. The result keeps the order and length of the input.
QList<TrayLocation> numberRepeatedCities(const QList<TrayLocation>& locations)
{
    std::vector<Location_> asCatalogue;
    asCatalogue.reserve(size_t(locations.size()));
    for (const TrayLocation& l : locations) {
        Location_ location;
        location.country = l.country;
        location.countryCode = l.countryCode;
        location.city = l.city;
        location.tag = l.tag;
        location.protocol = l.protocol;
        asCatalogue.push_back(location);
    }
    // The tag is the join key, so it has to be unique: with a repeated tag the last insert would
    // give its city to every row of that tag.
    QHash<QString, QString> numberedCity;
    for (const CountryGroup& group : groupLocationsByCountry(asCatalogue)) {
        for (const Location_& location : group.locations)
            numberedCity.insert(location.tag, location.city);
    }
    QList<TrayLocation> numbered = locations;
    // A tag the grouping did not return keeps the city it had.
    for (TrayLocation& l : numbered)
        l.city = numberedCity.value(l.tag, l.city);
    return numbered;
}

QList<TrayMenuItem> build(const TrayMenuState& state, const std::function<QString(const QString&)>& flagPath)
{
    return buildAround(state, locationItems(state, flagPath));
}

QList<TrayMenuItem> locationItems(const TrayMenuState& state, const std::function<QString(const QString&)>& flagPath)
{
    QList<TrayMenuItem> locationItems;
    // Without a catalogue even the Smart Location row is left out, matching buildAround, which
    // then drops the sub-menu.
    if (state.locations.isEmpty())
        return locationItems;
    // With no selection this is false and chosenName below stays empty, so nothing is checked.
    const bool smartChecked = state.selection && isAutomatic(state.selection->serverType);
    // A chosen location (catalogue or private) is marked by its name, as the selection
    // screen marks the catalogue row whose tag it is.
    const QString chosenName = state.selection && !smartChecked ? state.selection->serverName : QString();
    // A non-empty name implies that there is a selection, which makes the dereference on the next
    // line valid.
    const bool privateChosen = !chosenName.isEmpty()
        && serverLocationTypeFromName(state.selection->serverType) == ServerLocationType::privateServer;
    // The three extra places are for Smart Location, the private server's row and the separator.
    locationItems.reserve(state.locations.size() + 3);
    locationItems << checkBox(QStringLiteral("smart_location"), smartChecked, TrayAction::smartLocation);
    if (privateChosen) {
        TrayMenuItem item = plain(QStringLiteral("private_server"), chosenName, TrayAction::privateServer);
        item.kind = TrayMenuItem::Kind::checkBox;
        item.checked = true;
        locationItems << item;
    }
    locationItems << separator();
    // Many rows share a country: its flag is looked up once.
    QHash<QString, QString> flags;
    for (const TrayLocation& l : state.locations) {
        TrayMenuItem item = plain(QStringLiteral("location_") + l.tag, locationLabel(l), TrayAction::catalogueLocation);
        item.kind = TrayMenuItem::Kind::checkBox;
        // The test for an empty name keeps a row with an empty tag from being checked when no
        // location is chosen.
        item.checked = !chosenName.isEmpty() && chosenName == l.tag;
        if (flagPath) {
            auto flag = flags.constFind(l.countryCode);
            // An empty path is kept as well, so a country without a flag is not asked for again.
            if (flag == flags.cend())
                flag = flags.insert(l.countryCode, flagPath(l.countryCode));
            item.iconPath = *flag;
        }
        // The click handler gets the whole location with the row and need not search a catalogue
        // that may have changed since.
        item.location = l;
        locationItems << std::move(item);
    }
    return locationItems;
}

// Only a finished connection counts as on. While connecting, for example, the status reads
// "status_off", the toggle reads "connect", and both the toggle and the location sub-menu are
// disabled; the routing modes stay available.
QList<TrayMenuItem> buildAround(const TrayMenuState& state, const QList<TrayMenuItem>& locationItems)
{
    const bool connected = state.status == VPNStatus::connected;
    const bool busy = state.status == VPNStatus::connecting || state.status == VPNStatus::disconnecting;

    QList<TrayMenuItem> items;
    items << separator();
    items << plain(QStringLiteral("status_label"), i18n(connected ? QStringLiteral("status_on") : QStringLiteral("status_off")),
                   TrayAction::none, true);
    if (connected) {
        const QString location = currentLocationText(state.selection);
        if (!location.isEmpty())
            items << plain(QStringLiteral("current_location"), location, TrayAction::none, true);
    }
    items << separator();
    items << plain(QStringLiteral("toggle"), i18n(connected ? QStringLiteral("disconnect") : QStringLiteral("connect")),
                   TrayAction::toggle, busy);
    items << separator();

    // The state decides whether the sub-menu appears, not the rows passed in, so both must come
    // from the same catalogue.
    if (!state.locations.isEmpty())
        items << subMenu(QStringLiteral("select_location"), busy, locationItems);

    // Both boxes are compared with the same value, so at most one is checked.
    items << subMenu(QStringLiteral("routing_mode"), false,
                     {checkBox(QStringLiteral("smart_routing"), state.routingMode == RoutingMode::smart, TrayAction::smartRouting),
                      checkBox(QStringLiteral("full_tunnel"), state.routingMode == RoutingMode::full, TrayAction::fullTunnel)});
    items << separator();
    items << plain(QStringLiteral("join_server"), i18n(QStringLiteral("join_server")), TrayAction::joinServer);
    items << plain(QStringLiteral("show_window"), i18n(QStringLiteral("show")), TrayAction::showWindow);
    items << separator();
    items << plain(QStringLiteral("quit"), i18n(QStringLiteral("quit")), TrayAction::quit);
    return items;
}

// Connecting and disconnecting use the disconnected image too. The path has the form
// TrayIcon::setIcon expects, relative to the asset directory.
QString iconPath(VPNStatus status)
{
    return status == VPNStatus::connected ? QStringLiteral("assets/images/tray_dark_connected.png")
                                          : QStringLiteral("assets/images/tray_dark_disconnected.png");
}

} // namespace TrayMenu
