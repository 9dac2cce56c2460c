/*
 * Builds the text of each error kind and records the stack where an error is made. ThrowSite's
 * constructor stores raw addresses, and stackTraceOf() gets them back from a caught error as text.
 */
#include "halvix/errors.h"

#include "core/common/stack_trace.h"

#include <cstdlib>
#include <execinfo.h>

namespace {
std::string platformErrorText(const QString& code, const std::optional<QString>& message)
{
    return QStringLiteral("PlatformError(code: %1, message: %2)")
        .arg(code, message ? *message : QStringLiteral("null"))
        .toStdString();
}
} // namespace

// Bases are built before members, so the text is made from code and message before they are moved
// from.
PlatformError::PlatformError(QString code, std::optional<QString> message)
    : std::runtime_error(platformErrorText(code, message)), m_code(std::move(code)), m_message(std::move(message))
{
}

StateError::StateError(const QString& message)
    : std::logic_error((QStringLiteral("Bad state: ") + message).toStdString())
{
}

QString StateError::message() const
{
    // what() holds the prefixed text, so its first 11 characters are cut: "Bad state: not ready"
    // gives "not ready".
    return QString::fromUtf8(what()).mid(int(qstrlen("Bad state: ")));
}

HalvixException::HalvixException(const QString& text) : std::runtime_error(text.toStdString()) {}

TypeError::TypeError(const QString& message) : std::logic_error(("TypeError: " + message).toStdString()) {}

ThrowSite::ThrowSite()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Leave out this constructor; the error's own constructor may be the next frame.
    constexpr int kSkip = 1;
    if (count > kSkip)
        m_frames = std::make_shared<const std::vector<void*>>(frames + kSkip, frames + count);
}

QString ThrowSite::stackTrace() const
{
    if (!m_frames || m_frames->empty())
        return {};
    char** symbols = backtrace_symbols(m_frames->data(), int(m_frames->size()));
    if (!symbols)
        return {};
    QString out;
    for (std::size_t i = 0; i < m_frames->size(); ++i)
        out += QStringLiteral("#%1 ").arg(i) + QString::fromLocal8Bit(symbols[i]) + QLatin1Char('\n');
    // backtrace_symbols allocates one block for the array and its strings, so only the array is
    // freed.
    std::free(symbols);
    return out;
}

QString stackTraceOf(const std::exception_ptr& error)
{
    // An exception_ptr cannot be inspected directly, so it is rethrown to see whether it carries a
    // ThrowSite. Null, other types and an empty trace fall through to the current stack.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const ThrowSite& site) {
            const QString trace = site.stackTrace();
            if (!trace.isEmpty())
                return trace;
        } catch (...) {
        }
    }
    return currentStackTrace(2);
}
