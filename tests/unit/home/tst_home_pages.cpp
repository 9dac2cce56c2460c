// Loads the home and server selection pages with the real kit and checks what the user
// and the end-to-end tests find on them, driven by fakes of the core.
#include "core/common/service_locator.h"
#include "core/common/app_assets.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/widgets/kit_setup.h"
#include "features/home/app_event_notifier.h"
#include "features/home/feature_flag_notifier.h"
#include "features/home/home_notifier.h"
#include "features/setting/app_setting_notifier.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "support/test_support.h"
#include "unit/home/home_fakes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {

// Takes the pointer that load() returns. The inner call passes a QQuickItem*, which does not
// convert to a unique_ptr implicitly, so it goes to the shared search and not back to this
// function.
QQuickItem* findItem(const std::unique_ptr<QObject>& root, const QString& name)
{
    return findItem(qobject_cast<QQuickItem*>(root.get()), name);
}

// isVisible() is also false when a parent is hidden, and null counts as not shown. So !shown(...)
// holds for an item that was never built as well as for a hidden one.
bool shown(QQuickItem* item)
{
    return item && item->isVisible();
}

} // namespace

// Every test starts from the same ground: init() makes the environment, the storage, the router
// and holders that run on fakes. A test then installs the kit in its own engine, loads a page,
// answers the pending calls or changes a holder, and looks up items by object name. Within a test
// the engine is declared before the page and so outlives it.
class TestHomePages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // The fakes are shared with the holders in the state container, so a test can answer the calls
    // those holders have sent.
    std::shared_ptr<FakeHomeServices> m_home;
    std::shared_ptr<FakeLocationServices> m_locations;

    // With `window`, the page is shown in it: lists that build only the rows near their view
    // need a window to place them.
    std::unique_ptr<QObject> load(QQmlEngine& engine, const QString& path, QQuickWindow* window = nullptr)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/") + path));
        // QVERIFY2 fails with a plain return, which this function cannot do as it returns a value,
        // so the check sits in a lambda. A failure is recorded but does not stop load(); create()
        // then gives null, and so does load().
        [&] { QVERIFY2(component.isReady(), qPrintable(component.errorString())); }();
        std::unique_ptr<QObject> page(component.create());
        if (auto* item = qobject_cast<QQuickItem*>(page.get())) {
            // Nothing else gives the page a size, and without one its layout would have no room.
            item->setSize(QSizeF(390, 800));
            if (window) {
                window->resize(390, 800);
                // This sets only the visual parent: the page is still owned by the returned
                // pointer, not by the window.
                item->setParentItem(window->contentItem());
                window->show();
                // Items are placed once the window is really on screen, so the wait comes before
                // any lookup.
                [&] { QVERIFY(QTest::qWaitForWindowExposed(window)); }();
            }
        }
        // Work queued while the page was made gets its turn here, before the caller looks for
        // items.
        settle();
        return page;
    }

private slots:
    // Loading the catalogues once is enough for all the tests; the language itself is set for each
    // test in init().
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }

    void init()
    {
        // Any QML warning of these pages (a missing property, a failed binding) fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/features/")));
        // The environment comes first, as the storage, the router and the holders below are set up
        // anew within it for each test.
        m_env = std::make_unique<TestEnvironment>();
        auto storage = std::make_shared<LocalStorageService>();
        // init() returns a future. Waiting for it means the settings are read and written below
        // only once the storage is ready.
        storage->init().waitForFinished();
        // These pages are seen after the introduction.
        AppSetting stored = storage->getAppSetting().value_or(AppSetting{});
        // A fixed language keeps comparisons with words such as "Connected" independent of the
        // system's language.
        stored.locale = QStringLiteral("en_US");
        stored.onboardingCompleted = true;
        storage->updateAppSetting(stored);
        sl().registerSingleton<LocalStorageService>(storage);
        sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
        m_home = std::make_shared<FakeHomeServices>();
        // The fake keeps settings of its own, apart from the storage, so the finished introduction
        // has to be set in both.
        m_home->setting.onboardingCompleted = true;
        m_locations = std::make_shared<FakeLocationServices>();
        installFakeTunnel();
        // Some holders send a request as they are made, so flagCalls.at(0) and
        // catalogueCalls.at(0) exist before a test body starts.
        StateContainer::instance().overrideWith(new FeatureFlagNotifier(m_home));
        StateContainer::instance().overrideWith(new AppEventNotifier(m_home));
        StateContainer::instance().overrideWith(new HomeNotifier(m_home));
        StateContainer::instance().overrideWith(new ServerLocationNotifier(m_locations));
        StateContainer::instance().overrideWith(new AvailableServersNotifier(m_locations));
    }

    void cleanup() { m_env.reset(); }

    void homeShowsTheStatusEverywhere()
    {
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, QStringLiteral("features/home/HomeScreen.qml"));
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("home.screen"));
        QVERIFY(findItem(page, "vpn.switch.disconnected"));
        QVERIFY(findItem(page, "vpn.toggle"));
        QVERIFY(findItem(page, "vpn.status.disconnected"));

        // The object name carries the state: the item vpn.switch.disconnected is found as
        // vpn.switch.connected after the report. This is how a test from outside reads the status
        // without knowing the language.
        reportStatus(VPNStatus::connected);
        QVERIFY(findItem(page, "vpn.switch.connected"));
        QVERIFY(findItem(page, "vpn.status.connected"));
        QCOMPARE(findItem(page, "vpn.statusText")->property("text").toString(), QStringLiteral("Connected"));

        reportStatus(VPNStatus::error);
        QCOMPARE(findItem(page, "vpn.statusText")->property("text").toString(), QStringLiteral("Error"));

        // The status word is the catalogue's, and follows a change of language at once.
        Localization::setCurrentLocaleCode(QStringLiteral("fa_IR"));
        settle();
        // The text is copied and the language put back before the comparison, because a failed
        // QCOMPARE returns at once and would leave Persian set.
        const QString persian = findItem(page, "vpn.statusText")->property("text").toString();
        Localization::setCurrentLocaleCode(QStringLiteral("en_US"));
        QCOMPARE(persian, QStringLiteral("خطا"));
        reportStatus(VPNStatus::connected);
        Localization::setCurrentLocaleCode(QStringLiteral("fa_IR"));
        settle();
        const QString connected = findItem(page, "vpn.statusText")->property("text").toString();
        Localization::setCurrentLocaleCode(QStringLiteral("en_US"));
        QCOMPARE(connected, QStringLiteral("متصل"));
    }

    void consentDialogAsksOnceAndPassesTheAnswer()
    {
        // The page's own model reads the program's settings holder; the core accepts the answer.
        auto dependencies = AppSettingNotifier::Dependencies::fromProgram();
        QList<bool> told;
        // Just this one dependency is replaced, to record the answer passed to the core; the
        // others stay the program's own.
        dependencies.updateTelemetryEvents = [&told](bool consent) {
            told << consent;
            return QtFuture::makeReadyFuture(Result<void>());
        };
        auto* settings = new AppSettingNotifier(dependencies);
        StateContainer::instance().overrideWith(settings);
        // The introduction and a first successful connection are both in place before the page
        // loads. The feature flags are answered last, once the page is there to react to them.
        settings->setOnboardingCompleted();
        settings->setSuccessfulConnection();
        AppRouter& router = *sl().get<AppRouter>();
        // The number of entries is measured and not assumed, so that the checks below are about
        // the dialog alone.
        const size_t entries = router.entries().size();
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, QStringLiteral("features/home/HomeScreen.qml"));
        // This answers the request sent by the FeatureFlagNotifier that init() put in the
        // container.
        m_home->flagCalls.at(0).answer(QStringLiteral(R"({"otel.metrics":true,"otel.traces":"yes"})"));
        settle();

        QCOMPARE(router.entries().size(), entries + 1);
        // A copy, because the entry leaves the router when its action runs.
        const StackEntry dialog = router.entries().back();
        QCOMPARE(dialog.kind, StackEntryKind::dialog);
        // The dialog is marked as shown when it opens, so it is not asked again even if it never
        // gets an answer.
        QVERIFY(settings->telemetryDialogDismissed()); // before any answer

        router.runAction(dialog.id, 1); // "allow"
        settle();
        QCOMPARE(router.entries().size(), entries);
        QVERIFY(settings->telemetryConsent());
        // Comparing the whole list also shows that the core was told once only.
        QCOMPARE(told, QList<bool>{true});
    }

    void logoKeepsItsSizeInTheMiddleOfTheBar()
    {
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, QStringLiteral("features/home/HomeScreen.qml"));
        QQuickItem* logo = findItem(page, "halvixLogo.image");
        QVERIFY(logo);
        // The bar gives its title all the width between its buttons; the mark stays at its
        // own size and proportions, centred on the page.
        QCOMPARE(logo->width(), findItem(page, "halvixLogo")->implicitWidth());
        // Width divided by height must stay within 0.01 of 5.282, so stretching in either
        // direction is noticed.
        QVERIFY(qAbs(logo->width() / logo->height() - 5.282) < 0.01);
        // The logo's own position is relative to its parent, so its rectangle is mapped to the
        // page first. The page is 390 wide, which puts the centre within 1 of 195.
        const QRectF onPage = logo->mapRectToItem(qobject_cast<QQuickItem*>(page.get()),
                                                  QRectF(0, 0, logo->width(), logo->height()));
        QVERIFY2(qAbs(onPage.center().x() - 390 / 2.0) < 1, qPrintable(QString::number(onPage.center().x())));
    }

    // On a first start the introduction covers home from the first frame: home's body comes
    // after it, and is all there.
    void underTheIntroductionTheBodyComesLater()
    {
        AppSetting stored = sl().get<LocalStorageService>()->getAppSetting().value_or(AppSetting{});
        // init() stored the introduction as completed. This is undone before the page loads, so
        // that the page meets a first start.
        stored.onboardingCompleted = false;
        sl().get<LocalStorageService>()->updateAppSetting(stored);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, QStringLiteral("features/home/HomeScreen.qml"));
        QVERIFY(page);
        // Only this first item is waited for. The checks after it do not wait, so the parts of the
        // body must arrive together.
        QTRY_VERIFY(findItem(page, "vpn.switch.disconnected"));
        QVERIFY(findItem(page, "vpn.status.disconnected"));
        QVERIFY(findItem(page, "home.location"));
        QVERIFY(findItem(page, "home.routingMode"));
    }

    void routingTileFollowsTheSettingsHolder()
    {
        // The core's answer to the change is held back, then refused.
        auto dependencies = AppSettingNotifier::Dependencies::fromProgram();
        // The test holds the core's answer in its hands: the change stays undecided until answer()
        // is called below.
        PendingCall<Result<void>> answer;
        dependencies.setRoutingMode = [&answer](bool) { return answer.start(); };
        auto* settings = new AppSettingNotifier(dependencies);
        StateContainer::instance().overrideWith(settings);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, QStringLiteral("features/home/HomeScreen.qml"));
        QQuickItem* tile = findItem(page, "home.routingMode");
        QVERIFY(tile);
        QCOMPARE(tile->property("value").toString(), i18n("full_tunnel"));

        // A change from elsewhere (the tray) shows at once, without any navigation.
        settings->setRoutingMode(RoutingMode::smart);
        // There is no settle() before this comparison, so the tile must have changed within the
        // setter call, while the core has not answered yet.
        QCOMPARE(tile->property("value").toString(), i18n("smart_routing"));
        // The core refuses: the holder puts the old mode back and the tile follows.
        answer.answer(Result<void>(std::unexpected(Failure{"refused", "refused"})));
        // The refusal reaches the holder through its future, so it needs settle() before the tile
        // can show the old mode again.
        settle();
        QCOMPARE(tile->property("value").toString(), i18n("full_tunnel"));
    }

    // The fraction is taken of the switch's width: if it were 100 wide, the clicks would land at
    // 25, 80 and 4. The log line tells which of two ways handled the tap, and both must start the
    // tunnel.
    void switchAnswersTapsOnTheKnobAndTheOtherHalf_data()
    {
        QTest::addColumn<double>("xFraction");
        QTest::addColumn<QString>("log");
        QTest::newRow("knob") << 0.25 << "VPN Switch tapped";
        QTest::newRow("other half") << 0.8 << "VPN Switch changed to: true";
        QTest::newRow("knob's own half, beside the knob") << 0.04 << "VPN Switch tapped";
    }

    void switchAnswersTapsOnTheKnobAndTheOtherHalf()
    {
        QFETCH(double, xFraction);
        QFETCH(QString, log);
        auto logs = recordLogs();
        // Installed again, over the one from init(), to get hold of the list of calls it records.
        auto tunnel = installFakeTunnel();
        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, QStringLiteral("features/home/HomeScreen.qml"));
        auto* item = qobject_cast<QQuickItem*>(page.get());
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QQuickItem* sw = findItem(page, "vpn.switch.disconnected");
        QVERIFY(sw);
        // The click is given in window coordinates, so the point is mapped from the switch to the
        // scene, at half its height.
        const QPointF at = sw->mapToScene(QPointF(sw->width() * xFraction, sw->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
        settle();
        // The list must hold exactly one entry: a tap that was handled in both ways would start
        // the tunnel twice.
        QCOMPARE(tunnel->calls, QStringList{"startVPN"});
        QVERIFY(logs->contains(log));
        item->setParentItem(nullptr);
    }

    void selectionShowsTheCatalogueWithoutTabs()
    {
        QQmlEngine engine;
        installKit(engine);
        // The catalogue is answered before the page loads, so the page finds it complete. Germany
        // has two places and becomes a row that expands, while France has one and gets a direct
        // row.
        m_locations->catalogueCalls.at(0).answer(makeCatalogue({makeLocation("Germany", "DE", "Berlin", "wg-ber-1"),
                                                                makeLocation("France", "FR", "Paris", "wg-par-1"),
                                                                makeLocation("Germany", "DE", "Berlin", "wg-ber-2")}));
        settle();
        QQuickWindow window;
        auto page = load(engine, QStringLiteral("features/vpn/server_selection/ServerSelectionScreen.qml"), &window);
        QVERIFY(page);
        QTRY_VERIFY(shown(findItem(page, "wg-par-1")));
        QTRY_VERIFY(shown(findItem(page, "serverSelection.country.DE")));
        // The rows of a collapsed country are not just hidden but absent.
        QVERIFY(!findItem(page, "wg-ber-1")); // collapsed
        findItem(page, "serverSelection.country.DE")->setProperty("expanded", true);
        QTRY_VERIFY(shown(findItem(page, "wg-ber-2")));
        // Two places share the city, so the label has a number to tell them apart.
        QCOMPARE(findItem(page, "wg-ber-1")->property("label").toString(), QStringLiteral("Berlin - 1"));

        // The same countries again with other places: the rows stay and show the new ones.
        QQuickItem* germany = findItem(page, "serverSelection.country.DE");
        // This sends a further request, which is why the answer below goes to back() and not to
        // at(0).
        StateContainer::instance().read<AvailableServersNotifier>()->forceFetchAvailableServers();
        m_locations->catalogueCalls.back().answer(makeCatalogue({makeLocation("Germany", "DE", "Berlin", "wg-ber-1"),
                                                                 makeLocation("France", "FR", "Lyon", "wg-lyo-1"),
                                                                 makeLocation("Germany", "DE", "Munich", "wg-muc-1")}));
        settle();
        QCOMPARE(findItem(page, "serverSelection.country.DE"), germany);
        QTRY_VERIFY(shown(findItem(page, "wg-lyo-1")));
        QCOMPARE(findItem(page, "wg-lyo-1")->property("label").toString(), QStringLiteral("France - Lyon"));
        // Munich shows without expanding Germany again, so the row has kept its expanded state
        // through the refresh.
        QTRY_VERIFY(shown(findItem(page, "wg-muc-1")));
        // With a single place left in Berlin, the number is gone from the label.
        QCOMPARE(findItem(page, "wg-ber-1")->property("label").toString(), QStringLiteral("Berlin"));
        QVERIFY(!findItem(page, "wg-ber-2"));
        QVERIFY(!shown(findItem(page, "serverSelection.tabs")));
        QVERIFY(shown(findItem(page, "serverSelection.smartLocation")));
    }

    // A long catalogue builds the rows near its view only; the keyboard and a scroll reach the
    // others, which are built as they are reached.
    void selectionBuildsTheRowsNearItsView()
    {
        QQmlEngine engine;
        installKit(engine);
        std::vector<Location_> places;
        // The names are padded to two digits, so sorting them as text gives the order of the
        // numbers: "Land 02" comes before "Land 10". The names all differ while the code is DE
        // throughout, and each place has its own row. The tags are not padded, so row 7 is wg-7.
        for (int i = 0; i < 80; ++i)
            places.push_back(makeLocation(QStringLiteral("Land %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("DE"),
                                          QStringLiteral("Town"), QStringLiteral("wg-%1").arg(i)));
        m_locations->catalogueCalls.at(0).answer(makeCatalogue(places));
        settle();
        QQuickWindow window;
        auto page = load(engine, QStringLiteral("features/vpn/server_selection/ServerSelectionScreen.qml"), &window);
        QVERIFY(page);
        // Looks the row up anew on each call, as rows come into being during the test; null means
        // that the row is not built.
        const auto row = [&](int i) { return findItem(page, QStringLiteral("wg-%1").arg(i)); };
        QTRY_VERIFY(shown(row(0)));
        // Built ahead below the view, then no further.
        QTRY_VERIFY(row(12));
        // Row 12 is known to exist, so the search for the last built row starts there and stops at
        // the first gap.
        int last = 12;
        while (row(last + 1))
            ++last;
        QVERIFY2(last < 40, qPrintable(QString::number(last)));
        // qWait() handles events for 50 ms, in which further rows could be built; the next one
        // must still be missing.
        QTest::qWait(50);
        QVERIFY(!row(last + 1));

        // Tab from the last built row lands on the next row's tile, built there and then.
        row(last)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, Qt::Key_Tab);
        // Checked without waiting, as the row has to be built while the key press is handled:
        // focus cannot move to an item that does not exist yet.
        QVERIFY(row(last + 1));
        QVERIFY(row(last + 1)->hasActiveFocus());
        QTest::keyClick(&window, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(row(last)->hasActiveFocus());

        // Scrolled to the end, the last rows are built and the list ends where they do.
        QQuickItem* list = findItem(page, "serverSelection.catalogue");
        // The content's height less the list's own is the furthest scroll position: a content of
        // 2000 in a list of 600 would give 1400.
        list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
        QTRY_VERIFY(shown(row(79)));
        // The bottom of the last row, in the list's coordinates, must lie 16 above the list's
        // lower edge: in a list 600 high, at 584. It is polled, as the position may settle only
        // after the rows are built.
        QTRY_COMPARE(row(79)->mapToItem(list, QPointF(0, row(79)->height())).y() + 16, list->height());
        // Jumping to the end builds the rows there and does not fill in those passed over.
        QVERIFY(!row(50));
    }

    void selectionWithAPrivateServerHasTabs()
    {
        PrivateServerEntity server;
        server.serverName = QStringLiteral("home-box");
        server.serverLocationName = QStringLiteral("fra1 - frankfurt [DE]");
        // The server is saved, and seen in the storage, before the page is made, so the page has
        // its tabs from the start.
        sl().get<LocalStorageService>()->savePrivateServer(server).waitForFinished();
        QTRY_COMPARE(sl().get<LocalStorageService>()->getPrivateServer().size(), qsizetype(1));

        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, QStringLiteral("features/vpn/server_selection/ServerSelectionScreen.qml"));
        QVERIFY(page);
        QVERIFY(shown(findItem(page, "serverSelection.tabs")));
        QVERIFY(shown(findItem(page, "serverSelection.catalogue")));
        // The catalogue is the tab that opens first; the private servers may be hidden or not
        // built yet, and shown() is false for both.
        QVERIFY(!shown(findItem(page, "serverSelection.privateServers")));
    }
};

QTEST_MAIN(TestHomePages)
#include "tst_home_pages.moc"
