#pragma once

#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <optional>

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
    // "service" or "service/object/path" of each registered item, in order.
    QStringList items() const;

public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// A desktop with a tray for tests: a private X server (Xvfb), a private session bus (so that
// tests running side by side never compete for the watcher's or the notification server's
// name) and a status-notifier watcher on it, answered from a thread of its own so the
// program's blocking calls to it are served. Call prepare() before the application object
// exists (it points Qt at both) and start() after; both fail without Xvfb or dbus-daemon.
class StatusNotifierDesktop {
public:
    ~StatusNotifierDesktop();

    bool prepare();
    bool start();
    // Instead of start(): an X11 system tray (XEmbed) from Debian's trayer panel, for the
    // desktops without a status-notifier host.
    bool startXEmbedTray();
    FakeStatusNotifierWatcher* watcher() const { return m_watcher; }

    // An item as the panel sees it, reached by asynchronous calls while the event loop runs.
    struct Item {
        QString service;
        QString path = QStringLiteral("/StatusNotifierItem");

        QVariant property(const QString& name) const;
        // The icon as the panel would draw it (its name and its pixmaps' sizes and bytes).
        QString iconSignature() const;
        void call(const QString& method, int x, int y) const;
    };
    std::optional<Item> lastItem() const;

private:
    class WatcherThread;
    bool startBus();

    QProcess m_xvfb;
    QProcess m_bus;
    QProcess m_trayer;
    WatcherThread* m_thread = nullptr;
    FakeStatusNotifierWatcher* m_watcher = nullptr;
};
