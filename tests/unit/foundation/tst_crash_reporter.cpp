/*
 * Crashes forked child processes on purpose and checks, from the parent, the report that the
 * child's signal handler left on disk. Parent and child share nothing but a temporary directory: a
 * second CrashReporter opened on it finds the report, as the next start of a program would. The
 * sending tests put a report there by hand and check that it stays when the endpoint is missing,
 * not https or unreachable.
 */
#include "core/desktop/crash_reporter.h"
#include "support/test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Stays false. Being volatile, it has to be read on every call, so the compiler cannot treat the
// recursion as one that never ends.
volatile bool g_stopRecursion = false;

// Recurses until the stack is gone.
int exhaustStack(int depth)
{
    // Takes at least 4 KB of stack per call, so a stack of 8 MB is used up within about 2,000
    // calls.
    volatile char frame[4096];
    frame[0] = char(depth);
    if (g_stopRecursion)
        return 0;
    // The addition after the call keeps it from being a tail call, which could be turned into a
    // loop that uses no further stack.
    return exhaustStack(depth + 1) + frame[0];
}

// Runs `crash` in a child process with the crash handler installed; the signal that ended the
// child (0 when it did not end by a signal).
int crashInChild(const QString& crashDir, void (*crash)())
{
    const pid_t child = fork();
    if (child == 0) {
        CrashReporter reporter(crashDir, CrashReportOptions{});
        reporter.installSignalHandlers();
        crash();
        // Reached when crash() returns. _exit skips the exit handlers and static destructors the
        // child inherited from the test process, and the caller then gets 0.
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return 0;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}
} // namespace

class TestCrashReporter : public QObject {
    Q_OBJECT
private slots:
    void fatalSignalWritesAReport()
    {
        QTemporaryDir dir;
        const QString crashDir = dir.filePath("crashes");
        QCOMPARE(crashInChild(crashDir, [] { ::raise(SIGSEGV); }), SIGSEGV);

        CrashReporter reporter(crashDir, CrashReportOptions{});
        const QStringList reports = reporter.pendingReports();
        QCOMPARE(reports.size(), 1);
        const QString text = readTextFile(reports.first());
        for (const char* expected : {"environment=production\n", "distribution=linux\n", "traces_sample_rate=0.8\n",
                                     "profiles_sample_rate=0.8\n", "attach_threads=true\n",
                                     "signal=" "11" "\n", "thread=", "backtrace:\n"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        // Keeps only the read bits for group and others; none may be set, so the report is
        // readable by its owner alone.
        QCOMPARE(QFileInfo(reports.first()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());

        const QJsonObject envelope = QJsonDocument::fromJson(reporter.envelopeFor(reports.first())).object();
        QCOMPARE(envelope.value("environment").toString(), QStringLiteral("production"));
        QCOMPARE(envelope.value("dist").toString(), QStringLiteral("linux"));
        QCOMPARE(envelope.value("report").toString(), text);
    }

    // The handler has a stack of its own: a stack overflow is reported too.
    void stackOverflowWritesAReport()
    {
        QTemporaryDir dir;
        const QString crashDir = dir.filePath("crashes");
        QCOMPARE(crashInChild(crashDir, [] { exhaustStack(0); }), SIGSEGV);
        const QStringList reports = CrashReporter(crashDir, CrashReportOptions{}).pendingReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY(readTextFile(reports.first()).contains("signal=11\n"));
    }

    void reportsStayWithoutAnHttpsEndpoint_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("none") << QString();
        QTest::newRow("plain-http") << QStringLiteral("http://127.0.0.1:9/report");
    }

    void reportsStayWithoutAnHttpsEndpoint()
    {
        QFETCH(QString, endpoint);
        QTemporaryDir dir;
        QFile report(dir.filePath("report-1-2.crash"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("signal=6\n");
        report.close();
        CrashReportOptions options;
        options.endpoint = endpoint;
        CrashReporter reporter(dir.path(), options);
        QSignalSpy sent(&reporter, &CrashReporter::reportSent);
        QSignalSpy failed(&reporter, &CrashReporter::reportFailed);
        reporter.sendPendingReports();
        // A signal that must not come cannot be waited for, so the event loop gets 50 ms in which
        // a wrong attempt could show itself.
        QTest::qWait(50);
        QCOMPARE(sent.size() + failed.size(), 0);
        QVERIFY(report.exists());
    }

    void unreachableEndpointKeepsTheReport()
    {
        QTemporaryDir dir;
        QFile report(dir.filePath("report-1-2.crash"));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("signal=6\n");
        report.close();
        CrashReportOptions options;
        options.endpoint = QStringLiteral("https://127.0.0.1:1/report");  // nothing listens there
        CrashReporter reporter(dir.path(), options);
        QSignalSpy failed(&reporter, &CrashReporter::reportFailed);
        reporter.sendPendingReports();
        // The refused connection is reported through the event loop, so this waits for the signal
        // instead of checking at once.
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(report.exists());
    }
};

QTEST_GUILESS_MAIN(TestCrashReporter)
#include "tst_crash_reporter.moc"
