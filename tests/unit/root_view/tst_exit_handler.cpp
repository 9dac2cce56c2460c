/*
 * Checks that a request to quit first stops the tunnel and then runs the exit callback once,
 * whether the stop succeeds, fails or never answers. The handler gets a fake stop, whose future
 * the test finishes when it chooses, and a counter in place of the real exit, so the test process
 * survives. Requests come in through requestExit(), a quit event or a real signal, and all of them
 * must end in that one callback.
 */
#include "core/services/logging/logger.h"
#include "halvix_app/exit_handler.h"
#include "halvix_app/root_view.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QtTest>
#include <csignal>

namespace {
// Counts only records with exactly this text at Info level, so other log lines do not disturb the
// check that a repeated request is logged once.
class CountingPrinter : public LogPrinter {
public:
    void print(const LogRecord& record) override
    {
        if (record.message == QLatin1String("Exit requested") && record.level == LogLevel::Info)
            ++exitRequests;
    }
    int exitRequests = 0;
};

// A tunnel stop whose answer the test controls; never answered unless told.
struct FakeStop {
    std::shared_ptr<QPromise<void>> promise;
    int calls = 0;
    ExitHandler::StopTunnel fn()
    {
        // The function captures this object, so a FakeStop has to outlive the handler that uses
        // it. The tests declare it first for that reason.
        return [this] {
            ++calls;
            promise = std::make_shared<QPromise<void>>();
            promise->start();
            return promise->future();
        };
    }
};
} // namespace

class TestExitHandler : public QObject {
    Q_OBJECT
private slots:
    void coreThatNeverAnswersStillExitsAfterFiveSeconds()
    {
        TestEnvironment env;
        auto log = std::make_shared<CountingPrinter>();
        setRootLogPrinter(log);
        FakeStop stop;
        int exits = 0;
        ExitHandler handler(stop.fn(), [&exits] { ++exits; });
        QCOMPARE(handler.limit(), std::chrono::milliseconds(5000));

        // The event loop keeps running while the handler waits.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(100);

        QElapsedTimer clock;
        clock.start();
        handler.requestExit();
        handler.requestExit();
        QCOMPARE(stop.calls, 1);
        QCOMPARE(log->exitRequests, 1);
        QTRY_COMPARE_WITH_TIMEOUT(exits, 1, 9000);
        // 4900 and not 5000 leaves some room for timer inaccuracy.
        QVERIFY2(clock.elapsed() >= 4900, qPrintable(QString::number(clock.elapsed())));
        // Ticks every 100 ms could reach about 50 in five seconds. Asking for 20 allows for a slow
        // machine but still fails if the wait blocks the event loop.
        QVERIFY(ticks >= 20);

        // A late answer changes nothing.
        stop.promise->finish();
        QTest::qWait(20);
        QCOMPARE(exits, 1);
    }

    void exitsAsSoonAsTheCoreAnswers_data()
    {
        QTest::addColumn<bool>("failure");
        QTest::newRow("stopped") << false;
        QTest::newRow("stop failed") << true;
    }
    void exitsAsSoonAsTheCoreAnswers()
    {
        QFETCH(bool, failure);
        TestEnvironment env;
        FakeStop stop;
        int exits = 0;
        ExitHandler handler(stop.fn(), [&exits] { ++exits; });
        handler.requestExit();
        QTest::qWait(50);
        QCOMPARE(exits, 0);
        if (failure)
            stop.promise->setException(std::make_exception_ptr(std::runtime_error("core error")));
        stop.promise->finish();
        QTRY_COMPARE_WITH_TIMEOUT(exits, 1, 1000);
    }

    void quitRequestsAndSignalsReachTheHandler_data()
    {
        QTest::addColumn<int>("request");
        QTest::newRow("quit event") << 0;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void quitRequestsAndSignalsReachTheHandler()
    {
        QFETCH(int, request);
        TestEnvironment env;
        int exits = 0;
        ExitHandler handler([] { return QtFuture::makeReadyFuture(); }, [&exits] { ++exits; });
        handler.watchQuitRequests();
        // Has to come before raise(), since the default action of SIGTERM and SIGINT would end the
        // test process.
        handler.watchTerminationSignals();
        // 0 marks the quit event row; the other values are real signal numbers.
        if (request == 0) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        } else {
            ::raise(request);
        }
        QTRY_COMPARE(exits, 1);
        QVERIFY(handler.isExiting());
    }

    void stopWithoutABridgeFinishesAtOnce()
    {
        TestEnvironment env;
        // With nothing to stop, the future is already finished, so an exit need not sit out the
        // five-second limit.
        QFuture<void> stopped = RootView::stopTunnelWithoutBlocking();
        QVERIFY(stopped.isFinished());
    }
};

QTEST_MAIN(TestExitHandler)
#include "tst_exit_handler.moc"
