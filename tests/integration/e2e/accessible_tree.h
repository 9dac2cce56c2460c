#pragma once

// What a screen reader reads of a program: its accessibility tree over AT-SPI, which also says
// where each control is, so that it can be clicked.
// The program asks the desktop (org.a11y.Bus) for the accessibility bus; on the test's private
// desktop that is the session bus itself, so the tree is read with plain D-Bus calls.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QStringList>

// The desktop's accessibility bus launcher as programs ask it for the bus (org.a11y.Bus): the
// answer is the session bus itself. Programs started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
// then publish their tree there.
class AccessibilityBusLauncher : public QDBusVirtualObject {
public:
    bool registerOnBus()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerVirtualObject(QStringLiteral("/org/a11y/bus"), this)
               && bus.registerService(QStringLiteral("org.a11y.Bus"));
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("GetAddress"))
            return false;
        connection.send(message.createReply(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")));
        return true;
    }
};

class AccessibleTree {
public:
    explicit AccessibleTree(qint64 pid) : m_pid(pid) {}

    // The names of the nodes on screen now, in tree order.
    QStringList shownNames()
    {
        QStringList names;
        for (const Node& node : shownNodes())
            names << node.name;
        return names;
    }

    // Whether a node on screen with this name is checked (a switch that is on).
    bool isChecked(const QString& name)
    {
        for (const Node& node : shownNodes())
            if (node.name == name && (node.state & kChecked))
                return true;
        return false;
    }

    // Clicks the middle of the first node on screen with this name, with the pointer (xdotool);
    // false when there is none.
    // `name`, or `name::role` for the node of that role only ("Split tunneling::push button":
    // the tile, not the page's title of the same name).
    bool click(const QString& spec)
    {
        const qsizetype split = spec.indexOf(QLatin1String("::"));
        const QString name = split < 0 ? spec : spec.left(split);
        const QString role = split < 0 ? QString() : spec.mid(split + 2);
        for (const Node& node : shownNodes()) {
            if (node.name != name)
                continue;
            if (!role.isEmpty() && call(m_service, node.path, QStringLiteral("GetRoleName")).arguments().value(0).toString() != role)
                continue;
            // A control that is still sliding in is not clicked yet.
            const QRect box = extents(node.path);
            QTest::qWait(300);
            if (box.isEmpty() || extents(node.path) != box)
                return false;
            const QPoint middle = box.center();
            QProcess xdotool;
            xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(middle.x()),
                                                      QString::number(middle.y()), QStringLiteral("click"),
                                                      QStringLiteral("1")});
            return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
        }
        return false;
    }

private:
    static constexpr uint kChecked = 1u << 4;
    static constexpr uint kShowing = 1u << 25;

    struct Node {
        QString path;
        QString name;
        uint state = 0; // the first word of the state set
    };

    // Where the node is on the screen.
    QRect extents(const QString& path) const
    {
        const QDBusMessage reply =
            call(m_service, path, QStringLiteral("GetExtents"), QStringLiteral("org.a11y.atspi.Component"), {0u});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        int x = 0, y = 0, width = 0, height = 0;
        const auto box = reply.arguments().value(0).value<QDBusArgument>();
        box.beginStructure();
        box >> x >> y >> width >> height;
        box.endStructure();
        return QRect(x, y, width, height);
    }

    QList<Node> shownNodes()
    {
        QList<Node> nodes;
        if (m_service.isEmpty())
            m_service = findService();
        if (!m_service.isEmpty())
            collect(QStringLiteral("/org/a11y/atspi/accessible/root"), 0, nodes);
        return nodes;
    }

    QString findService() const
    {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        for (const QString& name : bus->registeredServiceNames().value()) {
            if (!name.startsWith(u':') || bus->servicePid(name).value() != uint(m_pid))
                continue;
            if (call(name, QStringLiteral("/org/a11y/atspi/accessible/root"), QStringLiteral("GetChildCount"))
                    .type() == QDBusMessage::ReplyMessage)
                return name;
        }
        return {};
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& method,
                      const QString& interface = QStringLiteral("org.a11y.atspi.Accessible"),
                      const QVariantList& arguments = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(arguments);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
    }

    void collect(const QString& path, int depth, QList<Node>& nodes) const
    {
        if (depth > 60)
            return;
        const QDBusMessage state = call(m_service, path, QStringLiteral("GetState"));
        const auto bits = state.arguments().value(0).value<QDBusArgument>();
        QList<uint> words;
        if (state.type() == QDBusMessage::ReplyMessage)
            bits >> words;
        const bool showing = path.endsWith(QLatin1String("/root")) || (!words.isEmpty() && (words.first() & kShowing));
        if (!showing)
            return;
        const QDBusMessage name = call(m_service, path, QStringLiteral("Get"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                       {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        const QString text = name.arguments().value(0).value<QDBusVariant>().variant().toString();
        if (!text.isEmpty())
            nodes << Node{path, text, words.value(0)};
        const QDBusMessage children = call(m_service, path, QStringLiteral("GetChildren"));
        if (children.type() != QDBusMessage::ReplyMessage)
            return;
        const auto list = children.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath child;
            list.beginStructure();
            list >> service >> child;
            list.endStructure();
            collect(child.path(), depth + 1, nodes);
        }
        list.endArray();
    }

    qint64 m_pid;
    QString m_service;
};
