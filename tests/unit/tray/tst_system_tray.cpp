/*
 * Drives the tray notifier through fakes: a test builds a TrayFixture, changes status, catalogue,
 * selection or language, and reads the effect from the logs of icon, services, tunnel and exits.
 * Later rebuilds run on the event loop, so their results are polled for, and a short wait comes
 * before checks that nothing more happened. Clicks are simulated by passing an item of the
 * installed menu to choose(), so that item must have been installed first. Seeds and set-up
 * failures have to be in place before make(), which already installs the first menu.
 */
#include "core/desktop/desktop_window.h"
#include "core/common/app_assets.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "support/test_support.h"
#include "unit/tray/tray_fakes.h"

#include <QCloseEvent>
#include <QQuickWindow>
#include <QtTest>

namespace {
TrayMenuItem itemOf(const SystemTrayNotifier& tray, const QString& key)
{
    // A std::function is used because the lambda calls itself for sub-menus. The search goes depth
    // first and returns the first item with the key.
    std::function<std::optional<TrayMenuItem>(const QList<TrayMenuItem>&)> search =
        [&](const QList<TrayMenuItem>& items) -> std::optional<TrayMenuItem> {
        for (const TrayMenuItem& item : items) {
            if (item.key == key)
                return item;
            if (auto inner = search(item.subMenu))
                return inner;
        }
        return std::nullopt;
    };
    auto found = search(tray.installedMenu());
    // A missing key gives a default item instead of a failure. Its empty key is what hasItem()
    // looks at, so check hasItem() first where an item may not be there yet.
    return found.value_or(TrayMenuItem{});
}

bool hasItem(const SystemTrayNotifier& tray, const QString& key) { return !itemOf(tray, key).key.isEmpty(); }

TrayLocation berlin()
{
    return {QStringLiteral("Germany"), QStringLiteral("DE"), QStringLiteral("Berlin"), QStringLiteral("de-ber"), QStringLiteral("de")};
}
} // namespace

Q_DECLARE_METATYPE(VPNStatus)

class TestSystemTray : public QObject {
    Q_OBJECT
private slots:
    void firstMenuAndRebuildsOnEveryChange()
    {
        TestEnvironment env;
        TrayFixture f;
        f.services->seedRouting = RoutingMode::smart;
        f.make();
        // Checked without waiting: the first menu is installed by the time make() returns, with
        // the seeded routing mode already in it.
        QCOMPARE(f.icon->menusInstalled, 1);
        QCOMPARE(f.icon->icon, QStringLiteral("assets/images/tray_dark_disconnected.png"));
        QCOMPARE(f.icon->toolTip, i18n(QStringLiteral("app_name")));
        QVERIFY(itemOf(*f.tray, QStringLiteral("smart_routing")).checked);
        // With no catalogue set there is no location sub-menu at all, not an empty one.
        QVERIFY(!hasItem(*f.tray, QStringLiteral("select_location")));

        f.tunnel.post(VPNStatus::connected);
        QTRY_COMPARE(f.icon->icon, QStringLiteral("assets/images/tray_dark_connected.png"));
        QCOMPARE(f.icon->menusInstalled, 2);

        f.tray->setCatalogue({berlin()});
        QTRY_COMPARE(f.icon->menusInstalled, 3);
        QCOMPARE(itemOf(*f.tray, QStringLiteral("location_de-ber")).iconPath, QStringLiteral("assets/images/flags/de.png"));

        TraySelection s;
        s.serverType = QStringLiteral("halvixLocation");
        s.displayName = QStringLiteral("Germany - Berlin");
        s.countryCode = QStringLiteral("de");
        f.tray->setSelection(s);
        QTRY_COMPARE(f.icon->menusInstalled, 4);
        // The two code points are the regional indicators D and E, made from the country code
        // "de"; together they display as the German flag.
        QCOMPARE(itemOf(*f.tray, QStringLiteral("current_location")).label, QStringLiteral("\U0001F1E9\U0001F1EA Germany - Berlin"));

        // Only a change of the routing mode rebuilds.
        f.tray->setRoutingMode(RoutingMode::smart);
        // Lets a queued rebuild run. Without the wait the count would still be 4 even if setting
        // the same mode, smart, had asked for one.
        QTest::qWait(20);
        QCOMPARE(f.icon->menusInstalled, 4);
        f.tray->setRoutingMode(RoutingMode::full);
        QTRY_COMPARE(f.icon->menusInstalled, 5);
        QVERIFY(itemOf(*f.tray, QStringLiteral("full_tunnel")).checked);

        // A burst of changes gives one rebuild with the latest state.
        for (int i = 0; i < 100; ++i)
            f.tunnel.post(i % 2 ? VPNStatus::connecting : VPNStatus::disconnected);
        // The last post has i = 99, which is odd, so the final status is connecting and the toggle
        // must be disabled. The 100 posts raise the count just from 5 to 6.
        QTRY_COMPARE(f.icon->menusInstalled, 6);
        // The polling above stops as soon as the count reaches 6; this wait would let a seventh
        // rebuild show itself.
        QTest::qWait(20);
        QCOMPARE(f.icon->menusInstalled, 6);
        QVERIFY(itemOf(*f.tray, QStringLiteral("toggle")).disabled);
        QVERIFY(itemOf(*f.tray, QStringLiteral("full_tunnel")).checked);
    }

    // The menu follows a new language at once, without waiting for a change of the tunnel;
    // the stored "fastest server" placeholder follows it too.
    void menuFollowsTheLanguage()
    {
        TestEnvironment env;
        // Needed before the first lookup, since the test compares real texts of two languages.
        Localization::loadTranslations(AppAssets::directory());
        TrayFixture f;
        f.make();
        TraySelection s;
        s.serverType = QStringLiteral("auto");
        s.hasAutoLocation = true;
        // Stored in English on purpose: after the switch the label must come from the translation,
        // not from this stored text.
        s.autoDisplayName = QStringLiteral("Fastest server");
        f.tray->setSelection(s);
        f.tunnel.post(VPNStatus::connected); // the location is shown while connected
        QTRY_COMPARE(itemOf(*f.tray, QStringLiteral("current_location")).label, QStringLiteral("Fastest server"));
        // Lets rebuilds still queued from the selection and the status finish, so that the count
        // read next is a stable base for "exactly one more".
        QTest::qWait(20);
        const int installed = f.icon->menusInstalled;
        const QString englishQuit = itemOf(*f.tray, QStringLiteral("quit")).label;

        Localization::setCurrentLocaleCode(QStringLiteral("ru_RU"));
        QTRY_COMPARE(f.icon->menusInstalled, installed + 1);
        QCOMPARE(itemOf(*f.tray, QStringLiteral("quit")).label, i18n(QStringLiteral("quit")));
        QVERIFY(itemOf(*f.tray, QStringLiteral("quit")).label != englishQuit);
        QCOMPARE(itemOf(*f.tray, QStringLiteral("current_location")).label, i18n(QStringLiteral("fastest_server")));
        QVERIFY(itemOf(*f.tray, QStringLiteral("current_location")).label != QStringLiteral("Fastest server"));
        // The locale is not part of the fixture, so it is put back for the tests that follow.
        Localization::setCurrentLocaleCode(QStringLiteral("en_US"));
    }

    void clicks_data()
    {
        // A row holds the tunnel status before the click, the key of the clicked item, and the
        // calls expected at the tunnel and at the other services. An empty list means that side
        // must not be asked for anything.
        QTest::addColumn<VPNStatus>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("tunnelCalls");
        QTest::addColumn<QStringList>("otherCalls");

        using S = VPNStatus;
        QTest::newRow("toggle while connected stops") << S::connected << "toggle" << QStringList{"stop"} << QStringList{};
        QTest::newRow("toggle while disconnected starts on the saved location")
            << S::disconnected << "toggle" << QStringList{"connect privateServer Home"} << QStringList{};
        // An error counts as not running: the toggle connects again, just as it does while
        // disconnected, and does not stop first.
        QTest::newRow("toggle in error starts a new attempt")
            << S::error << "toggle" << QStringList{"connect privateServer Home"} << QStringList{};
        QTest::newRow("toggle while connecting does nothing") << S::connecting << "toggle" << QStringList{} << QStringList{};
        QTest::newRow("smart location stores, then starts on the automatic location")
            << S::disconnected << "smart_location" << QStringList{"start"} << QStringList{"smart location stored"};
        // Choosing a location while connected expects one connect call and no separate stop before
        // it.
        QTest::newRow("catalogue location connects, then stores")
            << S::connected << "location_de-ber" << QStringList{"connect halvixLocation de-ber"} << QStringList{"stored de-ber"};
        QTest::newRow("smart routing") << S::disconnected << "smart_routing" << QStringList{} << QStringList{"routing smart"};
        QTest::newRow("full tunnel") << S::disconnected << "full_tunnel" << QStringList{} << QStringList{"routing full"};
        QTest::newRow("join server") << S::disconnected << "join_server" << QStringList{} << QStringList{"join page"};
        QTest::newRow("the selected private server connects again")
            << S::connected << "private_server" << QStringList{"connect privateServer Home"} << QStringList{};
    }

    void clicks()
    {
        QFETCH(VPNStatus, status);
        QFETCH(QString, key);
        QFETCH(QStringList, tunnelCalls);
        QFETCH(QStringList, otherCalls);
        TestEnvironment env;
        TrayFixture f;
        // What the fake tunnel reports as the saved location; the toggle rows expect it back as
        // "connect privateServer Home".
        f.tunnel.calls->saved = {QStringLiteral("privateServer"), QStringLiteral("Home")};
        TraySelection home;
        home.serverType = QStringLiteral("privateServer");
        // The spaces are deliberate: the expected call names the server as plain "Home".
        home.serverName = QStringLiteral(" Home ");
        f.services->seedSelection = home;
        f.make();
        f.tunnel.post(status);
        f.tray->setCatalogue({berlin()});
        // The location row exists only after the rebuild that the catalogue triggers; choosing
        // earlier would pass a default item to choose().
        QTRY_VERIFY(hasItem(*f.tray, QStringLiteral("location_de-ber")));

        f.tray->choose(itemOf(*f.tray, key));
        QTRY_COMPARE(f.tunnel.calls->calls, tunnelCalls);
        QTRY_COMPARE(f.services->calls, otherCalls);
    }

    void refusedCatalogueChoiceIsLoggedAndNotStored()
    {
        TestEnvironment env;
        auto printer = std::make_shared<RecordingPrinter>();
        // Installed before the tray is made, so the records of the whole run are caught.
        setRootLogPrinter(printer);
        TrayFixture f;
        // The second text of the failure is the one expected in the log, as "Failed to connect: No
        // route"; the first, "x", does not appear there.
        f.tunnel.calls->connectAnswer = std::unexpected(Failure{QStringLiteral("x"), QStringLiteral("No route")});
        f.make();
        f.tray->setCatalogue({berlin()});
        QTRY_VERIFY(hasItem(*f.tray, QStringLiteral("location_de-ber")));
        f.tray->choose(itemOf(*f.tray, QStringLiteral("location_de-ber")));
        // Waiting for this record means the attempt has ended, so the empty call list that follows
        // shows that a refused location is not stored.
        QTRY_VERIFY(printer->has(LogLevel::Error, QStringLiteral("Failed to connect: No route")));
        QVERIFY(f.services->calls.isEmpty());
    }

    void failingTraySwitchesOffForGood_data()
    {
        // The exception type selects the wording and the fake's own text follows it. A missing
        // tray reads the same in both phases, while a platform error is called "initialization
        // failed" at set-up and "update failed" later.
        QTest::addColumn<bool>("atSetUp");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QString>("warning");
        QTest::newRow("missing at set-up") << true << true << "System tray plugin unavailable: no tray here";
        QTest::newRow("platform error at set-up") << true << false << "System tray initialization failed: no tray here";
        QTest::newRow("missing at update") << false << true << "System tray plugin unavailable: menu refused";
        QTest::newRow("platform error at update") << false << false << "System tray update failed: menu refused";
    }

    void failingTraySwitchesOffForGood()
    {
        QFETCH(bool, atSetUp);
        QFETCH(bool, missing);
        QFETCH(QString, warning);
        TestEnvironment env;
        auto printer = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(printer);
        TrayFixture f;
        (atSetUp ? f.icon->failSetUp : f.icon->failUpdate) = missing ? TrayIconLog::Failure::unavailable : TrayIconLog::Failure::platform;
        // An update failure also strikes in here, because make() installs the first menu. Both
        // phases can therefore be checked right after it.
        f.make();

        QVERIFY(!f.tray->isTrayAvailable());
        QVERIFY(printer->has(LogLevel::Warning, warning));
        QCOMPARE(f.icon->menusInstalled, 0);
        // No further updates; the icon's mouse presses are ignored.
        f.icon->failUpdate = TrayIconLog::Failure::none;
        // The failure has been lifted, so a menu count that stays 0 proves the tray no longer
        // asks, and not that it was refused again.
        f.tunnel.post(VPNStatus::connected);
        QTest::qWait(20);
        f.tray->onTrayIconRightMouseDown();
        QCOMPARE(f.icon->menusInstalled, 0);
        QCOMPARE(f.icon->popUps, 0);
    }

    void trayWithoutItsHoldersStillWorks()
    {
        TestEnvironment env;
        auto printer = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(printer);
        TrayFixture f;
        f.services->watchFails = true;
        f.make();
        // Failing to follow the services costs only their data: the icon stays, and the one menu
        // below was installed without any seed.
        QVERIFY(f.tray->isTrayAvailable());
        QVERIFY(printer->has(LogLevel::Warning, QStringLiteral("System tray cannot follow the settings and locations: "
                                                               "No service is registered for type LocalStorageService")));
        QCOMPARE(f.icon->menusInstalled, 1);
        f.tray->choose(itemOf(*f.tray, QStringLiteral("toggle")));
        // No saved location was set in this test, so the toggle ends in a plain "start" instead of
        // the connect call seen in clicks().
        QTRY_COMPARE(f.tunnel.calls->calls, QStringList{"start"});
    }

    void quitStopsTheTunnelRemovesTheIconAndExitsZero_data()
    {
        QTest::addColumn<VPNStatus>("status");
        QTest::addColumn<bool>("refused");
        QTest::newRow("while disconnected") << VPNStatus::disconnected << false;
        // No disconnected status follows in this row, so the exit has to come from the refusal
        // itself; waiting for the tunnel to go down would not end.
        QTest::newRow("stop refused") << VPNStatus::connected << true;
    }

    void quitStopsTheTunnelRemovesTheIconAndExitsZero()
    {
        QFETCH(VPNStatus, status);
        QFETCH(bool, refused);
        TestEnvironment env;
        TrayFixture f;
        if (refused)
            f.tunnel.calls->stopAnswer = std::unexpected(Failure{QStringLiteral("no"), QString()});
        f.make();
        f.tunnel.post(status);
        f.tray->choose(itemOf(*f.tray, QStringLiteral("quit")));
        QTRY_COMPARE(f.exits, QList<int>{0});
        // Quitting asks for a stop even when the status is already disconnected, and exactly once.
        QCOMPARE(f.tunnel.calls->calls, QStringList{"stop"});
        QVERIFY(f.icon->destroyed);
    }

    void quitWaitsForTheTunnelToGoDown()
    {
        TestEnvironment env;
        TrayFixture f;
        f.make();
        f.tunnel.post(VPNStatus::connected);
        f.tray->quit();
        // The second call while the first is pending must not send another stop; the call list at
        // the end holds a single one.
        f.tray->quit();
        QTest::qWait(50);
        QVERIFY(f.exits.isEmpty());
        f.tunnel.post(VPNStatus::disconnecting);
        QTest::qWait(50);
        QVERIFY(f.exits.isEmpty());
        // The icon stays until the tunnel is down: disconnecting is not enough to remove it or to
        // exit.
        QVERIFY(!f.icon->destroyed);
        f.tunnel.post(VPNStatus::disconnected);
        QTRY_COMPARE(f.exits, QList<int>{0});
        QCOMPARE(f.tunnel.calls->calls, QStringList{"stop"});
    }

    void quitGivesUpWaitingAfterTheTimeLimit()
    {
        TestEnvironment env;
        TrayFixture f;
        // The fake keeps the stop request unanswered, and no disconnected status is posted, so
        // only the time limit can end the wait.
        f.tunnel.calls->holdStop = true;
        f.make();
        // Shortens the limit for the test and has to be set before quit(), which starts the wait.
        f.tray->setStopTimeoutForTesting(std::chrono::milliseconds(300));
        f.tunnel.post(VPNStatus::connected);
        f.tray->quit();
        // The event loop keeps running while quitting waits.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
        // One pass of the event loop takes far less than the 300 ms limit, so the exit must still
        // be outstanding here.
        QVERIFY(f.exits.isEmpty());
        QTRY_COMPARE(f.exits, QList<int>{0});
        QVERIFY(f.icon->destroyed);
        // A late answer of the core changes nothing.
        f.tunnel.calls->heldStop->addResult(Result<QString>(QString()));
        f.tunnel.calls->heldStop->finish();
        QTest::qWait(50);
        QCOMPARE(f.exits, QList<int>{0});
    }

    void closeHidesShowBringsBackAndNoTrayMeansQuit()
    {
        TestEnvironment env;
        // Declared before the fixture and so destroyed after it, which keeps the window alive
        // while the fixture resets the notifiers.
        QQuickWindow window;
        DesktopWindow::instance().configure(&window);
        QTRY_VERIFY(window.isVisible());

        TrayFixture f;
        f.make();
        f.window->attach();
        QVERIFY(WindowNotifier::anyAttached());

        window.close();
        // Once attached, the window notifier turns a close into hiding; the empty exit list shows
        // that the program keeps running.
        QVERIFY(!window.isVisible());
        QVERIFY(f.exits.isEmpty());
        f.tray->onTrayIconMouseDown();
        QVERIFY(window.isVisible());
        window.close();
        f.tray->choose(itemOf(*f.tray, QStringLiteral("show_window")));
        QVERIFY(window.isVisible());
        window.close();
        // Opening the join page also has to bring the window back, or the page would open out of
        // sight.
        f.tray->choose(itemOf(*f.tray, QStringLiteral("join_server")));
        QVERIFY(window.isVisible());

        // Without a tray a hidden window could not come back: it is shown again when the tray
        // goes, and closing quits instead.
        window.close();
        // The window is hidden at this point. The status change forces a rebuild, the rebuild
        // fails, and the tray switches itself off, which must bring the window back.
        f.icon->failUpdate = TrayIconLog::Failure::platform;
        f.tunnel.post(VPNStatus::connected);
        QTRY_VERIFY(!f.tray->isTrayAvailable());
        QVERIFY(window.isVisible());
        window.close();
        QTest::qWait(50);
        // Closing now takes the same path as quit: the tunnel is connected, so the exit waits
        // until disconnected is posted.
        QVERIFY(f.exits.isEmpty());
        f.tunnel.post(VPNStatus::disconnected);
        QTRY_COMPARE(f.exits, QList<int>{0});
        QVERIFY(f.tunnel.calls->calls.contains(QStringLiteral("stop")));
        // After quitting, the window may close for good and the notifier has let go of it.
        QVERIFY(!f.window->isClosePrevented());
        QVERIFY(!WindowNotifier::anyAttached());
    }
};

QTEST_MAIN(TestSystemTray)
#include "tst_system_tray.moc"
