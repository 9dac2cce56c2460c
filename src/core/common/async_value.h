/*
 * Holds one of three states in two optionals: both empty means loading, and the factory methods
 * fill at most one, so a value and an error never occur together.
 */
#pragma once

#include <QString>
#include <optional>

// The state of a value that is loaded asynchronously: loading, a value, or an error.
template <class T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue failure(QString error)
    {
        AsyncValue v;
        v.m_error = std::move(error);
        return v;
    }

    bool isLoading() const { return !m_value && !m_error; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error.has_value(); }
    // Call only when hasValue() is true; dereferencing an empty optional is undefined.
    const T& value() const { return *m_value; }
    const std::optional<T>& valueOrNone() const { return m_value; }
    // Gives an empty string when there is no error, so use hasError() to recognise a failure whose
    // text is empty.
    QString error() const { return m_error.value_or(QString()); }

private:
    std::optional<T> m_value;
    std::optional<QString> m_error;
};
