// The kit's controls from the keyboard and from a screen reader, and Escape on the router's
// stack: the same actions a pointer reaches, through the accessibility interface Qt hands to
// AT-SPI.
#include "core/common/service_locator.h"
#include "core/router/app_dialog.h"
#include "core/router/app_router.h"
#include "core/widgets/kit_navigation.h"
#include "core/widgets/kit_setup.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>
#include <dlfcn.h>
#include <functional>

namespace {
// One control inside a counter: every action it runs adds one to `hits`.
QByteArray hostFor(const QByteArray& control)
{
    return "import QtQuick\nimport Halvix\n"
           "Item {\n"
           "    id: host\n"
           "    property int hits: 0\n"
           "    property bool live: true\n"
           "    width: 390; height: 300\n"
           "    function hit() { host.hits += 1 }\n"
           "    " + control + "\n"
           "}\n";
}

QAccessibleActionInterface* actionsOf(QQuickItem* item)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->actionInterface() : nullptr;
}
} // namespace

class TestKitAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QQuickView> m_view;

    AppRouter& router() { return *sl().get<AppRouter>(); }
    // The item of that name when it is on screen (isVisible() counts its ancestors too).
    QQuickItem* shown(const QString& name) const
    {
        QQuickItem* item = findItem(m_view->rootObject(), name);
        return item && item->isVisible() ? item : nullptr;
    }

    void showView(const QUrl& url)
    {
        m_view = std::make_unique<QQuickView>();
        installKit(*m_view->engine());
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(390, 800);
        m_view->setSource(url);
        QVERIFY2(m_view->status() == QQuickView::Ready,
                 qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->show();
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    // The control of the row, built inside its host and shown.
    QQuickItem* build(const QByteArray& control)
    {
        QQmlComponent component(m_view->engine());
        component.setData(hostFor(control), QUrl("qrc:/kit_access_host.qml"));
        auto* host = qobject_cast<QQuickItem*>(component.create());
        if (!host) {
            qWarning() << component.errorString();
            return nullptr;
        }
        host->setParentItem(m_view->rootObject());
        host->setParent(m_view->rootObject()); // owned by the view's page, so it goes with it
        return host;
    }

private slots:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        sl().registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
        router().resetTo({routes::Support()});
    }
    void cleanup()
    {
        m_view.reset();
        m_env.reset();
    }

    void everyControlAnswersPressAndKeys_data()
    {
        QTest::addColumn<QByteArray>("control");
        // Switches and radios are toggled by a screen reader; both actions must work.
        QTest::addColumn<bool>("toggles");

        QTest::newRow("PrimaryButton") << QByteArray("PrimaryButton { objectName: \"control\"; label: \"Go\"; whenPressed: host.hit }") << false;
        QTest::newRow("SecondaryButton") << QByteArray("SecondaryButton { objectName: \"control\"; label: \"Go\"; whenPressed: host.hit }") << false;
        QTest::newRow("AppTextButton") << QByteArray("AppTextButton { objectName: \"control\"; label: \"Go\"; whenPressed: host.hit }") << false;
        QTest::newRow("AppIconButton") << QByteArray("AppIconButton { objectName: \"control\"; iconPath: \"assets/images/close.svg\"; accessibleName: \"Close\"; whenPressed: host.hit }") << false;
        QTest::newRow("PlatformCard") << QByteArray("PlatformCard { objectName: \"control\"; iconPath: \"assets/images/close.svg\"; whenPressed: host.hit }") << false;
        QTest::newRow("SettingTile") << QByteArray("SettingTile { objectName: \"control\"; label: \"Mode\"; value: \"All\"; whenTapped: host.hit }") << false;
        QTest::newRow("AppTile") << QByteArray("AppTile { objectName: \"control\"; label: \"Row\"; whenPressed: host.hit }") << false;
        QTest::newRow("AppImage") << QByteArray("AppImage { objectName: \"control\"; path: \"assets/images/close.svg\"; width: 24; height: 24; whenTapped: host.hit }") << false;
        QTest::newRow("LinkText") << QByteArray("LinkText { objectName: \"control\"; plainText: \"Read \"; linkText: \"more\"; whenTapped: host.hit }") << false;
        QTest::newRow("AppRichText") << QByteArray("AppRichText { objectName: \"control\"; plainText: \"Read \"; linkText: \"more\"; whenTapped: host.hit }") << false;
        QTest::newRow("SwitchButton") << QByteArray("SwitchButton { objectName: \"control\"; value: host.live; whenChanged: function(v) { host.hit() } }") << true;
        QTest::newRow("AppRadioButton") << QByteArray("AppRadioButton { objectName: \"control\"; value: 1; groupValue: 2; whenChanged: function(v) { host.hit() } }") << true;
    }
    void everyControlAnswersPressAndKeys()
    {
        QFETCH(QByteArray, control);
        QFETCH(bool, toggles);
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(control);
        QVERIFY(host);
        QQuickItem* item = host->findChild<QQuickItem*>("control");
        QVERIFY(item);

        QAccessibleActionInterface* actions = actionsOf(item);
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(host->property("hits").toInt(), 1);
        if (toggles) {
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            actions->doAction(QAccessibleActionInterface::toggleAction());
            QCOMPARE(host->property("hits").toInt(), 2);
            host->setProperty("hits", 1);
        }

        // Reached with Tab, it shows its focus ring and takes Space, Return and keypad Enter.
        item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(item->hasActiveFocus());
        QQuickItem* ring = item->findChild<QQuickItem*>("focusRing");
        QVERIFY(ring);
        QVERIFY(ring->isVisible());
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTest::keyClick(m_view.get(), Qt::Key_Enter);
        QCOMPARE(host->property("hits").toInt(), 4);

        // The ring leaves with the focus.
        item->setFocus(false);
        QVERIFY(!ring->isVisible());
    }

    void disabledControlsDoNothing_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("PrimaryButton") << QByteArray("PrimaryButton { objectName: \"control\"; label: \"Go\"; enabled: false; whenPressed: host.hit }");
        QTest::newRow("SecondaryButton") << QByteArray("SecondaryButton { objectName: \"control\"; label: \"Go\"; enabled: false; whenPressed: host.hit }");
        QTest::newRow("AppTile") << QByteArray("AppTile { objectName: \"control\"; label: \"Row\"; enabled: false; whenPressed: host.hit }");
        QTest::newRow("SwitchButton") << QByteArray("SwitchButton { objectName: \"control\"; value: true; enabled: false; whenChanged: function(v) { host.hit() } }");
    }
    void disabledControlsDoNothing()
    {
        QFETCH(QByteArray, control);
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(control);
        QVERIFY(host);
        QQuickItem* item = host->findChild<QQuickItem*>("control");
        QVERIFY(item);
        if (QAccessibleActionInterface* actions = actionsOf(item))
            for (const QString& name : actions->actionNames())
                actions->doAction(name);
        item->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(!item->hasActiveFocus());
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(host->property("hits").toInt(), 0);
    }

    // A disabled control is reported disabled, and not focusable, from the start and as its
    // enabled state follows the page (its own or a container's).
    void disabledStateIsReported_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("PrimaryButton") << QByteArray("PrimaryButton { objectName: \"control\"; label: \"Go\"; enabled: host.live; whenPressed: host.hit }");
        QTest::newRow("AppTile") << QByteArray("AppTile { objectName: \"control\"; label: \"Row\"; enabled: host.live; whenPressed: host.hit }");
        QTest::newRow("inside a disabled column") << QByteArray("Column { enabled: host.live; SwitchButton { objectName: \"control\"; value: true; whenChanged: function(v) { host.hit() } } }");
    }
    void disabledStateIsReported()
    {
        QFETCH(QByteArray, control);
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(control);
        QVERIFY(host);
        host->setProperty("live", false);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host->findChild<QQuickItem*>("control"));
        QVERIFY(iface);
        QVERIFY(iface->state().disabled);
        QVERIFY(!iface->state().focusable);

        host->setProperty("live", true);
        QVERIFY(!iface->state().disabled);
        QVERIFY(iface->state().focusable);
    }

    // Qt hides a password field's name once a reader connects; the field keeps its label as
    // its name and shows the reader the mask, never the password.
    void hiddenPasswordKeepsItsNameAndStaysHidden()
    {
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build("AppTextField { label: \"Enter password\"; obscureText: true; text: \"secret\" }");
        QVERIFY(host);
        QQuickItem* input = host->findChild<QQuickItem*>("input");
        QVERIFY(input);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(input);
        QVERIFY(iface);
        // What Qt sets on a password field when a reader connects (offscreen has none).
        QObject* attached = nullptr;
        for (QObject* child : input->children())
            if (child->inherits("QQuickAccessibleAttached"))
                attached = child;
        QVERIFY(attached);
        attached->setProperty("passwordEdit", true);
        QVERIFY(iface->state().passwordEdit);

        QCOMPARE(iface->text(QAccessible::Name), QString("Enter password"));
        QVERIFY(!iface->text(QAccessible::Value).contains("secret"));
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 6);
        QVERIFY(!text->text(0, 6).contains("secret"));
    }

    // A reader activates an item by its first action: that is the press the item answers,
    // also where Qt lists focus or toggle first (a combo box, a switch).
    void pressIsTheFirstAction_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("combo box field") << QByteArray("AppTextField { objectName: \"control\"; label: \"Issue\"; whenTapped: host.hit;"
                                                      " Accessible.role: Accessible.ComboBox; Accessible.name: \"Issue\";"
                                                      " Accessible.onPressAction: host.hit() }");
        QTest::newRow("SwitchButton") << QByteArray("SwitchButton { objectName: \"control\"; value: host.live; whenChanged: function(v) { host.hit() } }");
        QTest::newRow("PrimaryButton") << QByteArray("PrimaryButton { objectName: \"control\"; label: \"Go\"; whenPressed: host.hit }");
    }
    void pressIsTheFirstAction()
    {
        QFETCH(QByteArray, control);
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(control);
        QVERIFY(host);
        QAccessibleActionInterface* actions = actionsOf(host->findChild<QQuickItem*>("control"));
        QVERIFY(actions);
        const QStringList names = actions->actionNames();
        QCOMPARE(names.first(), QAccessibleActionInterface::pressAction());
        QCOMPARE(names.count(QAccessibleActionInterface::pressAction()), 1);
        actions->doAction(names.first());
        QCOMPARE(host->property("hits").toInt(), 1);
    }

    // Tab walks the controls in order, starting with nothing focused.
    void tabWalksTheControls()
    {
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(R"(Column {
            PrimaryButton { objectName: "first"; label: "One"; whenPressed: host.hit }
            AppTextButton { objectName: "second"; label: "Two"; whenPressed: host.hit } })");
        QVERIFY(host);
        QQuickItem* first = host->findChild<QQuickItem*>("first");
        QQuickItem* second = host->findChild<QQuickItem*>("second");
        // The page's own back button comes first; the host's controls follow in order.
        for (int i = 0; i < 3 && !first->hasActiveFocus(); ++i)
            QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QVERIFY(first->hasActiveFocus());
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QTRY_VERIFY(second->hasActiveFocus());
        QVERIFY(second->findChild<QQuickItem*>("focusRing")->isVisible());
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(host->property("hits").toInt(), 1);
    }

    void backButtonPopsThroughTheScreenReader()
    {
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build("BackButton { objectName: \"control\" }");
        QVERIFY(host);
        QSignalSpy pops(KitNavigation::instance(), &KitNavigation::popRequested);
        QAccessibleActionInterface* actions = actionsOf(host->findChild<QQuickItem*>("control"));
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pops.size(), 1);
    }

    // A screen reader that connects while the window is up makes every control set its own
    // role again; a switch must still be met as a check box that says whether it is on.
    void switchStaysACheckBoxWhenAScreenReaderConnects_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void switchStaysACheckBoxWhenAScreenReaderConnects()
    {
        QFETCH(bool, on);
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build("SwitchButton { objectName: \"control\"; text: \"Block ads\"; value: host.live;"
                                 " whenChanged: function(v) { host.hit() } }");
        QVERIFY(host);
        host->setProperty("live", on);
        QQuickItem* item = host->findChild<QQuickItem*>("control");
        // What Qt runs on every control when a screen reader connects; it is not reachable
        // through the meta-object, and offscreen has no screen reader to connect.
        using ActiveChanged = void (*)(QQuickItem*, bool);
        void* templates = dlopen("libQt6QuickTemplates2.so.6", RTLD_NOW | RTLD_NOLOAD);
        const auto activeChanged = reinterpret_cast<ActiveChanged>(
            templates ? dlsym(templates, "_ZN20QQuickAbstractButton26accessibilityActiveChangedEb") : nullptr);
        if (!activeChanged)
            QSKIP("this Qt build does not export the controls' accessibility hook");
        activeChanged(item, true);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(bool(iface->state().checked), on);
        // Its own toggle never moves the state: only the caller's value does.
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(host->property("hits").toInt(), 1);
        QCOMPARE(item->property("checked").toBool(), on);
        host->setProperty("live", !on);
        QCOMPARE(bool(iface->state().checked), !on);
    }

    // What a page or a dialog says is in the tree a screen reader walks, not only its buttons.
    void textsAreReadable()
    {
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(R"(Column {
            AppText { text: "Reset App?" }
            PrimaryButton { label: "Reset"; whenPressed: host.hit } })");
        QVERIFY(host);
        QStringList texts;
        const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (node->role() == QAccessible::StaticText)
                texts << node->text(QAccessible::Name);
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(QAccessible::queryAccessibleInterface(m_view.get()));
        QVERIFY2(texts.contains("Reset App?"), qPrintable(texts.join('|')));
    }

    // Every input is named by the text a sighted user reads beside it.
    void inputsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("label") << QByteArray("AppTextField { label: \"Email\" }") << "Email";
        QTest::newRow("hidden text") << QByteArray("AppTextField { label: \"Enter password\"; obscureText: true }")
                                     << "Enter password";
        QTest::newRow("hint") << QByteArray("AppTextField { hintText: \"Search\" }") << "Search";
        QTest::newRow("written beside it") << QByteArray("AppTextField { accessibleName: \"Website\" }") << "Website";
        QTest::newRow("code") << QByteArray("AppPinField { accessibleName: \"Enter the code\" }") << "Enter the code";
    }
    void inputsAreNamed()
    {
        QFETCH(QByteArray, control);
        QFETCH(QString, name);
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(control);
        QVERIFY(host);
        QQuickItem* input = host->findChild<QQuickItem*>("input");
        if (!input)
            input = host->findChild<QQuickItem*>("pinInput");
        QVERIFY(input);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(input);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
    }

    // A field that opens a chooser on a tap opens it on Space.
    void tappableFieldOpensOnSpace()
    {
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build("AppTextField { label: \"Issue\"; whenTapped: host.hit }");
        QVERIFY(host);
        QQuickItem* input = host->findChild<QQuickItem*>("input");
        QVERIFY(input);
        input->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QCOMPARE(host->property("hits").toInt(), 1);
    }

    void statusTileTellsItsValue()
    {
        showView(QUrl("qrc:/qt/qml/Halvix/core/router/pages/RoutePlaceholderPage.qml"));
        QQuickItem* host = build(R"(SettingTile {
            objectName: "control"; label: "Status"; accessibleValue: "Connected"
            valueWidget: Component { AppText { text: "Connected" } } })");
        QVERIFY(host);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host->findChild<QQuickItem*>("control"));
        QVERIFY(iface);
        QVERIFY(iface->text(QAccessible::Name).contains("Status"));
        QVERIFY(iface->text(QAccessible::Name).contains("Connected"));
    }

    void escapeClosesTheTopEntry()
    {
        showView(QUrl("qrc:/qt/qml/Halvix/halvix_app/RouteStack.qml"));
        QTRY_VERIFY(shown("support.screen"));

        // On the first page there is nothing to close.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(router().depth(), 1);

        router().push(routes::SplitTunnelingInfo());
        QTRY_VERIFY(shown("splitTunnelingInfo.screen"));
        const int sheet = AppDialog::showAppBottomSheet(router(), "Sheet", {});
        QTRY_VERIFY(shown("bottomSheetBody"));

        // The sheet goes first, the page under it stays.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!shown("bottomSheetBody"));
        QVERIFY(!router().entry(sheet));
        QCOMPARE(router().topRouteName(), QString("SplitTunnelingInfo"));
        QCOMPARE(router().depth(), 2);

        // A dialog that cannot be dismissed stays, and so does the page under it.
        const int dialog = AppDialog::errorDialog(router(), "Restart required", "Now");
        QTRY_VERIFY(shown("appAlertDialog"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(router().entry(dialog));
        QVERIFY(shown("appAlertDialog"));
        router().closeEntry(dialog);

        // Then the page.
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QCOMPARE(router().depth(), 1);
        QCOMPARE(router().topRouteName(), QString("Support"));
        QTRY_VERIFY(shown("support.screen"));
    }
};

QTEST_MAIN(TestKitAccess)
#include "tst_kit_access.moc"
