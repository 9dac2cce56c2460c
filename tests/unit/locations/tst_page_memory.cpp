// The server selection screen gives back its caches once it has closed: what that release
// drops (compiled components, images, unused faces) must not keep the screen from opening
// again as it was, and the release must run once the program has been idle, not before.
#include "core/common/app_assets.h"
#include "core/common/service_locator.h"
#include "core/desktop/page_memory.h"
#include "core/localization/localization.h"
#include "core/router/app_router.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/widgets/kit_setup.h"
#include "features/vpn/available_servers_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "support/test_support.h"
#include "unit/locations/location_fakes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

class TestPageMemory : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::shared_ptr<FakeLocationServices> m_locations;

    static std::unique_ptr<QObject> openSelection(QQmlEngine& engine)
    {
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvix/features/vpn/server_selection/ServerSelectionScreen.qml")));
        if (!component.isReady()) {
            qWarning() << component.errorString();
            return nullptr;
        }
        std::unique_ptr<QObject> page(component.create());
        if (auto* item = qobject_cast<QQuickItem*>(page.get()))
            item->setSize(QSizeF(390, 800));
        return page;
    }
    static bool shown(QObject* page, const QString& name)
    {
        QQuickItem* item = findItem(qobject_cast<QQuickItem*>(page), name);
        return item && item->isVisible();
    }

private slots:
    void initTestCase() { Localization::loadTranslations(AppAssets::directory()); }

    void init()
    {
        // A warning of the page (the release's singleton not found, a binding failing on the
        // second opening) fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/")));
        m_env = std::make_unique<TestEnvironment>();
        auto storage = std::make_shared<LocalStorageService>();
        storage->init().waitForFinished();
        sl().registerSingleton<LocalStorageService>(storage);
        sl().registerSingleton<AppRouter>(std::make_shared<AppRouter>());
        m_locations = std::make_shared<FakeLocationServices>();
        installFakeTunnel();
        StateContainer::instance().overrideWith(new ServerLocationNotifier(m_locations));
        StateContainer::instance().overrideWith(new AvailableServersNotifier(m_locations));
        m_locations->catalogueCalls.at(0).answer(makeCatalogue({makeLocation("Germany", "DE", "Berlin", "wg-ber-1"),
                                                                makeLocation("France", "FR", "Paris", "wg-par-1")}));
        settle();
    }

    void cleanup() { m_env.reset(); }

    void closedScreenIsReleasedWhenIdleAndOpensAgainAsItWas()
    {
        QQmlEngine engine;
        installKit(engine);
        PageMemory* memory = nullptr;
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<QObject> page = openSelection(engine);
            QVERIFY(page);
            // The module's types are known once a page has imported it.
            memory = engine.singletonInstance<PageMemory*>(qmlTypeId("Halvix", 1, 0, "PageMemory"));
            QVERIFY(memory);
            QTRY_VERIFY(shown(page.get(), QStringLiteral("wg-par-1")));
            QVERIFY(shown(page.get(), QStringLiteral("wg-ber-1")));
            QVERIFY(shown(page.get(), QStringLiteral("serverSelection.smartLocation")));
            QVERIFY(!memory->isPending());
            page.reset();
            // Not at once: a page opened again straight away still finds its caches.
            QVERIFY(memory->isPending());
            QTRY_VERIFY_WITH_TIMEOUT(!memory->isPending(), 5000);
        }
    }
};

QTEST_MAIN(TestPageMemory)
#include "tst_page_memory.moc"
