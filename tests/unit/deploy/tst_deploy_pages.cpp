// Loads the deployment pages and the provider buttons with the real kit and checks what
// the user finds on them; any QML warning of these pages fails the test.
#include "core/common/service_locator.h"
#include "core/router/app_router.h"
#include "core/widgets/kit_setup.h"
#include "features/private_server/private_server_notifier.h"
#include "support/test_support.h"
#include "unit/private_server/private_server_fakes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

// Each test makes an engine, installs the kit and then loads a page. The pages find the router and
// the notifier through the global locator and container that init fills, so tests steer them
// through those same objects.
class TestDeployPages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<FakePrivateServerServices> m_fake;

    // The path is relative to the features folder. The caller owns the page and must let it go
    // before the engine, which the tests do by declaring the engine first.
    std::unique_ptr<QObject> load(QQmlEngine& engine, const QString& path, const QVariantMap& properties = {})
    {
        return loadPage(engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/") + path), properties);
    }

    // Looks an item up by name below the page, which keeps ownership of it. The result is null if
    // nothing has that name, so a missing item shows as a failed check.
    static QQuickItem* item(const std::unique_ptr<QObject>& page, const QString& name)
    {
        return findItem(qobject_cast<QQuickItem*>(page.get()), name);
    }

private slots:
    void init()
    {
        // Qt forgets this pattern after each test function, so it has to be set here and not once
        // for the whole class. It names the folder that load uses, and warnings from elsewhere
        // don't count.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/features/")));
        m_env = std::make_unique<TestEnvironment>();
        sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
        m_fake = std::make_shared<FakePrivateServerServices>();
        // Puts a notifier on top of the fake core, so that a message posted to m_fake reaches the
        // loaded page. This has to happen before a page is loaded and looks its notifier up.
        StateContainer::instance().overrideWith(new PrivateServerNotifier(m_fake));
    }

    void cleanup() { m_env.reset(); }

    // Each row lists the properties a page is given and the item names that must then exist on it.
    void pagesLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("setup") << "private_server/PrivateServerSetup.qml" << QVariantMap{}
                               << QStringList{"privateServerSetup.carousel", "providerCard.button", "privateServerSetup.manual"};
        QTest::newRow("billing") << "private_server/PrivateServerAddBilling.qml" << QVariantMap{}
                                 << QStringList{"privateServerAddBilling.openSettings", "privateServerAddBilling.continue"};
        QTest::newRow("details") << "private_server/PrivateServerDetails.qml"
                                 << QVariantMap{{"accounts", QStringList{"Personal"}}, {"isPreFilled", false}}
                                 << QStringList{"psd.accountDropdown", "psd.projectDropdown", "psd.chooseLocation",
                                                "psd.serverName", "psd.startDeployment"};
        // Location items are numbered from 0 in list order, so two locations give psl.location.0
        // and psl.location.1.
        QTest::newRow("picker") << "private_server/PrivateServerLocation.qml"
                                << QVariantMap{{"location", QStringList{"nyc1 - new-york-1 [US]", "ams3 - amsterdam-3 [NL]"}},
                                               {"selectedLocation", ""}}
                                << QStringList{"psl.heading", "psl.location.0", "psl.location.1"};
        QTest::newRow("progress") << "private_server/PrivateServerDeploy.qml" << QVariantMap{{"serverName", "Home"}}
                                  << QStringList{"privateServerDeploy.cancel", "privateServerDeploy.back"};
        QTest::newRow("sign-in") << "auth/SignInEmail.qml" << QVariantMap{}
                                 << QStringList{"oauthLogin.google", "oauthLogin.apple"};
    }

    void pagesLoad()
    {
        QFETCH(QString, path);
        QFETCH(QVariantMap, properties);
        QFETCH(QStringList, names);
        QQmlEngine engine;
        // Has to come before load, since the pages are built from the kit's components.
        installKit(engine);
        auto page = load(engine, path, properties);
        // Checked before the items, so a page that fails to load is reported as such and not as a
        // missing button.
        QVERIFY(page);
        for (const QString& name : names)
            QVERIFY2(item(page, name), qPrintable(name));
    }

    void pickerHeadingCountsTheRegions()
    {
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, "private_server/PrivateServerLocation.qml",
                         {{"location", QStringList{"nyc1 - new-york-1 [US]"}}, {"selectedLocation", ""}});
        // The number is the length of the list, here 1. The blank at the end belongs to the text
        // and is compared as well.
        QCOMPARE(item(page, "psl.heading")->property("text").toString(), QString("Digital Ocean Location Options (1) "));
    }

    // Back while the server is being made asks first and stays; once it has ended, Back pops.
    void progressPageGuardsBackWhileItsDeploymentRuns()
    {
        QQmlEngine engine;
        installKit(engine);
        auto* router = sl().get<AppRouter>().get();
        auto page = load(engine, "private_server/PrivateServerDeploy.qml", {{"serverName", "Home"}});
        // Calls the page's own function as Back would. True means that the page has dealt with
        // Back itself, false that the normal pop may follow. The variable starts as false, so a
        // call that can't be made reads as not handled.
        const auto handleBack = [&page] {
            bool handled = false;
            QMetaObject::invokeMethod(page.get(), "handleBack", Q_RETURN_ARG(bool, handled));
            return handled;
        };
        QVERIFY(!handleBack());
        StateContainer::instance().read<PrivateServerNotifier>()->startDeployment("ams3 - amsterdam-3 [NL]", "Home");
        QCoreApplication::processEvents();
        // Taken after the start, so the one extra entry counted below can only come from Back.
        const int depth = router->depth();
        QVERIFY(handleBack());
        QCOMPARE(router->depth(), depth + 1); // the question, above the page
        m_fake->post("EventTypeProvisioningCancelled");
        // The cancellation has ended the deployment, so the page no longer holds Back up.
        QVERIFY(!handleBack());
    }

    void preFilledDetailsAskOnlyForLocationAndName()
    {
        QQmlEngine engine;
        installKit(engine);
        auto page = load(engine, "private_server/PrivateServerDetails.qml", {{"isPreFilled", true}});
        // The dropdowns are still on the page and only hidden, so they can be found by name.
        QVERIFY(!item(page, "psd.accountDropdown")->isVisible());
        QVERIFY(!item(page, "psd.projectDropdown")->isVisible());
        // Neither a location nor a server name has been given yet, and Start needs both even on a
        // pre-filled page.
        QVERIFY(!item(page, "psd.startDeployment")->isEnabled());
    }
};

QTEST_MAIN(TestDeployPages)
#include "tst_deploy_pages.moc"
