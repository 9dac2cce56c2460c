/*
 * Builds a private desktop for tray tests and looks at the program's tray item from the panel's
 * side. prepare() starts a bus and an X server and puts their addresses in the environment;
 * start() then runs a watcher in its own thread, which notes the items that register. lastItem()
 * turns the newest entry into a service and path, and Item queries it over the session bus while
 * events keep running. The watcher's item list is shared between threads and guarded by a mutex;
 * the destructor stops the thread before the helper processes.
 */
#include "support/status_notifier_desktop.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

QStringList FakeStatusNotifierWatcher::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
{
    // An item may name itself by service or by object path; the sender is its service.
    {
        QMutexLocker lock(&m_mutex);
        // A path is joined to its sender: "/org/x" from ":1.42" is kept as ":1.42/org/x", while a
        // service name is kept as it came.
        m_items << (service.startsWith(u'/') ? message.service() + service : service);
    }
    // Emitted after the lock is released, because the mutex is not recursive and a directly
    // connected slot that calls items() would deadlock.
    emit StatusNotifierItemRegistered(service);
}

// Owns the watcher on the stack of run(), so the pointer is valid only while the thread's event
// loop runs. The bus connection is opened in this thread too, and is dropped by name once its last
// handle is gone.
class StatusNotifierDesktop::WatcherThread : public QThread {
public:
    FakeStatusNotifierWatcher* watcher = nullptr;
    QSemaphore ready;

protected:
    void run() override
    {
        const QString name = QStringLiteral("fake-status-notifier-watcher");
        {
            FakeStatusNotifierWatcher w;
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            const bool ok = bus.isConnected()
                && bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &w,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                          | QDBusConnection::ExportAllSignals)
                && bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
            watcher = ok ? &w : nullptr;
            // Released on failure too, or start() would wait forever. The pointer is written
            // first, so start() reads its final value.
            ready.release();
            if (ok)
                exec();
            watcher = nullptr;
        }
        QDBusConnection::disconnectFromBus(name);
    }
};

StatusNotifierDesktop::~StatusNotifierDesktop()
{
    // quit() ends exec(), and the thread must have finished before its object is deleted.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
    // The tray panel is a client of the X server, so it is stopped first; the bus goes last. Each
    // process gets three seconds to end before it is killed.
    for (QProcess* p : {&m_trayer, &m_xvfb, &m_bus}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000))
            p->kill();
    }
}

namespace {
// The helper processes end with the test, also when it crashes.
void endWithParent(QProcess& process)
{
    // Runs in the child between fork and exec; the setting survives the exec.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}
} // namespace

bool StatusNotifierDesktop::startBus()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return false;
    endWithParent(m_bus);
    // Without --nofork the daemon would detach, and m_bus would no longer control it.
    m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_bus.waitForStarted(3000))
        return false;
    QByteArray address;
    // The address may arrive in pieces, so reading goes on until the newline or until three
    // seconds pass without output.
    while (!address.contains('\n') && m_bus.waitForReadyRead(3000))
        address += m_bus.readAllStandardOutput();
    address = address.trimmed();
    if (address.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

bool StatusNotifierDesktop::prepare()
{
    if (!startBus())
        return false;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    // The first number depends on the process id, so tests running side by side tend to start
    // apart: id 1234 gives 90 + 34 = 124. Displays with a lock file are skipped, up to 199.
    for (int display = 90 + QCoreApplication::applicationPid() % 50; display < 200; ++display) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            continue;
        endWithParent(m_xvfb);
        m_xvfb.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x900x24")});
        if (!m_xvfb.waitForStarted(3000))
            return false;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        // Waits up to five seconds (50 times 100 ms) for the socket, and stops early if Xvfb
        // exits, for example because another process took the display first.
        for (int i = 0; i < 50 && m_xvfb.state() == QProcess::Running; ++i) {
            if (QFile::exists(socket)) {
                qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
                qputenv("QT_QPA_PLATFORM", "xcb");
                // A plain desktop: the tray is found through the status-notifier watcher alone.
                qunsetenv("XDG_CURRENT_DESKTOP");
                return true;
            }
            QThread::msleep(100);
        }
        // The process must be gone before m_xvfb can be started again with the next number.
        m_xvfb.kill();
        m_xvfb.waitForFinished(1000);
    }
    return false;
}

bool StatusNotifierDesktop::start()
{
    m_thread = new WatcherThread;
    m_thread->start();
    // Blocks until the thread has tried to register, so the result is known on return.
    m_thread->ready.acquire();
    m_watcher = m_thread->watcher;
    return m_watcher != nullptr;
}

bool StatusNotifierDesktop::startXEmbedTray()
{
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty())
        return false;
    // The panel needs the display that prepare() put in the environment.
    endWithParent(m_trayer);
    m_trayer.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                            QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                            QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("24")});
    return m_trayer.waitForStarted(3000);
}

std::optional<StatusNotifierDesktop::Item> StatusNotifierDesktop::lastItem() const
{
    if (!m_watcher || m_watcher->items().isEmpty())
        return std::nullopt;
    Item item;
    const QString name = m_watcher->items().last();
    // Splits at the first slash: ":1.42/org/x" gives ":1.42" and "/org/x". Without a slash the
    // path keeps its default.
    const qsizetype slash = name.indexOf(u'/');
    if (slash > 0) {
        item.service = name.left(slash);
        item.path = name.mid(slash);
    } else {
        item.service = name;
    }
    return item;
}

namespace {
// Waits for an asynchronous call while the event loop runs (the item answers from this thread).
QDBusMessage callAndWait(const QDBusMessage& call)
{
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 5000);
    QElapsedTimer clock;
    clock.start();
    // The limit is longer than the call's own 5000 ms, so normally the bus timeout ends the wait
    // with an error reply.
    while (!pending.isFinished() && clock.elapsed() < 6000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pending.reply();
}
} // namespace

QVariant StatusNotifierDesktop::Item::property(const QString& name) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = callAndWait(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps the value in a D-Bus variant, which is opened here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// Text to compare before and after a change: the icon name, then for each pixmap its size and a
// hash of its bytes, such as " 22x22:" and the hash. A failed property read adds nothing.
QString StatusNotifierDesktop::Item::iconSignature() const
{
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

void StatusNotifierDesktop::Item::call(const QString& method, int x, int y) const
{
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.kde.StatusNotifierItem"), method);
    m << x << y;
    // The reply is dropped; waiting ensures the item has handled the call, or timed out, before
    // the test goes on.
    callAndWait(m);
}
