// The bridge against the simulated core (libhalvix.so of this build), driven by scenarios.
#include "core/common/service_locator.h"
#include "core/services/logging/logger.h"
#include "halvix/errors.h"
#include "halvix/background.h"
#include "halvix/halvix_library.h"
#include "halvix/halvix_platform_service.h"
#include "halvix/halvix_service.h"
#include "halvix_app/startup.h"
#include "support/recording_printer.h"
#include "support/sim_scenario.h"
#include "support/test_support.h"

#include <QtTest>
#include <mutex>

using Json = nlohmann::ordered_json;

namespace {
// Checks how the bridge loads the core, guards its calls, and turns core answers and port messages
// into results, signals and log records. A typical case writes a SimScenario, builds a Fixture,
// calls the bridge and compares the outcome. The scenario must come before the Fixture when it
// affects set-up, because the Fixture's constructor already runs init(). Functions a scenario does
// not name keep the simulated core's own behaviour. The last cases leave the Fixture out and use
// the facade alone or the services that Startup registers.
const QString kBuildDir = QStringLiteral(HALVIX_BINARY_DIR);

// Builds the scenario document. answers({{"signup", answer("ok")}}) becomes
// {"tunnelDelayMs":20,"functions":{"signup":{"answer":"ok"}}}. A name given twice keeps its last
// entry.
Json answers(std::initializer_list<std::pair<const char*, Json>> entries, int tunnelDelayMs = 20)
{
    // Starting from an object keeps "functions" as {} for an empty list; a default Json would be
    // null.
    Json functions = Json::object();
    for (const auto& [name, entry] : entries)
        functions[name] = entry;
    return Json{{"tunnelDelayMs", tunnelDelayMs}, {"functions", functions}};
}

// The text stays a JSON string even when it looks like JSON itself, so the bridge receives raw
// text and has to parse it, as with R"({"error":"x"})".
Json answer(const std::string& text) { return Json{{"answer", text}}; }

// A bridge set up on the simulated core, with its log records.
struct Fixture {
    // Declared first so that it is constructed before the bridge and destroyed after it.
    TestEnvironment env;
    std::shared_ptr<RecordingPrinter> log = std::make_shared<RecordingPrinter>();
    std::shared_ptr<HalvixFFIService> bridge;

    // Pass false to get a bridge whose init() never ran. With the default sources there is no
    // consent setting, so telemetry consent falls back to false.
    explicit Fixture(bool init = true, HalvixSetupSources sources = {})
    {
        // Set before the bridge exists, so records written during its set-up are captured too.
        setRootLogPrinter(log);
        bridge = std::make_shared<HalvixFFIService>(std::move(sources));
        if (init)
            bridge->init();
    }
};

// Accepts only futures that carry a Result. Startup::readFeatureFlags() yields a plain map, so it
// goes through awaitOnUiThread directly.
template <class T>
Result<T> await(QFuture<Result<T>> f)
{
    return awaitOnUiThread(f);
}
} // namespace

class TestCoreBridge : public QObject {
    Q_OBJECT
private slots:
    // The environment variables and the executable path are process-wide, and cases below change
    // them. Resetting them here keeps one case from steering the library lookup of the next.
    void init()
    {
        qunsetenv("HALVIX_LIB_PATH");
        qunsetenv("HALVIX_SIM_SCENARIO");
        HalvixLibrary::setExecutablePathForTesting(kBuildDir + "/halvix");
    }

    // Both values must be passed over in favour of the library beside the executable path.
    void findsTheLibrary_data()
    {
        QTest::addColumn<QByteArray>("libPath");
        QTest::newRow("variable empty") << QByteArray("");
        QTest::newRow("variable points nowhere") << QByteArray("/nonexistent/libhalvix.so");
    }

    void findsTheLibrary()
    {
        QFETCH(QByteArray, libPath);
        // Has to precede the Fixture, whose constructor performs the lookup.
        qputenv("HALVIX_LIB_PATH", libPath);
        Fixture f;
        QVERIFY2(f.bridge->isReady(), qPrintable(f.log->all()));
        const QString log = f.log->all();
        QVERIFY(log.contains("Debug: singbox native libs path: \"" + kBuildDir + "/libhalvix.so\""));
        QVERIFY(!log.contains("Native library not found"));
        // The Fixture passes no sources, which is why the fallback is logged and the consent below
        // reads 0.
        QVERIFY(log.contains("Warning: No app setting found, defaulting telemetry consent to false"));
        QVERIFY(log.contains("Info: Orvet configuration - env: prod, dataDir: " + f.env.appDirectory()
                             + ", logDir: " + f.env.appDirectory() + "/logs, telemetryConsent: 0"));
    }

    void relativeLibraryPathOpensTheFileThatWasChecked()
    {
        // A bare name must not send the loader through its own search path.
        const QString before = QDir::currentPath();
        QDir::setCurrent(kBuildDir);
        qputenv("HALVIX_LIB_PATH", "libhalvix.so");
        // Points the executable-based candidates at nothing, so only the variable can lead to the
        // library.
        HalvixLibrary::setExecutablePathForTesting("/nonexistent/bin/halvix");
        Fixture f;
        // Restored before the check, because a failing QVERIFY returns at once and would leave
        // later cases in the build directory.
        QDir::setCurrent(before);
        QVERIFY2(f.bridge->isReady(), qPrintable(f.bridge->setupError().value_or("")));
    }

    void telemetryConsentFromTheSettings()
    {
        // The first source answers the consent question, so the fallback and its warning do not
        // occur; the second stays empty.
        Fixture f(true, HalvixSetupSources{[] { return true; }, {}});
        QVERIFY(f.log->all().contains("telemetryConsent: 1"));
        QVERIFY(!f.log->all().contains("No app setting found"));
    }

    // Relies on the machine having no library at /usr/lib/halvix, since that is the last candidate
    // tried.
    void noCandidateLeavesTheBridgeNotReady()
    {
        HalvixLibrary::setExecutablePathForTesting("/nonexistent/bin/halvix");
        Fixture f;
        QVERIFY(!f.bridge->isReady());
        const QString log = f.log->all();
        QVERIFY2(log.contains("Warning: Native library not found in candidates: /nonexistent/bin/libhalvix.so, "
                              "/nonexistent/bin/lib/libhalvix.so, /usr/lib/halvix/libhalvix.so"),
                 qPrintable(log));
        const QString error = f.bridge->setupError().value_or("");
        // With no candidate found, the load is still attempted on the first one, so its path
        // appears in the error.
        QVERIFY(error.startsWith("Failed to load dynamic library '/nonexistent/bin/libhalvix.so'"));
        QVERIFY(log.contains("Error: Failed to set up orvet: "));
        QVERIFY(log.contains("Error: Orvet setup failed: " + error));

        // The guarded operations fail with the set-up's text and never reach the core.
        const Failure expected{error, error};
        QCOMPARE(f.bridge->startVPN().error(), expected);
        QCOMPARE(f.bridge->stopVPN().error(), expected);
        QCOMPARE(f.bridge->isVPNConnected().error(), expected);
        QCOMPARE(await(f.bridge->connectToServer("halvixLocation", "x")).error(), expected);
        QCOMPARE(await(f.bridge->setRoutingMode(true)).error(), expected);
    }

    // The bridge is constructed but never initialised, so guarded calls answer with a fixed text,
    // unlike the set-up error in the case above.
    void guardBeforeSetUp()
    {
        Fixture f(false);
        const Failure expected{"Halvix backend is not initialized", "Halvix backend is not initialized"};
        QCOMPARE(f.bridge->startVPN().error(), expected);
        QCOMPARE(await(f.bridge->setRoutingMode(false)).error(), expected);
        // Unguarded operations still call the core.
        qputenv("HALVIX_LIB_PATH", (kBuildDir + "/libhalvix.so").toUtf8());
        // Only signup is scripted. Its success shows that the call reaches the core without set-up
        // having run.
        SimScenario s(answers({{"signup", answer("ok")}}));
        QVERIFY(await(f.bridge->signUp("a@b.c", "pw")).has_value());
    }

    // The error column is the text meant for the user, empty when set-up succeeds.
    void setupAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("error");
        QTest::newRow("true") << "true" << true << "";
        QTest::newRow("error object") << R"({"error":"proxy_error"})" << false << "proxy_error";
        QTest::newRow("plain word") << "nope" << false << "error_occurred";  // the word itself is logged
    }

    void setupAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ready);
        QFETCH(QString, error);
        // The leading :: is needed because the fetched local variable named answer hides the
        // helper function.
        SimScenario s(answers({{"setup", ::answer(answer.toStdString())}}));
        Fixture f;
        QCOMPARE(f.bridge->isReady(), ready);
        QCOMPARE(f.bridge->setupError().value_or(""), error);
        if (answer == "nope")
            QVERIFY(f.log->all().contains("orvet_setup_failed"));
        // A call made after a failed set-up repeats the set-up's own text.
        if (!ready)
            QCOMPARE(f.bridge->startVPN().error().localizedErrorMessage, error);
    }

    // Set-up itself triggers the posts, and the spies are attached only afterwards. Nothing in
    // between runs the event loop, so signals queued for this thread still reach them.
    void portMessagesBecomeRecordsOrErrors()
    {
        // The four status messages must give two records and two errors. Of the app events, t1
        // lacks a message and counts as an error, while t2 is complete. The logging entry is not
        // expected to raise any of the watched signals.
        const Json posts = Json::array({
            Json{{"port", "status"}, {"message", Json{{"status", "CONNECTED"}}}},
            Json{{"port", "status"}, {"message", Json{{"error", "x"}}}},
            Json{{"port", "status"}, {"message", "not json"}},
            Json{{"port", "status"}, {"message", Json{{"status", "half-open"}}}},
            Json{{"port", "appEvent"}, {"message", Json{{"type", "t1"}}}},
            Json{{"port", "appEvent"}, {"message", Json{{"type", "t2"}, {"message", "m"}}}},
            Json{{"port", "privateServer"}, {"message", Json{{"data", "d"}}}},
            Json{{"port", "logging"}, {"message", Json{{"anything", 1}}}},
        });
        SimScenario s(answers({{"setup", Json{{"answer", "ok"}, {"posts", posts}}}}));
        Fixture f;
        QSignalSpy statuses(f.bridge.get(), &HalvixFFIService::statusReceived);
        QSignalSpy statusErrors(f.bridge.get(), &HalvixFFIService::statusError);
        QSignalSpy events(f.bridge.get(), &HalvixFFIService::appEventReceived);
        QSignalSpy eventErrors(f.bridge.get(), &HalvixFFIService::appEventError);
        QSignalSpy servers(f.bridge.get(), &HalvixFFIService::privateServerStatusReceived);
        QTRY_COMPARE(servers.size(), 1);
        QTRY_COMPARE(statuses.size(), 2);
        // "CONNECTED" in capitals is read the same as "connected".
        QCOMPARE(statuses.at(0).at(0).value<HalvixStatus>().status, VPNStatus::connected);
        QCOMPARE(statuses.at(1).at(0).value<HalvixStatus>().status, VPNStatus::disconnected);
        QVERIFY(f.log->all().contains("Error: Unknown status: half-open"));
        QCOMPARE(statusErrors.size(), 2);
        QCOMPARE(eventErrors.size(), 1);
        QTRY_VERIFY(!events.isEmpty());
        // The first event is t2 although t1 was posted earlier, because t1 went to the error
        // signal.
        QCOMPARE(events.at(0).at(0).value<AppEvent>(), (AppEvent{"t2", "m"}));
        // A message with only data gets the status "unknown" and no error.
        QCOMPARE(servers.at(0).at(0).value<PrivateServerStatus>(),
                 (PrivateServerStatus{"unknown", QString("d"), std::nullopt}));
    }

    // For these two calls an empty answer means success, and other text is the failure itself.
    void tunnelAnswers_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::newRow("empty answers succeed") << "" << "";
        QTest::newRow("texts fail") << "tun busy" << "tun busy";
    }

    void tunnelAnswers()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        SimScenario s(answers({{"startVPN", answer(start.toStdString())}, {"stopVPN", answer(stop.toStdString())}}));
        Fixture f;
        const Result<QString> started = f.bridge->startVPN();
        // Called whether or not the start succeeded, so both answers are seen in both rows.
        const Result<QString> stopped = f.bridge->stopVPN();
        if (start.isEmpty()) {
            QCOMPARE(started.value(), QString());
            QCOMPARE(stopped.value(), QString());
            QVERIFY(f.log->all().contains("Debug: startVPN result: "));
        } else {
            QCOMPARE(started.error(), (Failure{start, start}));
            // The two failures differ: a failed start carries the text in both fields, while a
            // failed stop leaves the user's text empty.
            QCOMPARE(stopped.error(), (Failure{stop, QString()}));
            // A refusal answered by the core is returned to the caller without this log record.
            QVERIFY(!f.log->all().contains("Error starting VPN"));
        }
        QVERIFY(QFile::exists(f.env.appDirectory() + "/logs/halvix.log"));
    }

    void connectAcceptsAnyNonErrorAnswer()
    {
        {
            // The block ends the first scenario and its bridge before the second pair is created.
            // The answer's wording is dropped, and the caller gets a plain "ok".
            SimScenario s(answers({{"connectToServer", answer("connecting somewhere")}}));
            Fixture f;
            QCOMPARE(await(f.bridge->connectToServer("halvixLocation", "vless-de-frankfurt-1")).value(),
                     QString("ok"));
        }
        SimScenario s(answers({{"connectToServer", answer(R"({"error":"proxy_error: refused"})")}}));
        Fixture f;
        const auto r = await(f.bridge->connectToServer("privateServer", "mine"));
        // "proxy_error: refused" reaches the user as "proxy_error", without the detail after the
        // colon.
        QCOMPARE(r.error().localizedErrorMessage, QString("proxy_error"));
        QVERIFY(f.log->all().contains("Error: Error connecting to server"));
    }

    void accountAnswers()
    {
        SimScenario s(answers({{"login", answer(R"({"error":"user_not_found"})")},
                            {"getUserData", answer(R"({"error":"user_not_found"})")}}));
        Fixture f;
        QCOMPARE(await(f.bridge->login("a@b.c", "pw")).error().localizedErrorMessage, QString("user_not_found"));
        QVERIFY(f.log->all().contains("Error: error while login"));
        // The same error object that login understands is treated here as an account record, so it
        // fails at base64 decoding and "user_not_found" is not what the caller reads.
        const auto data = await(f.bridge->getUserData());
        QVERIFY(data.error().localizedErrorMessage.startsWith("The account record is not valid base64"));
        QVERIFY(f.log->all().contains("Error: Error getting user data"));
    }

    void catalogueFromTheCore()
    {
        // No scenario is set, so this reads the simulated core's own catalogue.
        Fixture f;
        const AvailableServers servers = await(f.bridge->getHalvixAvailableServers()).value();
        const auto& locations = servers.halvix.locations;
        QVERIFY(locations.size() >= 40);
        QSet<QString> countries;
        bool typeDiffersFromTag = false;
        for (const Location_& l : locations) {
            countries.insert(l.countryCode);
            QVERIFY(!l.protocol.isEmpty());
            // Becomes true once one location has a protocol that is not its tag's prefix, for
            // example tag "de-1" with protocol "reality". This shows the protocol comes from the
            // catalogue entry and is not always cut from the tag.
            typeDiffersFromTag |= !l.tag.startsWith(l.protocol + "-");
        }
        QVERIFY(countries.size() >= 20);
        QVERIFY(typeDiffersFromTag);
        const Server automatic = await(f.bridge->getAutoServerLocation()).value();
        // The automatic choice must be a tag that the catalogue can look up.
        QVERIFY(servers.halvix.location(automatic.tag));
    }

    void malformedCatalogueFails()
    {
        // "locations" is an array where an object keyed by tag is expected, and the automatic
        // location has no field but "Group". Both must fail as results and be logged.
        SimScenario s(answers({{"getAvailableServers", answer(R"({"halvix":{"locations":[]}})")},
                            {"getAutoLocation", answer(R"({"Group":"auto"})")}}));
        Fixture f;
        QCOMPARE(await(f.bridge->getHalvixAvailableServers()).error().localizedErrorMessage,
                 QString("error_occurred"));
        QVERIFY(f.log->all().contains("Error: Error getting available servers"));
        QVERIFY(!await(f.bridge->getAutoServerLocation()).has_value());
        QVERIFY(f.log->all().contains("Error: Error while getting auto location"));
    }

    void tunnelSequenceAndAutomaticLocation()
    {
        // No function is scripted; only the delay between tunnel stages is set.
        SimScenario s(answers({}, 20));
        Fixture f;
        HalvixService facade(f.bridge);
        QList<VPNStatus> seen;
        QList<AppEvent> events;
        facade.watchVPNStatus(this, [&](const HalvixStatus& st) { seen << st.status; });
        // Other kinds of app event may arrive as well, so only the type under test is collected.
        facade.watchAppEvents(this, [&](const AppEvent& e) {
            if (e.type == "server-location")
                events << e;
        });
        QVERIFY(facade.startVPN().has_value());
        // Compares the whole list, so an extra or repeated state fails the case as surely as a
        // missing one.
        QTRY_COMPARE(seen, (QList<VPNStatus>{VPNStatus::connecting, VPNStatus::connected}));
        QTRY_COMPARE(events.size(), 1);
        // The event's message is itself JSON text describing the server.
        const Server server = Server::fromJson(Json::parse(events.at(0).message.toStdString()));
        QVERIFY(!server.location.country.isEmpty());
        QCOMPARE(facade.isVPNConnected().value(), true);

        QVERIFY(facade.stopVPN().has_value());
        QTRY_COMPARE(seen.size(), 4);
        // The first two entries belong to the start, so mid(2) leaves just the states from
        // stopping.
        QCOMPARE(seen.mid(2), (QList<VPNStatus>{VPNStatus::disconnecting, VPNStatus::disconnected}));
        QCOMPARE(facade.isVPNConnected().value(), false);
    }

    void settingsAndItemsAreRemembered()
    {
        Fixture f;
        QVERIFY(f.bridge->setBlockAdsEnabled(true).has_value());
        QVERIFY(await(f.bridge->setRoutingMode(true)).has_value());
        QVERIFY(await(f.bridge->addSplitTunnelItem(SplitTunnelAction::add, SplitTunnelFilter::domain, "b.org")));
        QVERIFY(await(f.bridge->addAllItems(SplitTunnelFilter::packageName, {"org.x.A", "org.x.B"})));
        QVERIFY(await(f.bridge->removeAllItems(SplitTunnelFilter::packageName, {"org.x.A"})));
        // An unknown filter name must be refused as a failed result.
        QVERIFY(!await(f.bridge->addSplitTunnelItem(SplitTunnelAction::add, "bogus", "v")).has_value());
        QVERIFY(await(f.bridge->reportIssue("a@b.c", "slow", "it is slow", "pc", "x1")).has_value());

        // Reads the file the simulated core keeps in the app directory, so the check covers what
        // was stored and not just what the calls returned.
        const Json state = Json::parse(readTextFile(f.env.appDirectory() + "/simcore/state.json").toStdString());
        QCOMPARE(state["blockAds"], Json(true));
        QCOMPARE(state["smartRouting"], Json(true));
        QCOMPARE(state["splitTunnelItems"]["domain"], Json::array({"b.org"}));
        // A and B were added together, then A alone was removed.
        QCOMPARE(state["splitTunnelItems"]["packageName"], Json::array({"org.x.B"}));
        // The reports file holds one JSON object per line; skipping empty parts drops the piece
        // after a final line break.
        const QStringList reports =
            readTextFile(f.env.appDirectory() + "/simcore/issue-reports.jsonl").split('\n', Qt::SkipEmptyParts);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(Json::parse(reports[0].toStdString())["issueType"], Json("slow"));
    }

    // Were the calls run one after another, the delayed login would finish first and the list
    // would be reversed.
    void backgroundOperationsRunTogether()
    {
        // The first call is held back by the core; the second, made after it, finishes first.
        SimScenario s(answers({{"login", Json{{"answer", "not base64!"}, {"delayMs", 400}}},
                            {"signup", answer("ok")}}));
        Fixture f;
        QStringList finished;
        // The scripted login answer is not valid base64, which does not matter here: the
        // continuation records completion, not success. Passing this as context runs both
        // continuations on the test's thread, so the list needs no lock.
        auto slow = f.bridge->login("a@b.c", "pw").then(this, [&](Result<UserResponse>) { finished << "login"; });
        auto fast = f.bridge->signUp("a@b.c", "pw").then(this, [&](Result<void>) { finished << "signUp"; });
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished, (QStringList{"signUp", "login"}));
    }

    // Order is required within each lane only; the two lanes may interleave freely.
    void floodFromTwoCoreThreadsArrivesInOrder()
    {
        constexpr int kEach = 5000;
        // {n} is replaced by the repeat count from 0, so lane 0 sends "a-0" to "a-4999" and lane 1
        // "b-0" to "b-4999".
        const Json posts = Json::array({
            Json{{"port", "status"}, {"message", R"({"status":"connected","error":"a-{n}"})"}, {"repeat", kEach},
                 {"lane", 0}, {"afterMs", 50}},
            Json{{"port", "status"}, {"message", R"({"status":"connected","error":"b-{n}"})"}, {"repeat", kEach},
                 {"lane", 1}, {"afterMs", 50}},
        });
        SimScenario s(answers({{"setup", Json{{"answer", "ok"}, {"posts", posts}}}}));
        Fixture f;
        // Stops recording, so the 10,000 messages do not pile up in the log.
        setRootLogPrinter(nullptr);
        int nextA = 0, nextB = 0;
        bool inOrder = true;
        connect(f.bridge.get(), &HalvixFFIService::statusReceived, this, [&](const HalvixStatus& st) {
            const QString e = st.error.value_or("");
            int& next = e.startsWith("a-") ? nextA : nextB;
            // mid(2) cuts the lane prefix: "b-17" gives 17, which must equal nextB. A lost,
            // repeated or swapped message breaks the match.
            inOrder &= e.mid(2).toInt() == next;
            ++next;
        });
        QTRY_VERIFY_WITH_TIMEOUT(nextA + nextB == 2 * kEach, 20000);
        QVERIFY(inOrder);
        // With the total at 10,000, 5,000 from lane a also proves 5,000 from lane b.
        QCOMPARE(nextA, kEach);
    }

    void facadeWithoutBridgeAndUnsupportedOperations()
    {
        TestEnvironment env;
        // The facade finds no bridge, yet its calls return a failure with the same text as a
        // bridge that was never set up.
        HalvixService facade; // nothing registered
        QCOMPARE(facade.startVPN().error().error, QString("Halvix backend is not initialized"));
        QCOMPARE(await(facade.getUserData()).error().error, QString("Halvix backend is not initialized"));
        QList<HalvixStatus> seen;
        facade.watchVPNStatus(this, [&](const HalvixStatus& st) { seen << st; });
        // A watcher still gets one default status, so it has a state to show.
        QTRY_COMPARE(seen, (QList<HalvixStatus>{HalvixStatus{}}));
        QCOMPARE(facade.triggerSystemExtension().error().localizedErrorMessage,
                 QString("This is not supported on desktop"));
        QVERIFY(!facade.isSystemExtensionInstalled().has_value());
    }

    void deeplyNestedErrorAnswerFailsItsCall()
    {
        // 100,000 nested arrays stand as the error value. The bridge must refuse them by depth and
        // return an ordinary failure.
        const std::string deep = std::string(100000, '[') + std::string(100000, ']');
        SimScenario s(answers({{"availableFeatures", answer(R"({"error":)" + deep + "}")}}));
        TestEnvironment env;
        auto log = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(log);
        Startup::injectServices(Startup::serviceRegistrations());
        QVERIFY(sl().get<HalvixFFIService>()->isReady());
        const auto flags = await(sl().get<HalvixFFIService>()->featureFlag());
        QVERIFY(!flags.has_value());
        QVERIFY2(flags.error().error.contains("nested deeper than 64 levels"), qPrintable(flags.error().error));
        // Startup turns the failed read into an empty map, so its caller sees no flags and no
        // error.
        QCOMPARE(awaitOnUiThread(Startup::readFeatureFlags()), FeatureMap::object());
        setRootLogPrinter(nullptr);
    }

    void startupRegistersTheBridgeAndReadsItsFlags()
    {
        SimScenario s(answers({{"availableFeatures", answer(R"({"sentry":"Yes"})")}}));
        TestEnvironment env;
        auto log = std::make_shared<RecordingPrinter>();
        setRootLogPrinter(log);
        // Registers and initialises the services the way the program does, which is why the bridge
        // is ready below without an explicit init().
        Startup::injectServices(Startup::serviceRegistrations());
        QVERIFY(sl().isRegistered<HalvixPlatformService>());
        QCOMPARE(sl().get<HalvixPlatformService>()->statusChannel().value_or(""),
                 QString("org.vintorra.halvix/status"));
        QVERIFY(sl().get<HalvixFFIService>()->isReady());
        // The core sends the flag as the text "Yes", which getBool must read as true.
        QVERIFY(FeatureMapX::getBool(awaitOnUiThread(Startup::readFeatureFlags()), FeatureFlag::sentry));
        QVERIFY(log->all().contains("Info:  HalvixPlatformService"));

        // Its streams are set once.
        QVERIFY_THROWS_EXCEPTION(StateError, sl().get<HalvixPlatformService>()->init());
        // The platform channels have no other side here.
        QVERIFY(!await(sl().get<HalvixPlatformService>()->featureFlag()).has_value());
        QVERIFY(log->all().contains("Error: Error fetching feature flag"));
    }
};

QTEST_MAIN(TestCoreBridge)
#include "tst_core_bridge.moc"
