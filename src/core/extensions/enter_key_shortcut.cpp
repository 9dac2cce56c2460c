#include "core/extensions/enter_key_shortcut.h"

EnterKeyShortcut::EnterKeyShortcut(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope, true);
}

bool EnterKeyShortcut::isEnter(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // The keypad's Enter carries the keypad flag; Num Lock does not matter.
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void EnterKeyShortcut::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(*event)) {
        event->accept();
        emit entered();
        return;
    }
    QQuickItem::keyPressEvent(event);
}
