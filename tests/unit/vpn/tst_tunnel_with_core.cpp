// The tunnel holder over the real bridge and the simulated core: every way a connection can
// go, as the core reports it, and what the user is told.
#include "halvix/background.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_service.h"
#include "support/test_support.h"
#include "unit/vpn/fake_tunnel_services.h"

#include <QTemporaryFile>
#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {
// Tunnel calls reach the core; the rest is recorded.
class CoreTunnelServices : public FakeTunnelServices {
public:
    CoreTunnelServices(std::shared_ptr<TunnelCalls> calls, HalvixService* facade)
        : FakeTunnelServices(std::move(calls))
        , m_facade(facade)
    {
    }
    QFuture<Result<QString>> startVPN() override
    {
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

Json status(const char* s, const char* error = nullptr)
{
    return Json{{"status", s}, {"error", error ? Json(error) : Json(nullptr)}};
}

Json post(const Json& message, int afterMs) { return Json{{"port", "status"}, {"message", message}, {"afterMs", afterMs}}; }

// A scenario file for the simulated core while the object lives.
class Scenario {
public:
    explicit Scenario(const Json& script)
    {
        if (!m_file.open())
            qFatal("no scenario file");
        m_file.write(QByteArray::fromStdString(script.dump()));
        m_file.flush();
        qputenv("HALVIX_SIM_SCENARIO", m_file.fileName().toUtf8());
    }
    ~Scenario() { qunsetenv("HALVIX_SIM_SCENARIO"); }

private:
    QTemporaryFile m_file;
};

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
        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        HalvixSetupSources sources;
        sources.telemetryConsent = [] { return false; };
        sources.localeCode = [] { return QStringLiteral("en_US"); };
        bridge = std::make_shared<HalvixFFIService>(std::move(sources));
        bridge->init();
        facade = std::make_unique<HalvixService>(bridge);
        statuses = std::make_unique<VPNStatusNotifier>(facade.get());
        vpn = std::make_unique<VpnNotifier>(std::make_unique<CoreTunnelServices>(calls, facade.get()), statuses.get());
        calls->holder = vpn.get();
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

class TestTunnelWithCore : public QObject {
    Q_OBJECT
private slots:
    void connectAndDisconnect()
    {
        Scenario s(Json{{"tunnelDelayMs", 30}, {"functions", Json::object()}});
        CoreFixture f;
        // The first message after start (here "connecting") only sets the state.
        QVERIFY(awaitOnUiThread(f.vpn->onVPNStateChange()).has_value());
        QTRY_COMPARE(f.vpn->status(), VPNStatus::connected);
        QCOMPARE(f.calls->calls, QStringList{"start"});
        QCOMPARE(f.notificationIds(), QList<int>{1001});
        QCOMPARE(f.calls->recordedAt.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.calls->refreshedAt.size(), 1, 3000);

        QVERIFY(awaitOnUiThread(f.vpn->onVPNStateChange()).has_value());
        QTRY_COMPARE(f.vpn->status(), VPNStatus::disconnected);
        QCOMPARE(f.notificationIds(), (QList<int>{1001, 1002}));
        QVERIFY(f.seen.contains(VPNStatus::connecting));
        QVERIFY(f.seen.contains(VPNStatus::disconnecting));
    }

    void everyWayTheCoreReports_data()
    {
        QTest::addColumn<QByteArray>("posts");
        QTest::addColumn<VPNStatus>("finalStatus");
        QTest::addColumn<QList<int>>("notifications");

        const auto script = [](std::initializer_list<Json> messages) {
            Json posts = Json::array();
            int after = 0;
            for (const Json& m : messages)
                posts.push_back(post(m, after += 20));
            return QByteArray::fromStdString(posts.dump());
        };
        QTest::newRow("connection fails with an error")
            << script({status("connecting"), status("error", "dial tcp: timeout")}) << VPNStatus::error << QList<int>{};
        QTest::newRow("attempt cancelled")
            << script({status("connecting"), status("disconnected")}) << VPNStatus::disconnected << QList<int>{};
        QTest::newRow("permission missing")
            << script({status("connecting"), status("MissingPermission", "no permission")}) << VPNStatus::disconnected
            << QList<int>{};
        QTest::newRow("tunnel drops after connecting")
            << script({status("connecting"), status("connected"), status("disconnected")}) << VPNStatus::disconnected
            << QList<int>{1001, 1002};
        QTest::newRow("error, then recovered")
            << script({status("connecting"), status("error"), status("connected")}) << VPNStatus::connected
            << QList<int>{1001};
        QTest::newRow("error, then down")
            << script({status("connecting"), status("error"), status("disconnected")}) << VPNStatus::disconnected
            << QList<int>{1002};
        QTest::newRow("unknown status reads as disconnected")
            << script({status("connecting"), status("connected"), status("hibernating")}) << VPNStatus::disconnected
            << QList<int>{1001, 1002};
    }

    void everyWayTheCoreReports()
    {
        QFETCH(QByteArray, posts);
        QFETCH(VPNStatus, finalStatus);
        QFETCH(QList<int>, notifications);
        Scenario s(Json{{"functions", {{"startVPN", {{"answer", ""}, {"posts", Json::parse(posts.toStdString())}}}}}});
        CoreFixture f;
        QVERIFY(awaitOnUiThread(f.vpn->startVPN()).has_value());
        QTRY_COMPARE(f.calls->notifications.size(), notifications.size());
        QTest::qWait(150);
        QCOMPARE(f.vpn->status(), finalStatus);
        QCOMPARE(f.notificationIds(), notifications);
    }
};

QTEST_MAIN(TestTunnelWithCore)
#include "tst_tunnel_with_core.moc"
