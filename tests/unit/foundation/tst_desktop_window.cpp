#include "core/desktop/desktop_window.h"

#include <QQuickWindow>
#include <QtTest>

// Work put off until the window's first frame: after that frame, at the latest after the wait
// limit, and never for a context that is gone.
class TestDesktopWindow : public QObject {
    Q_OBJECT
private slots:
    void workRunsAfterTheFirstFrame()
    {
        QQuickWindow window;
        DesktopWindow::instance().configure(&window, DesktopWindow::FirstShow::byCaller);
        QStringList events;
        connect(&window, &QQuickWindow::frameSwapped, this, [&] { events << "frame"; });
        QObject context;
        DesktopWindow::instance().afterFirstFrame(&context, [&] { events << "work"; });
        QCoreApplication::processEvents();
        QVERIFY(events.isEmpty());

        window.show();
        QTRY_VERIFY(events.contains("work"));
        QCOMPARE(events.mid(0, 2), QStringList({"frame", "work"}));
        QVERIFY(DesktopWindow::instance().firstFrameShown());

        // Asked for once the frame is out: in the next turn.
        bool late = false;
        DesktopWindow::instance().afterFirstFrame(&context, [&] { late = true; });
        QVERIFY(!late);
        QTRY_VERIFY(late);
        QCOMPARE(events.count("work"), 1);
    }

    void workRunsAfterTheWaitLimitWhenNoFrameComes()
    {
        QQuickWindow window; // never shown
        DesktopWindow::instance().configure(&window, DesktopWindow::FirstShow::byCaller);
        QObject context;
        auto gone = std::make_unique<QObject>();
        int runs = 0;
        bool ranForGone = false;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfterMs = -1;
        DesktopWindow::instance().afterFirstFrame(&context, [&] {
            ++runs;
            ranAfterMs = clock.elapsed();
        });
        DesktopWindow::instance().afterFirstFrame(gone.get(), [&] { ranForGone = true; });
        gone.reset();
        QTRY_VERIFY_WITH_TIMEOUT(runs == 1, DesktopWindow::kFirstFrameWaitLimit + 3000);
        QVERIFY(ranAfterMs >= DesktopWindow::kFirstFrameWaitLimit - 50);
        QVERIFY(!DesktopWindow::instance().firstFrameShown());

        // The frame that finally comes does not run it again.
        window.show();
        QTRY_VERIFY(DesktopWindow::instance().firstFrameShown());
        QTest::qWait(50);
        QCOMPARE(runs, 1);
        QVERIFY(!ranForGone);
    }
};

QTEST_MAIN(TestDesktopWindow)
#include "tst_desktop_window.moc"
