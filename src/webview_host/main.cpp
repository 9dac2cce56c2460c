// The program's web-view process: shows the web pages the program asks for, each in a window
// of its own, and tells the program where they lead. It is started by the program and speaks
// to it over its standard input and output (see core/utils/web_view_protocol.h).
#include "core/utils/window_class.h"
#include "webview_host/web_view_host.h"

#include <QGuiApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // The conversation keeps the standard output to itself: whatever else would print there
    // (the web engine, Qt) goes to the standard error instead. The web engine's own processes
    // must not hold the conversation's end either.
    const int output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (output < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    // A program that went away shows as a failed write, not as a signal that ends us.
    std::signal(SIGPIPE, SIG_IGN);

    // The web view needs its context shared before the application object exists.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    // The program's names, so that the windows group with its own and keep their data where
    // they always did.
    QGuiApplication::setApplicationName(QStringLiteral("halvix"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("vintorra.org"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vintorra.halvix"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Halvix"));
    WindowClass::install();
    // The program decides when we end: by closing our input.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    WebViewHost host(STDIN_FILENO, output);
    return app.exec();
}
