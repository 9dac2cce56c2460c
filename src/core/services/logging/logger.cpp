#include "core/services/logging/logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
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

QString boundedForLog(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    // Never split a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("… (%1 more characters)").arg(text.size() - cut);
}

namespace {
bool needsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f
        || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

QString escapedForLog(const QString& text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return needsEscape(c.unicode()); });
    if (first == text.cend())
        return text;
    QString out = text.left(first - text.cbegin());
    out.reserve(text.size() + 16);
    for (auto it = first; it != text.cend(); ++it) {
        const char16_t c = it->unicode();
        if (!needsEscape(c))
            out += *it;
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else
            out += QLatin1String("\\u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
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

LogLevel ConsoleLogPrinter::levelFromEnvironment()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("HALVIX_LOG_DEBUG", &ok);
    return ok && value != 0 ? LogLevel::Debug : LogLevel::Info;
}

void ConsoleLogPrinter::print(const LogRecord& r)
{
    if (r.level < m_minimum)
        return;
    QString text = QLatin1Char('[') + logLevelName(r.level) + QStringLiteral("] ") + r.loggerName
                   + QStringLiteral(": ") + r.message + QLatin1Char('\n');
    if (r.stackTrace)
        text += QStringLiteral("StackTrace:\n") + *r.stackTrace + QLatin1Char('\n');
    if (r.error)
        text += QStringLiteral("Error:\n") + *r.error + QLatin1Char('\n');
    // Standard error is unbuffered: one write for the whole record.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

// The single consumer of a file printer's queue.
class LogFileWriter {
public:
    LogFileWriter(const QString& path, qint64 maxFileSize, std::chrono::milliseconds retryDelay)
        : m_path(path), m_file(path), m_maxFileSize(maxFileSize), m_retryDelay(retryDelay)
    {
        openFile();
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
        bool wasEmpty = false;
        {
            std::lock_guard lock(m_mutex);
            wasEmpty = m_queue.empty();
            m_queue.push_back(std::move(entry));
            ++m_queued;
        }
        // The writer sleeps only on an empty queue: waking it once per batch is enough.
        if (wasEmpty)
            m_wake.notify_one();
    }

    void waitUntilWritten()
    {
        std::unique_lock lock(m_mutex);
        const quint64 target = m_queued;
        m_drained.wait(lock, [&] { return m_written >= target; });
    }

    int failureReports() const { return m_failureReports.load(); }

private:
    using Clock = std::chrono::steady_clock;

    bool openFile()
    {
        if (m_file.isOpen())
            return true;
        // Unbuffered: each joined batch goes to the system in one write, and nothing waits in
        // a buffer of ours where a crash would lose it.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            fail(m_file.errorString());
            return false;
        }
        m_size = m_file.size();
        return true;
    }

    // A failing file would otherwise print one console line per record: report a failure
    // once, and try the file again only after a pause.
    void fail(const QString& error)
    {
        m_file.close();
        m_retryAt = Clock::now() + m_retryDelay;
        if (m_failing)
            return;
        m_failing = true;
        ++m_failureReports;
        std::fputs(("Failed to write log to file: " + error + "\n").toUtf8().constData(), stderr);
    }

    // Moves a full file aside, keeping one older file.
    void rotate()
    {
        m_file.close();
        const QString old = m_path + QStringLiteral(".1");
        QFile::remove(old);
        if (!QFile::rename(m_path, old))
            QFile::remove(m_path);
        openFile();
    }

    // Hands `pending` to the file in one write; false (and the text dropped) when that fails.
    bool commit(QByteArray& pending)
    {
        if (pending.isEmpty())
            return true;
        const bool ok = m_file.write(pending) == pending.size() && m_file.flush();
        if (ok) {
            m_size += pending.size();
            m_failing = false;
        } else {
            fail(m_file.errorString());
        }
        pending.clear();
        return ok;
    }

    // Writes a batch of entries, joined into as few writes as the size limit allows; each
    // entry is still checked against the limit on its own, as if written alone.
    void writeBatch(const std::deque<QByteArray>& batch)
    {
        QByteArray pending;
        for (const QByteArray& entry : batch) {
            if (!m_file.isOpen()) {
                if (Clock::now() < m_retryAt)
                    continue;
                if (!openFile())
                    continue;
            }
            const qint64 size = m_size + pending.size();
            if (size > 0 && size + entry.size() > m_maxFileSize) {
                if (!commit(pending))
                    continue;
                rotate();
                if (!m_file.isOpen())
                    continue;
            } else if (pending.size() >= kMaxPending && !commit(pending)) {
                continue;
            }
            pending += entry;
        }
        commit(pending);
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        std::deque<QByteArray> batch;
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty() && m_stopping)
                return;
            batch.swap(m_queue);
            lock.unlock();
            writeBatch(batch);
            const auto count = batch.size();
            batch.clear();
            lock.lock();
            m_written += count;
            m_drained.notify_all();
        }
    }

    // The most text joined into one write.
    static constexpr qsizetype kMaxPending = 256 * 1024;

    const QString m_path;
    QFile m_file;
    const qint64 m_maxFileSize;
    const std::chrono::milliseconds m_retryDelay;
    // Used by the writer thread only (and by the constructor before it starts).
    qint64 m_size = 0;
    bool m_failing = false;
    Clock::time_point m_retryAt{};
    std::atomic<int> m_failureReports{0};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<QByteArray> m_queue;
    quint64 m_queued = 0;
    quint64 m_written = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

FileLogPrinter::FileLogPrinter(const QString& path, qint64 maxFileSize, std::chrono::milliseconds retryDelay)
    : m_writer(std::make_unique<LogFileWriter>(path, maxFileSize, retryDelay))
{
}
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

int FileLogPrinter::failureReports() const { return m_writer->failureReports(); }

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
    // Messages and errors often carry outside text (the core's answers, network errors): only
    // a bounded start of each is kept, so one huge text cannot flood or stall the log.
    // Control and bidirectional characters are escaped for the same reason.
    if (error)
        error = escapedForLog(boundedForLog(*error));
    LogRecord r{level, escapedForLog(boundedForLog(message)), m_name, std::chrono::system_clock::now(), std::move(error),
                std::move(stack)};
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
    // Whatever is still queued when the application object goes is written before the
    // program ends.
    static std::once_flag atShutDown;
    std::call_once(atShutDown, [] { qAddPostRoutine(flushLogs); });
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
