// Loads the onboarding page with the real kit over the program's router and settings
// holder: what the user finds on each slide and that leaving it returns to the home screen.
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "halvix_app/root_view_state.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/widgets/kit_setup.h"
#include "unit/onboarding/onboarding_fixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {
// A missing item counts as not shown, so a negated check passes for an absent item as well as a
// hidden one. Visibility says nothing about position: an item on a slide out of view can still be
// visible.
bool shown(QQuickItem* item) { return item && item->isVisible(); }

// Walks the visual tree depth first, a parent before its children. Going by childItems() also
// reaches items that are not QObject children of the item they are drawn in.
void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    if (!root)
        return;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        collect(child, name, found);
}

// For names that several items share, such as the parts of the feature entries. The tree order is
// kept, so the lists for two names can be paired by index.
QList<QQuickItem*> findAll(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

// Scene coordinates make items with different parents comparable, whatever slide or mirrored
// container they are in.
QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
} // namespace

class TestOnboardingPage : public QObject {
    Q_OBJECT

    std::unique_ptr<OnboardingFixture> f;
    // Not owned here: init() releases it from its unique_ptr and hands it to the state container.
    AppSettingNotifier* settings = nullptr;
    std::shared_ptr<AppRouter> router;

private slots:
    void init()
    {
        // Any QML warning of the page (a missing property, a failed binding) fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/")));
        f = std::make_unique<OnboardingFixture>();
        settings = f->settings().release();
        // Done before a page is loaded, so the page works on the settings of this fixture, whose
        // store and core the test can inspect.
        StateContainer::instance().overrideWith(settings);
        router = std::make_shared<AppRouter>();
        // The same router is kept in the member, so the tests can see where the page has
        // navigated.
        sl().registerSingleton<AppRouter>(router);
    }

    void cleanup()
    {
        router.reset();
        f.reset();
    }

    void opensOnTheWelcomeSlideInEveryWritingDirection_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("Persian") << "fa_IR";
        QTest::newRow("Arabic") << "ar_EG";
        QTest::newRow("Urdu") << "ur_PK";
        QTest::newRow("Pashto") << "ps_AF";
        QTest::newRow("English") << "en_US";
    }

    // Builds the page in a window, checks the geometry of the first two slides, swipes forward and
    // back, and leaves through Skip. One body serves both directions; only the expected side and
    // the sign of the swipe change.
    void opensOnTheWelcomeSlideInEveryWritingDirection()
    {
        QFETCH(QString, locale);
        const bool rightToLeft = RootViewState::isRightToLeft(locale);
        // Guards the table itself: if one of the first four locales were not taken as
        // right-to-left, its row would no longer test mirroring.
        QCOMPARE(rightToLeft, locale != QLatin1String("en_US"));
        Localization::setCurrentLocaleCode(locale);
        QGuiApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Locale and layout direction belong to the whole process. The guard also restores them
        // when a failed check returns early.
        const auto restore = qScopeGuard([] {
            Localization::setCurrentLocaleCode(QStringLiteral("en_US"));
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        });

        router->pushPath(QStringLiteral("/intro"));
        // The route table supplies the page's address and initial properties from the route just
        // pushed, so they are not repeated here.
        const PageSource source = RouteTable::pageFor(*router->entries().back().route, router.get());
        QQuickWindow window;
        window.resize(390, 800);
        QQmlEngine engine;
        installKit(engine);
        // The root view mirrors the whole interface in a right-to-left language.
        QQmlComponent mirror(&engine);
        // The children inherit the mirroring, so the page placed under this item is mirrored
        // without being told.
        mirror.setData("import QtQuick\nItem { property bool rtl; width: 390; height: 800; "
                       "LayoutMirroring.childrenInherit: true; LayoutMirroring.enabled: rtl }",
                       QUrl(QStringLiteral("qrc:/test/Mirror.qml")));
        std::unique_ptr<QObject> rootObject(mirror.create());
        auto* root = qobject_cast<QQuickItem*>(rootObject.get());
        QVERIFY(root);
        root->setParentItem(window.contentItem());
        QQmlComponent component(&engine, source.url);
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Declared after the window, the engine and the mirroring root, so the page is destroyed
        // before them.
        std::unique_ptr<QObject> page(component.createWithInitialProperties(source.properties));
        auto* item = qobject_cast<QQuickItem*>(page.get());
        QVERIFY(item);
        // As in the window's page stack, the page is laid out with no size at first.
        root->setProperty("rtl", rightToLeft);
        item->setParentItem(root);
        item->setSize(QSizeF(0, 0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        // The carousel has to stay on its first slide while its width grows from 0 to 390, in
        // either direction.
        item->setSize(QSizeF(390, 800));
        settle();
        QTest::qWait(400); // any carousel movement has ended

        // The first slide is the one in view.
        QQuickItem* carousel = findItem(item, "onboarding.carousel");
        QCOMPARE(carousel->property("currentIndex").toInt(), 0);
        QQuickItem* welcome = findItem(item, "onboarding.slide.welcome");
        QVERIFY(welcome);
        // Equal rectangles mean the slide really fills the carousel; the index alone could be
        // right while the content stood elsewhere.
        QCOMPARE(sceneRect(welcome), sceneRect(carousel));
        QCOMPARE(findItem(item, "onboarding.primary")->property("label").toString(), i18n(QStringLiteral("get_started")));

        // Nothing of a feature entry lies on top of another part of it, and each stays on
        // its slide.
        const QList<QQuickItem*> images = findAll(item, QStringLiteral("onboarding.feature.image"));
        const QList<QQuickItem*> texts = findAll(item, QStringLiteral("onboarding.feature.texts"));
        QCOMPARE(images.size(), 4);
        QCOMPARE(texts.size(), 4);
        QQuickItem* features = findItem(item, "onboarding.slide.features");
        // Image i and text i belong to the same entry because both lists were gathered in tree
        // order.
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(!sceneRect(images[i]).intersects(sceneRect(texts[i])), qPrintable(QString::number(i)));
            QVERIFY(texts[i]->width() > 100);
            // Half a pixel is allowed on each side for fractional positions.
            QVERIFY(sceneRect(texts[i]).left() >= sceneRect(features).left() - 0.5);
            QVERIFY(sceneRect(texts[i]).right() <= sceneRect(features).right() + 0.5);
            // The picture stands at the side where the reading starts.
            QCOMPARE(sceneRect(images[i]).center().x() > sceneRect(texts[i]).center().x(), rightToLeft);
        }

        // A swipe towards where the line starts brings the next slide; back the other way.
        const auto swipe = [&](int direction) {
            // Twelve moves of 15 pixels make 180, less than half of the 390-wide window, so a drag
            // from the middle ends inside it. The pause of 10 ms between moves makes it a drag and
            // not a single jump.
            QPoint at = sceneRect(carousel).center().toPoint();
            QTest::mousePress(&window, Qt::LeftButton, {}, at);
            for (int i = 0; i < 12; ++i) {
                at.rx() += direction * 15;
                QTest::mouseMove(&window, at, 10);
            }
            QTest::mouseRelease(&window, Qt::LeftButton, {}, at, 10);
            settle();
        };
        // The next slide comes in by dragging right when reading right to left (+1) and by
        // dragging left otherwise (-1).
        const int towardsStart = rightToLeft ? 1 : -1;
        swipe(towardsStart);
        // The slide is still moving when the button is released, so its position is polled; the
        // index is read once it has arrived.
        QTRY_COMPARE(sceneRect(features), sceneRect(carousel));
        QCOMPARE(carousel->property("currentIndex").toInt(), 1);
        swipe(-towardsStart);
        QTRY_COMPARE(sceneRect(welcome), sceneRect(carousel));

        // Skip is on screen and completes the introduction.
        QQuickItem* skip = findItem(item, "onboarding.skip");
        QVERIFY(shown(skip));
        const QPointF at = skip->mapToScene(QPointF(skip->width() / 2, skip->height() / 2));
        // Being visible is not enough: the middle of the button must also lie inside the window,
        // or the click below would miss it.
        QVERIFY(QRectF(0, 0, 390, 800).contains(at));
        QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
        settle();
        QCOMPARE(router->topRouteName(), QStringLiteral("Home"));
        QVERIFY(f->stored().onboardingCompleted);
        item->setParentItem(nullptr);
    }

    // Goes through all three slides as a user would, with the test answering the core by hand:
    // call 0 is the preselection, call 1 the choice of the full tunnel card.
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
        // Clicks the middle of the item through the window, so the press goes through normal hit
        // testing and reaches whatever lies on top there.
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
        // The card stands at x = 0 of the carousel only once its slide has arrived. Clicking
        // earlier would hit a spot it is still moving through.
        QTRY_COMPARE(findItem(item, "onboarding.mode.full")->mapToItem(carousel, QPointF(0, 0)).x(), 0.0);
        click(findItem(item, "onboarding.mode.full"));
        QCOMPARE(int(f->core->calls.size()), 2);
        QVERIFY(!f->core->calls[1].smart);
        f->core->accept(1);
        settle();
        QCOMPARE(findItem(item, "onboarding.mode.full")->property("selected").toBool(), true);

        click(primary);
        QCOMPARE(router->topRouteName(), QStringLiteral("Home"));
        // A depth of 1 means Home is the only entry, so going back cannot lead into the
        // introduction again.
        QCOMPARE(router->depth(), 1);
        QVERIFY(f->stored().onboardingCompleted);
        QCOMPARE(f->stored().routingModeRaw, QStringLiteral("full_tunnel"));
        item->setParentItem(nullptr);
    }
};

QTEST_MAIN(TestOnboardingPage)
#include "tst_onboarding_page.moc"
