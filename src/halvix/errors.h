#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// The stack of the code that made an error, recorded when the error is made (where it is
// thrown), not where it is caught: a catch handler's own stack says little about the cause.
// Only the frame addresses are recorded; they are turned into text when logged.
class ThrowSite {
public:
    // Kept out of line so that it is always exactly one frame, the one left out.
    [[gnu::noinline]] ThrowSite();
    QString stackTrace() const;

private:
    std::shared_ptr<const std::vector<void*>> m_frames; // shared: exceptions are copied
};

// The stack recorded where `error` was made when it is one of ours; otherwise the stack of
// the caller (the best there is).
QString stackTraceOf(const std::exception_ptr& error);

// The kinds of error that the bridge tells apart when it turns an error into a Failure.
// Each carries a text form (what()) that names its kind; only logs and Failure::error show it.

// An error answered by a platform peer: the core's {"error": ...} objects, a failed core
// set-up, desktop services. Its message is what the user-facing text table matches.
class PlatformError : public std::runtime_error, public ThrowSite {
public:
    PlatformError(QString code, std::optional<QString> message);
    const QString& code() const { return m_code; }
    const std::optional<QString>& message() const { return m_message; }

private:
    QString m_code;
    std::optional<QString> m_message;
};

// Thrown when the program is not ready for what was asked (for example a call before the
// core is set up); its message is meant for the user.
class StateError : public std::logic_error, public ThrowSite {
public:
    explicit StateError(const QString& message);
    QString message() const;
};

// A failure we anticipate, such as bad JSON or base64 from the core, a record that will not
// decode or a file that cannot be written; its text is what the user reads.
class HalvixException : public std::runtime_error, public ThrowSite {
public:
    explicit HalvixException(const QString& text);
};

// A value of the wrong kind where a record was read (a programming fault or a peer that
// broke the format). The user sees the generic "error_occurred" text.
class TypeError : public std::logic_error, public ThrowSite {
public:
    explicit TypeError(const QString& message);
};
