#pragma once

#include <QKeyEvent>
#include <QQuickItem>

// Submits a form from the keyboard: an unmodified Return/Enter (repeats too) that no child
// item took emits `entered`, so fields need no key handling of their own.
// In QML: `EnterKeyShortcut { onEntered: holder.submit(); TheForm { ... } }`.
class EnterKeyShortcut : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit EnterKeyShortcut(QQuickItem* parent = nullptr);

    // Whether a key press is the shortcut's Enter.
    static bool isEnter(const QKeyEvent& event);

signals:
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
