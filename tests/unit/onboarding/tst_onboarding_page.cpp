// Loads the onboarding page with the real kit over the program's router and settings
// holder: what the user finds on each slide and that leaving it returns to the home screen.
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/localization/i18n.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/widgets/kit_setup.h"
#include "unit/onboarding/onboarding_fixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {
bool shown(QQuickItem* item) { return item && item->isVisible(); }
} // namespace

class TestOnboardingPage : public QObject {
    Q_OBJECT

    std::unique_ptr<OnboardingFixture> f;
    AppSettingNotifier* settings = nullptr;
    std::shared_ptr<AppRouter> router;

private slots:
    void init()
    {
        // Any QML warning of the page (a missing property, a failed binding) fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/")));
        f = std::make_unique<OnboardingFixture>();
        settings = f->settings().release();
        StateContainer::instance().overrideWith(settings);
        router = std::make_shared<AppRouter>();
        sl().registerSingleton<AppRouter>(router);
    }

    void cleanup()
    {
        router.reset();
        f.reset();
    }

    void walkThroughTheSlidesAndChooseFullTunnel()
    {
        router->pushPath(QStringLiteral("/intro"));
        QCOMPARE(router->topRouteName(), QStringLiteral("Onboarding"));
        const PageSource source = RouteTable::pageFor(*router->entries().back().route, router.get());

        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        QQmlComponent component(&engine, source.url);
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> page(component.createWithInitialProperties(source.properties));
        auto* item = qobject_cast<QQuickItem*>(page.get());
        QVERIFY(item);
        item->setSize(QSizeF(390, 800));
        item->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        QCOMPARE(item->objectName(), QStringLiteral("onboarding.screen"));

        // The preselection has asked the core for smart routing; the smart card follows.
        QCOMPARE(int(f->core->calls.size()), 1);
        f->core->accept(0);
        settle();
        QCOMPARE(findItem(item, "onboarding.mode.smart")->property("selected").toBool(), true);
        QCOMPARE(findItem(item, "onboarding.mode.full")->property("selected").toBool(), false);

        QQuickItem* primary = findItem(item, "onboarding.primary");
        QVERIFY(primary);
        auto click = [&](QQuickItem* target) {
            QVERIFY(shown(target));
            const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
            QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
            settle();
        };
        QCOMPARE(primary->property("label").toString(), i18n(QStringLiteral("get_started")));
        QVERIFY(shown(findItem(item, "onboarding.skip")));

        click(primary);
        QQuickItem* carousel = findItem(item, "onboarding.carousel");
        QCOMPARE(carousel->property("currentIndex").toInt(), 1);
        QCOMPARE(primary->property("label").toString(), i18n(QStringLiteral("continue")));
        QVERIFY(!shown(findItem(item, "onboarding.skip")));

        // A swipe moves the carousel itself; the buttons follow it.
        carousel->setProperty("currentIndex", 2);
        QTRY_COMPARE(findItem(item, "onboarding.mode.full")->mapToItem(carousel, QPointF(0, 0)).x(), 0.0);
        click(findItem(item, "onboarding.mode.full"));
        QCOMPARE(int(f->core->calls.size()), 2);
        QVERIFY(!f->core->calls[1].smart);
        f->core->accept(1);
        settle();
        QCOMPARE(findItem(item, "onboarding.mode.full")->property("selected").toBool(), true);

        click(primary);
        QCOMPARE(router->topRouteName(), QStringLiteral("Home"));
        QCOMPARE(router->depth(), 1);
        QVERIFY(f->stored().onboardingCompleted);
        QCOMPARE(f->stored().routingModeRaw, QStringLiteral("full_tunnel"));
        item->setParentItem(nullptr);
    }
};

QTEST_MAIN(TestOnboardingPage)
#include "tst_onboarding_page.moc"
