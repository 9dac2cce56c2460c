/*
 * Tests the holders for the user record, the app events and the feature flags against fakes,
 * without any page. A holder sends its first request when it is made; the test answers that
 * pending call, lets settle() deliver the answer and then checks the holder's value, the recorded
 * calls and the log. For app events the other holders are placed in the shared state container
 * first, and the events are delivered through the handler the fake has kept.
 */
#include "features/home/app_event_notifier.h"
#include "features/home/feature_flag_notifier.h"
#include "features/home/home_notifier.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "support/test_support.h"
#include "unit/home/home_fakes.h"

#include <QTest>

class TestHomeHolders : public QObject {
    Q_OBJECT

private slots:
    void recordShowsTheStoredCopyThenTheCoreAnswer()
    {
        TestEnvironment env;
        auto services = std::make_shared<FakeHomeServices>();
        services->stored = makeUser("old@example.org", {}, "d1");
        // Making the holder does two things: it shows the stored record at once and sends
        // getUserData(), which is the pending call answered below.
        HomeNotifier holder(services);
        QVERIFY(holder.hasUser());
        QCOMPARE(holder.value().value().legacyuserdata().email(), "old@example.org");

        services->userCalls.at(0).answer(makeUser("new@example.org", {}, "d1"));
        settle();
        QCOMPARE(holder.value().value().legacyuserdata().email(), "new@example.org");
        // The answer does not stay in the holder: it replaces the stored record, and its email
        // address goes to the settings.
        QCOMPARE(services->stored->legacyuserdata().email(), "new@example.org");
        QVERIFY(services->calls.contains("setEmail new@example.org"));
    }

    void failedFirstFetchIsAnError()
    {
        TestEnvironment env;
        auto logs = recordLogs();
        auto services = std::make_shared<FakeHomeServices>();
        HomeNotifier holder(services);
        // Nothing is stored here, so there is no record to fall back on and the failure becomes
        // the holder's value. The value carries a general text, while the core's own message goes
        // to the log only.
        services->userCalls.at(0).answer(std::unexpected(Failure{"e", "Offline"}));
        settle();
        QVERIFY(holder.value().hasError());
        QCOMPARE(holder.value().error(), QStringLiteral("Failed to get user data"));
        QVERIFY(logs->contains("Error getting user data: Offline"));
    }

    // The calls are compared as a whole list, so their order and number count. With devices a and
    // me, own id me and nobody signed in, the record signs the user in between two setEmail calls.
    // If me is not listed, or the user is signed in already, a single setEmail remains.
    void knownDeviceSignsIn_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<std::vector<std::string>>("devices");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("this device listed") << false << std::vector<std::string>{"a", "me"}
                                            << QStringList{"setEmail u@x.org", "setUserLoggedIn 1", "setEmail u@x.org"};
        QTest::newRow("this device not listed") << false << std::vector<std::string>{"a"}
                                                << QStringList{"setEmail u@x.org"};
        QTest::newRow("already signed in") << true << std::vector<std::string>{"me"} << QStringList{"setEmail u@x.org"};
    }

    void knownDeviceSignsIn()
    {
        QFETCH(bool, loggedIn);
        QFETCH(std::vector<std::string>, devices);
        QFETCH(QStringList, calls);
        TestEnvironment env;
        auto services = std::make_shared<FakeHomeServices>();
        // Set before the holder is made, so that it finds this sign-in state from the start.
        services->setting.userLoggedIn = loggedIn;
        HomeNotifier holder(services);
        holder.updateUserData(makeUser("u@x.org", devices, "me"));
        QCOMPARE(services->calls, calls);
    }

    void fetchOnlyWithoutAStoredRecord()
    {
        TestEnvironment env;
        auto services = std::make_shared<FakeHomeServices>();
        HomeNotifier holder(services);
        holder.fetchUserDataIfNeeded();
        QCOMPARE(services->fetchCalls.size(), size_t(1));
        // From here on a record exists, so the second call must send nothing and the count stays
        // at 1.
        services->stored = makeUser("u@x.org", {}, "me");
        holder.fetchUserDataIfNeeded();
        QCOMPARE(services->fetchCalls.size(), size_t(1));
    }

    void appEvents()
    {
        TestEnvironment env;
        auto logs = recordLogs();
        auto home = std::make_shared<FakeHomeServices>();
        auto locations = std::make_shared<FakeLocationServices>();
        // The holders that an event acts on are replaced before AppEventNotifier is made, so
        // events reach the fakes and not the program's services.
        StateContainer::instance().overrideWith(new HomeNotifier(home));
        StateContainer::instance().overrideWith(new AvailableServersNotifier(locations));
        StateContainer::instance().overrideWith(new ServerLocationNotifier(locations));
        auto* selection = StateContainer::instance().read<ServerLocationNotifier>();
        AppEventNotifier events(home);
        // Making the notifier is enough to subscribe; from now on the test delivers events by
        // calling this handler directly.
        QVERIFY(home->appEvents);

        // With a stored record, "config" refreshes only the catalogue.
        home->stored = makeUser("u@x.org", {}, "me");
        home->appEvents(AppEvent{"config", ""});
        // One catalogue request was sent before any event, so the first "config" makes it two and
        // the second makes it three.
        QCOMPARE(locations->catalogueCalls.size(), size_t(2));
        QCOMPARE(home->fetchCalls.size(), size_t(0));
        // Without a stored record the same event also fetches the user, in addition to the
        // catalogue.
        home->stored.reset();
        home->appEvents(AppEvent{"config", ""});
        QCOMPARE(locations->catalogueCalls.size(), size_t(3));
        QCOMPARE(home->fetchCalls.size(), size_t(1));

        // "server-location" replaces even a private server.
        selection->updateServerLocation(ServerLocationEntity("box", "privateServer"));
        home->appEvents(AppEvent{"server-location", R"({"Group":"g","Tag":"wg-ams-2","Type":"wireguard",
            "Options":{"type":"wireguard","tag":"wg-ams-2"},"Location":{"country":"Netherlands","city":"Amsterdam",
            "country_code":"NL"}})"});
        // Built from the message's own fields: country, country code and city from "Location", and
        // the tag wg-ams-2.
        const auto expected = autoServerLocation(makeAutoServer("Netherlands", "NL", "Amsterdam", "wg-ams-2"));
        QCOMPARE(selection->location(), expected);

        // A message of the wrong shape changes nothing.
        home->appEvents(AppEvent{"server-location", R"({"Tag":"x"})"});
        home->appEvents(AppEvent{"server-location", "not json"});
        home->appEvents(AppEvent{"something-else", "{}"});
        QCOMPARE(selection->location(), expected);
        // Two, not three: valid JSON without a location and text that is not JSON both fail to
        // parse, while the unknown event type is only logged by name.
        QCOMPARE(logs->lines.filter("Error parsing server-location event: ").size(), 2);
        QVERIFY(logs->contains("Received app event of type: something-else"));
    }

    // "[1]" is valid JSON but not an object, and is treated like text that does not parse. Each
    // kind of failure leaves the flag off and differs only in its log line.
    void featureFlags_data()
    {
        QTest::addColumn<Result<QString>>("answer");
        QTest::addColumn<bool>("metrics");
        QTest::addColumn<QString>("log");
        QTest::newRow("object") << Result<QString>(R"({"otel.metrics":"yes","otel.traces":1})") << true
                                << "Feature flags fetched successfully: ";
        QTest::newRow("not JSON") << Result<QString>("nope") << false << "Failed to parse feature flags";
        QTest::newRow("not an object") << Result<QString>("[1]") << false << "Failed to parse feature flags";
        QTest::newRow("core failure") << Result<QString>(std::unexpected(Failure{"e", "Down"})) << false
                                      << "Error fetching feature flags: Down";
    }

    void featureFlags()
    {
        QFETCH(Result<QString>, answer);
        QFETCH(bool, metrics);
        QFETCH(QString, log);
        TestEnvironment env;
        auto logs = recordLogs();
        auto services = std::make_shared<FakeHomeServices>();
        FeatureFlagNotifier holder(services);
        // Until the core answers, the holder has an empty set of flags, so asking for a flag is
        // possible from the start.
        QVERIFY(holder.flags().empty());
        services->flagCalls.at(0).answer(answer);
        settle();
        QCOMPARE(holder.flag(FeatureFlag::metrics), metrics);
        QVERIFY2(logs->contains(log), qPrintable(logs->lines.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestHomeHolders)
#include "tst_home_holders.moc"
