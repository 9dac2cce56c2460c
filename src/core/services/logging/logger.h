#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

enum class LogLevel { Debug, Info, Warning, Error };

QString logLevelName(LogLevel level);

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    QString loggerName;
    std::chrono::system_clock::time_point time;
    std::optional<QString> error;
    std::optional<QString> stackTrace;
};

class LogPrinter {
public:
    virtual ~LogPrinter() = default;
    virtual void print(const LogRecord& record) = 0;
};

// Writes records to standard error (message, stack, error), for running from a terminal.
// Debug records are dropped unless HALVIX_LOG_DEBUG=1: each write is a system call on the
// caller's thread, and debug records are many.
class ConsoleLogPrinter : public LogPrinter {
public:
    explicit ConsoleLogPrinter(LogLevel minimum = levelFromEnvironment()) : m_minimum(minimum) {}
    void print(const LogRecord& record) override;
    LogLevel minimum() const { return m_minimum; }

    // Debug when HALVIX_LOG_DEBUG is set to a non-zero number, otherwise Info.
    static LogLevel levelFromEnvironment();

private:
    LogLevel m_minimum;
};

class LogFileWriter;

// Formats each record at once and queues it for a single writer thread. The writer takes
// everything queued at once and hands it to the file in as few writes as it can, then waits
// for more: nothing is held back in the program once the queue is drained, so a crash loses
// at most what was still queued. The caller never waits for disk.
//
// The file is kept below a size limit: an entry that would take it past the limit first
// moves the file to "<path>.1" (replacing an older one) and starts a new file. A file that
// cannot be opened or written is reported on the console once; entries are dropped until the
// next try, a while later, and a later success ends the failure (a new one is reported again).
class FileLogPrinter : public LogPrinter {
public:
    static constexpr qint64 kDefaultMaxFileSize = 10 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultRetryDelay{5000};

    explicit FileLogPrinter(const QString& path, qint64 maxFileSize = kDefaultMaxFileSize,
                            std::chrono::milliseconds retryDelay = kDefaultRetryDelay);
    ~FileLogPrinter() override;
    void print(const LogRecord& record) override;
    // Blocks until every queued entry has been written; for shut-down and tests.
    void flush();
    // How many times a failure to write was reported on the console.
    int failureReports() const;

private:
    std::unique_ptr<LogFileWriter> m_writer;
};

// Hands each record to each of its printers in list order.
class MultiLogPrinter : public LogPrinter {
public:
    explicit MultiLogPrinter(std::vector<std::shared_ptr<LogPrinter>> printers)
        : m_printers(std::move(printers)) {}
    void print(const LogRecord& record) override;

private:
    std::vector<std::shared_ptr<LogPrinter>> m_printers;
};

// The longest piece of a record's message or error text that is logged. Texts from outside the
// program (the core, the network) can be of any length; only their start is kept.
inline constexpr qsizetype kMaxLoggedText = 4096;
// `text` when it fits in `limit` characters, otherwise its start and a note of how much
// was left out.
QString boundedForLog(const QString& text, qsizetype limit = kMaxLoggedText);

// `text` with control characters (line breaks included) and the characters that reorder
// text on screen (bidirectional marks, embeddings, overrides and isolates) written as
// escapes: an outside text can neither start a line of its own in the log nor make a line
// read differently from what it holds.
QString escapedForLog(const QString& text);

// The text of one record in the user-interface log file, the final line break included.
QString formatLogFileEntry(const LogRecord& record);
// "YYYY-MM-DD hh:mm:ss.mmm UTC" for the given time.
QString formatLogTimestamp(std::chrono::system_clock::time_point time);

class Logger {
public:
    explicit Logger(QString name) : m_name(std::move(name)) {}

    void debug(const QString& message, std::optional<QString> error = {}, std::optional<QString> stack = {}) const;
    void info(const QString& message, std::optional<QString> error = {}, std::optional<QString> stack = {}) const;
    void warning(const QString& message, std::optional<QString> error = {}, std::optional<QString> stack = {}) const;
    void error(const QString& message, std::optional<QString> error = {}, std::optional<QString> stack = {}) const;
    void log(LogLevel level, const QString& message, std::optional<QString> error, std::optional<QString> stack) const;

    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// "app-Logger": every part of the program but local storage.
const Logger& appLogger();
// "DB-Logger": local storage.
const Logger& dbLogger();

// Attaches the console printer and a file printer on `uiLogFilePath` to every logger and
// logs "Logger initialized ✅". Until it is called, records reach no printer and are lost.
void initLogger(const QString& uiLogFilePath);
// Replaces the printer of every logger (nullptr detaches); for tests.
void setRootLogPrinter(std::shared_ptr<LogPrinter> printer);
// Waits until the file printer has written everything queued so far.
void flushLogs();
