#pragma once

// The panel's side of the tray menu a program exports over D-Bus (com.canonical.dbusmenu):
// it reads the rows and clicks them the way a desktop panel does.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTest>
#include <functional>
#include <optional>

// One row of the exported tray menu.
struct MenuRow {
    int id = 0;
    QString label;
    bool enabled = true;
    QList<MenuRow> children;
};

inline MenuRow readRow(const QDBusArgument& arg)
{
    MenuRow row;
    QVariantMap properties;
    arg.beginStructure();
    arg >> row.id >> properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        row.children << readRow(child.variant().value<QDBusArgument>());
    }
    arg.endArray();
    arg.endStructure();
    // Labels carry the mnemonic marker of the desktop menu format.
    row.label = properties.value(QStringLiteral("label")).toString().remove(u'_');
    row.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
    return row;
}

// Depth first: the first row whose label satisfies `match`.
inline const MenuRow* findRow(const MenuRow& row, const std::function<bool(const MenuRow&)>& match)
{
    if (match(row))
        return &row;
    for (const MenuRow& child : row.children)
        if (const MenuRow* found = findRow(child, match))
            return found;
    return nullptr;
}

// The tray menu as the panel reads it from the program.
class TrayMenu {
public:
    TrayMenu(QString service, QString path) : m_service(std::move(service)), m_path(std::move(path)) {}

    std::optional<MenuRow> layout() const
    {
        QDBusMessage call = message(QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return std::nullopt;
        return readRow(reply.arguments().at(1).value<QDBusArgument>());
    }

    // The enabled row with exactly this label, or (exact = false) with a label containing it.
    std::optional<MenuRow> row(const QString& label, bool exact = true) const
    {
        const auto root = layout();
        if (!root)
            return std::nullopt;
        const MenuRow* found = findRow(*root, [&](const MenuRow& r) {
            return r.enabled && (exact ? r.label == label : r.label.contains(label));
        });
        return found ? std::optional<MenuRow>(*found) : std::nullopt;
    }

    // A click on the row, as the panel sends it.
    bool click(const MenuRow& row) const
    {
        QDBusMessage call = message(QStringLiteral("Event"));
        call << row.id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

    // Rows are numbered afresh whenever the program rebuilds its menu (on each status change),
    // so a click may land on a row that was just replaced: the row is looked up and clicked
    // again until `done` holds, or false after `timeoutMs`.
    template <typename Done>
    bool clickUntil(const QString& label, bool exact, Done done, int timeoutMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (const auto found = row(label, exact))
                click(*found);
            for (int i = 0; i < 40; ++i) {
                if (done())
                    return true;
                QTest::qWait(50);
            }
        }
        return done();
    }

private:
    QDBusMessage message(const QString& method) const
    {
        return QDBusMessage::createMethodCall(m_service, m_path, QStringLiteral("com.canonical.dbusmenu"), method);
    }

    QString m_service;
    QString m_path;
};

