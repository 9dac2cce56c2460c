/*
 * Links the tray to the program's state holders in both directions. Routing mode, selection and
 * catalogue are pushed into the tray once and again after each change signal, while menu choices
 * are written to the holders and not to the tray. A chosen location therefore reaches the tray's
 * check marks by way of the selection holder's signal. The holders are looked up anew for each
 * use, and nothing is stored here.
 */
#include "features/system_tray/tray_services.h"

#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "core/router/page_route.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/logging/logger.h"
#include "core/widgets/app_image_paths.h"
#include "features/setting/app_setting_notifier.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"

#include <exception>

namespace {
TraySelection traySelection(const ServerLocationEntity& location)
{
    TraySelection s;
    s.serverType = location.serverType;
    s.serverName = location.serverName;
    s.displayName = location.displayName;
    s.countryCode = location.countryCode;
    // Without an automatic location the flag stays false, and currentLocationText then shows no
    // location for an automatic selection.
    if (const std::optional<AutoLocationEntity> automatic = location.autoLocation()) {
        s.hasAutoLocation = true;
        s.autoDisplayName = automatic->displayName;
        s.autoCountryCode = automatic->countryCode;
    }
    return s;
}

// The catalogue's locations in the tray's order, as the catalogue arranged them.
QList<TrayLocation> trayLocations(const CatalogueArrangement* arranged)
{
    QList<TrayLocation> list;
    // Null stands for a catalogue that is not loaded; the empty list makes the menu drop its
    // location sub-menu.
    if (!arranged)
        return list;
    list.reserve(static_cast<qsizetype>(arranged->byCountryAndCity.size()));
    for (const Location_& l : arranged->byCountryAndCity)
        list << TrayLocation{l.country, l.countryCode, l.city, l.tag, l.protocol};
    return list;
}

// The holder accessors are static, so the callbacks made in watch capture the tray alone and do
// not depend on the lifetime of this object.
class RegistryTrayServices : public TrayServices {
public:
    // The tray is the context object of each connection, so Qt drops the connections when the tray
    // is destroyed and the captured reference is not used afterwards.
    void watch(SystemTrayNotifier& tray) override
    {
        tray.setRoutingMode(settings()->state().routingMode());
        tray.setSelection(traySelection(selection()->location()));

        // The catalogue there already (the tray may come after it) and each one after it.
        const auto follow = [&tray] {
            // The callable shares ownership of the arrangement, which keeps it alive if a newer
            // catalogue replaces it first. The possibly waiting get() happens when the callable
            // runs, not when it is handed over.
            tray.followCatalogue([arranging = servers()->arranging()] {
                return trayLocations(arranging ? &arranging->get() : nullptr);
            });
        };
        // While the first fetch is still running there is nothing to follow; the changed signal
        // makes up for it.
        if (servers()->arranging())
            follow();
        // This signal also comes after a failed first fetch; the arrangement is then null and the
        // tray gets an empty list.
        QObject::connect(servers(), &AvailableServersNotifier::changed, &tray, follow);
        QObject::connect(selection(), &ServerLocationNotifier::locationChanged, &tray,
                         [&tray] { tray.setSelection(traySelection(selection()->location())); });
        QObject::connect(settings(), &AppSettingNotifier::settingChanged, &tray,
                         [&tray] { tray.setRoutingMode(settings()->state().routingMode()); });
    }

    void selectSmartLocation() override { selection()->updateServerLocation(initialServerLocation()); }

    void storeCatalogueChoice(const TrayLocation& location) override
    {
        // The catalogue shape keeps the automatic location of what was saved before.
        ServerLocationEntity saved = selection()->location();
        try {
            saved = sl().get<LocalStorageService>()->getSavedServerLocations();
        } catch (const std::exception& e) {
            appLogger().warning(QStringLiteral("Saved server location unavailable: ") + QString::fromUtf8(e.what()));
        }
        // Going through the holder emits locationChanged, which moves the check mark in the tray,
        // and then saves the choice.
        selection()->updateServerLocation(saved.halvixLocation(location));
    }

    void setRoutingMode(RoutingMode mode) override { settings()->setRoutingMode(mode); }

    void openJoinServer() override { safePush(routes::JoinPrivateServer()); }

    QString flagPath(const QString& countryCode) override
    {
        // A country without a flag becomes an empty string, which the menu rows take as having no
        // icon.
        return AppImagePaths::safeFlagPath(countryCode).value_or(QString());
    }

private:
    static AppSettingNotifier* settings() { return StateContainer::instance().read<AppSettingNotifier>(); }
    static ServerLocationNotifier* selection() { return StateContainer::instance().read<ServerLocationNotifier>(); }
    static AvailableServersNotifier* servers() { return StateContainer::instance().read<AvailableServersNotifier>(); }
};
} // namespace

std::unique_ptr<TrayServices> TrayServices::fromRegistry() { return std::make_unique<RegistryTrayServices>(); }
