// The tray icon against a real desktop protocol: an X server (Xvfb) and a status-notifier
// watcher on the session bus, the way a desktop's panel offers its tray.
#include "features/system_tray/qt_tray_icon.h"
#include "support/status_notifier_desktop.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Points at a local of main() while a desktop is running. It stays null when preparing or starting
// one failed, and then the tests are skipped.
StatusNotifierDesktop* desktop = nullptr;

// The tests address these rows by position: 1 is the status, 2 the location sub-menu, whose last
// row is Berlin. Reordering them breaks the tests below.
QList<TrayMenuItem> menuItems()
{
    TrayMenuItem status;
    status.key = QStringLiteral("status_label");
    status.label = QStringLiteral("Status: off");
    status.disabled = true;
    TrayMenuItem separator;
    separator.kind = TrayMenuItem::Kind::separator;
    separator.disabled = true;
    TrayMenuItem berlin;
    berlin.key = QStringLiteral("location_de-ber");
    // The ampersand is deliberate input: Qt reads a single "&" in an action's text as a shortcut
    // marker, so the icon has to escape it.
    berlin.label = QStringLiteral("Germany & Co - Berlin");
    berlin.iconPath = QStringLiteral("assets/images/flags/de.png");
    berlin.action = TrayAction::catalogueLocation;
    TrayMenuItem smart;
    smart.key = QStringLiteral("smart_location");
    smart.label = QStringLiteral("Smart Location");
    smart.kind = TrayMenuItem::Kind::checkBox;
    smart.checked = true;
    smart.action = TrayAction::smartLocation;
    TrayMenuItem locations;
    locations.key = QStringLiteral("select_location");
    locations.label = QStringLiteral("Select location");
    locations.kind = TrayMenuItem::Kind::subMenu;
    locations.disabled = true;
    locations.subMenu = {smart, separator, berlin};
    TrayMenuItem quit;
    quit.key = QStringLiteral("quit");
    quit.label = QStringLiteral("Quit");
    quit.action = TrayAction::quit;
    return {separator, status, locations, quit};
}

} // namespace

class TestQtTrayIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the test functions of the whole class.
        if (!desktop)
            QSKIP("needs Xvfb and a session bus");
    }

    void registersWithThePanelAndFollowsRequests()
    {
        TestEnvironment env;
        QtTrayIcon icon;
        icon.setUp();
        icon.setMenu(menuItems());
        icon.setIcon(QStringLiteral("assets/images/tray_dark_disconnected.png"));
        icon.setToolTip(QStringLiteral("Halvix"));
        // Registration travels over the session bus, so it has to be polled for while the event
        // loop runs.
        QTRY_VERIFY(!desktop->watcher()->items().isEmpty());

        auto item = desktop->lastItem();
        QVERIFY(item);
        QCOMPARE(item->property(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        // Taken before the icon changes, as the value the next check must differ from.
        const QString disconnectedIcon = item->iconSignature();
        icon.setIcon(QStringLiteral("assets/images/tray_dark_connected.png"));
        QTRY_VERIFY(item->iconSignature() != disconnectedIcon);

        // A left click on the panel shows the window.
        QSignalSpy left(&icon, &TrayIcon::leftButtonPressed);
        // The spy exists before the call, so the signal cannot be missed; the call itself comes
        // back through the bus, hence the polling.
        item->call(QStringLiteral("Activate"), 0, 0);
        QTRY_COMPARE(left.size(), 1);

        // The menu: keys, plain-text labels, disabled and checked states, and the choice.
        QMenu* menu = icon.menu();
        QVERIFY(menu);
        QAction* quit = menu->findChild<QAction*>(QStringLiteral("quit"));
        // Rows are found by object name, which the tray icon sets to the item's key.
        QVERIFY(quit && quit->isEnabled());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("status_label"))->isEnabled());
        QMenu* locations = menu->findChild<QMenu*>(QStringLiteral("select_location"));
        QVERIFY(locations && !locations->isEnabled());
        QAction* smart = locations->findChild<QAction*>(QStringLiteral("smart_location"));
        QVERIFY(smart->isCheckable() && smart->isChecked());
        QAction* berlin = locations->findChild<QAction*>(QStringLiteral("location_de-ber"));
        // The doubled "&&" is displayed as one "&", so the user sees "Germany & Co - Berlin".
        QCOMPARE(berlin->text(), QStringLiteral("Germany && Co - Berlin"));
        QSignalSpy chosen(&icon, &TrayIcon::itemChosen);
        quit->trigger();
        QCOMPARE(chosen.size(), 1);
        // The signal carries the whole menu item, not just its key, so the receiver can read the
        // action from it.
        QCOMPARE(chosen.first().first().value<TrayMenuItem>().action, TrayAction::quit);

        // An image that is not there is a platform error of the tray.
        QVERIFY_THROWS_EXCEPTION(TrayPlatformError, icon.setIcon(QStringLiteral("assets/images/no_such_icon.png")));

        // Read before destroy(), so that the bus can be asked afterwards whether this name has
        // gone. An empty name leaves nothing to ask about.
        const QString service = item->service;
        icon.destroy();
        if (!service.isEmpty())
            QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());
        // After destroy() a request throws instead of being silently dropped.
        QVERIFY_THROWS_EXCEPTION(TrayUnavailable, icon.setToolTip(QStringLiteral("gone")));
    }

    // A rebuild for a new status keeps the location sub-menu it already has, rows and all;
    // new rows build it again. Rows of one country share one image.
    void statusRebuildKeepsUnchangedLocationsAndSharesFlags()
    {
        TestEnvironment env;
        QtTrayIcon icon;
        icon.setUp();
        QList<TrayMenuItem> items = menuItems();
        // Copying Berlin's row keeps its iconPath, so both rows ask for the same flag file.
        TrayMenuItem munich = items[2].subMenu.last();
        munich.key = QStringLiteral("location_de-muc");
        munich.label = QStringLiteral("Germany - Munich");
        items[2].subMenu << munich;
        icon.setMenu(items);
        QMenu* locations = icon.menu()->findChild<QMenu*>(QStringLiteral("select_location"));
        QAction* berlin = locations->findChild<QAction*>(QStringLiteral("location_de-ber"));
        QAction* muc = locations->findChild<QAction*>(QStringLiteral("location_de-muc"));
        QVERIFY(!berlin->icon().isNull());
        // Equal cache keys mean that both actions hold the same icon data, not two images loaded
        // from one file.
        QCOMPARE(berlin->icon().cacheKey(), muc->icon().cacheKey());

        // Only the status text and the sub-menu's enabled state change here; the location rows
        // stay equal, which is the condition for keeping the sub-menu.
        items[1].label = QStringLiteral("Status: on");
        items[2].disabled = false;
        icon.setMenu(items);
        // This compares pointers: an equal-looking but newly built sub-menu would fail. The
        // enabled state must therefore be updated on the existing object.
        QCOMPARE(icon.menu()->findChild<QMenu*>(QStringLiteral("select_location")), locations);
        QVERIFY(locations->isEnabled());
        QCOMPARE(locations->findChild<QAction*>(QStringLiteral("location_de-ber")), berlin);
        QCOMPARE(icon.menu()->findChild<QAction*>(QStringLiteral("status_label"))->text(), QStringLiteral("Status: on"));
        QSignalSpy chosen(&icon, &TrayIcon::itemChosen);
        // A kept row must still report its choice after the rest of the menu was replaced around
        // it.
        berlin->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<TrayMenuItem>().key, QStringLiteral("location_de-ber"));

        // Dropping Munich changes the rows, so this time the sub-menu has to be built again.
        items[2].subMenu.removeLast();
        icon.setMenu(items);
        QMenu* rebuilt = icon.menu()->findChild<QMenu*>(QStringLiteral("select_location"));
        QVERIFY(rebuilt);
        QVERIFY(!rebuilt->findChild<QAction*>(QStringLiteral("location_de-muc")));
        QVERIFY(rebuilt->findChild<QAction*>(QStringLiteral("location_de-ber")));
        // The replaced sub-menu must no longer be a child of the menu, or lookups by name could
        // find the old one.
        QCOMPARE(icon.menu()->findChildren<QMenu*>(QStringLiteral("select_location")).size(), 1);
    }

    // A catalogue of thousands of rows is built between frames: the sub-menu on show stays
    // until the new one is complete and then gives way to it; a newer menu meanwhile wins.
    void largeLocationMenuArrivesWhole()
    {
        TestEnvironment env;
        QtTrayIcon icon;
        icon.setUp();
        QList<TrayMenuItem> items = menuItems();
        icon.setMenu(items);
        QMenu* small = icon.menu()->findChild<QMenu*>(QStringLiteral("select_location"));
        // Works on a copy, so items stays small. The added rows are copies of Berlin under new
        // keys: a prefix of "location_b" and a count of 2000 give location_b0 to location_b1999,
        // after the rows already there.
        auto withRows = [&](int count, const QString& prefix) {
            QList<TrayMenuItem> big = items;
            TrayMenuItem row = big[2].subMenu.last();
            for (int i = 0; i < count; ++i) {
                row.key = prefix + QString::number(i);
                big[2].subMenu << row;
            }
            return big;
        };
        // The smart location and the separator do not have the prefix and are not counted.
        auto rowsOf = [](QMenu* m) {
            int n = 0;
            for (QAction* a : m->actions())
                n += a->objectName().startsWith(QLatin1String("location_"));
            return n;
        };
        // Goes through the menu's actions instead of findChild(), because a sub-menu still being
        // built may already be a child without being on show.
        auto shown = [&] {
            for (QAction* a : icon.menu()->actions())
                if (a->menu() && a->objectName() == QLatin1String("select_location"))
                    return a->menu();
            return static_cast<QMenu*>(nullptr);
        };

        icon.setMenu(withRows(3000, QStringLiteral("location_a")));
        QCOMPARE(shown(), small);
        // No event loop has run since the 3000 rows were requested, so this newer request arrives
        // while they are still unfinished.
        icon.setMenu(withRows(2000, QStringLiteral("location_b")));
        QTRY_VERIFY(shown() != small);
        // 2000 new rows plus the original Berlin row. Had the first request won, there would be
        // 3001.
        QCOMPARE(rowsOf(shown()), 2001);
        QVERIFY(shown()->findChild<QAction*>(QStringLiteral("location_b1999")));
        QCOMPARE(icon.menu()->findChildren<QMenu*>(QStringLiteral("select_location")).size(), 1);
        QCOMPARE(icon.menu()->actions().size(), items.size());
    }
};

Q_DECLARE_METATYPE(TrayMenuItem)

int main(int argc, char* argv[])
{
    // QSignalSpy can record an argument only if its type is known to Qt's meta-type system.
    qRegisterMetaType<TrayMenuItem>();
    StatusNotifierDesktop d;
    // Must come before QApplication, which picks its platform plugin while it is constructed. The
    // offscreen fallback lets the program still run and report its tests as skipped.
    const bool prepared = d.prepare();
    if (!prepared)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepared && d.start())
        desktop = &d;
    TestQtTrayIcon test;
    const int failed = QTest::qExec(&test, argc, argv);
    desktop = nullptr;
    return failed;
}

#include "tst_qt_tray_icon.moc"
