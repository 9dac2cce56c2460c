#pragma once

#include <QKeyEvent>
#include <QQuickItem>

// Wraps a form: while the focus is inside it, Enter or the keypad's Enter without modifier
// keys (key repeats included) emits `entered`. Keys a child uses itself never reach it.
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
