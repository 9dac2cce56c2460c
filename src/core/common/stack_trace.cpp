/*
 * Turns the current call stack or a caught exception into text, using the C library's backtrace
 * functions for the first and a rethrow for the second.
 */
#include "core/common/stack_trace.h"

#include <cstdlib>
#include <execinfo.h>

QString currentStackTrace(int skipFrames)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QString out;
    if (!symbols)
        return out;
    for (int i = skipFrames; i < count; ++i) {
        out += QStringLiteral("#%1 ").arg(i - skipFrames) + QString::fromLocal8Bit(symbols[i]);
        out += QLatin1Char('\n');
    }
    // backtrace_symbols returns a single allocated block, so the array is freed and its strings
    // are not.
    std::free(symbols);
    return out;
}

QString describeException(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
