// The settings pages in the real root view over the program's router: every page opens
// without a QML warning, the menu shows the stored values, a refused block-ads change shows
// the old value again, re-tapping the routing mode closes the page once the core answered,
// a theme shows at once, and a language change redraws the open pages in the new language
// and direction.
#include "core/localization/i18n.h"
#include "core/localization/localization.h"
#include "core/localization/locale_codes.h"
#include "core/localization/translation_table.h"
#include "core/widgets/kit_setup.h"
#include "core/widgets/theme.h"
#include "unit/settings/settings_fixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace {
// Loads the settings pages into a visible window and operates them with real mouse events.
// PageFixture adds a QML engine and this scene to the settings fixture; a test seeds the store,
// pushes a path on the router, waits until the named page has settled, then clicks and compares
// item properties with the store and the calls the core recorded. Items are found by name, so
// renaming one in QML breaks the tests that look for it. The fixed width of 390 matters to the
// language test, which uses 195 as the middle.
const QByteArray kWindowScene = R"(
import QtQuick
import Halvix
Window {
    width: 390; height: 800; visible: true
    HalvixApp { objectName: "root"; anchors.fill: parent }
}
)";

// The fixture is built bottom up: the base supplies store, services and router, then come the
// engine and the window that uses them.
struct PageFixture : SettingsFixture {
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    explicit PageFixture(const AppSetting& seed = seeded()) : SettingsFixture(seed)
    {
        // Pins the system to light, so that the "system" theme gives the same result on a machine
        // set to dark.
        StateContainer::instance().read<Theme>()->setSystemDark(false);
        installKit(engine);
        // The import path must be known before setData() compiles the scene, or "import Halvix"
        // cannot be resolved.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kWindowScene, QUrl("qrc:/settings_pages_test.qml"));
        // create() hands ownership to the caller. The cast gives null if creation failed or the
        // root is not a window; a constructor cannot end a test, so the errors are only printed
        // and a test can check window itself.
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window)
            qWarning() << component.errors();
        // Taps reach only a window on screen.
        else if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning() << "The window was not exposed";
    }
    ~PageFixture()
    {
        // The items go while the engine and the base's router, services and settings still exist.
        // Member order alone would give the same result; the explicit reset keeps it so if members
        // are moved.
        window.reset();
    }

    // The page on top once its transition has ended.
    QQuickItem* open(const QString& path, const QString& pageName)
    {
        router->pushPath(path);
        return shown(pageName);
    }
    QQuickItem* shown(const QString& name)
    {
        QQuickItem* item = nullptr;
        // The lookup is repeated on every pass because the page may be created after the push. It
        // counts as settled when it is visible, stands at the window's left edge and the stack is
        // no longer busy. After 3 seconds the last item found is returned, or null if there was
        // none.
        [[maybe_unused]] const bool ready = QTest::qWaitFor([&] {
            item = findItem(window->contentItem(), name);
            // The stack takes no input until its transition has ended.
            QQuickItem* stack = findItem(window->contentItem(), QStringLiteral("routeStackView"));
            return item && item->isVisible() && item->mapToScene(QPointF(0, 0)).x() == 0.0 && stack
                   && !stack->property("busy").toBool();
        }, 3000);
        return item;
    }
    QQuickItem* find(QQuickItem* page, const QString& name) { return findItem(page, name); }
    void click(QQuickItem* item)
    {
        QVERIFY(item && item->isVisible());
        // The centre is converted to scene coordinates because the click is sent to the window and
        // not to the item, so whatever lies on top at that point receives it.
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at.toPoint());
        settle();
    }
};

} // namespace

// Each test makes its own PageFixture and so gets a new engine and window; the translation table
// filled in initTestCase() is shared by all of them.
class TestSettingsPages : public QObject {
    Q_OBJECT

private slots:
    // Qt Test drops these patterns when a test function ends, so they are set before each one.
    // Only messages naming the setting, language or developer pages fail a test; other warnings
    // are just printed.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Halvix/features/(setting|language|developer)"))); }

    void initTestCase()
    {
        // The table's codes use a hyphen, "fa-IR", while the stored locale uses an underscore,
        // "fa_IR".
        Localization::table().add("en-US", {{"settings", "Settings"}, {"dark", "Dark"}, {"system", "System"}});
        Localization::table().add("fa-IR", {{"settings", "تنظیمات"}, {"dark", "تیره"}, {"system", "سیستم"}});
    }

    void everyPageOpens_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("page");
        QTest::newRow("menu") << "/setting" << "setting.screen";
        QTest::newRow("vpn settings") << "/vpn-setting" << "vpnSetting.screen";
        QTest::newRow("routing mode") << "/smart-routing" << "smartRouting.screen";
        QTest::newRow("appearance") << "/appearance" << "appearance.screen";
        QTest::newRow("language") << "/language" << "language.screen";
        QTest::newRow("developer") << "/developer-mode" << "developer.screen";
    }
    void everyPageOpens()
    {
        QFETCH(QString, path);
        QFETCH(QString, page);
        PageFixture f;
        QVERIFY(f.window);
        // A page with broken bindings may still be found here; it is the warning pattern set in
        // init() that fails such a row.
        QVERIFY(f.open(path, page));
    }

    // The values beside the entries come from the store; the sign-out card sits between the
    // support and the developer cards.
    void menuShowsStoredValues()
    {
        AppSetting seed = SettingsFixture::seeded();
        seed.themeMode = "dark";
        seed.locale = "zh_Hant";
        seed.userLoggedIn = true;
        PageFixture f(seed);
        QQuickItem* page = f.open("/setting", "setting.screen");
        QVERIFY(page);
        QCOMPARE(f.find(page, "setting.appearance")->property("value").toString(), i18n("dark"));
        QCOMPARE(f.find(page, "setting.language")->property("value").toString(),
                 LocaleCodes::displayLanguage("zh_Hant"));
        QVERIFY(!f.find(page, "setting.signInCard")->isVisible());
        // y() is relative to the parent item, so this comparison relies on the three cards having
        // the same parent.
        const qreal support = f.find(page, "setting.supportCard")->y();
        const qreal logout = f.find(page, "setting.logoutCard")->y();
        const qreal developer = f.find(page, "setting.developerCard")->y();
        QVERIFY(f.find(page, "setting.logoutCard")->isVisible());
        QVERIFY(support < logout && logout < developer);

        // A mode the program does not know reads as the system theme, and the open page must pick
        // that up without being opened again.
        f.settings->setThemeMode("weird");
        QCOMPARE(f.find(page, "setting.appearance")->property("value").toString(), i18n("system"));
    }

    void blockAdsRefusalShowsTheOldValue_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("onSwitch");
        QTest::newRow("switch, accepted") << true << true;
        QTest::newRow("switch, refused") << false << true;
        QTest::newRow("row, refused") << false << false;
    }
    void blockAdsRefusalShowsTheOldValue()
    {
        QFETCH(bool, accepted);
        QFETCH(bool, onSwitch);
        PageFixture f;
        f.core->blockAdsAccepted = accepted;
        QQuickItem* page = f.open("/vpn-setting", "vpnSetting.screen");
        QVERIFY(page);
        QQuickItem* row = f.find(page, "vpnSetting.blockAds");
        QQuickItem* toggle = f.find(page, "vpnSetting.blockAds.switch");
        QVERIFY(toggle);
        if (onSwitch) {
            // The switch's free half asks for "on".
            const QPointF at = toggle->mapToScene(QPointF(toggle->width() * 0.8, toggle->height() / 2));
            QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, at.toPoint());
            settle();
        } else {
            // The tap at 30 % aims at the row itself and takes the toggling path. Blocking is off
            // at the start, so this also asks for true, and one expected call list fits all three
            // rows.
            const QPointF at = row->mapToScene(QPointF(row->width() * 0.3, row->height() / 2));
            QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, at.toPoint());
            settle();
        }
        QCOMPARE(f.core->blockAdsCalls, std::vector<bool>{true});
        // After a refusal the switch has to fall back to off by itself, since the stored value
        // never changed.
        QCOMPARE(toggle->property("value").toBool(), accepted);
        QCOMPARE(f.stored().blockAds, accepted);
    }

    void managePrivateServersFollowsTheStore()
    {
        PageFixture f;
        QQuickItem* page = f.open("/vpn-setting", "vpnSetting.screen");
        QVERIFY(page);
        QVERIFY(!f.find(page, "vpnSetting.managePrivateServers")->isVisible());
        f.services->privateServers = true;
        // Setting the flag announces nothing; going to another page and back is what must make the
        // waiting VPN page show the entry.
        f.router->pushPath("/support");
        f.router->pop();
        QTRY_VERIFY(f.find(page, "vpnSetting.managePrivateServers")->isVisible());
    }

    void retappingTheRoutingModeClosesAfterTheAnswer()
    {
        AppSetting seed = SettingsFixture::seeded();
        seed.routingModeRaw = "smart_routing";
        PageFixture f(seed);
        // The VPN page is opened first so that there is a known page underneath when the routing
        // page closes.
        f.open("/vpn-setting", "vpnSetting.screen");
        QQuickItem* page = f.open("/smart-routing", "smartRouting.screen");
        QVERIFY(page);
        f.click(f.find(page, "smartRouting.smart_routing"));
        QCOMPARE(f.core->modes, std::vector<bool>{true});
        // The tap alone must not close the page: the request is out but unanswered. The refusal
        // below then closes it as well, with the old mode still stored.
        QCOMPARE(f.router->topRouteName(), QStringLiteral("SmartRouting"));
        f.core->answer(0, false);
        QTRY_COMPARE(f.router->topRouteName(), QStringLiteral("VPNSetting"));
        QCOMPARE(f.stored().routingModeRaw, QStringLiteral("smart_routing"));
    }

    // Split tunnelling is reached from the VPN settings.
    void splitTunnelingOpensFromTheVpnSettings()
    {
        PageFixture f;
        QQuickItem* page = f.open("/vpn-setting", "vpnSetting.screen");
        f.click(f.find(page, "vpnSetting.splitTunneling"));
        QTRY_COMPARE(f.router->topRouteName(), QStringLiteral("SplitTunneling"));
    }

    void themeShowsAtOnce()
    {
        PageFixture f;
        QQuickItem* page = f.open("/appearance", "appearance.screen");
        auto* theme = StateContainer::instance().read<Theme>();
        QVERIFY(!theme->dark());
        f.click(f.find(page, "appearance.dark"));
        QCOMPARE(f.stored().themeMode, QStringLiteral("dark"));
        QVERIFY(theme->dark());
        // Unlike the language choice, choosing a theme leaves its page open, which lets the next
        // click pick another one.
        QCOMPARE(f.router->topRouteName(), QStringLiteral("Appearance"));
        f.click(f.find(page, "appearance.system"));
        // "system" leads back to light only because the fixture pinned the system that way.
        QVERIFY(!theme->dark());
    }

    // The menu below the language list is drawn again in Persian, right to left.
    void languageChangeRedrawsOpenPages()
    {
        PageFixture f;
        QQuickItem* menu = f.open("/setting", "setting.screen");
        QQuickItem* entry = f.find(menu, "setting.language");
        // The icon's scene position shows the direction: left of the middle for English, right of
        // it once the layout is mirrored.
        const qreal iconBefore = findItem(entry, "tileLeading")->mapToScene(QPointF(0, 0)).x();
        QVERIFY(iconBefore < 195);
        QQuickItem* list = f.open("/language", "language.screen");
        f.click(f.find(list, "language.fa_IR"));
        QTRY_COMPARE(f.router->topRouteName(), QStringLiteral("Setting"));
        QCOMPARE(f.stored().locale, QStringLiteral("fa_IR"));
        QCOMPARE(f.services->locales, QStringList{"fa_IR"});
        // entry and menu were looked up before the change and are used again here, so the open
        // page must be updated in place and not replaced by a new one.
        QCOMPARE(entry->property("value").toString(), LocaleCodes::displayLanguage("fa_IR"));
        QCOMPARE(menu->property("title").toString(), QStringLiteral("تنظیمات"));
        QCOMPARE(f.find(menu, "setting.appearance")->property("value").toString(), QStringLiteral("سیستم"));
        // The mirrored position may arrive later than the texts, so it is looked up and measured
        // anew on every try.
        QTRY_VERIFY(findItem(entry, "tileLeading")->mapToScene(QPointF(0, 0)).x() > 195);
    }
};

QTEST_MAIN(TestSettingsPages)
#include "tst_settings_pages.moc"
