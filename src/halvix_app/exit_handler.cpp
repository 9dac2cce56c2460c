#include "halvix_app/exit_handler.h"

#include "core/services/logging/logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Written by the signal handler, read on the event loop: a signal handler may do nothing
// but this async-signal-safe write. Non-blocking, so a burst of signals can never make the
// handler wait on a full socket.
int g_signalFds[2] = {-1, -1};

// The handler that watches the application's quit requests.
QPointer<ExitHandler> g_appHandler;

// Reads the signal socket until a handler watches the signals.
QPointer<QSocketNotifier> g_earlyNotifier;

bool openSignalSocket()
{
    if (g_signalFds[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalFds) == 0)
        return true;
    appLogger().warning(QStringLiteral("Could not watch for termination signals"));
    g_signalFds[0] = g_signalFds[1] = -1;
    return false;
}

void onTerminationSignal(int)
{
    const char byte = 1;
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(g_signalFds[0], &byte, 1);
    errno = savedErrno;
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}
} // namespace

ExitHandler::ExitHandler(StopTunnel stopTunnel, ExitApp exitApp, std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent), m_stopTunnel(std::move(stopTunnel)), m_exitApp(std::move(exitApp)), m_limit(limit)
{
    m_deadline.setSingleShot(true);
    // A coarse timer may fire 5 % late, past the limit.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &ExitHandler::finish);
}

ExitHandler::~ExitHandler()
{
    if (m_signalNotifier) {
        setHandler(SIGTERM, SIG_DFL);
        setHandler(SIGINT, SIG_DFL);
    }
}

void ExitHandler::watchQuitRequests()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        g_appHandler = this;
    }
}

bool ExitHandler::requestAppExit()
{
    if (!g_appHandler)
        return false;
    g_appHandler->requestExit();
    return true;
}

void ExitHandler::catchTerminationSignalsEarly()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_earlyNotifier || !openSignalSocket())
        return;
    g_earlyNotifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, app);
    QObject::connect(g_earlyNotifier, &QSocketNotifier::activated, app, [] {
        char buffer[16];
        [[maybe_unused]] const ssize_t read = ::read(g_signalFds[1], buffer, sizeof buffer);
        if (requestAppExit())
            return;
        appLogger().info(QStringLiteral("Exit requested"));
        QCoreApplication::exit(0);
    });
    setHandler(SIGTERM, onTerminationSignal);
    setHandler(SIGINT, onTerminationSignal);
}

void ExitHandler::watchTerminationSignals()
{
    if (!openSignalSocket())
        return;
    // From now on this handler answers the signals.
    delete g_earlyNotifier;
    m_signalNotifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        [[maybe_unused]] const ssize_t read = ::read(g_signalFds[1], buffer, sizeof buffer);
        requestExit();
    });
    setHandler(SIGTERM, onTerminationSignal);
    setHandler(SIGINT, onTerminationSignal);
}

bool ExitHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        // Our own exit goes through QCoreApplication::exit, which sends no quit event; any
        // quit event is a request that the tunnel must be stopped for first.
        requestExit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ExitHandler::requestExit()
{
    if (m_exiting)
        return;
    m_exiting = true;
    appLogger().info(QStringLiteral("Exit requested"));

    m_deadline.start(m_limit);
    if (!m_stopTunnel) {
        finish();
        return;
    }
    QFuture<void> stopped;
    try {
        stopped = m_stopTunnel();
    } catch (...) {
        // The answer, a failure included, is not examined: a stop that cannot even start
        // must not keep the program from exiting.
        finish();
        return;
    }
    // The continuations run on this object's thread and are dropped with it; whatever the
    // outcome (value, error or cancellation) ends the wait.
    stopped.then(this, [this] { finish(); })
        .onFailed(this, [this] { finish(); })
        .onCanceled(this, [this] { finish(); });
}

void ExitHandler::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_deadline.stop();
    emit exiting();
    if (m_exitApp)
        m_exitApp();
}
