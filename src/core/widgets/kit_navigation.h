#pragma once

#include <QObject>
#include <QQmlEngine>

// How the kit's back buttons reach the router without knowing it: they ask for a pop,
// and the router, connected once at start-up, pops its top entry when there is one.
class KitNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static KitNavigation* instance();
    static KitNavigation* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void pop() { emit popRequested(); }

signals:
    void popRequested();

private:
    // Not default-constructible from outside: QML would otherwise make its own instance,
    // which the router never hears.
    KitNavigation() = default;
};
