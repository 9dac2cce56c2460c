#pragma once

#include "core/services/logging/logger.h"

#include <QStringList>
#include <memory>

// Keeps every log record's message (and error) so a test can look for a line.
class LogRecorder : public LogPrinter {
public:
    void print(const LogRecord& record) override
    {
        lines << record.message + (record.error ? QStringLiteral(" | ") + *record.error : QString());
    }
    bool contains(const QString& text) const
    {
        for (const QString& l : lines)
            if (l.contains(text))
                return true;
        return false;
    }
    QStringList lines;
};

inline std::shared_ptr<LogRecorder> recordLogs()
{
    auto recorder = std::make_shared<LogRecorder>();
    setRootLogPrinter(recorder);
    return recorder;
}
