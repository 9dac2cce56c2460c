#include "support/test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <unistd.h>

// The real program binary, started the way a start-up measurement starts it.
class TestFirstFrame : public QObject {
    Q_OBJECT

    static QProcessEnvironment programEnvironment(const QString& exitAfterFirstFrame)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HALVIX_LIB_PATH"), QStringLiteral(HALVIX_BINARY_DIR "/libhalvix.so"));
        if (getuid() == 0)
            environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        if (exitAfterFirstFrame.isNull())
            environment.remove(QStringLiteral("HALVIX_EXIT_AFTER_FIRST_FRAME"));
        else
            environment.insert(QStringLiteral("HALVIX_EXIT_AFTER_FIRST_FRAME"), exitAfterFirstFrame);
        return environment;
    }

private slots:
    // A runtime directory of its own: the single-instance socket of another run must not
    // turn this start into a hand-over.
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    }

    void reportsItsFirstFrameAndExits()
    {
        TestEnvironment env;
        QProcess program;
        program.setProcessEnvironment(programEnvironment(QStringLiteral("1")));
        program.setWorkingDirectory(env.home());
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(HALVIX_BINARY_DIR "/halvix"), {});
        QVERIFY(program.waitForFinished(60000));
        const qint64 wallMs = clock.elapsed();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^first_frame_ms=(\\d+\\.\\d)\\n$")).match(out);
        QVERIFY2(line.hasMatch(), qPrintable(out));
        // Counted from the process's start, so never more than this test saw of it.
        const double reported = line.captured(1).toDouble();
        QVERIFY2(reported > 0 && reported <= double(wallMs) + 20, qPrintable(out));
    }

    // Without the variable (or with another value) the program runs on as a user starts it.
    void runsOnWithoutTheRequest_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("unset") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
    }

    void runsOnWithoutTheRequest()
    {
        QFETCH(QString, value);
        TestEnvironment env;
        QProcess program;
        program.setProcessEnvironment(programEnvironment(value));
        program.setWorkingDirectory(env.home());
        program.start(QStringLiteral(HALVIX_BINARY_DIR "/halvix"), {});
        QVERIFY(program.waitForStarted());
        QVERIFY(!program.waitForFinished(3000));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        program.kill();
        program.waitForFinished(5000);
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_GUILESS_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
