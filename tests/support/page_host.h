#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

class AppRouter;

// What a page of the program needs to be built and used as in the program: a router in the
// registry, an engine with the kit, and a shown window of the designed size.
struct PageHost {
    std::shared_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> page;

    // Registers the router, sets up the engine and shows the window; false if it never shows.
    bool open();
    // Drops the page, the window, the engine, the holders' state and the router.
    void close();
    // Builds the router's top page in the window, as the route stack does, in place of the
    // page before. Stops the test run when the page cannot be built.
    QQuickItem* showTop();
};
