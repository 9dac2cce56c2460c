// The tunnel holder over the real bridge and the simulated core: every way a connection can
// go, as the core reports it, and what the user is told.
#include "halvix/background.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_service.h"
#include "support/sim_scenario.h"
#include "support/test_support.h"
#include "unit/vpn/fake_tunnel_services.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {
// Tunnel calls reach the core; the rest is recorded.
class CoreTunnelServices : public FakeTunnelServices {
public:
    // The facade is borrowed, not owned, and must outlive this object.
    CoreTunnelServices(std::shared_ptr<TunnelCalls> calls, HalvixService* facade)
        : FakeTunnelServices(std::move(calls))
        , m_facade(facade)
    {
    }
    QFuture<Result<QString>> startVPN() override
    {
        // Called only to record the call. Its prepared answer is dropped, and the caller gets the
        // core's answer instead.
        FakeTunnelServices::startVPN();
        return QtFuture::makeReadyFuture(m_facade->startVPN());
    }
    QFuture<Result<QString>> stopVPN() override
    {
        FakeTunnelServices::stopVPN();
        return QtFuture::makeReadyFuture(m_facade->stopVPN());
    }
    QFuture<Result<QString>> connectToServer(const QString& type, const QString& tag) override
    {
        FakeTunnelServices::connectToServer(type, tag);
        return m_facade->connectToServer(type, tag);
    }

private:
    HalvixService* m_facade;
};

// The order of the members matters, since they are destroyed from the last to the first: the
// tunnel holder goes before the status holder, and both go before the facade and bridge they work
// on. The environment comes first, so it is in place before everything else and outlives it.
struct CoreFixture {
    TestEnvironment env;
    std::shared_ptr<HalvixFFIService> bridge;
    std::unique_ptr<HalvixService> facade;
    std::shared_ptr<TunnelCalls> calls = std::make_shared<TunnelCalls>();
    std::unique_ptr<VPNStatusNotifier> statuses;
    std::unique_ptr<VpnNotifier> vpn;
    QList<VPNStatus> seen;

    CoreFixture()
    {
        // Points to the library in the build directory; set before the bridge is created and
        // initialised.
        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        HalvixSetupSources sources;
        sources.telemetryConsent = [] { return false; };
        sources.localeCode = [] { return QStringLiteral("en_US"); };
        bridge = std::make_shared<HalvixFFIService>(std::move(sources));
        bridge->init();
        facade = std::make_unique<HalvixService>(bridge);
        statuses = std::make_unique<VPNStatusNotifier>(facade.get());
        vpn = std::make_unique<VpnNotifier>(std::make_unique<CoreTunnelServices>(calls, facade.get()), statuses.get());
        // Possible only once the holder exists. Until then the recorder reports its status as
        // disconnected.
        calls->holder = vpn.get();
        // Collects each status the holder announces, in order, so that passing states can be
        // checked after they are over.
        QObject::connect(vpn.get(), &VpnNotifier::statusChanged, vpn.get(), [this] { seen << vpn->status(); });
    }

    QList<int> notificationIds() const
    {
        QList<int> ids;
        for (const auto& n : calls->notifications)
            ids << n.id;
        return ids;
    }
};
} // namespace

Q_DECLARE_METATYPE(VPNStatus)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTunnelWithCore : public QObject {
    Q_OBJECT
private slots:
    void connectAndDisconnect()
    {
        // Created before the fixture, so the scenario is in place when the core is initialised.
        SimScenario s(Json{{"tunnelDelayMs", 30}, {"functions", Json::object()}});
        CoreFixture f;
        // The first message after start (here "connecting") only sets the state.
        QVERIFY(awaitOnUiThread(f.vpn->onVPNStateChange()).has_value());
        QTRY_COMPARE(f.vpn->status(), VPNStatus::connected);
        QCOMPARE(f.calls->calls, QStringList{"start"});
        QCOMPARE(f.notificationIds(), QList<int>{1001});
        QCOMPARE(f.calls->recordedAt.size(), 1);
        // The connection is recorded at once, but the refresh follows after a delay, so it needs a
        // wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(f.calls->refreshedAt.size(), 1, 3000);

        // The same call as before now stops the tunnel, because the holder is connected.
        QVERIFY(awaitOnUiThread(f.vpn->onVPNStateChange()).has_value());
        QTRY_COMPARE(f.vpn->status(), VPNStatus::disconnected);
        // 1001 is the notice for a connection, 1002 the one for its end. The list keeps the order
        // in which they were asked for.
        QCOMPARE(f.notificationIds(), (QList<int>{1001, 1002}));
        QVERIFY(f.seen.contains(VPNStatus::connecting));
        QVERIFY(f.seen.contains(VPNStatus::disconnecting));
    }

    // The scenario files beside this test script each way; they also serve to try the
    // program by hand: HALVIX_SIM_SCENARIO=<file> scripts/run.
    void everyWayTheCoreReports_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<VPNStatus>("finalStatus");
        QTest::addColumn<QList<int>>("notifications");
        QTest::addColumn<std::optional<QString>>("errorText");

        const std::optional<QString> none;
        QTest::newRow("connection fails with an error")
            << "tunnel-connect-fails.json" << VPNStatus::error << QList<int>{} << std::optional<QString>("dial tcp: i/o timeout");
        QTest::newRow("attempt cancelled") << "tunnel-connect-cancelled.json" << VPNStatus::disconnected << QList<int>{} << none;
        // The final status is plain disconnected, yet the core's text must still come with it.
        QTest::newRow("permission missing")
            << "tunnel-permission-missing.json" << VPNStatus::disconnected << QList<int>{}
            << std::optional<QString>("the tunnel device cannot be created");
        QTest::newRow("tunnel drops after connecting")
            << "tunnel-drops-after-connecting.json" << VPNStatus::disconnected << QList<int>{1001, 1002} << none;
        QTest::newRow("error, then recovered") << "tunnel-recovers-from-error.json" << VPNStatus::connected << QList<int>{1001} << none;
        // Gives 1002 although no connection was announced before, because going from error to
        // disconnected counts as an end.
        QTest::newRow("error, then down") << "tunnel-error-then-down.json" << VPNStatus::disconnected << QList<int>{1002} << none;
        QTest::newRow("unknown status reads as disconnected")
            << "tunnel-unknown-status.json" << VPNStatus::disconnected << QList<int>{1001, 1002} << none;
    }

    void everyWayTheCoreReports()
    {
        QFETCH(QString, file);
        QFETCH(VPNStatus, finalStatus);
        QFETCH(QList<int>, notifications);
        QFETCH(std::optional<QString>, errorText);
        const QString path = QStringLiteral(QT_TESTCASE_SOURCEDIR "/unit/vpn/scenarios/") + file;
        // Stops here if the file is missing, so that a wrong name is not taken for a fault in the
        // holder.
        QVERIFY(QFileInfo::exists(path));
        qputenv("HALVIX_SIM_SCENARIO", path.toUtf8());
        CoreFixture f;

        // The same runs through a start on the automatic location and a chosen server.
        const bool viaServer = QTest::currentDataTag() == QLatin1String("error, then recovered");
        // Only the "error, then recovered" row connects to a chosen server; the others start on
        // the saved location, which is automatic by default.
        const Result<QString> asked = viaServer
            ? awaitOnUiThread(f.vpn->connectToServer(ServerLocationType::halvixLocation, QStringLiteral("de-ber-1")))
            : awaitOnUiThread(f.vpn->startVPN());
        QVERIFY(asked.has_value());
        // Disconnected without notifications is also how the holder begins. Without the check for
        // at least one seen change, "attempt cancelled" would pass before the core had reported
        // anything.
        QTRY_COMPARE_WITH_TIMEOUT(f.seen.size() >= 1 && f.vpn->status() == finalStatus && f.notificationIds() == notifications, true, 3000);
        // Waits a little and compares again, to catch a status or notification that comes after
        // the expected end.
        QTest::qWait(150);
        QCOMPARE(f.vpn->status(), finalStatus);
        QCOMPARE(f.notificationIds(), notifications);
        QCOMPARE(f.statuses->value().value().error, errorText);
        qunsetenv("HALVIX_SIM_SCENARIO");
    }
};

QTEST_MAIN(TestTunnelWithCore)
#include "tst_tunnel_with_core.moc"
