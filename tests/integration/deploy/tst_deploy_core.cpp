// The provider conversations of the simulated core, end to end through the bridge: the
// cloud provider's sign-in page, billing, accounts, projects, regions and a deployment that
// ends as a stored-server description; and the identity provider's page that redirects back
// with a token the core then accepts.
#include "halvix/background.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix/halvix_library.h"
#include "support/loopback_page.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QTcpSocket>
#include <QtTest>
#include <nlohmann/json.hpp>

namespace {
const QString kBuildDir = QStringLiteral(HALVIX_BINARY_DIR);
} // namespace

class TestDeployCore : public QObject {
    Q_OBJECT

    QTemporaryDir m_network;
    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<HalvixFFIService> m_bridge;
    std::unique_ptr<QSignalSpy> m_items;

    // The next progress item, skipping nothing; status "" when none came in time.
    PrivateServerStatus next()
    {
        // Provisioning alone takes the simulated provider seconds; a loaded machine stretches it.
        if (m_items->isEmpty() && !m_items->wait(20000))
            return {};
        return m_items->takeFirst().at(0).value<PrivateServerStatus>();
    }

private slots:
    void initTestCase()
    {
        qunsetenv("HALVIX_LIB_PATH");
        qunsetenv("HALVIX_SIM_SCENARIO");
        qputenv("HALVIX_SIM_NETWORK_DIR", m_network.path().toUtf8());
        HalvixLibrary::setExecutablePathForTesting(kBuildDir + "/halvix");
        m_env = std::make_unique<TestEnvironment>();
        m_bridge = std::make_shared<HalvixFFIService>();
        m_bridge->init();
        m_items = std::make_unique<QSignalSpy>(m_bridge.get(), &HalvixFFIService::privateServerStatusReceived);
    }

    void cleanupTestCase()
    {
        m_items.reset();
        m_bridge.reset();
        m_env.reset();
    }

    void deploysThroughBillingToAStoredServer()
    {
        QVERIFY(awaitOnUiThread(m_bridge->digitalOceanPrivateServer()));
        PrivateServerStatus item = next();
        QCOMPARE(item.status, QString("openBrowser"));
        const QUrl login(item.data.value_or(QString()));
        QCOMPARE(login.host(), QString("127.0.0.1"));
        const QString state = QUrlQuery(login).queryItemValue("state");
        QVERIFY(!state.isEmpty());

        // A page for another state is refused.
        QVERIFY(getLoopbackPage(QUrl(login.toString().replace(state, "0000"))).body.contains("expired"));
        QVERIFY(getLoopbackPage(login).body.contains("Sign in as"));

        // A client that trickles its request in holds the pages up for a bounded time only.
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, quint16(login.port()));
        QVERIFY(slow.waitForConnected(5000));
        QTimer trickle;
        QObject::connect(&trickle, &QTimer::timeout, &slow, [&slow] { slow.write("G"); });
        trickle.start(300);
        QTest::qWait(100);
        QVERIFY(getLoopbackPage(QUrl(login.toString().replace(state, "0000"))).body.contains("expired"));
        trickle.stop();

        // An account without a payment method cannot be used until one is added.
        QUrl authorize(login);
        authorize.setPath("/cloud/authorize");
        authorize.setQuery("state=" + state + "&who=noel");
        QVERIFY(getLoopbackPage(authorize).body.contains("Add a payment method"));
        item = next();
        QCOMPARE(item.status, QString("EventTypeValidationError"));
        QVERIFY(item.error.value_or(QString()).contains("account is not active"));
        QVERIFY(awaitOnUiThread(m_bridge->validateSession()));
        QCOMPARE(next().status, QString("EventTypeValidationError"));
        QUrl billing(login);
        billing.setPath("/cloud/account/billing/add");
        billing.setQuery("state=" + state);
        QVERIFY(getLoopbackPage(billing).body.contains("added"));
        QVERIFY(awaitOnUiThread(m_bridge->validateSession()));
        item = next();
        QCOMPARE(item.status, QString("EventTypeAccounts"));
        QCOMPARE(item.data.value_or(QString()), QString("Personal, Acme Team, Archive Team"));

        QVERIFY(awaitOnUiThread(m_bridge->setUserInput("Archive Team", PrivateServerInput::selectAccount)));
        QCOMPARE(next().status, QString("EventTypeNoProjects"));
        QVERIFY(awaitOnUiThread(m_bridge->setUserInput("Personal", PrivateServerInput::selectAccount)));
        item = next();
        QCOMPARE(item.status, QString("EventTypeProjects"));
        QCOMPARE(item.data.value_or(QString()), QString("default, web-apps"));
        QVERIFY(!awaitOnUiThread(m_bridge->startDeployment("nyc1 - new-york-1 [US]", "Home"))); // no project yet
        QVERIFY(awaitOnUiThread(m_bridge->setUserInput("web-apps", PrivateServerInput::selectProject)));
        item = next();
        QCOMPARE(item.status, QString("EventTypeLocations"));
        QVERIFY(item.data.value_or(QString()).contains("ams3 - amsterdam-3 [NL]"));

        QVERIFY(awaitOnUiThread(m_bridge->startDeployment("ams3 - amsterdam-3 [NL]", "Home")));
        QCOMPARE(next().status, QString("EventTypeProvisioningStarted"));
        item = next();
        QCOMPARE(item.status, QString("EventTypeProvisioningCompleted"));
        const auto server = nlohmann::ordered_json::parse(item.data.value_or(QString()).toStdString(), nullptr, false);
        QCOMPARE(server.value("tag", ""), "Home");
        QCOMPARE(server.value("location", ""), "ams3 - amsterdam-3 [NL]"); // where it was asked for
        QVERIFY(!server.value("access_token", "").empty());
        QVERIFY(awaitOnUiThread(m_bridge->connectToServer("privateServer", "Home")));
        QVERIFY(m_bridge->stopVPN().has_value());

        // A deployment in a full region fails; a cancelled one reports the cancel only.
        QVERIFY(awaitOnUiThread(m_bridge->startDeployment("blr1 - bangalore-1 [IN]", "Far")));
        QCOMPARE(next().status, QString("EventTypeProvisioningStarted"));
        QCOMPARE(next().status, QString("EventTypeProvisioningError"));
        QVERIFY(awaitOnUiThread(m_bridge->startDeployment("fra1 - frankfurt-1 [DE]", "Gone")));
        QCOMPARE(next().status, QString("EventTypeProvisioningStarted"));
        QVERIFY(awaitOnUiThread(m_bridge->cancelDeployment()));
        QCOMPARE(next().status, QString("EventTypeProvisioningCancelled"));
        QVERIFY(!m_items->wait(3500)); // no late completion
    }

    void identityProviderRedirectsWithATokenTheCoreAccepts()
    {
        const auto address = awaitOnUiThread(m_bridge->getOAuthLoginUrl("google"));
        QVERIFY(address);
        const QUrl page(*address);
        QCOMPARE(page.host(), QString("127.0.0.1"));
        const QString state = QUrlQuery(page).queryItemValue("state");
        QVERIFY(getLoopbackPage(page).body.contains("Sign in with Google"));

        QUrl signIn(page);
        signIn.setPath("/idp/google/signin");
        signIn.setQuery("state=" + state + "&email=ann%40example.com");
        const LoopbackPage redirect = getLoopbackPage(signIn);
        QCOMPARE(redirect.status, 302);
        const QUrlQuery back(redirect.location);
        QCOMPARE(back.queryItemValue("state"), state);
        const QString token = back.queryItemValue("token");
        QCOMPARE(token.count('.'), 2);
        // The state is spent.
        QVERIFY(getLoopbackPage(signIn).body.contains("expired"));

        QVERIFY(!awaitOnUiThread(m_bridge->oAuthLoginCallback(token + "x")));
        const auto user = awaitOnUiThread(m_bridge->oAuthLoginCallback(token));
        QVERIFY2(user, qPrintable(user ? QString() : user.error().localizedErrorMessage));
        QCOMPARE(QString::fromStdString(user->legacyuserdata().email()), QString("ann@example.com"));
        // The core's log never holds the token.
        const QString coreLog = readTextFile(m_env->appDirectory() + "/logs/halvix.log");
        QVERIFY(!coreLog.contains(token.section('.', 2)));
    }
};

QTEST_MAIN(TestDeployCore)
#include "tst_deploy_core.moc"
