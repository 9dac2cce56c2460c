#pragma once

#include <QString>

// An error as the user sees it: the raw text and the text to show.
struct Failure {
    QString error;
    QString localizedErrorMessage;

    bool operator==(const Failure&) const = default;
};
