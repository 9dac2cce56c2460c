/*
 * Fixes the exact text of a log entry and its timestamp, then follows records from the loggers
 * through the root printer to their destination. The format tests pass fixed records straight to
 * the formatting functions. The others attach a printer, log, and detach it with
 * setRootLogPrinter(nullptr); the root printer is shared by the whole process, so one left
 * attached would receive the records of later tests.
 */
#include "core/services/logging/logger.h"
#include "core/utils/app_storage_utils.h"
#include "support/test_support.h"

#include <QtTest>
#include <ctime>

using namespace std::chrono;

namespace {
// timegm reads the fields as UTC whatever the TZ variable says, where mktime would use the local
// zone. A tm counts years from 1900 and months from 0, so March 2025 becomes 125 and 2.
system_clock::time_point utcTime(int y, int mo, int d, int h, int mi, int s, int micros)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return system_clock::from_time_t(timegm(&tm)) + microseconds(micros);
}
} // namespace

class TestLogging : public QObject {
    Q_OBJECT
private slots:
    // Error and stack are QVariant columns so that an invalid one can stand for "not given", which
    // differs from an empty text.
    void fileEntry_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<QVariant>("stack");
        QTest::addColumn<QString>("expected");

        const QString head = QStringLiteral("time=\"2025-03-07 14:05:09.042 UTC\" ");
        QTest::newRow("plain") << int(LogLevel::Info) << "Hello" << QVariant() << QVariant()
                               << head + "level=Info logger=app-Logger message=Hello\n";
        // The error follows the message with no separator and brings a line break of its own; the
        // entry then ends with another. An error alone therefore ends in two line breaks, while
        // with a stack the first of them stands before "Stack:".
        QTest::newRow("error-without-stack")
            << int(LogLevel::Error) << "Failed" << QVariant("boom") << QVariant()
            << head + "level=Error logger=app-Logger message=FailedError: boom\n\n";
        QTest::newRow("multi-line-error")
            << int(LogLevel::Warning) << "W" << QVariant("line1\nline2") << QVariant()
            << head + "level=Warning logger=app-Logger message=WError: line1\nline2\n\n";
        QTest::newRow("stack-without-error")
            << int(LogLevel::Debug) << "D" << QVariant() << QVariant("#0 a\n#1 b")
            << head + "level=Debug logger=app-Logger message=DStack: #0 a\n#1 b\n";
        QTest::newRow("error-and-stack")
            << int(LogLevel::Error) << "E" << QVariant("x") << QVariant("#0 f")
            << head + "level=Error logger=app-Logger message=EError: x\nStack: #0 f\n";
        // The formatter writes texts as they are. Escaping happens earlier, when a text is handed
        // to a logger, so a record built by hand keeps its quotes and line breaks.
        QTest::newRow("quotes-not-escaped")
            << int(LogLevel::Info) << "say \"hi\"\nnext" << QVariant() << QVariant()
            << head + "level=Info logger=app-Logger message=say \"hi\"\nnext\n";
    }

    void fileEntry()
    {
        QFETCH(int, level);
        QFETCH(QString, message);
        QFETCH(QVariant, error);
        QFETCH(QVariant, stack);
        QFETCH(QString, expected);
        LogRecord r;
        r.level = LogLevel(level);
        r.message = message;
        r.loggerName = QStringLiteral("app-Logger");
        // 42,999 microseconds must print as .042: the part below a millisecond is cut off, and
        // rounding would give .043.
        r.time = utcTime(2025, 3, 7, 14, 5, 9, 42'999);
        if (error.isValid())
            r.error = error.toString();
        if (stack.isValid())
            r.stackTrace = stack.toString();
        QCOMPARE(formatLogFileEntry(r), expected);
    }

    // The base is the last second of 2024. Adding 999,999 microseconds stays within it as .999,
    // and one more microsecond carries over into the next year.
    void timestamp_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("expected");
        const qint64 base = duration_cast<microseconds>(utcTime(2024, 12, 31, 23, 59, 59, 0).time_since_epoch()).count();
        QTest::newRow("9ms") << base + 9'000 << "2024-12-31 23:59:59.009 UTC";
        QTest::newRow("micros-dropped") << base + 999'999 << "2024-12-31 23:59:59.999 UTC";
        QTest::newRow("year-rolls") << base + 1'000'000 << "2025-01-01 00:00:00.000 UTC";
    }

    void timestamp()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, expected);
        QCOMPARE(formatLogTimestamp(system_clock::time_point(microseconds(micros))), expected);
    }

    // Half past midnight on 2 January in Tokyo, nine hours ahead, is 15:30 on 1 January in UTC, so
    // a formatter using local time would get both hour and date wrong.
    void localMidnightEastOfUtcIsPreviousUtcDay()
    {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        // Makes the C library take up the changed TZ before mktime uses it.
        tzset();
        std::tm local{};
        local.tm_year = 2025 - 1900;
        local.tm_mon = 0;
        local.tm_mday = 2;
        local.tm_hour = 0;
        local.tm_min = 30;
        // A negative value leaves it to mktime to find out whether summer time applies.
        local.tm_isdst = -1;
        const auto t = system_clock::from_time_t(std::mktime(&local));
        QCOMPARE(formatLogTimestamp(t), QStringLiteral("2025-01-01 15:30:00.000 UTC"));
        qputenv("TZ", oldTz);
        tzset();
    }

    void appendsAcrossTwoRuns()
    {
        TestEnvironment env;
        const QString path = AppStorageUtils::uiLogFile();
        QVERIFY(path.startsWith(env.appDirectory() + "/logs/"));
        QVERIFY(!path.endsWith("/halvix.log"));
        QCOMPARE(QFileInfo(env.appDirectory()).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());

        initLogger(path);
        appLogger().info("first run");
        setRootLogPrinter(nullptr);
        initLogger(path);
        for (int i = 0; i < 500; ++i)
            dbLogger().debug(QStringLiteral("entry %1").arg(i));
        flushLogs();
        setRootLogPrinter(nullptr);

        const QStringList lines = readTextFile(path).split('\n', Qt::SkipEmptyParts);
        // Each of the two initLogger calls writes a line of its own, "first run" is one more, and
        // the loop adds 500. The loop's entries thus begin at index 3, after the second start's
        // line at index 2.
        QCOMPARE(lines.size(), 503);
        QVERIFY(lines[0].endsWith("level=Debug logger=app-Logger message=Logger initialized ✅"));
        QVERIFY(lines[1].endsWith("level=Info logger=app-Logger message=first run"));
        for (int i = 0; i < 500; ++i)
            QVERIFY(lines[3 + i].endsWith(QStringLiteral("logger=DB-Logger message=entry %1").arg(i)));
    }

    void outsideTextCannotForgeOrReorderALine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("right-to-left override") << QString::fromUtf8("halvix:///x\u202Egnp.exe")
                                                << "halvix:///x\\u202Egnp.exe";
        QTest::newRow("isolates and marks") << QString::fromUtf8("a\u2066b\u2069c\u200Fd\u061C")
                                            << "a\\u2066b\\u2069c\\u200Fd\\u061C";
        QTest::newRow("a forged line") << "x\ntime=\"2020\" level=Error\r\t"
                                       << "x\\ntime=\"2020\" level=Error\\r\\t";
        QTest::newRow("escape and C1 controls") << QString::fromUtf8("\x1b[31m\u0085\u007f")
                                                << "\\u001B[31m\\u0085\\u007F";
        QTest::newRow("other text as it is") << QString::fromUtf8("Zürich مرحبا 東京 ✅ \\ \"q\"")
                                             << QString::fromUtf8("Zürich مرحبا 東京 ✅ \\ \"q\"");
    }

    void outsideTextCannotForgeOrReorderALine()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(escapedForLog(text), logged);
        // Collects entries in memory, in the same format as the file, so the test sees what would
        // be written.
        struct Entries : LogPrinter {
            QString text;
            void print(const LogRecord& r) override { text += formatLogFileEntry(r); }
        };
        auto log = std::make_shared<Entries>();
        setRootLogPrinter(log);
        // The text goes in both as message and as error, since each has to be escaped.
        appLogger().warning("link: " + text, text);
        setRootLogPrinter(nullptr);
        QVERIFY2(log->text.contains("message=link: " + logged + "Error: " + logged + "\n"), qPrintable(log->text));
        // The entry's own time stands at the very start with no line break before it, so a match
        // could come only from a forged line.
        QVERIFY(!log->text.contains("\ntime=\"2020"));
    }

    void nothingIsPrintedBeforeInit()
    {
        TestEnvironment env;
        appLogger().info("lost");  // no printer attached: must not crash or write anywhere
        QVERIFY(!QFile::exists(env.appDirectory()));
    }

    // A plain file named logs takes the directory's place, so it cannot be created, and the path
    // function must throw instead of returning a path that cannot be used.
    void logDirectoryThatCannotBeCreatedFails()
    {
        TestEnvironment env;
        // The parent has to exist first, or the blocking file itself could not be opened.
        QDir().mkpath(env.appDirectory());
        QFile blocker(env.appDirectory() + "/logs");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(StoragePathError, AppStorageUtils::uiLogFile());
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
