#pragma once

#include <QQuickItem>
#include <memory>

class AppRouter;
class QQmlEngine;
class QQuickWindow;

// Builds the router's top page in `window`, as the route stack does, at the window's designed
// size. `page` owns it and drops the page it held before. Stops the test run when the page
// cannot be built.
QQuickItem* showTopPage(QQmlEngine& engine, QQuickWindow& window, AppRouter& router,
                        std::unique_ptr<QObject>& page);
