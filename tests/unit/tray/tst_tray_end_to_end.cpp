// The tray and window in the running program: the real bridge on the simulated core, the
// store, the notification service and the tray on a desktop with a status-notifier panel.
#include "core/common/service_locator.h"
#include "core/common/state_container.h"
#include "core/desktop/desktop_window.h"
#include "core/localization/i18n.h"
#include "core/services/local_storage/local_storage_service.h"
#include "core/services/notification/notification_service.h"
#include "core/utils/app_storage_utils.h"
#include "features/system_tray/system_tray_notifier.h"
#include "features/vpn/server_location_notifier.h"
#include "features/vpn/vpn_notifier.h"
#include "features/window/window_notifier.h"
#include "halvix/halvix_service.h"
#include "halvix_app/startup.h"
#include "support/fake_notification_server.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryFile>
#include <QtTest>

namespace {
// Points at the StatusNotifierDesktop local to main() while the tests run. Null means that no
// panel could be started, and then the whole class is skipped.
StatusNotifierDesktop* desktop = nullptr;

// The wrappers around an empty item. The scene has no window of its own: the test hands a
// QQuickWindow to DesktopWindow beforehand.
const QByteArray kScene = R"(
import QtQuick
import Halvix

WindowWrapper {
    SystemTrayWrapper { Item {} }
}
)";

// The action of the installed tray menu with this key, or null.
QAction* trayAction(const QString& key)
{
    // The menu is found through the application's top-level widgets, and the action by its object
    // name, which is the item key. Callers look it up anew for each use, so that no QAction
    // pointer is held while the menu may be rebuilt.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            if (auto* action = menu->findChild<QAction*>(key))
                return action;
    return nullptr;
}

// The first catalogue location of the tray menu.
QAction* firstLocationAction()
{
    // findChildren also descends into sub-menus, where the locations are. The prefix leaves out
    // smart_location and select_location, which contain the word but don't start with "location_".
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w))
            for (QAction* a : menu->findChildren<QAction*>())
                if (a->objectName().startsWith(QLatin1String("location_")))
                    return a;
    return nullptr;
}

} // namespace

class TestTrayEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QSKIP in initTestCase skips every test function of the class, so a machine without the
        // display tools reports a skip and not a failure.
        if (!desktop)
            QSKIP("needs Xvfb and a session bus");
    }

    // One long run in which each stage starts from the state the stage before it left: connected,
    // then connected to a city, then hidden and shown again, then ended.
    void connectPickACityHideShowAndQuitFromTheTray()
    {
        TestEnvironment env;
        QTemporaryFile scenario;
        QVERIFY(scenario.open());
        scenario.write(R"({"tunnelDelayMs": 100, "functions": {}})");
        // The scenario is read by file name through a separate handle, so the buffered bytes must
        // be written out first. The file lasts as long as this local does.
        scenario.flush();
        // Both variables are set before Startup::initializeApp brings up the services.
        qputenv("HALVIX_SIM_SCENARIO", scenario.fileName().toUtf8());
        qputenv("HALVIX_LIB_PATH", QByteArray(HALVIX_BINARY_DIR) + "/libhalvix.so");
        // Takes its name on the session bus before the notification service starts, so the
        // announcements arrive here.
        FakeNotificationServer notifications;
        QVERIFY(notifications.isRegistered());

        QQuickWindow window;
        DesktopWindow::instance().configure(&window);
        QTRY_VERIFY(window.isVisible());
        Startup::initializeApp(Startup::serviceRegistrations());
        auto ready = sl().getAsync<NotificationService>();
        // Polling keeps the event loop turning while the service starts. A blocking wait on the
        // future would stop any step that needs this thread.
        QTRY_VERIFY(ready.isFinished());

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tray_end_to_end.qml")));
        std::unique_ptr<QObject> scene(component.create());
        QVERIFY2(scene, qPrintable(component.errorString()));

        auto* tray = StateContainer::instance().read<SystemTrayNotifier>();
        auto* vpn = StateContainer::instance().read<VpnNotifier>();
        QVERIFY(tray->isTrayAvailable());
        // The panel learns of the icon over D-Bus, some time after the tray reports itself
        // available.
        QTRY_VERIFY(desktop->lastItem().has_value());
        // A copy, so the item's bus name is still at hand after the icon has gone.
        const StatusNotifierDesktop::Item item = *desktop->lastItem();
        const QString iconOff = item.iconSignature();

        // Connect from the tray: the icon changes and "connected" is announced two seconds later.
        qint64 connectedAt = -1;
        // Only the first connection is timed: picking a city later connects again, and the check
        // for a negative value keeps that from overwriting the time.
        QObject::connect(vpn, &VpnNotifier::statusChanged, vpn, [&] {
            if (vpn->isConnected() && connectedAt < 0)
                connectedAt = notifications.elapsedMs();
        });
        QVERIFY(trayAction(QStringLiteral("toggle")));
        trayAction(QStringLiteral("toggle"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(vpn->isConnected(), 5000);
        QTRY_VERIFY(item.iconSignature() != iconOff);
        QCOMPARE(trayAction(QStringLiteral("toggle"))->text(), i18n(QStringLiteral("disconnect")));
        qint64 shownAt = -1;
        QTRY_COMPARE_WITH_TIMEOUT(notifications.countShown(i18n(QStringLiteral("vpn_connected")), &shownAt), 1, 6000);
        // The 1900 leaves 100 ms of slack under the two seconds. Connected at 400 and shown at
        // 2350 gives 1950, which passes; shown at 1000 gives 600, which fails.
        QVERIFY2(shownAt - connectedAt >= 1900, qPrintable(QStringLiteral("shown %1 ms after connecting").arg(shownAt - connectedAt)));

        // Pick a city: the core connects to its tag and the pick is stored.
        QTRY_VERIFY_WITH_TIMEOUT(firstLocationAction(), 5000);
        // The rest of the key is the location's tag: "location_de-ber" gives "de-ber". The same
        // tag is then expected in the selection, in the store and in the log.
        const QString tag = firstLocationAction()->objectName().mid(QStringLiteral("location_").size());
        firstLocationAction()->trigger();
        auto* selection = StateContainer::instance().read<ServerLocationNotifier>();
        QTRY_COMPARE_WITH_TIMEOUT(selection->serverName(), tag, 5000);
        QCOMPARE(selection->location().serverType, QStringLiteral("halvixLocation"));
        QCOMPARE(sl().get<LocalStorageService>()->getSavedServerLocations().serverName, tag);
        QTRY_VERIFY_WITH_TIMEOUT(readTextFile(AppStorageUtils::getAppLogDirectory() + QStringLiteral("/halvix.log"))
                                     .contains(QStringLiteral("connecting to halvixLocation ") + tag),
                                 5000);
        // The tunnel must be up again here, so that the quit below has something to stop.
        QTRY_VERIFY_WITH_TIMEOUT(vpn->isConnected(), 5000);

        // Closing hides the window; a click on the tray icon brings it back.
        window.close();
        QVERIFY(!window.isVisible());
        // Activate is the status-notifier call a panel makes for a click; the two zeros are the
        // screen position.
        item.call(QStringLiteral("Activate"), 0, 0);
        QTRY_VERIFY(window.isVisible());

        // Quit: the tunnel stops, the icon leaves the panel and the program ends with 0.
        QEventLoop loop;
        // A guard against a quit that never comes: after 15 seconds the loop ends with 99 and the
        // comparison with 0 fails, where the test would otherwise hang. A real quit ends this
        // nested loop too, because QCoreApplication::exit leaves all running loops of the main
        // thread with its code.
        QTimer::singleShot(15000, &loop, [&] { loop.exit(99); });
        trayAction(QStringLiteral("quit"))->trigger();
        QCOMPARE(loop.exec(), 0);
        // A call without an answer counts as still connected, so value_or(true) makes it fail the
        // test.
        QCOMPARE(StateContainer::instance().read<HalvixService>()->isVPNConnected().value_or(true), false);
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(item.service).value());
        scene.reset();
        qunsetenv("HALVIX_SIM_SCENARIO");
    }
};

int main(int argc, char* argv[])
{
    // Declared before the application, so the private desktop outlives it. prepare() comes before
    // QApplication is constructed, because the platform plugin is chosen there from the
    // environment.
    StatusNotifierDesktop d;
    const bool prepared = d.prepare();
    if (!prepared)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The test closes its only window and carries on, so closing the last window must not end the
    // program.
    QApplication::setQuitOnLastWindowClosed(false);
    if (prepared && d.start())
        desktop = &d;
    TestTrayEndToEnd test;
    const int failed = QTest::qExec(&test, argc, argv);
    desktop = nullptr;
    return failed;
}

#include "tst_tray_end_to_end.moc"
