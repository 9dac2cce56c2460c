// Which records reach the console and the log file: the console leaves debug records out
// unless asked for, the file keeps every record; and the file holds every record once the
// printer is flushed, however they were batched.
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"
#include "support/test_support.h"

#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {
// Sends standard error into a file while it lives and hands back what was written.
class StderrCapture {
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString take()
    {
        restore();
        return readTextFile(m_file.fileName());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};
} // namespace

class TestLogConsole : public QObject {
    Q_OBJECT
private slots:
    void consoleHonoursTheLevel_data()
    {
        QTest::addColumn<QByteArray>("switch_");
        QTest::addColumn<bool>("debugOnConsole");
        QTest::newRow("not set") << QByteArray() << false;
        QTest::newRow("off") << QByteArray("0") << false;
        QTest::newRow("not a number") << QByteArray("yes") << false;
        QTest::newRow("on") << QByteArray("1") << true;
    }
    void consoleHonoursTheLevel()
    {
        QFETCH(QByteArray, switch_);
        QFETCH(bool, debugOnConsole);
        TestEnvironment env;
        if (switch_.isNull())
            qunsetenv("HALVIX_LOG_DEBUG");
        else
            qputenv("HALVIX_LOG_DEBUG", switch_);
        const QString path = AppStorageUtils::uiLogFile();

        StderrCapture console;
        initLogger(path);
        appLogger().debug(QStringLiteral("a debug record"));
        appLogger().info(QStringLiteral("an info record"));
        dbLogger().error(QStringLiteral("an error record"), QStringLiteral("disk full"));
        setRootLogPrinter(nullptr);
        const QString printed = console.take();
        qunsetenv("HALVIX_LOG_DEBUG");

        QCOMPARE(printed.contains(QStringLiteral("[Debug] app-Logger: a debug record\n")), debugOnConsole);
        QCOMPARE(printed.contains(QStringLiteral("[Debug] app-Logger: Logger initialized ✅\n")), debugOnConsole);
        QVERIFY(printed.contains(QStringLiteral("[Info] app-Logger: an info record\n")));
        QVERIFY(printed.contains(QStringLiteral("[Error] DB-Logger: an error record\nError:\ndisk full\n")));

        // The file keeps every record whatever the console shows.
        const QStringList lines = readTextFile(path).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].endsWith("level=Debug logger=app-Logger message=Logger initialized ✅"));
        QVERIFY(lines[1].endsWith("level=Debug logger=app-Logger message=a debug record"));
        QVERIFY(lines[2].endsWith("level=Info logger=app-Logger message=an info record"));
        QVERIFY(lines[3].endsWith("level=Error logger=DB-Logger message=an error recordError: disk full"));
    }

    // Records logged from several threads at once all reach the file, whole and each in
    // its thread's order, and are there as soon as flush returns.
    void everyRecordOfAFloodIsOnDiskAfterFlush()
    {
        TestEnvironment env;
        const QString path = env.home() + "/ui.log";
        FileLogPrinter printer(path);
        constexpr int kThreads = 4;
        constexpr int kEach = 5000;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&printer, t] {
                for (int i = 0; i < kEach; ++i) {
                    LogRecord r;
                    r.message = QStringLiteral("thread %1 entry %2").arg(t).arg(i);
                    r.loggerName = QStringLiteral("app-Logger");
                    printer.print(r);
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        printer.flush();

        const QStringList lines = readTextFile(path).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), kThreads * kEach);
        std::vector<int> next(kThreads, 0);
        for (const QString& line : lines) {
            const qsizetype at = line.indexOf(QStringLiteral("message=thread "));
            QVERIFY2(at > 0, qPrintable(line));
            const QStringList parts = line.mid(at + 15).split(u' ');
            QCOMPARE(parts.size(), 3);
            const int t = parts[0].toInt();
            QCOMPARE(parts[2].toInt(), next[t]);
            ++next[t];
        }
    }
};

QTEST_GUILESS_MAIN(TestLogConsole)
#include "tst_log_console.moc"
