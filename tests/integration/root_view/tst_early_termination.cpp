/*
 * Starts the real binary in a home of its own, sends it SIGTERM once a known start-up record
 * appears in its output, and checks that it ended with exit code 0. One handler both collects the
 * output and sends the signal, so the log text times the kill. The final checks read the same
 * buffer.
 */
#include "support/test_support.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <unistd.h>

// SIGTERM while the program is still starting (before its root view exists) ends it through
// its exit path, not by the signal's default action.
class TestEarlyTermination : public QObject {
    Q_OBJECT
private slots:
    void sigtermDuringStartUpExitsCleanly()
    {
        TestEnvironment env;
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HALVIX_LIB_PATH", QStringLiteral(HALVIX_BINARY_DIR "/libhalvix.so"));
        environment.insert("HALVIX_LOG_DEBUG", "1");
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        // An inherited value could let the program leave by itself with code 0, whatever became of
        // the signal.
        environment.remove("HALVIX_EXIT_AFTER_FIRST_FRAME");
        if (getuid() == 0)
            environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(env.home());
        QByteArray out;
        bool signalled = false;
        // The first record of the initialisation: the root view does not exist yet.
        connect(&program, &QProcess::readyRead, this, [&] {
            // Appended before searching, because the record may arrive split over two reads.
            out += program.readAll();
            if (!signalled && out.contains("Starting app initialization...")) {
                signalled = true;
                ::kill(pid_t(program.processId()), SIGTERM);
            }
        });
        program.start(QStringLiteral(HALVIX_BINARY_DIR "/halvix"), {});
        QVERIFY(program.waitForStarted());
        // Keeps the event loop turning, so readyRead reaches the handler that sends the signal.
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 30000);
        out += program.readAll();
        QVERIFY2(signalled, out.constData());
        // A death by the signal itself would be reported as CrashExit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(out.contains("Exit requested"), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestEarlyTermination)
#include "tst_early_termination.moc"
