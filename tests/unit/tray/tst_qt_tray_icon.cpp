// The tray icon against a real desktop protocol: an X server (Xvfb) and a status-notifier
// watcher on the session bus, the way a desktop's panel offers its tray.
#include "features/system_tray/qt_tray_icon.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusArgument>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// The panel side of the status-notifier protocol: it accepts items and says a host is there.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

    // On a connection of its own: the program's blocking calls to the watcher are answered
    // from the watcher's thread.
    bool start(const QDBusConnection& bus)
    {
        QDBusConnection c(bus);
        return c.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                    | QDBusConnection::ExportAllSignals)
            && c.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item may name itself by service or by object path; the sender is its service.
        QMutexLocker lock(&m_mutex);
        m_items << (service.startsWith(u'/') ? message.service() + service : service);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// Runs the watcher in its own thread with its own bus connection.
class WatcherThread : public QThread {
public:
    FakeStatusNotifierWatcher* watcher = nullptr;
    QSemaphore ready;
    bool ok = false;

protected:
    void run() override
    {
        FakeStatusNotifierWatcher w;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-watcher"));
        ok = bus.isConnected() && w.start(bus);
        watcher = &w;
        ready.release();
        exec();
        watcher = nullptr;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-watcher"));
    }
};

namespace {
FakeStatusNotifierWatcher* watcher = nullptr;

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

// Waits for an asynchronous call while the event loop runs (the item answers from this thread).
QDBusMessage callAndWait(const QDBusMessage& call)
{
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 5000);
    QElapsedTimer clock;
    clock.start();
    while (!pending.isFinished() && clock.elapsed() < 6000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pending.reply();
}

// The status-notifier item the program registered, as the panel sees it.
struct RegisteredItem {
    QString service;
    QString path = QStringLiteral("/StatusNotifierItem");

    QVariant property(const QString& name) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        const QDBusMessage reply = callAndWait(get);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }
    QString iconSignature() const
    {
        // The pixmaps as raw D-Bus data, or the icon name: what the panel draws.
        QString text = property(QStringLiteral("IconName")).toString();
        const QVariant pixmap = property(QStringLiteral("IconPixmap"));
        if (pixmap.canConvert<QDBusArgument>()) {
            const QDBusArgument arg = pixmap.value<QDBusArgument>();
            arg.beginArray();
            while (!arg.atEnd()) {
                int width = 0;
                int height = 0;
                QByteArray bytes;
                arg.beginStructure();
                arg >> width >> height >> bytes;
                arg.endStructure();
                text += QStringLiteral(" %1x%2:%3").arg(width).arg(height).arg(qHash(bytes));
            }
            arg.endArray();
        }
        return text;
    }
    void call(const QString& method, int x, int y) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.kde.StatusNotifierItem"), method);
        m << x << y;
        callAndWait(m);
    }
};

std::optional<RegisteredItem> registeredItem()
{
    if (!watcher || watcher->items().isEmpty())
        return std::nullopt;
    RegisteredItem item;
    const QString name = watcher->items().last();
    const qsizetype slash = name.indexOf(u'/');
    if (slash > 0) {
        item.service = name.left(slash);
        item.path = name.mid(slash);
    } else {
        item.service = name;
    }
    return item;
}
} // namespace

class TestQtTrayIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!watcher)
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
        QTRY_VERIFY(!watcher->items().isEmpty());

        auto item = registeredItem();
        QVERIFY(item);
        QCOMPARE(item->property(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
        const QString disconnectedIcon = item->iconSignature();
        icon.setIcon(QStringLiteral("assets/images/tray_dark_connected.png"));
        QTRY_VERIFY(item->iconSignature() != disconnectedIcon);

        // A left click on the panel shows the window.
        QSignalSpy left(&icon, &TrayIcon::leftButtonPressed);
        item->call(QStringLiteral("Activate"), 0, 0);
        QTRY_COMPARE(left.size(), 1);

        // The menu: keys, plain-text labels, disabled and checked states, and the choice.
        QMenu* menu = icon.menu();
        QVERIFY(menu);
        QAction* quit = menu->findChild<QAction*>(QStringLiteral("quit"));
        QVERIFY(quit && quit->isEnabled());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("status_label"))->isEnabled());
        QMenu* locations = menu->findChild<QMenu*>(QStringLiteral("select_location"));
        QVERIFY(locations && !locations->isEnabled());
        QAction* smart = locations->findChild<QAction*>(QStringLiteral("smart_location"));
        QVERIFY(smart->isCheckable() && smart->isChecked());
        QAction* berlin = locations->findChild<QAction*>(QStringLiteral("location_de-ber"));
        QCOMPARE(berlin->text(), QStringLiteral("Germany && Co - Berlin"));
        QSignalSpy chosen(&icon, &TrayIcon::itemChosen);
        quit->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<TrayMenuItem>().action, TrayAction::quit);

        // An image that is not there is a platform error of the tray.
        QVERIFY_THROWS_EXCEPTION(TrayPlatformError, icon.setIcon(QStringLiteral("assets/images/no_such_icon.png")));

        const QString service = item->service;
        icon.destroy();
        if (!service.isEmpty())
            QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());
        QVERIFY_THROWS_EXCEPTION(TrayUnavailable, icon.setToolTip(QStringLiteral("gone")));
    }
};

Q_DECLARE_METATYPE(TrayMenuItem)

namespace {
// A private X server for this test; none when Xvfb cannot be started.
class XvfbServer {
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        for (int display = 90 + QCoreApplication::applicationPid() % 50; display < 200; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            m_process.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                   QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
            if (!m_process.waitForStarted(3000))
                return false;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
            for (int i = 0; i < 50 && m_process.state() == QProcess::Running; ++i) {
                if (QFile::exists(socket)) {
                    m_display = QStringLiteral(":%1").arg(display);
                    return true;
                }
                QThread::msleep(100);
            }
            m_process.kill();
            m_process.waitForFinished(1000);
        }
        return false;
    }
    ~XvfbServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
        }
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};
} // namespace

int main(int argc, char* argv[])
{
    qRegisterMetaType<TrayMenuItem>();
    XvfbServer x;
    const bool haveBus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    const bool haveX = haveBus && x.start();
    if (haveX) {
        qputenv("DISPLAY", x.display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // A plain desktop: the tray is found through the status-notifier watcher alone.
        qunsetenv("XDG_CURRENT_DESKTOP");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    WatcherThread thread;
    if (haveX) {
        thread.start();
        thread.ready.acquire();
        if (thread.ok)
            watcher = thread.watcher;
    }
    TestQtTrayIcon test;
    const int failed = QTest::qExec(&test, argc, argv);
    watcher = nullptr;
    thread.quit();
    thread.wait();
    return failed;
}

#include "tst_qt_tray_icon.moc"
