/*
 * Loads the real root view from QML and checks that language, text direction, theme, wrappers and
 * overlays follow the settings. A fixture stores the settings, puts its own AppSettingNotifier
 * into the state container and only then creates the scene, so the view starts from known values.
 * The tests change the notifier or the theme and read the result from the items, which they find
 * by objectName. Translations, layout direction and the state container belong to the whole
 * process, so each test sets up a fixture of its own.
 */
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/extensions/snack_bar_service.h"
#include "core/router/app_router.h"
#include "core/localization/localization.h"
#include "core/localization/translation_table.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/widgets/theme.h"
#include "features/setting/app_setting_notifier.h"
#include "halvix_app/root_view_state.h"
#include "halvix_app/theme_fade.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
// The root view as the window holds it, with a text that reads a translation beside it.
const QByteArray kScene = R"(
import QtQuick
import Halvix
Item {
    width: 390; height: 800
    HalvixApp { objectName: "root"; anchors.fill: parent }
    Text { objectName: "probe"; text: qsTrId("root_view_probe") }
}
)";

// The same in a window of its own, as the program shows it.
const QByteArray kWindowScene = R"(
import QtQuick
import Halvix
Window {
    width: 390; height: 800; visible: true
    HalvixApp { objectName: "root"; anchors.fill: parent }
}
)";

// Members are destroyed in reverse order, so the scene goes before the engine that its QML objects
// need, and the test environment goes last. Two of the callbacks below capture this object, so a
// Fixture must stay where it was built.
struct Fixture {
    TestEnvironment env;
    std::shared_ptr<LocalStorageService> storage = std::make_shared<LocalStorageService>();
    QList<bool> titleBar;
    AppSettingNotifier* settings = nullptr;
    Theme* theme = nullptr;
    QQmlEngine engine;
    std::unique_ptr<QObject> scene;

    explicit Fixture(const QString& storedLocale = QStringLiteral("en_US"), const QString& themeMode = "system",
                     const QByteArray& sceneQml = kScene)
    {
        // Storage has to be open before the settings are written, so the constructor blocks here
        // until it is.
        storage->init().waitForFinished();
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        AppSetting stored;
        stored.locale = storedLocale;
        stored.themeMode = themeMode;
        // Written before the notifier is created further down, so that it starts with the locale
        // and theme mode the test asked for.
        storage->updateAppSetting(stored);

        theme = StateContainer::instance().read<Theme>();
        // Starts from a light desktop whatever the machine running the test uses. Tests that need
        // a dark one set it themselves.
        theme->setSystemDark(false);
        AppSettingNotifier::Dependencies d;
        d.storage = storage;
        // The home screen opens the onboarding, which turns smart routing on.
        d.setRoutingMode = [](bool) { return QtFuture::makeReadyFuture(Result<void>()); };
        d.deviceLocale = [] { return QStringLiteral("en_US"); };
        d.platformIsDark = [this] { return theme->systemDark(); };
        d.applyTitleBarBrightness = [this](bool dark) { titleBar.append(dark); };
        settings = new AppSettingNotifier(d);
        // The view reads its settings through the state container, so the notifier has to be in
        // place before the scene is created.
        StateContainer::instance().overrideWith(settings);

        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The URL need not exist. It gives the inline QML a base address, which also appears in
        // error messages.
        component.setData(sceneQml, QUrl("qrc:/root_view_test.qml"));
        // create() returns null when the QML has errors. They are printed here, and the tests
        // check the scene before they look for items in it.
        scene.reset(component.create());
        if (!scene)
            qWarning() << component.errors();
    }

    // Searches the whole tree by objectName and gives null when there is no such item. It must not
    // be called without a scene.
    QQuickItem* item(const char* name) const { return scene->findChild<QQuickItem*>(name); }
};
} // namespace

class TestRootView : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests. The table is keyed with a hyphen, "en-US", while the
    // settings use "en_US", so the lookup has to bring the two forms together.
    void initTestCase()
    {
        Localization::table().add("en-US", {{"root_view_probe", "Hello"}});
        Localization::table().add("fa-IR", {{"root_view_probe", "سلام"}});
    }

    void languageChangeRedrawsTexts()
    {
        Fixture f;
        QVERIFY(f.scene);
        // The probe is a sibling of HalvixApp and not part of it, so its new text shows that the
        // change reaches the whole engine.
        QQuickItem* probe = f.item("probe");
        QCOMPARE(probe->property("text").toString(), QString("Hello"));
        QCOMPARE(Localization::currentLocaleCode(), QString("en_US"));

        f.settings->setLocale("fa_IR");
        QCOMPARE(Localization::currentLocaleCode(), QString("fa_IR"));
        QCOMPARE(probe->property("text").toString(), QString("سلام"));
        // The default QLocale has to change as well, because number and date formatting in Qt is
        // based on it.
        QCOMPARE(QLocale().language(), QLocale::Persian);

        f.settings->setLocale("en_US");
        QCOMPARE(probe->property("text").toString(), QString("Hello"));
    }

    // The direction follows from the language. Persian, Arabic, Urdu and Pashto are mirrored;
    // Turkmen and Chinese, the latter given with a script in place of a country, are not. The
    // toolkit keeps the locale name unchanged in each row.
    void rightToLeftLanguages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("toolkitLocale");
        QTest::newRow("Persian") << "fa_IR" << true << "fa_IR";
        QTest::newRow("Arabic") << "ar_EG" << true << "ar_EG";
        QTest::newRow("Urdu") << "ur_IN" << true << "ur_IN";
        QTest::newRow("Pashto") << "ps_AF" << true << "ps_AF";
        QTest::newRow("English") << "en_US" << false << "en_US";
        QTest::newRow("Turkmen") << "tk_TM" << false << "tk_TM";
        QTest::newRow("Chinese script") << "zh_Hant" << false << "zh_Hant";
    }
    void rightToLeftLanguages()
    {
        QFETCH(QString, locale);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, toolkitLocale);
        Fixture f(locale);
        QVERIFY(f.scene);
        auto* state = StateContainer::instance().read<RootViewState>();
        QCOMPARE(state->rightToLeft(), rightToLeft);
        QCOMPARE(state->toolkitLocaleName(), toolkitLocale);
        QCOMPARE(QGuiApplication::layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Anchored layout inside the root view is mirrored; the busy overlay never is.
        QQmlProperty routeMirror(f.item("routeHost"), "LayoutMirroring.enabled", qmlContext(f.item("routeHost")));
        QCOMPARE(routeMirror.read().toBool(), rightToLeft);
        // LayoutMirroring is an attached property, so it is looked up through the QML context of
        // the item, which knows the imports that define it.
        QQmlProperty overlayMirror(f.item("busyOverlayHost"), "LayoutMirroring.enabled",
                                   qmlContext(f.item("busyOverlayHost")));
        QCOMPARE(overlayMirror.read().toBool(), false);
    }

    // "dark" and "light" overrule the desktop, while "system" and unknown text follow it. So
    // "sepia" on a dark desktop gives a dark theme.
    void themeModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark on a light desktop") << "dark" << false << true;
        QTest::newRow("light on a dark desktop") << "light" << true << false;
        QTest::newRow("system on a dark desktop") << "system" << true << true;
        QTest::newRow("system on a light desktop") << "system" << false << false;
        QTest::newRow("unknown text follows the desktop") << "sepia" << true << true;
    }
    void themeModes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        Fixture f;
        QVERIFY(f.scene);
        f.theme->setSystemDark(desktopDark);
        f.settings->setThemeMode(mode);
        QCOMPARE(f.theme->dark(), dark);
        // The list also holds what was reported during start and by the desktop change, so only
        // the last entry is compared. It must not be empty, even in the row where nothing changes.
        QCOMPARE(f.titleBar.last(), dark);
    }

    void themeChangeFadesFromTheOldFrame_data()
    {
        QTest::addColumn<bool>("fromSettings");
        QTest::newRow("stored mode") << true;
        QTest::newRow("desktop brightness") << false;
    }
    void themeChangeFadesFromTheOldFrame()
    {
        QFETCH(bool, fromSettings);
        // Grabbing a frame needs a real window, so this test uses the scene with a Window as its
        // root.
        Fixture f(QStringLiteral("en_US"), "system", kWindowScene);
        auto* window = qobject_cast<QQuickWindow*>(f.scene.get());
        QVERIFY(window);
        // Until the window is exposed there may be no rendered frame to grab or to fade from.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* fade = window->findChild<ThemeFade*>("themeFade");
        QVERIFY(fade);
        QVERIFY(!fade->isVisible());
        // Nothing to draw (not even an empty texture) unless it fades.
        QVERIFY(!(fade->flags() & QQuickItem::ItemHasContents));
        // A pixel near the corner stands for the background. Lightness goes up to 255, so a value
        // above 200 confirms that the view starts out light.
        const QColor light = window->grabWindow().pixelColor(5, 5);
        QVERIFY(light.lightness() > 200);

        if (fromSettings)
            f.settings->setThemeMode("dark");
        else
            f.theme->setSystemDark(true);
        QVERIFY(f.theme->dark());
        // Checked straight after the change: the old frame has to be taken before the view is
        // drawn in its new colours, so the fade cannot start later.
        QVERIFY(fade->fading());
        QVERIFY(fade->isVisible());
        // The frame over the view is the light one; the view beneath is already dark.
        QCOMPARE(fade->frame().pixelColor(5, 5), light);
        QVERIFY(fade->flags() & QQuickItem::ItemHasContents);
        QTRY_VERIFY_WITH_TIMEOUT(!fade->isVisible(), 2000);
        QVERIFY(!fade->fading());
        QVERIFY(!(fade->flags() & QQuickItem::ItemHasContents));

        // A mode change that keeps the brightness does not fade.
        f.settings->setThemeMode("dark");
        // In the desktop brightness row the mode really goes from "system" to "dark" here, but the
        // theme was dark already. The fade therefore depends on the brightness and not on the
        // mode.
        QVERIFY(!fade->fading());
    }

    void desktopBrightnessReachesTheSettings()
    {
        Fixture f;
        QVERIFY(f.scene);
        // Drops the reports made while the fixture was set up, so the lists below hold only what
        // this test causes.
        f.titleBar.clear();
        f.theme->setSystemDark(true);
        QCOMPARE(f.titleBar, QList<bool>{true});
        QVERIFY(f.theme->dark());

        // A fixed mode keeps its brightness; the title bar is told again all the same.
        f.settings->setThemeMode("light");
        f.theme->setSystemDark(false);
        f.theme->setSystemDark(true);
        QVERIFY(!f.theme->dark());
        // The first entry is the dark desktop under "system". Choosing "light" adds false, and the
        // two desktop changes after it add false each, since the fixed mode decides the value. The
        // extra brackets keep the commas of the list from splitting the macro arguments.
        QCOMPARE(f.titleBar, (QList<bool>{true, false, false, false}));
    }

    void wrappersInOrder()
    {
        Fixture f;
        QVERIFY(f.scene);
        // From the inside out: translation, scaler, tray, window; the busy overlay over all.
        const QStringList chain{"routeHost", "translationWrapper", "screenScaler", "trayWrapper", "windowWrapper",
                                "root"};
        // Walks up the visual parents. An item is not inside itself, and a missing item on either
        // side gives false, so a wrapper that was renamed or left out fails the check.
        auto isInside = [](QQuickItem* inner, QQuickItem* outer) {
            for (QQuickItem* p = inner ? inner->parentItem() : nullptr; p; p = p->parentItem())
                if (p == outer)
                    return true;
            return false;
        };
        // Checks each neighbouring pair, from "routeHost" in "translationWrapper" up to
        // "windowWrapper" in "root". The name of the inner item is printed when a pair is wrong.
        for (int i = 0; i + 1 < chain.size(); ++i)
            QVERIFY2(isInside(f.item(qPrintable(chain[i])), f.item(qPrintable(chain[i + 1]))), qPrintable(chain[i]));
        // The reverse question must be answered with no, which shows that the order counts and not
        // merely that both items exist.
        QVERIFY(!isInside(f.item("windowWrapper"), f.item("trayWrapper")));
        QQuickItem* overlay = f.item("busyOverlayHost");
        QCOMPARE(overlay->parentItem(), f.item("root"));
        // The overlay has to lie above the wrappers in order to cover them, and its size must be
        // the full 390 by 800 of the scene.
        QVERIFY(overlay->z() > f.item("windowWrapper")->z());
        QCOMPARE(overlay->size(), QSizeF(390, 800));
        // The scaler hands the view's size to the theme.
        QCOMPARE(f.theme->viewSize(), QSizeF(390, 800));
        // The router's first page is shown inside the wrappers.
        QVERIFY(f.item("routeStack"));
        QVERIFY(isInside(f.item("routeStack"), f.item("routeHost")));
    }

    void busyOverlayAndSnackBarsFromAnyScreen()
    {
        Fixture f;
        QVERIFY(f.scene);
        // Built when first asked for, not with the first frame.
        QVERIFY(!f.item("busyOverlay"));
        DialogExtensions::showLoadingDialog();
        // Looked up again after the call, because the item did not exist before. The call takes no
        // window or item, so the overlay can be asked for from code that knows nothing of the
        // view.
        QQuickItem* overlay = f.item("busyOverlay");
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        // It covers the whole window, the wrappers included.
        QCOMPARE(overlay->mapRectToItem(f.item("root"), overlay->boundingRect()), QRectF(0, 0, 390, 800));
        DialogExtensions::hideLoadingDialog();
        QVERIFY(!overlay->isVisible());
        // Kept for the next time.
        DialogExtensions::showLoadingDialog();
        // The same pointer as before shows that hiding only makes the overlay invisible and that
        // it is not built a second time.
        QCOMPARE(f.item("busyOverlay"), overlay);
        QVERIFY(overlay->isVisible());
        DialogExtensions::hideLoadingDialog();

        SnackBarExtensions::showSnackBarError("went wrong");
        QQuickItem* snackBars = f.item("snackBarHost");
        // The text and its error mark are read from the host at once, so the message has to reach
        // the view without waiting for a later frame.
        QCOMPARE(snackBars->property("currentText").toString(), QString("went wrong"));
        QVERIFY(snackBars->property("currentIsError").toBool());
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"
