#include "core/widgets/kit_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace {
// Qt's interface for an item, completed where Qt 6.4 misleads a screen reader: every item
// reported as enabled, a password field unnamed (and its password readable), and a press that
// is not the item's first action.
class KitAccessibleItem : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;
    using QAccessibleQuickItem::text;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            // A disabled item takes no focus; saying it can would send the reader to it.
            state.focusable = false;
        }
        return state;
    }

    // Qt hides every name of a password field once a reader connects, the one the field was
    // given too, so the reader met an unnamed input. The kit names such a field by the label
    // written beside it (its `accessibleName`), never by what was typed into it. Its text is
    // what the screen shows, the mask: Qt would hand the password itself to any reader (the
    // text interface reads its characters through this value too).
    QString text(QAccessible::Text kind) const override
    {
        if (!state().passwordEdit)
            return QAccessibleQuickItem::text(kind);
        if (kind == QAccessible::Value)
            return item()->property("displayText").toString();
        QString text = QAccessibleQuickItem::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = item()->property("accessibleName").toString();
        return text;
    }

    // A reader runs an item's first action when the user activates it; Qt lists "set focus"
    // before the press an item asks for, so an item that is not a button (a combo box) would
    // only be focused. The press goes first, once.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleQuickItem::actionNames();
        const QString press = QAccessibleActionInterface::pressAction();
        if (names.removeAll(press) > 0)
            names.prepend(press);
        return names;
    }
};

QAccessibleInterface* kitAccessibleFactory(const QString& className, QObject* object)
{
    // The very objects Qt Quick's own factory answers with a plain item interface: an item
    // that a QML Accessible property made accessible. Items Qt or a style give an interface
    // of their own are asked for by their own class name first and never reach this.
    if (className != QLatin1String("QQuickItem"))
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    // The interface is made once per item and lives as long as it; so does this connection.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        QAccessible::State changed;
        changed.disabled = true;
        changed.focusable = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
    return new KitAccessibleItem(item);
}
} // namespace

void installKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&kitAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
