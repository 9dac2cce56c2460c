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

// Prints to the console (standard error): the message line, then the stack, then the error.
class ConsoleLogPrinter : public LogPrinter {
public:
    void print(const LogRecord& record) override;
};

class LogFileWriter;

// Formats each record at once and queues it for a single writer thread that appends it
// to the log file and flushes before taking the next. The caller never waits for disk.
class FileLogPrinter : public LogPrinter {
public:
    explicit FileLogPrinter(const QString& path);
    ~FileLogPrinter() override;
    void print(const LogRecord& record) override;
    // Blocks until every queued entry has been written; for shut-down and tests.
    void flush();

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
