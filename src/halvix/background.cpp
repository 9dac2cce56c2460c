/*
 * Runs the bridge's work on a thread pool of its own and waits for it at the end.
 */
#include "halvix/background.h"

#include <QDeadlineTimer>
#include <QtConcurrent>

QThreadPool& backgroundPool()
{
    // Never deleted, so no pool destructor runs and waits for workers during static teardown.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(256);
        p->setExpiryTimeout(10000);
        p->setObjectName(QStringLiteral("halvix-background"));
        return p;
    }();
    return *pool;
}

QFuture<QString> runInBackground(std::function<QString()> work)
{
    return QtConcurrent::run(&backgroundPool(), std::move(work));
}

void finishBackgroundWork(int ms)
{
    // One deadline covers both pools: with ms 3000 and 2000 spent on the first, the second gets
    // 1000.
    QDeadlineTimer deadline(ms);
    backgroundPool().waitForDone(int(deadline.remainingTime()));
    QThreadPool::globalInstance()->waitForDone(int(qMax<qint64>(0, deadline.remainingTime())));
}
