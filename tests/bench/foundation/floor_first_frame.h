#pragma once

#include "halvix_app/startup_clock.h"

#include <QCoreApplication>
#include <QQuickWindow>

// What the start-up benchmark's floors do with their window, as the program does under
// HALVIX_EXIT_AFTER_FIRST_FRAME=1: show it, print "first_frame_ms=<ms since the process
// started>" after its first frame and exit with status 0. Returns the event loop's status.
inline int showAndReportFirstFrame(QQuickWindow* window)
{
    QObject::connect(
        window, &QQuickWindow::frameSwapped, QCoreApplication::instance(),
        [] {
            StartupClock::reportFirstFrame();
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    window->show();
    return QCoreApplication::exec();
}
