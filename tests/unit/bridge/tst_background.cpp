// The bridge's workers at the end of the program: whatever is still running gets its time to
// finish before the program's static state goes, and a worker that never ends cannot hold
// the program past the limit.
#include "halvix/background.h"

#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <thread>

class TestBackground : public QObject {
    Q_OBJECT

private slots:
    void runningWorkFinishesBeforeTheEnd()
    {
        std::atomic<bool> done = false;
        QSemaphore started;
        runInBackground([&] {
            started.release();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            done = true;
            return QString();
        });
        started.acquire();
        finishBackgroundWork(10000);
        QVERIFY(done);
    }

    void aStuckWorkerDoesNotHoldTheEnd()
    {
        QSemaphore release;
        QSemaphore started;
        std::atomic<bool> done = false;
        runInBackground([&] {
            started.release();
            release.acquire();
            done = true;
            return QString();
        });
        started.acquire();
        // Returns while the worker still waits.
        finishBackgroundWork(100);
        QVERIFY(!done);
        release.release();
        finishBackgroundWork(10000);
        QVERIFY(done);
    }
};

QTEST_GUILESS_MAIN(TestBackground)
#include "tst_background.moc"
