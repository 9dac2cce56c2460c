#pragma once

#include <QObject>
#include <QString>
#include <functional>

// A callback of a route's record, handed to its page as an object the page can call.
class RouteCallback : public QObject {
    Q_OBJECT
public:
    RouteCallback(std::function<void(const QString&)> fn, QObject* parent)
        : QObject(parent), m_fn(std::move(fn)) {}

    Q_INVOKABLE void call(const QString& value) const
    {
        if (m_fn)
            m_fn(value);
    }

private:
    std::function<void(const QString&)> m_fn;
};
