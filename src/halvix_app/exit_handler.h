#pragma once

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class QSocketNotifier;

// Answers a request to end the program (a quit request to the application object, SIGTERM
// or SIGINT) by stopping the tunnel first. The stop is asked for without blocking the event
// loop; the program exits when the core answers or when the time limit passes, whichever
// comes first, so a core that hangs cannot keep the program alive.
class ExitHandler : public QObject {
    Q_OBJECT
public:
    // Starts the tunnel stop; the future finishes when the core has answered.
    using StopTunnel = std::function<QFuture<void>()>;
    // Ends the program.
    using ExitApp = std::function<void()>;

    static constexpr std::chrono::milliseconds kDefaultLimit{5000};

    ExitHandler(StopTunnel stopTunnel, ExitApp exitApp, std::chrono::milliseconds limit = kDefaultLimit,
                QObject* parent = nullptr);
    ~ExitHandler() override;

    // Intercepts quit requests sent to the application object. The handler that does is the
    // program's: requestAppExit() goes to it.
    void watchQuitRequests();

    // Every way of ending the program (the tray's quit, closing the window without a tray,
    // a signal) goes through the program's handler, so that a hanging core cannot freeze the
    // window. False when no handler watches quit requests (nothing was done).
    static bool requestAppExit();
    // Turns SIGTERM and SIGINT into exit requests handled on the event loop. One handler per
    // process may listen; a later call moves the signals to the later handler.
    void watchTerminationSignals();
    // Catches SIGTERM and SIGINT from the program's first moments, before any handler exists:
    // a signal that comes while start-up is still running is kept and answered on the event
    // loop, by the program's handler once it watches the signals, else by ending the program
    // at once (nothing is running yet that must be stopped first).
    static void catchTerminationSignalsEarly();

    // Logs "Exit requested", asks for the stop and exits when it is answered or the limit
    // passes. A request while one is in progress is ignored.
    void requestExit();

    bool isExiting() const { return m_exiting; }
    std::chrono::milliseconds limit() const { return m_limit; }

signals:
    // Emitted just before the program is told to exit.
    void exiting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();

    StopTunnel m_stopTunnel;
    ExitApp m_exitApp;
    std::chrono::milliseconds m_limit;
    QTimer m_deadline;
    bool m_exiting = false;
    bool m_finished = false;
    QSocketNotifier* m_signalNotifier = nullptr;
};
