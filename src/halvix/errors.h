#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// The kinds of error that the bridge tells apart when it turns an error into a Failure.
// Each carries a text form (what()) that names its kind; only logs and Failure::error show it.

// An error answered by a platform peer: the core's {"error": ...} objects, a failed core
// set-up, desktop services. Its message is what the user-facing text table matches.
class PlatformError : public std::runtime_error {
public:
    PlatformError(QString code, std::optional<QString> message);
    const QString& code() const { return m_code; }
    const std::optional<QString>& message() const { return m_message; }

private:
    QString m_code;
    std::optional<QString> m_message;
};

// Raised when an operation is not allowed in the current state; its message is shown.
class StateError : public std::logic_error {
public:
    explicit StateError(const QString& message);
    QString message() const;
};

// A foreseeable failure (bad JSON or base64, a record that cannot be decoded, a file-system
// error) whose text is what the user is shown.
class HalvixException : public std::runtime_error {
public:
    explicit HalvixException(const QString& text);
};

// A value of the wrong kind where a record was read (a programming fault or a peer that
// broke the format). The user sees the generic "error_occurred" text.
class TypeError : public std::logic_error {
public:
    explicit TypeError(const QString& message);
};
