#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <functional>

// The pool of the bridge's background workers. Large enough that no call waits for another:
// two calls that wait for the core run at the same time.
QThreadPool& backgroundPool();

// Runs `work` on a fresh worker and completes with its text, or with the exception it threw
// (QFuture::result() rethrows it). The work must touch no program state and log nothing: the
// caller logs on its own thread once the future completes.
QFuture<QString> runInBackground(std::function<QString()> work);

// Gives the workers still running up to `ms` to finish. Called once the event loop has ended:
// a worker still inside the core while the program's and the core's static state is torn
// down would read freed memory.
void finishBackgroundWork(int ms);

// Waits for `future` on the UI thread while that thread keeps handling events (the bridge's
// results are delivered there), then gives its result.
template <class T>
T awaitOnUiThread(QFuture<T> future);

#include <QEventLoop>
#include <QFutureWatcher>

template <class T>
T awaitOnUiThread(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future.result();
}
