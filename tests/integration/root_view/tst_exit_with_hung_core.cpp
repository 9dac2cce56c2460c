/*
 * Measures how long a requested exit takes when the core is slow to stop the tunnel. Each test
 * writes a delay into a scenario file, initialises the bridge on it, requests the exit and spins
 * the event loop until the exit callback fires. A 60 s delay must be cut short, while a 300 ms one
 * must be waited for and no longer.
 */
#include "core/common/service_locator.h"
#include "halvix/halvix_ffi_service.h"
#include "halvix_app/exit_handler.h"
#include "halvix_app/root_view.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QtTest>

namespace {
const QString kBuildDir = QStringLiteral(HALVIX_BINARY_DIR);

// Runs the exit handler against the simulated core whose stopVPN answers after `stopDelayMs`;
// returns how long the exit took, and whether the event loop kept running meanwhile.
struct ExitRun {
    // Stays -1 when no exit came within 15 s, which fails the lower bound of both tests.
    qint64 elapsedMs = -1;
    int ticks = 0;
};

ExitRun exitWithStopDelay(int stopDelayMs)
{
    QTemporaryFile scenario;
    if (!scenario.open())
        return {};
    scenario.write(QStringLiteral(R"({"tunnelDelayMs": 20, "functions": {"stopVPN": {"delayMs": %1}}})")
                       .arg(stopDelayMs)
                       .toUtf8());
    // The file is reopened by name, so its text must leave the write buffer before the bridge is
    // initialised.
    scenario.flush();
    qputenv("HALVIX_SIM_SCENARIO", scenario.fileName().toUtf8());
    qputenv("HALVIX_LIB_PATH", (kBuildDir + "/libhalvix.so").toUtf8());

    sl().registerLazySingleton<HalvixFFIService>([] { return std::make_shared<HalvixFFIService>(); });
    sl().get<HalvixFFIService>()->init();

    ExitRun run;
    bool exited = false;
    ExitHandler handler(&RootView::stopTunnelWithoutBlocking, [&exited] { exited = true; });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&run] { ++run.ticks; });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    handler.requestExit();
    if (QTest::qWaitFor([&exited] { return exited; }, 15000))
        run.elapsedMs = clock.elapsed();
    qunsetenv("HALVIX_SIM_SCENARIO");
    qunsetenv("HALVIX_LIB_PATH");
    return run;
}
} // namespace

class TestExitWithHungCore : public QObject {
    Q_OBJECT
private slots:
    void coreThatHangsOnStopDoesNotHoldTheExit()
    {
        TestEnvironment env;
        const ExitRun run = exitWithStopDelay(60000);
        // The core would answer after 60 s, so an exit between 4.9 and 8 s means the wait was
        // given up at about 5 s.
        QVERIFY2(run.elapsedMs >= 4900 && run.elapsedMs < 8000, qPrintable(QString::number(run.elapsedMs)));
        // The stop waited on a thread of its own: the event loop ran all along.
        QVERIFY(run.ticks >= 40);
    }

    void coreThatAnswersEndsTheWaitEarly()
    {
        TestEnvironment env;
        const ExitRun run = exitWithStopDelay(300);
        QVERIFY2(run.elapsedMs >= 250 && run.elapsedMs < 3000, qPrintable(QString::number(run.elapsedMs)));
    }
};

QTEST_MAIN(TestExitWithHungCore)
#include "tst_exit_with_hung_core.moc"
