#pragma once

#include "core/services/logging/logger.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

// Keeps every log record so that tests can look for exact lines.
class RecordingLogPrinter : public LogPrinter {
public:
    void print(const LogRecord& record) override
    {
        std::lock_guard lock(m_mutex);
        m_records.push_back(record);
    }
    std::vector<LogRecord> records() const
    {
        std::lock_guard lock(m_mutex);
        return m_records;
    }
    // "<logger> <level> <message>" of every record, for readable failures.
    QStringList lines() const
    {
        QStringList out;
        for (const LogRecord& r : records())
            out << r.loggerName + ' ' + logLevelName(r.level) + ' ' + r.message;
        return out;
    }
    const LogRecord* find(const QString& message) const
    {
        std::lock_guard lock(m_mutex);
        for (const LogRecord& r : m_records)
            if (r.message == message)
                return &r;
        return nullptr;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<LogRecord> m_records;
};
