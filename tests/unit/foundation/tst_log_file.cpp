// The log file under pressure: huge outside texts, a flood of records, a file that cannot
// be written.
#include "core/services/logging/logger.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace {
// Fills LogRecord by position, so the values have to follow the order of its fields.
LogRecord record(const QString& message, std::optional<QString> error = {})
{
    return LogRecord{LogLevel::Info, message, QStringLiteral("app-Logger"), std::chrono::system_clock::now(),
                     std::move(error), std::nullopt};
}
} // namespace

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void outsideTextIsLoggedAsABoundedStart_data()
    {
        QTest::addColumn<int>("messageSize");
        QTest::addColumn<int>("errorSize");
        QTest::newRow("short texts") << 100 << 100;
        QTest::newRow("1 MB message") << 1024 * 1024 << 0;
        QTest::newRow("20 MB error") << 0 << 20 * 1024 * 1024;
    }

    void outsideTextIsLoggedAsABoundedStart()
    {
        QFETCH(int, messageSize);
        QFETCH(int, errorSize);
        TestEnvironment env;
        const QString path = env.home() + "/ui.log";
        setRootLogPrinter(std::make_shared<FileLogPrinter>(path));
        appLogger().error(QStringLiteral("Core said: ") + QString(messageSize, 'm'),
                          errorSize ? std::optional(QString(errorSize, 'e')) : std::nullopt);
        // Detaches the printer before the file is read, because records may still be waiting in
        // it.
        setRootLogPrinter(nullptr);
        const QString text = readTextFile(path);
        QVERIFY(text.startsWith("time=\""));
        QVERIFY(text.contains("message=Core said: "));
        // Message and error are each cut at kMaxLoggedText, hence twice the limit. The 300 leave
        // room for the time, level, logger name and the two notes on what was cut.
        QVERIFY(text.size() < 2 * kMaxLoggedText + 300);
        // The 11 is the length of "Core said: ", which counts towards the limit. The 1 MB row has
        // 1,048,587 characters, and the note gives that number less the limit.
        if (messageSize + 11 > kMaxLoggedText)
            QVERIFY(text.contains(QStringLiteral("… (%1 more characters)").arg(messageSize + 11 - kMaxLoggedText)));
        if (errorSize > kMaxLoggedText)
            QVERIFY(text.contains(QStringLiteral("… (%1 more characters)").arg(errorSize - kMaxLoggedText)));
    }

    void fullFileIsMovedAsideKeepingOneOldFile()
    {
        TestEnvironment env;
        const QString path = env.home() + "/ui.log";
        // An entry takes about 180 bytes, so 100 of them make some 18,000 and fill a file of this
        // size several times over. That is why entry 0 must be gone from both files at the end.
        constexpr qint64 kLimit = 4000;
        {
            FileLogPrinter printer(path, kLimit);
            for (int i = 0; i < 100; ++i)
                printer.print(record(QStringLiteral("entry %1 ").arg(i) + QString(100, 'x')));
            printer.flush();
        }
        QVERIFY(QFileInfo(path).size() <= kLimit);
        QVERIFY(QFileInfo(path + ".1").size() <= kLimit);
        // The old file must be more than half full, which shows that it was moved for lack of room
        // and not after every few entries.
        QVERIFY(QFileInfo(path + ".1").size() > kLimit / 2);
        // One old file only, and the newest entries in the current one, whole.
        QCOMPARE(QDir(env.home()).entryList({"ui.log*"}, QDir::Files), (QStringList{"ui.log", "ui.log.1"}));
        const QString current = readTextFile(path);
        QVERIFY(current.contains("message=entry 99 "));
        QVERIFY(current.endsWith(QString(100, 'x') + "\n"));
        QVERIFY(!readTextFile(path + ".1").contains("message=entry 0 "));
    }

    void failingFileIsReportedOnceAndTriedAgainLater()
    {
        TestEnvironment env;
        const QString dir = env.home() + "/logs";
        const QString path = dir + "/ui.log";
        // The directory does not exist yet, so opening the file fails. The last argument is the
        // pause before another try; all 20 records fall under one failure report.
        FileLogPrinter printer(path, FileLogPrinter::kDefaultMaxFileSize, std::chrono::milliseconds(200));
        for (int i = 0; i < 20; ++i)
            printer.print(record(QStringLiteral("lost %1").arg(i)));
        printer.flush();
        QCOMPARE(printer.failureReports(), 1);

        QVERIFY(QDir().mkpath(dir));
        // Longer than the 200 ms pause, so the next record leads to a new try.
        QTest::qWait(300);
        printer.print(record(QStringLiteral("written")));
        printer.flush();
        QCOMPARE(printer.failureReports(), 1);
        QVERIFY(readTextFile(path).contains("message=written"));
    }
};

QTEST_MAIN(TestLogFile)
#include "tst_log_file.moc"
