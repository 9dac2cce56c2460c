/*
 * Runs the real binary against four storage faults and checks that it still reports a first frame,
 * exits with code 0 and logs the expected reason. Each row names a fault that is set up
 * beforehand, either by this process in the data directory or by a shell that mounts a small tmpfs
 * over it and then becomes the program. The output is gathered after the program ends, and cleanup
 * comes before the checks.
 */
#include "core/services/local_storage/local_storage_service.h"
#include "support/test_support.h"

#include <QProcess>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

// The real program started where its data cannot be stored: it shows its window within
// seconds every time, and its console says why the data is not stored.
class TestStartWithStoreFaults : public QObject {
    Q_OBJECT

    static QProcessEnvironment programEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HALVIX_LIB_PATH"), QStringLiteral(HALVIX_BINARY_DIR "/libhalvix.so"));
        // Makes the program end by itself after its first frame, so finishing in time stands for
        // having shown the window.
        environment.insert(QStringLiteral("HALVIX_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        if (getuid() == 0)
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        return environment;
    }

private slots:
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        // Must precede programEnvironment(), which copies this process's environment. QtTest calls
        // init() before each row, so each start gets a fresh runtime directory.
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    }

    void showsItsWindow_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("logged"); // a line the console shows
        QTest::newRow("data home cannot be made") << "data-home-is-a-file" << "Error opening ObjectBox store";
        QTest::newRow("data home read-only") << "read-only-mount" << "Error opening ObjectBox store";
        QTest::newRow("store locked by another process") << "lock-held" << "in use by another process";
        QTest::newRow("full disk at first start") << "full-tmpfs" << "No space left on device";
    }

    void showsItsWindow()
    {
        QFETCH(QString, fault);
        QFETCH(QString, logged);
        TestEnvironment env;
        QProcess program;
        program.setProcessEnvironment(programEnvironment());
        program.setWorkingDirectory(env.home());
        program.setProcessChannelMode(QProcess::MergedChannels);
        int lockFd = -1;
        const QString binary = QStringLiteral(HALVIX_BINARY_DIR "/halvix");
        if (fault == "data-home-is-a-file") {
            // A plain file now occupies the path, so no directory can be made there.
            QFile file(env.dataHome());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (fault == "lock-held") {
            {
                // The inner block creates a real store and then releases it, so the lock taken
                // next is the only one the program meets.
                LocalStorageService service;
                service.init().waitForFinished();
                QVERIFY(service.isOpen());
            }
            lockFd = holdStoreLock(LocalStorageService::storeDirectory());
            QVERIFY(lockFd >= 0);
        }
        QVERIFY(QDir().mkpath(env.home()));
        if (fault == "read-only-mount" || fault == "full-tmpfs") {
            // The mount point has to exist before the shell can mount over it.
            QVERIFY(QDir().mkpath(env.dataHome()));
            // Status 77 marks a refused mount and becomes a skip below. In the full-disk case dd
            // writes until the 1 MB is used up; its failure is expected and ignored, so the script
            // goes on to the program.
            const QString mount = fault == "read-only-mount" ? R"(mount -t tmpfs -o size=1m,ro tmpfs "$0" || exit 77
)"
                                                             : R"(mount -t tmpfs -o size=1m tmpfs "$0" || exit 77
dd if=/dev/zero of="$0/filler" bs=4k >/dev/null 2>&1
)";
            // The mount lives in a private namespace and vanishes with the program. The shell sees
            // the data directory as $0 and the binary as $1, and exec replaces the shell, so the
            // exit code and a kill concern the program itself.
            program.start("unshare", {"-m", "--propagation", "private", "sh", "-c", mount + R"(exec "$1")",
                                      env.dataHome(), binary});
        } else {
            program.start(binary, {});
        }
        QElapsedTimer clock;
        clock.start();
        const bool finished = program.waitForFinished(30000);
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        // Released before the checks, since a failing QVERIFY2 returns at once and would leave the
        // lock held for later rows.
        if (lockFd >= 0)
            ::close(lockFd);
        const QString out = QString::fromUtf8(program.readAll());
        if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 77)
            QSKIP("this machine does not allow a tmpfs mount here");
        QVERIFY2(finished, qPrintable("no first frame within 30 s:\n" + out));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0 && out.contains("first_frame_ms="), qPrintable(out));
        QVERIFY2(out.contains(logged), qPrintable(out));
        // The services after the store were registered: the window has its pages.
        QVERIFY2(out.contains("All services injected"), qPrintable(out));
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_GUILESS_MAIN(TestStartWithStoreFaults)
#include "tst_start_with_store_faults.moc"
