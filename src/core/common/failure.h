#pragma once

#include <QString>

// A failed operation: its raw error text, and the message the user is shown.
struct Failure {
    QString error;
    QString localizedErrorMessage;

    bool operator==(const Failure&) const = default;
};
