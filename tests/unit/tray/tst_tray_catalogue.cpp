// The tray over the program's own holders: created after the catalogue came (as it is once the
// window's first frame is out), it still lists the catalogue's locations.
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/desktop/desktop_window.h"
#include "core/services/local_storage/local_storage_service.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/system_tray/tray_services.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "features/window/window_notifier.h"
#include "support/test_support.h"
#include "unit/locations/location_fakes.h"
#include "unit/tray/fake_tray_icon.h"

#include <QtTest>
#include <functional>

class TestTrayCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Follows the catalogue from a fake service, through the two notifiers, into a tray that is
    // built last. The container entries are set before the tray is made.
    void aTrayMadeAfterTheCatalogueListsIt()
    {
        TestEnvironment env;
        auto storage = std::make_shared<LocalStorageService>();
        storage->init().waitForFinished();
        sl().registerSingleton<LocalStorageService>(storage);
        installFakeTunnel();
        auto locations = std::make_shared<FakeLocationServices>();
        // Both notifiers share one FakeLocationServices, so the answer given below comes from the
        // same source for each of them.
        StateContainer::instance().overrideWith(new ServerLocationNotifier(locations));
        auto* servers = new AvailableServersNotifier(locations);
        StateContainer::instance().overrideWith(servers);
        // at(0) needs a catalogue request to be pending already, made while the notifiers were
        // being constructed.
        locations->catalogueCalls.at(0).answer(makeCatalogue({makeLocation("Germany", "DE", "Berlin", "wg-ber-1")}));
        // The tray must not exist before this holds, or the test would watch a catalogue arrive
        // instead of finding one present.
        QTRY_VERIFY(servers->arranging());

        // Declared before the tray, which gets only the raw pointer, so the window notifier is
        // destroyed after it.
        auto window = std::make_unique<WindowNotifier>(&DesktopWindow::instance(), [](int) {});
        SystemTrayNotifier tray(TrayServices::fromRegistry(), std::make_unique<FakeTrayIcon>(std::make_shared<TrayIconLog>()),
                                StateContainer::instance().read<VpnNotifier>(), window.get());
        // A named std::function rather than auto, because the lambda calls itself for each
        // sub-menu.
        const std::function<bool(const QList<TrayMenuItem>&)> holdsBerlin = [&](const QList<TrayMenuItem>& items) {
            for (const TrayMenuItem& item : items)
                if ((item.location && item.location->tag == QStringLiteral("wg-ber-1")) || holdsBerlin(item.subMenu))
                    return true;
            return false;
        };
        const auto listsBerlin = [&] { return holdsBerlin(tray.installedMenu()); };
        QTRY_VERIFY_WITH_TIMEOUT(listsBerlin(), 5000);
    }
};

QTEST_MAIN(TestTrayCatalogue)
#include "tst_tray_catalogue.moc"
