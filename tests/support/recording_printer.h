#pragma once

#include "core/services/logging/logger.h"

#include <QStringList>
#include <mutex>

// Keeps every log record as "<level>: <message>", from any thread, so a test can read what
// the bridge logged while the core's threads were posting.
class RecordingPrinter : public LogPrinter {
public:
    void print(const LogRecord& r) override
    {
        std::lock_guard lock(mutex);
        lines << logLevelName(r.level) + ": " + r.message;
    }
    QString all()
    {
        std::lock_guard lock(mutex);
        return lines.join('\n');
    }
    std::mutex mutex;
    QStringList lines;
};
