#pragma once

#include <QFuture>

class ExitHandler;
class QObject;
class QQuickWindow;

// The parts of the root view that live beside its QML: deep-link handling and the exit handler.
namespace RootView {

// Asks the registered core bridge to stop the tunnel on a thread of its own, so that a core
// that never answers cannot block the event loop; the future finishes when it answers (at
// once when no bridge is registered). The thread holds the bridge alive until the core returns.
QFuture<void> stopTunnelWithoutBlocking();

// Creates the program's exit handler (stops the tunnel, then exits with status 0 when the
// core answers or after 5 seconds) and lets it answer quit requests, SIGTERM and SIGINT.
ExitHandler* installExitHandler(QObject* parent);

// Once per process, when the root view is first shown in `window`: starts deep-link handling
// (later links at once, the start link after the first frame; its snack bars go to the
// root view's snack-bar host) and installs the exit handler.
void start(QQuickWindow* window);

} // namespace RootView
