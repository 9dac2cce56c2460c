#include "core/services/logging/logger.h"

#include <QFile>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("Debug");
    case LogLevel::Info: return QStringLiteral("Info");
    case LogLevel::Warning: return QStringLiteral("Warning");
    case LogLevel::Error: return QStringLiteral("Error");
    }
    return {};
}

QString formatLogTimestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    auto secs = duration_cast<seconds>(sinceEpoch);
    auto millis = duration_cast<milliseconds>(sinceEpoch - secs).count();
    if (millis < 0) { // times before 1970 round towards the earlier second
        secs -= seconds(1);
        millis += 1000;
    }
    const std::time_t t = secs.count();
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return QString::fromLatin1(buf);
}

QString formatLogFileEntry(const LogRecord& r)
{
    QString out;
    out.reserve(64 + r.message.size());
    out += QStringLiteral("time=\"") + formatLogTimestamp(r.time) + QStringLiteral("\" ");
    out += QStringLiteral("level=") + logLevelName(r.level) + QLatin1Char(' ');
    out += QStringLiteral("logger=") + r.loggerName + QLatin1Char(' ');
    out += QStringLiteral("message=") + r.message;
    if (r.error)
        out += QStringLiteral("Error: ") + *r.error + QLatin1Char('\n');
    if (r.stackTrace)
        out += QStringLiteral("Stack: ") + *r.stackTrace;
    out += QLatin1Char('\n');
    return out;
}

void ConsoleLogPrinter::print(const LogRecord& r)
{
    const QByteArray line = (QLatin1Char('[') + logLevelName(r.level) + QStringLiteral("] ") + r.loggerName
                             + QStringLiteral(": ") + r.message + QLatin1Char('\n'))
                                .toUtf8();
    std::fputs(line.constData(), stderr);
    if (r.stackTrace)
        std::fputs((QStringLiteral("StackTrace:\n") + *r.stackTrace + QLatin1Char('\n')).toUtf8().constData(), stderr);
    if (r.error)
        std::fputs((QStringLiteral("Error:\n") + *r.error + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

// The single consumer of a file printer's queue.
class LogFileWriter {
public:
    explicit LogFileWriter(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
            reportFailure(m_file.errorString());
        m_thread = std::thread([this] { run(); });
    }

    ~LogFileWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void enqueue(QByteArray entry)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(entry));
            ++m_queued;
        }
        m_wake.notify_one();
    }

    void waitUntilWritten()
    {
        std::unique_lock lock(m_mutex);
        const quint64 target = m_queued;
        m_drained.wait(lock, [&] { return m_written >= target; });
    }

private:
    static void reportFailure(const QString& error)
    {
        std::fputs(("Failed to write log to file: " + error + "\n").toUtf8().constData(), stderr);
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty() && m_stopping)
                return;
            QByteArray entry = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            if (!m_file.isOpen() || m_file.write(entry) != entry.size() || !m_file.flush())
                reportFailure(m_file.errorString());
            lock.lock();
            ++m_written;
            m_drained.notify_all();
        }
    }

    QFile m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<QByteArray> m_queue;
    quint64 m_queued = 0;
    quint64 m_written = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

FileLogPrinter::FileLogPrinter(const QString& path) : m_writer(std::make_unique<LogFileWriter>(path)) {}
FileLogPrinter::~FileLogPrinter() = default;

void FileLogPrinter::print(const LogRecord& record)
{
    try {
        m_writer->enqueue(formatLogFileEntry(record).toUtf8());
    } catch (...) {
        // A record that cannot be queued is dropped; logging never fails its caller.
    }
}

void FileLogPrinter::flush() { m_writer->waitUntilWritten(); }

void MultiLogPrinter::print(const LogRecord& record)
{
    for (const auto& p : m_printers)
        p->print(record);
}

namespace {
struct Root {
    std::mutex mutex;
    std::shared_ptr<LogPrinter> printer;
    std::shared_ptr<FileLogPrinter> file;
};

Root& root()
{
    static Root r;
    return r;
}
} // namespace

void Logger::log(LogLevel level, const QString& message, std::optional<QString> error,
                 std::optional<QString> stack) const
{
    std::shared_ptr<LogPrinter> printer;
    {
        std::lock_guard lock(root().mutex);
        printer = root().printer;
    }
    if (!printer)
        return;
    LogRecord r{level, message, m_name, std::chrono::system_clock::now(), std::move(error), std::move(stack)};
    printer->print(r);
}

void Logger::debug(const QString& m, std::optional<QString> e, std::optional<QString> s) const { log(LogLevel::Debug, m, std::move(e), std::move(s)); }
void Logger::info(const QString& m, std::optional<QString> e, std::optional<QString> s) const { log(LogLevel::Info, m, std::move(e), std::move(s)); }
void Logger::warning(const QString& m, std::optional<QString> e, std::optional<QString> s) const { log(LogLevel::Warning, m, std::move(e), std::move(s)); }
void Logger::error(const QString& m, std::optional<QString> e, std::optional<QString> s) const { log(LogLevel::Error, m, std::move(e), std::move(s)); }

const Logger& appLogger()
{
    static const Logger logger(QStringLiteral("app-Logger"));
    return logger;
}

const Logger& dbLogger()
{
    static const Logger logger(QStringLiteral("DB-Logger"));
    return logger;
}

void initLogger(const QString& uiLogFilePath)
{
    auto file = std::make_shared<FileLogPrinter>(uiLogFilePath);
    auto multi = std::make_shared<MultiLogPrinter>(
        std::vector<std::shared_ptr<LogPrinter>>{std::make_shared<ConsoleLogPrinter>(), file});
    {
        std::lock_guard lock(root().mutex);
        root().printer = multi;
        root().file = file;
    }
    appLogger().debug(QStringLiteral("Logger initialized ✅"));
}

void setRootLogPrinter(std::shared_ptr<LogPrinter> printer)
{
    std::shared_ptr<FileLogPrinter> oldFile;
    {
        std::lock_guard lock(root().mutex);
        root().printer = std::move(printer);
        oldFile = std::move(root().file);
    }
    if (oldFile)
        oldFile->flush();
}

void flushLogs()
{
    std::shared_ptr<FileLogPrinter> file;
    {
        std::lock_guard lock(root().mutex);
        file = root().file;
    }
    if (file)
        file->flush();
}
