// Quitting from the tray, or closing the window where there is no tray, ends the program the
// one way a signal does: without waiting on the UI thread for a core that hangs.
#include "core/desktop/desktop_window.h"
#include "halvix_app/exit_handler.h"
#include "support/test_support.h"
#include "unit/tray/tray_fakes.h"

#include <QPromise>
#include <QtTest>

namespace {
// The program's handler, with a tunnel stop that never answers.
struct HungCoreExit {
    QPromise<void> neverAnswered;
    int stops = 0;
    QList<int> exits;
    ExitHandler handler{[this] {
                            ++stops;
                            return neverAnswered.future();
                        },
                        [this] { exits << 0; }, std::chrono::milliseconds(300)};

    HungCoreExit()
    {
        neverAnswered.start();
        handler.watchQuitRequests();
    }
};
} // namespace

class TestTrayQuit : public QObject {
    Q_OBJECT
private slots:
    void everyQuitGoesThroughTheProgramsExitHandler_data()
    {
        QTest::addColumn<bool>("fromWindow");
        QTest::newRow("tray's quit") << false;
        QTest::newRow("window closed without a tray") << true;
    }

    void everyQuitGoesThroughTheProgramsExitHandler()
    {
        QFETCH(bool, fromWindow);
        TestEnvironment env;
        HungCoreExit program;
        TrayFixture f;
        f.icon->failSetUp = TrayIconLog::Failure::unavailable;
        f.make();
        QTRY_VERIFY(!f.tray->isTrayAvailable());
        f.tunnel.post(VPNStatus::connected);

        QElapsedTimer clock;
        clock.start();
        if (fromWindow) {
            f.window->attach();
            emit DesktopWindow::instance().closeRequested();
        } else {
            f.tray->quit();
        }
        // Nothing waited for the core on this thread.
        QVERIFY(clock.elapsed() < 200);
        QCOMPARE(program.stops, 1);
        QVERIFY(f.tunnel.calls->calls.isEmpty());
        QVERIFY(program.exits.isEmpty());
        // The time limit ends the program.
        QTRY_COMPARE(program.exits, QList<int>{0});
        f.tray->quit();
        QCOMPARE(program.stops, 1);
    }
};

QTEST_MAIN(TestTrayQuit)
#include "tst_tray_quit.moc"
